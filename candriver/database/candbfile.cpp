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

// The suffixes of database files and their forms, in the order the save
// dialog offers them.
struct RSuffix
{
    char const* suffix;
    N_Candb::EForm form;
    bool offered; // by the file dialogs
};
RSuffix const kSuffixes[] = {
    {"qzd", N_Candb::EForm::Xml, true},        {"vykcandb", N_Candb::EForm::Xml, true},
    {"dbc", N_Candb::EForm::Dbc, true},        {"xlsx", N_Candb::EForm::Excel, true},
    {"kdq", N_Candb::EForm::Encrypted, false},
};

// The name a dialog's filter gives a form.
QString nameOf(N_Candb::EForm form)
{
    switch (form) {
    case N_Candb::EForm::Xml: return tr("zeltr format database");
    case N_Candb::EForm::Dbc: return tr("vector format database");
    case N_Candb::EForm::Excel: return tr("zeltr excel database");
    case N_Candb::EForm::Encrypted:
    case N_Candb::EForm::None: break;
    }
    return QString();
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

namespace N_Candb {

EForm formOf(QString const& path)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    for (RSuffix const& one : kSuffixes)
        if (suffix == QLatin1String(one.suffix))
            return one.form;
    return EForm::None;
}

QString patternsOf(EForm form)
{
    QStringList patterns;
    for (RSuffix const& one : kSuffixes)
        if (one.offered && (form == EForm::None || one.form == form))
            patterns << QStringLiteral("*.") + QLatin1String(one.suffix);
    return patterns.join(QLatin1Char(' '));
}

QString offeredSuffixes()
{
    QStringList suffixes;
    for (RSuffix const& one : kSuffixes)
        if (one.offered)
            suffixes << QLatin1Char('.') + QLatin1String(one.suffix);
    QString const last = suffixes.takeLast();
    return tr("%1 or %2").arg(suffixes.join(QStringLiteral(", ")), last);
}

} // namespace N_Candb

using N_Candb::EForm;
using N_Candb::formOf;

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
        N_Candb::showError(tr("no database format has the suffix of %1 (choose %2)")
                               .arg(QDir::toNativeSeparators(path), N_Candb::offeredSuffixes()),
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
    QString reason;
    if (NS_UTLib::saveFileSafely(path, NS_UTLib::TXmlWriter::encryptHiLevel(save()), &reason))
        return true;
    N_Candb::showError(NS_UTLib::TMsgBox::errMsgText(path, NS_UTLib::TMsgBox::MSG_SAVE_FAILED, reason), parent,
                       NS_UTLib::TMsgBox::MSG_PLAIN);
    return false;
}

QString TPoolPhyvalDetail::showOpenDialog(QWidget* parent)
{
    using N_Candb::patternsOf;
    QString const filter =
        QStringLiteral("%1(%2);;%3(%4 );;%5(%6);;%7(%8)")
            .arg(tr("all support database"), patternsOf(), nameOf(EForm::Xml), patternsOf(EForm::Xml),
                 nameOf(EForm::Excel), patternsOf(EForm::Excel), nameOf(EForm::Dbc), patternsOf(EForm::Dbc));
    return NS_GvxClass::TFileDialog::getOpenFileName(parent, tr("open CAN database"), curPath(), filter);
}

QString TPoolPhyvalDetail::showCsavDialog(QWidget* parent)
{
    // One filter for each suffix, in the table's order.
    QStringList filters;
    for (RSuffix const& one : kSuffixes)
        if (one.offered)
            filters << QStringLiteral("%1(*.%2)").arg(nameOf(one.form), QLatin1String(one.suffix));
    return NS_GvxClass::TFileDialog::getSaveFileName(parent, tr("save CAN database"), curPath(),
                                                     filters.join(QStringLiteral(";;")));
}

} // namespace NS_CANDriver
