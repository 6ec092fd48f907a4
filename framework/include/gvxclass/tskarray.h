#pragma once

// The list of work items handed to every receive observer when reception
// ends, through which an observer may leave work for after the stop. The
// list does not own its elements.

#include <QList>

namespace NS_GvxClass {

// An element of a task list.
class TTskControl
{
public:
    virtual ~TTskControl();
};

// What a task list is for.
enum ETskID : int {
    TSK_ID_RECV_END = 0, // handed out when reception ends
};

class TTskArray : public QList<TTskControl*>
{
public:
    explicit TTskArray(ETskID id)
        : m_id(id)
    {
    }
    virtual ~TTskArray();

    ETskID getTskID() const { return m_id; }

private:
    ETskID m_id;
};

} // namespace NS_GvxClass
