/*
 * Declares the phases a J1939 sending task passes through: idling, sending the declaration,
 * waiting for a CTS, pausing before data, sending data, and waiting for the end acknowledgement.
 * TTsk forwards ticks and received frames to its current phase. Each phase moves the task on
 * through setWorkPhsing, which runs the new phase's initial at once.
 */
#pragma once

// The work phases of a J1939 sending task. Stateless: one instance each; the
// task keeps its own time and progress.

#include <bexwall/txj1939.h>

namespace NS_CANDriver {
namespace N_Txj1939 {

class TWorkPhsing
{
public:
    virtual ~TWorkPhsing();
    // Entering the phase.
    virtual void initial(TTsk* task) const = 0;
    // `ms` milliseconds have passed.
    virtual void forward(int ms, TTsk* task) const = 0;
    // A received TP.CM frame.
    virtual void dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const = 0;
};

// A task rests here before start and after it finishes, ignoring ticks and frames.
class TWP_idling : public TWorkPhsing
{
public:
    static TWP_idling const* instance();
    void initial(TTsk*) const override {}
    void forward(int, TTsk*) const override {}
    void dataArrived(NS_Pandrel::TBscanRawpack const&, TTsk*) const override {}
};

// Does all its work in initial and leaves in the same call, so its forward and dataArrived never
// act.
class TWP_send_decl : public TWorkPhsing
{
public:
    static TWP_send_decl const* instance();
    void initial(TTsk* task) const override;
    void forward(int, TTsk*) const override {}
    void dataArrived(NS_Pandrel::TBscanRawpack const&, TTsk*) const override {}
};

class TWP_wait_cts : public TWorkPhsing
{
public:
    static TWP_wait_cts const* instance();
    void initial(TTsk* task) const override;
    void forward(int ms, TTsk* task) const override;
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const override;
};

class TWP_delay_for_data_send : public TWorkPhsing
{
public:
    static TWP_delay_for_data_send const* instance();
    void initial(TTsk* task) const override;
    void forward(int ms, TTsk* task) const override;
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const override;
};

// Sends one packet on each entry and re-enters itself after each interval until the window or the
// payload is used up.
class TWP_send_data : public TWorkPhsing
{
public:
    static TWP_send_data const* instance();
    void initial(TTsk* task) const override;
    void forward(int ms, TTsk* task) const override;
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const override;
};

class TWP_wait_endack : public TWorkPhsing
{
public:
    static TWP_wait_endack const* instance();
    void initial(TTsk* task) const override;
    void forward(int ms, TTsk* task) const override;
    void dataArrived(NS_Pandrel::TBscanRawpack const& frame, TTsk* task) const override;
};

} // namespace N_Txj1939
} // namespace NS_CANDriver
