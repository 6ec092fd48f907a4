/*
 * Keeps one CAN database open in an MDI child frame. The frame owns the document, hosts the edit
 * view bound to it, and holds the file path and modified mark that drive its title and its close
 * prompt. loadFile fills the document and, for a DBC import, records what the database drops.
 * permitsSaveOver uses that record so the first save over that very file asks first. OnFileSave
 * falls back to OnFileSaveAs when there is no path, when the user declines or when the write
 * fails. The edit view's change signal sets the modified mark; a load or a successful save clears
 * it.
 */
#include "editviewdisplay.h"

#include "companion.h"
#include "mainwnd.h"

#include <gvxclass/toolbar.h>

#include <bexwall/candbeditview.h>

#include <quillon/conversions.h>
#include <quillon/imgconvert.h>

#include <QFileInfo>
#include <QVBoxLayout>

namespace NS_Morsquet {

namespace N_EditViewdisplay {

TCFrmMeta::TCFrmMeta(QObject* parent)
    : NS_GvxClass::TCFrmMeta(parent)
{
    // Edit frames show their own icon. Their menus are the same objects the main window's kind
    // uses, since fileMenu and helpMenu build each menu only once.
    setIcon(NS_UTLib::TImgConvert::buildICONFrmQRC_LIGHT_ACTV(QStringLiteral("using")));
    insertMenu(TMainWnd::fileMenu());
    insertMenu(NS_GvxClass::TApplication::inst()->getMainFrame()->getMenuOfChildList());
    insertMenu(TMainWnd::helpMenu());
    // The actions are those of the menus built above.
    NS_Companion::fillToolBar(insertToolBar(QStringLiteral("edit_toolbar")),
                              {TMainWnd::CMD_FILE_NEW, TMainWnd::CMD_FILE_OPEN, 0, TMainWnd::CMD_FILE_SAVE, 0});
}

TCFrmMeta* TCFrmMeta::instance()
{
    return NS_Companion::kindOf<TCFrmMeta>();
}

} // namespace N_EditViewdisplay

GVX_IMPLEMENT_MSGMAP(TEditViewdisplay, NS_GvxClass::TChildFrame)

TEditViewdisplay::TMsgHandlerTable const& TEditViewdisplay::_init_msg_handlers()
{
    // Here Import, Save and Save As get handlers and stay enabled. The main window's map disables
    // them, so they work only through an edit frame.
    mapMsg(TMainWnd::CMD_FILE_IMPORT, &TEditViewdisplay::OnFileImport, &TEditViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_FILE_SAVE, &TEditViewdisplay::OnFileSave, &TEditViewdisplay::OnActionEnable_update);
    mapMsg(TMainWnd::CMD_FILE_SAVE_AS, &TEditViewdisplay::OnFileSaveAs, &TEditViewdisplay::OnActionEnable_update);
    return msgHandlers();
}

TEditViewdisplay::TEditViewdisplay(NS_GvxClass::TChildFrame** backRef, QWidget* parent)
    : NS_GvxClass::TChildFrame(N_EditViewdisplay::TCFrmMeta::instance(), backRef, parent)
    , m_pEditView(new NS_CANDriver::TCANdbEditView(nullptr))
{
    // The edit view is made without a parent; addWidget puts it inside this frame, with a 2-pixel
    // margin.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pEditView);
    // m_document is declared before m_pEditView, so it already exists when the view is bound to
    // it.
    m_pEditView->initial(&m_document);
    // A new frame has no path yet, so its title reads "New CAN db".
    updateWndTitle();
    connect(m_pEditView, &NS_CANDriver::TCANdbEditView::sgnlContentChanged, this,
            &TEditViewdisplay::slotContentChanged);
}

bool TEditViewdisplay::isClosePermitted()
{
    // An unmodified frame closes without a prompt.
    if (!isWndModified())
        return true;
    return NS_GvxClass::TApplication::inst()->showCfmMsg(tr("File has modified,are you to close?"), this);
}

bool TEditViewdisplay::isDocumentEmpty() const
{
    // Empty means all three collections are empty. Any one of them holding something makes the
    // load count as successful.
    return m_document.count() == 0 && m_document.unitControl()->units.isEmpty() &&
           m_document.enumGrouping()->values().isEmpty();
}

void TEditViewdisplay::loadFile(QString const& path)
{
    // The path is set before loading so updateWndTitle can show it. The load's own result is
    // ignored; emptiness decides instead.
    m_path = path;
    (void)m_document.loadAutoFormat(path);
    m_pEditView->syncToCurrent();
    if (isDocumentEmpty()) {
        // Example: a corrupt file leaves the document empty, so m_path is cleared while the title
        // still shows that path, and a later Save goes to Save As.
        m_path.clear();
        setWndTitle(NS_UTLib::unifyNativePath(path));
    } else {
        updateWndTitle();
        // Only a DBC file's import tells this; the document is new.
        m_notKept = m_document.dbcNotKept();
        // m_notKeptFile is set only when something would be lost; otherwise permitsSaveOver
        // answers yes at once.
        if (!m_notKept.isEmpty())
            m_notKeptFile = path;
    }
    // The mark is cleared last, so a frame fresh from a load, good or failed, starts unmodified.
    setWndModified(false);
}

NS_UTLib::TMsgBox::ECfmResult TEditViewdisplay::permitsSaveOver(QString const& path)
{
    if (m_notKept.isEmpty())
        return NS_UTLib::TMsgBox::CFM_YES;
    QFileInfo const target(path);
    // The existence check comes first because canonicalFilePath is empty for a missing file.
    // Comparing canonical paths also matches the loaded file when it is reached through another
    // spelling or a link.
    if (!target.exists() || target.canonicalFilePath() != QFileInfo(m_notKeptFile).canonicalFilePath())
        return NS_UTLib::TMsgBox::CFM_YES;
    // The default button is No, so pressing Enter saves elsewhere rather than over the file.
    const auto answer = NS_GvxClass::TApplication::inst()->showCfmMsg(
        tr("Saving over %1 loses what the database does not keep of it:\n%2\nSave over it? (No: save as another "
           "file)")
            .arg(target.fileName(), m_notKept),
        NS_UTLib::TMsgBox::CFM_NO, this);
    // Only Yes forgets the loss, so later saves over the file no longer ask. No keeps it for the
    // next attempt.
    if (answer == NS_UTLib::TMsgBox::CFM_YES)
        m_notKept.clear();
    return answer;
}

void TEditViewdisplay::updateWndTitle()
{
    setWndTitle(m_path.isEmpty() ? tr("New CAN db") : NS_UTLib::unifyNativePath(m_path));
}

void TEditViewdisplay::slotContentChanged()
{
    setWndModified(true);
}

void TEditViewdisplay::OnFileImport(NS_GvxClass::TAction*)
{
    const QString path = NS_CANDriver::TPoolPhyvalDetail::showOpenDialog(this);
    if (!path.isEmpty())
        m_pEditView->import(path);
}

void TEditViewdisplay::OnFileSave(NS_GvxClass::TAction* action)
{
    // With a path, Cancel stops, and Yes with a successful write ends here. No, or a failed write,
    // continues into Save As. Without a path, Save is the same as Save As.
    if (!m_path.isEmpty()) {
        const auto answer = permitsSaveOver(m_path);
        if (answer == NS_UTLib::TMsgBox::CFM_CANCEL)
            return;
        if (answer == NS_UTLib::TMsgBox::CFM_YES && m_document.saveAutoFormat(m_path, this)) {
            setWndModified(false);
            return;
        }
    }
    OnFileSaveAs(action);
}

void TEditViewdisplay::OnFileSaveAs(NS_GvxClass::TAction*)
{
    QString path;
    for (;;) {
        // The dialog opens in the folder of the document (a new one's: the
        // program's current folder).
        NS_Companion::saveFromFolder(m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath(),
                                     [&path, this] { path = NS_CANDriver::TPoolPhyvalDetail::showCsavDialog(this); });
        // An empty path means the dialog was closed without a choice.
        if (path.isEmpty())
            return;
        // Over the loaded file it asks as Save does; no chooses again.
        const auto answer = permitsSaveOver(path);
        if (answer == NS_UTLib::TMsgBox::CFM_CANCEL)
            return;
        // No loops back to the dialog so that another file can be chosen.
        if (answer == NS_UTLib::TMsgBox::CFM_YES)
            break;
    }
    // A save that wrote nothing has told why and leaves the frame's name,
    // so the title never names a file that does not hold the database.
    if (!m_document.saveChosenFile(path, this))
        return;
    // From now on, Save writes to this file without showing the dialog.
    m_path = path;
    setWndModified(false);
    updateWndTitle();
}

} // namespace NS_Morsquet
