#pragma once

// Command targets and their static message maps.
//
// A command target answers command ids carried by TAction and speaks for a
// child-frame kind while it is active. A class that handles commands declares
// a message map with GVX_DECLARE_MSGMAP(Class) in its body and, in its source
// file, GVX_IMPLEMENT_MSGMAP(Class, Base) plus a definition of
// Class::_init_msg_handlers() that fills the tables with mapMsg():
//
//     GVX_IMPLEMENT_MSGMAP(TMyView, NS_GvxClass::TChildFrame)
//     TMyView::TMsgHandlerTable const& TMyView::_init_msg_handlers()
//     {
//         mapMsg(ID_SAVE, &TMyView::OnSave, &TMyView::OnSave_update);
//         return msgHandlers();
//     }
//
// The tables are filled once when the program or library is loaded and only
// read afterwards. A command id missing from a class's table is passed on to
// the direct base class; the root answers "not handled".

#include <QHash>
#include <QString>

namespace NS_GvxClass {

class TAction;
class TCFrmMeta;
class TToolBar;

class TMsgTarget
{
public:
    explicit TMsgTarget(TCFrmMeta* kind = nullptr);
    // Unregisters the target from posted commands, so a command posted to it
    // can never arrive after it is gone.
    virtual ~TMsgTarget();

    virtual QString getTitle() const;
    // Makes this the active target of its kind (true), or gives that up.
    virtual void setActvTarget(bool active);
    // Whether a tool bar of the kind shows while this target is active.
    virtual bool isVslToolBarRequest(TToolBar const* toolBar) const;
    // True when handled (found in a table).
    virtual bool handleMessage(TAction* action);
    virtual bool updateMessage(TAction* action);
    // Called after the kind's tool bars were refreshed.
    virtual void updateMessageEx(TCFrmMeta* kind);

    TCFrmMeta* getFrmMeta() const { return m_frmMeta; }

    // Ready-made update handlers for message maps.
    void OnActionEnable_update(TAction* action);
    void OnActionDisable_update(TAction* action);

protected:
    void setFrmMeta(TCFrmMeta* kind) { m_frmMeta = kind; }

private:
    TCFrmMeta* m_frmMeta;
};

} // namespace NS_GvxClass

#define GVX_DECLARE_MSGMAP(Class)                                                                                      \
public:                                                                                                                \
    bool handleMessage(NS_GvxClass::TAction* action) override;                                                         \
    bool updateMessage(NS_GvxClass::TAction* action) override;                                                         \
                                                                                                                       \
protected:                                                                                                             \
    typedef void (Class::*TMsgHandler)(NS_GvxClass::TAction*);                                                         \
    typedef QHash<unsigned int, TMsgHandler> TMsgHandlerTable;                                                         \
    static TMsgHandlerTable& msgHandlers();                                                                            \
    static TMsgHandlerTable& msgUpdaters();                                                                            \
    /* Assigning an id again replaces its entries; a null member is not entered. */                                    \
    static void mapMsg(unsigned int cmdID, TMsgHandler handler, TMsgHandler updater);                                  \
    static TMsgHandlerTable const& _init_msg_handlers();                                                               \
                                                                                                                       \
private:                                                                                                               \
    static TMsgHandlerTable const& s_msgHandlersRef;

// A handler of a base class entered in a derived class's table (such as
// TMsgTarget::OnActionEnable_update) is called through a converted
// member pointer. That is well-defined, but GCC's vptr sanitizer checks the
// adjusted object pointer against the derived class and reports it, so the
// check is left out of the call.
#if defined(__GNUC__)
#define GVX_MSGMAP_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define GVX_MSGMAP_NO_VPTR_CHECK
#endif

namespace NS_GvxClass {

// The command id of an action; lets the message-map macros work where only
// a forward declaration of TAction is visible.
unsigned int msgCmdID(TAction const* action);

// Calls the member the table holds for the action's id; false when the id
// is not in the table.
template <class Class, class Table>
GVX_MSGMAP_NO_VPTR_CHECK bool callMsgMap(Table const& table, Class* object, TAction* action)
{
    auto const it = table.constFind(msgCmdID(action));
    if (it == table.constEnd())
        return false;
    (object->*it.value())(action);
    return true;
}

} // namespace NS_GvxClass

#define GVX_IMPLEMENT_MSGMAP(Class, Base)                                                                              \
    Class::TMsgHandlerTable& Class::msgHandlers()                                                                      \
    {                                                                                                                  \
        static TMsgHandlerTable table;                                                                                 \
        return table;                                                                                                  \
    }                                                                                                                  \
    Class::TMsgHandlerTable& Class::msgUpdaters()                                                                      \
    {                                                                                                                  \
        static TMsgHandlerTable table;                                                                                 \
        return table;                                                                                                  \
    }                                                                                                                  \
    void Class::mapMsg(unsigned int cmdID, TMsgHandler handler, TMsgHandler updater)                                   \
    {                                                                                                                  \
        if (handler)                                                                                                   \
            msgHandlers().insert(cmdID, handler);                                                                      \
        else                                                                                                           \
            msgHandlers().remove(cmdID);                                                                               \
        if (updater)                                                                                                   \
            msgUpdaters().insert(cmdID, updater);                                                                      \
        else                                                                                                           \
            msgUpdaters().remove(cmdID);                                                                               \
    }                                                                                                                  \
    Class::TMsgHandlerTable const& Class::s_msgHandlersRef = Class::_init_msg_handlers();                              \
    bool Class::handleMessage(NS_GvxClass::TAction* action)                                                            \
    {                                                                                                                  \
        return NS_GvxClass::callMsgMap(msgHandlers(), this, action) || Base::handleMessage(action);                    \
    }                                                                                                                  \
    bool Class::updateMessage(NS_GvxClass::TAction* action)                                                            \
    {                                                                                                                  \
        return NS_GvxClass::callMsgMap(msgUpdaters(), this, action) || Base::updateMessage(action);                    \
    }
