#pragma once

// A QAction that carries a numeric command id. Triggering it runs no handler
// of its own: it hands itself to the main frame, which routes it to the
// current command target and then to its own command tables.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

namespace NS_GvxClass {

class TMenu;

class TAction : public QAction
{
    Q_OBJECT

public:
    // Command ids of the framework; programs use their own ranges.
    enum ECmdID : unsigned int {
        CMD_CHILD_TILE_VERTICAL = 10,
        CMD_CHILD_TILE_HORIZONTAL = 11,
        CMD_CHILD_CASCADE = 12,
        CMD_CHILD_TILE_BOX = 13,
        CMD_CHILD_VISUAL = 20,
        CMD_CHILD_CLOSE = 21,
        CMD_CHILD_CLOSE_ALL = 22,
        CMD_SEPARATOR = 30,
        CMD_QUIT = 31,
        CMD_CSS_NONE = 40,
        CMD_CSS_GREEN = 41,
        CMD_CSS_GRAY = 42,
        CMD_CSS_BLUE = 43,
        CMD_CSS_PURPLE = 44,
        CMD_DUMMY = 50,
    };

    // Parent: the application object.
    TAction(unsigned int cmdID, QString const& text, QKeySequence const& shortcut = QKeySequence());
    TAction(unsigned int cmdID, QString const& text, QObject* parent);
    // A separator, neither registered nor routed.
    explicit TAction(QObject* parent);
    ~TAction() override;

    unsigned int getCmdID() const { return m_cmdID; }

    // Runs the main frame's update route for this action.
    void update();

    // The text without a trailing accelerator group such as "(&Q)".
    QString getDescFromFullDescription() const;

    void setPixmap(QIcon const& icon);
    QIcon pixmap() const;
    void setTip(QString const& tip);

    void setUserObject(void* object) { m_userObject = object; }
    void* getUserObject() const { return m_userObject; }

    static TAction* separator();
    static TAction* getQuitAction();
    // New actions the caller owns.
    static TAction* getCloseWindowAction();
    static TAction* getGvxDummyAction();
    static unsigned int getCloseWindowActionID() { return CMD_CHILD_CLOSE; }
    static unsigned int getGvxDummyActionID() { return CMD_DUMMY; }

    // Live actions by id, the most recently registered first.
    static TAction* getAction(unsigned int cmdID);
    static QList<TAction*> findAction(unsigned int cmdID);
    static void update(unsigned int cmdID, bool enabled);
    static void update(unsigned int cmdID);
    // Deletes every action with the id, taking each out of the menu first.
    static void remove(unsigned int cmdID, TMenu* menu);

public slots:
    void command();

private:
    void init(QKeySequence const& shortcut);

    unsigned int m_cmdID;
    void* m_userObject = nullptr;
};

} // namespace NS_GvxClass
