/*
 * Dialog helpers shared by the signal and message pickers: saving and loading selection files as
 * XML, importing a CAN database file, and choosing a CAN channel. Each one first asks the user for
 * a path or a choice, starting in the application's current path, and returns quietly when the
 * user cancels. Saving builds the whole XML document in memory before anything is written. Loading
 * walks the numbered entries under the list element and gathers each entry's rejection reason into
 * a single message at the end.
 */
#include "seldialogs_p.h"

#include "dbedit_p.h"

#include "../database/candbfiles_p.h"

#include <bexwall/cfgdata.h>
#include <bexwall/poolphyval.h>

#include <gvxclass/application.h>
#include <gvxclass/filedialog.h>
#include <gvxclass/inputdialog.h>
#include <quillon/safesave.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QFile>

namespace NS_CANDriver {

namespace N_Seldialog {

namespace {

QString tr(char const* text)
{
    // Uses one fixed translation context, because these free functions belong to no class that
    // could supply one.
    return QCoreApplication::translate("NS_CANDriver::N_Seldialog", text);
}

QString curPath()
{
    NS_GvxClass::TApplication* app = NS_GvxClass::TApplication::inst();
    // When no application instance exists, an empty start path is passed instead.
    return app ? app->getCurPath() : QString();
}

QString filterOf(RSelFile const& kind)
{
    // The suffix is appended after "*", so a suffix of ".abc" gives the label followed by
    // "(*.abc)".
    return tr("mntitem select config") + QStringLiteral("(*%1)").arg(QLatin1String(kind.suffix));
}

void showFileError(QString const& path, QWidget* parent, NS_UTLib::TMsgBox::EMsgType type)
{
    // The message box is used only when its instance is set; otherwise the failure is dropped
    // without any message.
    if (NS_UTLib::TMsgBox::s_inst)
        NS_UTLib::TMsgBox::s_inst->showErrMsg(path, parent, type);
}

} // namespace

void saveSelection(QWidget* parent, RSelFile const& kind, int count,
                   std::function<void(int, NS_UTLib::TXmlWriter&)> const& write)
{
    if (count <= 0) {
        showPlainError(tr("no item selected"), parent);
        return;
    }
    QString const path =
        NS_GvxClass::TFileDialog::getSaveFileName(parent, tr("save select sel config "), curPath(), filterOf(kind));
    if (path.isEmpty())
        return;
    // The layout is the root element, then the list element carrying a count attribute, then
    // children numbered 0 to count-1. Each child is filled by `write`, and entry() and exit() must
    // stay paired so that `write` only sees its own entry.
    NS_UTLib::TXmlWriter writer(QLatin1String(kind.root));
    writer.entry(QLatin1String(kind.list));
    writer.setAttr(QStringLiteral("count"), count);
    for (int i = 0; i < count; ++i) {
        writer.entry(i);
        write(i, writer);
        writer.exit();
    }
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    // The document is serialised to bytes first, so the save call gets the complete content in one
    // piece.
    if (!NS_UTLib::saveFileSafely(path, bytes))
        showFileError(path, parent, NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
}

void loadSelection(QWidget* parent, RSelFile const& kind, std::function<QString(NS_UTLib::TXmlLoader&)> const& read)
{
    QString const path =
        NS_GvxClass::TFileDialog::getOpenFileName(parent, tr("open select sel config "), curPath(), filterOf(kind));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showFileError(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return;
    }
    NS_UTLib::TXmlLoader loader(&file);
    // The list element is looked for silently, and a missing list is reported here as an open
    // failure.
    if (!loader.isValid() || !loader.entry(QLatin1String(kind.list), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        showFileError(path, parent, NS_UTLib::TMsgBox::MSG_OPEN_FAILED);
        return;
    }
    // The count attribute drives the loop; an index with no entry is skipped and is not counted as
    // left out.
    int const count = loader.getListCount(QStringLiteral("count"));
    QStringList reasons;
    QList<int> leftOut;
    for (int i = 0; i < count; ++i) {
        if (!loader.entry(i, NS_UTLib::TXmlLoader::HINT_SILENT))
            continue;
        QString const reason = read(loader);
        // The loader exits before the reason is handled, so it is back at list level for the next
        // index.
        loader.exit();
        if (reason.isEmpty())
            continue;
        // `reasons` and `leftOut` run in parallel. For example, reasons A, B, A give [A, B] and
        // [2, 1], which produce the lines "2 item(s) left out: A" and "1 item(s) left out: B".
        int const known = reasons.indexOf(reason);
        if (known >= 0) {
            ++leftOut[known];
        } else {
            reasons << reason;
            leftOut << 1;
        }
    }
    QStringList lines;
    for (int i = 0; i < reasons.size(); ++i)
        lines << tr("%1 item(s) left out: %2").arg(leftOut.at(i)).arg(reasons.at(i));
    if (!lines.isEmpty())
        showPlainError(lines.join(QLatin1Char('\n')), parent);
}

bool loadDatabase(QWidget* parent, TPoolPhyvalDetail& database)
{
    QString const filter = tr("CAN database") + QStringLiteral("(%1)").arg(N_Candb::patternsOf());
    QString const path =
        NS_GvxClass::TFileDialog::getOpenFileName(parent, tr("Import mnt item frm CAN database"), curPath(), filter);
    if (path.isEmpty())
        return false;
    // True only means a path was chosen; what loadAutoFormat does with the file is not reflected
    // in the result.
    database.loadAutoFormat(path);
    return true;
}

bool askChannel(int& channel)
{
    QStringList choices;
    // The choices are named CAN1 up to CANn, where n is APP_COUNT_BSCAN(); a count of 2 offers
    // CAN1 and CAN2.
    for (int i = 1; i <= RCfgData::APP_COUNT_BSCAN(); ++i)
        choices << QStringLiteral("CAN%1").arg(i);
    return NS_GvxClass::TInputDialog::showUserInputDialogForSelection(channel, tr("set channel"), choices,
                                                                      tr("edit item"), true);
}

} // namespace N_Seldialog

} // namespace NS_CANDriver
