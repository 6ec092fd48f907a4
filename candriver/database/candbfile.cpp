// Database files chosen by suffix, the open and save-as dialogs, and the
// scrambled project database (".kdq").

#include <bexwall/poolphyval.h>

#include "candbfiles_p.h"

#include <gvxclass/filedialog.h>

#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace NS_CANDriver {

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TPoolPhyvalDetail", text);
}

// The forms a database file takes, by its lower-cased suffix.
enum class EForm { None, Encrypted, Xml, Dbc, Excel };

EForm formOf(QString const& path)
{
    static struct
    {
        char const* suffix;
        EForm form;
    } const forms[] = {
        {"kdq", EForm::Encrypted}, {"vykcandb", EForm::Xml}, {"qzd", EForm::Xml},
        {"dbc", EForm::Dbc},       {"xlsx", EForm::Excel},
    };
    QString const suffix = QFileInfo(path).suffix().toLower();
    for (auto const& one : forms)
        if (suffix == QLatin1String(one.suffix))
            return one.form;
    return EForm::None;
}

QString curPath()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    return app ? app->getCurPath() : QString();
}

// The XML bytes of a file, read as a whole; false when it cannot be read.
bool readFile(QString const& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

bool TPoolPhyvalDetail::saveAutoFormat(QString const& path, QWidget* parent)
{
    auto const save = [&]() {
        switch (formOf(path)) {
        case EForm::Encrypted: return saveAsEncrypt(path, parent);
        case EForm::Xml:
            if (NS_UTLib::TDOCContent::save(path))
                return true;
            N_Candb::showError(path, parent, NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
            return false;
        case EForm::Dbc: return saveAsDBCFormat(path, parent);
        case EForm::Excel: return saveAsExcelFormat(path, parent);
        case EForm::None: break;
        }
        return false;
    };
    // Running out of memory on the way to the file is a failed save, told as
    // such; the old file stays.
    try {
        return save();
    } catch (std::bad_alloc const&) {
        N_Candb::showError(tr("not enough memory to save %1").arg(path), parent, NS_UTLib::TMsgBox::MSG_PLAIN);
        return false;
    }
}

bool TPoolPhyvalDetail::saveChosenFile(QString const& path, QWidget* parent)
{
    if (formOf(path) == EForm::None) {
        N_Candb::showError(tr("no database format has the suffix of %1 (choose .qzd, .vykcandb, .dbc or .xlsx)")
                               .arg(QDir::toNativeSeparators(path)),
                           parent, NS_UTLib::TMsgBox::MSG_PLAIN);
        return false;
    }
    return saveAutoFormat(path, parent);
}

QStringList TPoolPhyvalDetail::loadAutoFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns)
{
    clearTmpVariant();
    switch (formOf(path)) {
    case EForm::Excel: return loadAsExcelFormat(path, spns);
    case EForm::Dbc: return loadAsDBCFormat(path, spns);
    case EForm::Encrypted: loadAsEncrypt(path, N_Candb::mainFrame()); return {};
    case EForm::Xml:
    case EForm::None: // any other suffix is read as XML too
        break;
    }
    QByteArray bytes;
    if (!readFile(path, &bytes) || !load(bytes))
        N_Candb::showError(path, N_Candb::mainFrame(), NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
    return {};
}

// The ".kdq" form is obfuscation, not encryption: the XML inside the
// utility library's high-level envelope, made with the envelope key every
// installation shares (<quillon/envelopekey.h>). It keeps casual eyes and
// editors out of the project database; it protects nothing from anyone who
// has the program. Neither the key nor the unwrapped bytes are logged.
bool TPoolPhyvalDetail::loadAsEncrypt(QString const& path, QWidget* parent)
{
    QByteArray envelope;
    if (readFile(path, &envelope)) {
        // The envelope check refuses damaged or foreign bytes before
        // anything is read into the document.
        QByteArray const content = NS_UTLib::TXmlLoader::decryptHiLevel(envelope);
        if (!content.isEmpty() && load(content))
            return true;
    }
    N_Candb::showError(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
    return false;
}

bool TPoolPhyvalDetail::saveAsEncrypt(QString const& path, QWidget* parent) const
{
    if (NS_UTLib::saveFileSafely(path, NS_UTLib::TXmlWriter::encryptHiLevel(save())))
        return true;
    N_Candb::showError(path, parent, NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
    return false;
}

QString TPoolPhyvalDetail::showOpenDialog(QWidget* parent)
{
    QString const own = QStringLiteral(".qzd");
    QString const legacy = QStringLiteral(".vykcandb");
    QString const filter =
        QStringLiteral("%1(%2);;%3(%4);;%5(%6);;%7(%8)")
            .arg(tr("all support database"), QStringLiteral("*%1 *%2 *.dbc *.xlsx").arg(own, legacy),
                 tr("zeltr format database"), QStringLiteral("*%1 *%2 ").arg(own, legacy), tr("zeltr excel database"),
                 QStringLiteral("*.xlsx"), tr("vector format database"), QStringLiteral("*.dbc"));
    return NS_GvxClass::TFileDialog::getOpenFileName(parent, tr("open CAN database"), curPath(), filter);
}

QString TPoolPhyvalDetail::showCsavDialog(QWidget* parent)
{
    QString const filter = QStringLiteral("%1(%2);;%3(%4);;%5(*.dbc);;%6(*.xlsx)")
                               .arg(tr("zeltr format database"), QStringLiteral("*%1").arg(QStringLiteral(".qzd")),
                                    tr("zeltr format database"), QStringLiteral("*%1").arg(QStringLiteral(".vykcandb")),
                                    tr("vector format database"), tr("zeltr excel database"));
    return NS_GvxClass::TFileDialog::getSaveFileName(parent, tr("save CAN database"), curPath(), filter);
}

} // namespace NS_CANDriver
