/*
 * Drives requests to the adapter and hands decoded records to registered callbacks. The
 * constructor registers three static functions with ux_request_initial, passing this as their
 * context. handleUxTsk starts a request with ux_request_transmit, which sends frames through
 * ux_transmit and m_send, reads answers through ux_recvresp, and gives their payload to
 * ux_procresp to store in the task. Each callback setter stores a function and its context as a
 * pair, and a callback left unset is skipped.
 */
#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>
#include <wiskett/uxframe.h>

#include <pandrel/uxtsk.h>

#include <climits>
#include <cstring>

namespace NS_HardDriver {

const RGuid g_guid = {0xD0229F75, 0x305A, 0x4D7D, {0x88, 0xEA, 0x2A, 0x8F, 0x93, 0xD4, 0xC4, 0x60}};

THardDriver::THardDriver(SendFunction send)
    : m_epAdjust(new TMUsbEpAdjust(this))
    , m_send(send)
    , m_request(new RUxReqeust_t)
{
    // Room for the largest pack, so that assembling one never allocates.
    m_usartPack.data.reserve(UsartReassemblyCapacity);
    for (auto& count : m_dropped)
        count.store(0, std::memory_order_relaxed);
    // Zeroed before ux_request_initial fills it in.
    std::memset(m_request, 0, sizeof *m_request);
    ux_request_initial(&THardDriver::ux_transmit, &THardDriver::ux_recvresp, &THardDriver::ux_procresp, this,
                       m_request);
}

THardDriver::~THardDriver()
{
    delete m_epAdjust;
    delete m_request;
}

void THardDriver::setBscanRawpackCBackFunction(BscanRawpackCBack function, void* context)
{
    m_bscanRawpackCBack = function;
    m_bscanRawpackContext = context;
}

void THardDriver::setFlagDisplayCBackFunction(FlagDisplayCBack function, void* context)
{
    m_flagDisplayCBack = function;
    m_flagDisplayContext = context;
}

void THardDriver::setBscanBustracingCBackFunction(BscanBustracingCBack function, void* context)
{
    m_bscanBustracingCBack = function;
    m_bscanBustracingContext = context;
}

void THardDriver::setUsartRawpackCBackFunction(UsartRawpackCBack function, void* context)
{
    m_usartRawpackCBack = function;
    m_usartRawpackContext = context;
}

void THardDriver::setBscanDrainedCBackFunction(BscanDrainedCBack function, void* context)
{
    m_bscanDrainedCBack = function;
    m_bscanDrainedContext = context;
}

void THardDriver::setDeviceLostCBackFunction(DeviceLostCBack function, void* context)
{
    m_deviceLostCBack = function;
    m_deviceLostContext = context;
}

void THardDriver::deviceLost()
{
    if (m_deviceLostCBack)
        m_deviceLostCBack(m_deviceLostContext);
}

// Notifies the drained callback after doQueryBscanRawpack returns, whatever it read.
void THardDriver::queryBscanRawpack()
{
    doQueryBscanRawpack();
    if (m_bscanDrainedCBack)
        m_bscanDrainedCBack(m_bscanDrainedContext);
}

void THardDriver::queryAuxRawpack()
{
    doQueryAuxRawpack();
}

// Copies the request so its bytes stay in place for the whole transmit. The task is passed as the
// user pointer, which ux_recvresp reads for its time-out and ux_procresp fills with the answer.
bool THardDriver::handleUxTsk(NS_Pandrel::TUxTsk* task)
{
    if (!task)
        return false;
    const QVector<unsigned char> request = task->request;
    return ux_request_transmit(task->code, request.constData(), request.size(),
                               task->needResponse ? UX_RSP_WAIT : UX_RSP_NONE, task, m_request) == 0;
}

// Returns 0 when m_send accepts the frame, and 1 when it refuses or no send function was given.
int THardDriver::ux_transmit(unsigned char const* frame, int length, void* context)
{
    auto* self = static_cast<THardDriver*>(context);
    return self->m_send && self->m_send(frame, length, self) ? 0 : 1;
}

// On the first attempt the deadline is set from the task's aux seconds, or from DefaultRespWaitMs
// when aux is not positive; a read without aux keeps the current wait. Later attempts wait only
// what is left: with aux 3 and 1200 ms already spent, the wait is 1800 ms. When no time is left
// the result is -1.
int THardDriver::ux_recvresp(unsigned char* buffer, int capacity, void* user, void* context)
{
    using namespace std::chrono;
    auto* self = static_cast<THardDriver*>(context);
    const auto* task = static_cast<NS_Pandrel::TUxTsk const*>(user);
    const int seconds = task && task->aux > 0 ? task->aux : 0;
    const auto now = steady_clock::now();

    if (self->m_request->rxAttempt == 0) {
        self->m_respDeadline = now + milliseconds(seconds ? qint64(seconds) * 1000 : DefaultRespWaitMs);
        if (!seconds)
            return self->doRxDevResp(buffer, capacity);
        self->setDevRespWaitElpased(seconds);
    } else {
        // A late answer to an earlier task was skipped: wait only for what
        // is left of this task's time-out.
        const qint64 left = duration_cast<milliseconds>(self->m_respDeadline - now).count();
        if (left <= 0)
            return -1;
        self->setDevRespWaitMsec(left > INT_MAX ? INT_MAX : int(left));
    }
    const int read = self->doRxDevResp(buffer, capacity);
    self->setDevRespWaitElpased(-1);
    return read;
}

void THardDriver::ux_procresp(unsigned char, unsigned char const* payload, int length, void* user, void*)
{
    auto* task = static_cast<NS_Pandrel::TUxTsk*>(user);
    if (!task)
        return;
    // An empty answer clears the response, so an answer to an earlier request cannot pass for this
    // one's.
    if (length > 0)
        task->response = QVector<unsigned char>(payload, payload + length);
    else
        task->response.clear();
}

} // namespace NS_HardDriver
