/*
 * Offers the file dialogs for CAN logs and sends each load and save to the format class that the
 * path's suffix picks. formatOf is the only place where a format is chosen, so the dialog filters
 * and the dispatch in load and save must list the same suffixes. Loads run inside
 * loadWithinMemory, while saves call the format class directly.
 */
#include <bexwall/logunifycontrol.h>

#include <bexwall/logascformat.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logblfformat.h>
#include <bexwall/logqzhformat.h>
#include <bexwall/logqztformat.h>

#include "logcommon_p.h"

#include <gvxclass/curpath.h>
#include <gvxclass/filedialog.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace NS_CANDriver {

namespace {

// Uses the class's translation context, so these strings are translated together with
// TLogUnifyControl's own strings.
QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TLogUnifyControl", text);
}

QString const QztSuffix = QStringLiteral(".qzt");
QString const QzbSuffix = QStringLiteral(".qzb");
QString const QzhSuffix = QStringLiteral(".qzh");
QString const CsvSuffix = QStringLiteral(".csv");
QString const AscSuffix = QStringLiteral(".asc");
QString const BlfSuffix = QStringLiteral(".blf");

QString curPath()
{
    return NS_GvxClass::ICurPathKeeper::instance()->getCurPath();
}

QString allFormatsFilter()
{
    // Lists every readable suffix, BLF included, under a single entry; ownFormatsFilter below
    // leaves out the ASC and BLF forms.
    return QStringLiteral("%1(*%2 *%3 *%4 *%5 *%6 *.blf)")
        .arg(tr("can log file"), QztSuffix, QzbSuffix, QzhSuffix, CsvSuffix, AscSuffix);
}

QString ownFormatsFilter()
{
    return QStringLiteral("%1(*%2 *%3 *%4 *%5)").arg(tr("can log file"), QztSuffix, QzbSuffix, QzhSuffix, CsvSuffix);
}

QString ownTextFilter()
{
    return QStringLiteral("%1%2").arg(tr("can log qzt file"), QStringLiteral("(*%1)").arg(QztSuffix));
}

enum class EFormat { Qzt, Qzb, Qzh, Csv, Asc, Blf };

// The suffix is compared in lower case, so 'LOG.QZB' picks Qzb; any other suffix, such as '.txt',
// and a missing suffix fall to the QZT text form.
EFormat formatOf(QString const& path)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("qzb"))
        return EFormat::Qzb;
    if (suffix == QLatin1String("qzh"))
        return EFormat::Qzh;
    if (suffix == QLatin1String("csv"))
        return EFormat::Csv;
    if (suffix == QLatin1String("asc"))
        return EFormat::Asc;
    if (suffix == QLatin1String("blf"))
        return EFormat::Blf;
    return EFormat::Qzt;
}

} // namespace

QString TLogUnifyControl::showOpenDialog(QString const& caption, QString const& name, QWidget* parent)
{
    // The name is appended to the current path as it stands, with no separator added.
    return NS_GvxClass::TFileDialog::getOpenFileName(parent, caption, curPath() + name, allFormatsFilter());
}

QString TLogUnifyControl::showOpenDialogWYNQFormat(QString const& caption, QString const& name, QWidget* parent)
{
    return NS_GvxClass::TFileDialog::getOpenFileName(parent, caption, curPath() + name, ownFormatsFilter());
}

QStringList TLogUnifyControl::showOpenDialogMultiDocument(QString const& caption, QWidget* parent)
{
    return NS_GvxClass::TFileDialog::getOpenFileNames(parent, caption, curPath(), allFormatsFilter());
}

QStringList TLogUnifyControl::showOpenDialogWYNQFormatMultiDocument(QString const& caption, QWidget* parent)
{
    return NS_GvxClass::TFileDialog::getOpenFileNames(parent, caption, curPath(), ownFormatsFilter());
}

QString TLogUnifyControl::showCsavDialog(QString const& caption, QWidget* parent)
{
    // Unlike the open dialogs, the save dialog lists each format as its own entry, taken from
    // fileTypeDescAsFilter.
    return NS_GvxClass::TFileDialog::getSaveFileName(parent, caption, curPath(), fileTypeDescAsFilter());
}

QString TLogUnifyControl::showCsavDialogQZTFormat(QString const& caption, QWidget* parent)
{
    return NS_GvxClass::TFileDialog::getSaveFileName(parent, caption, curPath(), ownTextFilter());
}

QString TLogUnifyControl::fileTypeDescAsFilter()
{
    // Each entry ends in ';;' to separate it from the next; the BLF entry comes last and is built
    // without one.
    QString const entry = QStringLiteral("(*%1);;");
    // The first arg call fills %1 to %9 from its nine strings and the second fills %10 to %12,
    // which gives six pairs of description and pattern.
    return QStringLiteral("%1%2%3%4%5%6%7%8%9%10%11%12")
        .arg(tr("can log qzt file"), entry.arg(QztSuffix), tr("can log bin file"), entry.arg(QzbSuffix),
             tr("can logger bin file"), entry.arg(QzhSuffix), tr("can log csv file"), entry.arg(CsvSuffix),
             tr("vector format log text file"))
        .arg(entry.arg(AscSuffix), tr("vector format log binary file"), QStringLiteral("(*%1)").arg(BlfSuffix));
}

QString TLogUnifyControl::load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                               NS_Gantrel::TLoadNotifyForward* notify)
{
    // No load lets running out of memory take the program down.
    return N_Logging::loadWithinMemory([&] {
        switch (formatOf(path)) {
        case EFormat::Qzb: return TLogBINFormat::load(record, filter, path, notify);
        case EFormat::Qzh: return TLogQZHFormat::load(record, filter, path, notify);
        case EFormat::Csv: return TLogCSVFormat::load(record, filter, path, notify);
        case EFormat::Asc: return TLogASCFormat::load(record, filter, path, notify);
        // BLF is the only form whose load receives no filter and whose save receives no brval.
        case EFormat::Blf: return TLogBLFFormat::load(record, path, notify);
        // Qzt breaks out of the switch, so the QZT call after it also serves any path that no case
        // returned for.
        case EFormat::Qzt: break;
        }
        return TLogQZTFormat::load(record, filter, path, notify);
    });
}

QString TLogUnifyControl::save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                               NS_Gantrel::TCsavNotifyForward* notify)
{
    // A save to a path with an unknown suffix writes QZT text under that same name; the suffix is
    // not changed.
    switch (formatOf(path)) {
    case EFormat::Qzb: return TLogBINFormat::save(record, brval, path, notify);
    case EFormat::Qzh: return TLogQZHFormat::save(record, brval, path, notify);
    case EFormat::Csv: return TLogCSVFormat::save(record, brval, path, notify);
    case EFormat::Asc: return TLogASCFormat::save(record, brval, path, notify);
    case EFormat::Blf: return TLogBLFFormat::save(record, path, notify);
    case EFormat::Qzt: break;
    }
    return TLogQZTFormat::save(record, brval, path, notify);
}

} // namespace NS_CANDriver
