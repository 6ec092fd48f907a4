#pragma once

// A timer that carries one pointer for its owner, so that one slot can serve
// many timers: the slot takes the sending timer and reads what it is for.

#include <QTimer>

namespace NS_GvxClass {

class TTimer : public QTimer
{
    Q_OBJECT

public:
    explicit TTimer(QObject* parent);
    ~TTimer() override;

    // Whatever the owner wants to find again on timeout; never owned.
    void* m_pUserData = nullptr;
};

} // namespace NS_GvxClass
