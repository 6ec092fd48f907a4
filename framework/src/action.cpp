/*
 * Wraps QAction with a numeric command ID and routes triggering to the main frame. Each TAction
 * passed through init is registered in the application's m_actions map under its ID, and its
 * destructor unregisters it. Several actions may share an ID, and the static helpers find, enable,
 * update or delete all of them at once. Tooltip, status tip and icon text are taken once from the
 * text, with a trailing accelerator group stripped.
 */
#include <gvxclass/action.h>

#include <gvxclass/application.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/menu.h>

#include <QPointer>

namespace NS_GvxClass {

namespace {

// True when the text ends with an accelerator group: "(&", one ASCII letter,
// ")".
bool endsWithAccelerator(QString const& text)
{
    const int n = text.size();
    if (n < 4)
        return false;
    // For "Quit(&Q)", positions n-4 to n-1 hold '(', '&', 'Q' and ')', so the group is found.
    const QChar letter = text.at(n - 2);
    const bool isLetter = (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z')) ||
                          (letter >= QLatin1Char('a') && letter <= QLatin1Char('z'));
    return text.at(n - 4) == QLatin1Char('(') && text.at(n - 3) == QLatin1Char('&') && isLetter &&
           text.at(n - 1) == QLatin1Char(')');
}

// Null when there is no application object or it has no main frame.
TMainFrame* mainFrame()
{
    TApplication* app = TApplication::inst();
    return app ? app->getMainFrame() : nullptr;
}

} // namespace

// Parented to the application object, so the action lives until the application is destroyed
// unless it is deleted earlier.
TAction::TAction(unsigned int cmdID, QString const& text, QKeySequence const& shortcut)
    : QAction(text, TApplication::inst())
    , m_cmdID(cmdID)
{
    init(shortcut);
}

TAction::TAction(unsigned int cmdID, QString const& text, QObject* parent)
    : QAction(text, parent)
    , m_cmdID(cmdID)
{
    init(QKeySequence());
}

TAction::TAction(QObject* parent)
    : QAction(parent)
    , m_cmdID(CMD_SEPARATOR)
{
    // No init call, so the separator is not added to m_actions and its triggered signal is not
    // connected.
    setSeparator(true);
}

void TAction::init(QKeySequence const& shortcut)
{
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    // Triggering runs command, which passes this action to the main frame's dispatch.
    connect(this, &QAction::triggered, this, &TAction::command);
    // Registered under m_cmdID. The map takes several values per key, which lets actions share an
    // ID.
    if (TApplication* app = TApplication::inst())
        app->m_actions.insert(m_cmdID, this);
    // Tips are taken from the text at construction only, so a later setText leaves them unchanged.
    const QString desc = getDescFromFullDescription();
    setToolTip(desc);
    setStatusTip(desc);
    setIconText(desc);
}

TAction::~TAction()
{
    // Removes only this action's entry and leaves other actions with the same ID.
    if (TApplication* app = TApplication::inst())
        app->m_actions.remove(m_cmdID, this);
}

void TAction::command()
{
    if (TMainFrame* frame = mainFrame())
        frame->dispatch(this);
}

void TAction::update()
{
    if (TMainFrame* frame = mainFrame())
        frame->update(this);
}

QString TAction::getDescFromFullDescription() const
{
    const QString full = text();
    // "Quit(&Q)" gives "Quit". Text without the group is returned whole.
    return endsWithAccelerator(full) ? full.left(full.size() - 4) : full;
}

void TAction::setPixmap(QIcon const& icon)
{
    setIcon(icon);
}

QIcon TAction::pixmap() const
{
    return icon();
}

void TAction::setTip(QString const& tip)
{
    setToolTip(tip);
    setStatusTip(tip);
}

TAction* TAction::separator()
{
    return new TAction(TApplication::inst());
}

TAction* TAction::getQuitAction()
{
    // Guarded: the action goes with the application object, and a later
    // application object must get a fresh one.
    static QPointer<TAction> quit;
    if (!quit)
        quit = new TAction(CMD_QUIT, TApplication::translate("NS_GvxClass::TAction", "Quit(&Q)"), QKeySequence());
    return quit;
}

TAction* TAction::getCloseWindowAction()
{
    return new TAction(CMD_CHILD_CLOSE, QString(), QKeySequence());
}

TAction* TAction::getGvxDummyAction()
{
    return new TAction(CMD_DUMMY, QString(), QKeySequence());
}

TAction* TAction::getAction(unsigned int cmdID)
{
    TApplication* app = TApplication::inst();
    // With several actions under one ID, value returns just one of them.
    return app ? app->m_actions.value(cmdID, nullptr) : nullptr;
}

QList<TAction*> TAction::findAction(unsigned int cmdID)
{
    TApplication* app = TApplication::inst();
    return app ? app->m_actions.values(cmdID) : QList<TAction*>();
}

void TAction::update(unsigned int cmdID, bool enabled)
{
    const QList<TAction*> actions = findAction(cmdID);
    for (TAction* action : actions)
        action->setEnabled(enabled);
}

void TAction::update(unsigned int cmdID)
{
    const QList<TAction*> actions = findAction(cmdID);
    for (TAction* action : actions)
        action->update();
}

void TAction::remove(unsigned int cmdID, TMenu* menu)
{
    // The list is copied before the loop, so each destructor's removal from m_actions does not
    // disturb the iteration.
    const QList<TAction*> actions = findAction(cmdID);
    for (TAction* action : actions) {
        if (menu)
            menu->removeAction(action);
        delete action;
    }
}

} // namespace NS_GvxClass
