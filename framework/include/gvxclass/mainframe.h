#pragma once

// The base of every program's main window: it registers with the application
// object, gets ready on the first pass of the event loop, keeps the current
// child-frame kind whose menus and tool bars are shown, and routes commands:
// first to the current kind's target (the active child frame, or the frame
// itself), then to its own command tables, and logs what nobody handled.

#include <gvxclass/msgtarget.h>

#include <quillon/color.h>

#include <QMainWindow>
#include <QSet>

namespace NS_GvxClass {

class TAction;
class TApplication;
class TCFrmMeta;
class TChildFrame;
class TMenu;
class TStatusBar;
class TToolBar;

class TMainFrame : public QMainWindow, public TMsgTarget
{
    Q_OBJECT

public:
    // Registers with the application, which posts the ready event.
    explicit TMainFrame(TApplication* app);
    ~TMainFrame() override;

    using QWidget::update;

    // Makes a kind current; null lets the frame choose the next target.
    virtual void setFrmMetaCRT(TCFrmMeta* kind);
    virtual void showAsNmlwnd();
    virtual void showAsMaxwnd();
    virtual void showAsMinwnd();
    virtual bool isAppearAsMaxwnd() const;
    // The command route.
    virtual void dispatch(TAction* action);
    // The update route (enabled and checked states).
    virtual void update(TAction* action);
    // Refreshes tool states; with true the current kind's tool-bar
    // visibility first.
    virtual void updateToolFactors(bool freshVisual);
    virtual void insertMenu(QMenu* menu);
    virtual void removeAllMenu();
    // The window title a program starts from: the application name.
    virtual QString getWndTitleOfOriginal() const;
    // A menu the program shares between kinds; none here.
    virtual QMenu* menuOfGlobal(int index) const;
    // The folder relative paths are resolved against: the program folder.
    virtual QString workPath() const;
    // Shows the text until the next one, making a status bar if there is
    // none.
    virtual void statusMsghint(QString const& text);
    virtual void insertChildFrame(TChildFrame* frame) = 0;
    virtual void removeChildFrame(TChildFrame const* frame) = 0;
    virtual void closeChildFrame(TChildFrame* frame) = 0;
    // The menu that lists the open child frames.
    virtual TMenu* getMenuOfChildList() const = 0;
    virtual void defaultMessageHandler(TAction* action);
    // Chooses the current kind after the active target went away.
    virtual void setActvNextTarget() = 0;
    // Run on the ready event: scale, status bar, own kind.
    virtual void hasReady();
    // A new kind for the frame itself.
    virtual TCFrmMeta* makeCFrmMeta() = 0;
    virtual bool shouldVslCstatusbar() const;
    // Whether the style commands are enabled.
    virtual bool isCssMdfyPermitted() const;

    // Runs the command now (true) or posts it to run after the events
    // already pending (false).
    void dispatch(unsigned int cmdID, bool now);
    // Runs the command now with a user object, for example a payload record
    // on the caller's stack.
    void dispatch(void* userObject, unsigned int cmdID);

    TCFrmMeta* getFrmMetaCRT() const { return m_frmMetaCRT; }
    // The target that receives commands first.
    TMsgTarget* currentTarget() const;

    // Logical dots per inch of the frame's screen divided by 96.
    void adjustScaleVal();
    double getScaleVal() const { return m_scale; }

    // The status bar's progress display; without a status bar they do
    // nothing and the queries give 0. With `processEvents` pending events
    // other than user input are handled after the value is set.
    void startPrgDisplay(int minimum, int maximum, QString const& text);
    void updatePrgDisplay(int value, bool processEvents);
    void finishPrgDisplay();
    int getPrgDisplayMaxminDiff() const;
    int getPrgDisplayCount() const;
    TStatusBar* getStatusBar() const { return m_statusBar; }

    // A tool bar that belongs to no kind: always refreshed while visible.
    void registerFixedToolFactor(Qt::ToolBarArea area, TToolBar* toolBar);

    // Applies a style colour (clamped to the known ones): loads its style
    // sheet for the whole application, or clears it for CSS_NONE, and
    // stores the colour as the program's option. A sheet that cannot be
    // read is reported and changes nothing.
    void styleNotify(NS_UTLib::ECssColor color);
    void setCssColor(NS_UTLib::ECssColor color);
    NS_UTLib::ECssColor getCssColor() const { return m_cssColor; }
    // The menu that holds the style commands.
    TMenu* getStyleMenu() const { return m_styleMenu; }

    // A path with "/" separators; a relative one made absolute against
    // workPath() and cleaned.
    QString getAbsFilePath(QString const& path) const;
    // The path relative to workPath(), with "/" separators.
    QString getRlvFilePath(QString const& path) const;

    // No context menu for tool bars and docks.
    QMenu* createPopupMenu() override;

    void OnClose(TAction* action);
    void OnCssNone(TAction* action);
    void OnCssGreen(TAction* action);
    void OnCssGray(TAction* action);
    void OnCssBlue(TAction* action);
    void OnCssPurple(TAction* action);
    void OnCss_update(TAction* action);

protected:
    void setScaleVal(double scale) { m_scale = scale; }
    // Each kind of main frame makes its style menu in its constructor and
    // hands it over here; every style menu starts with command 43, shown
    // with its icon and the kind's translation of "Blue style".
    void installStyleMenu(TMenu* menu, QString const& blueText);
    // The option "PROGRAM"/"STYLE" (blue when none is stored) applied.
    void applyStoredStyle();
    // The frame's own kind gets the frame as its target and becomes current.
    void setOwnKindCurrent();

private:
    void installStatusBar();

    TCFrmMeta* m_frmMetaCRT = nullptr;
    QSet<TToolBar*> m_fixedToolBars;
    NS_UTLib::ECssColor m_cssColor = NS_UTLib::CSS_NONE;
    TMenu* m_styleMenu = nullptr;
    TStatusBar* m_statusBar = nullptr;
    double m_scale = 1.0;

    GVX_DECLARE_MSGMAP(TMainFrame)
};

} // namespace NS_GvxClass
