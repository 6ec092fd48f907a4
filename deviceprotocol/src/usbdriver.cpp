#include <wiskett/harddriver.h>
#include <wiskett/usbtxrxusb.h>

#include <vector>

namespace NS_HardDriver {

TUsbDriver::TUsbDriver()
    : THardDriver(&TUsbDriver::transmit), m_access(new TUsbTxRxUSB(this)),
      m_bscanBuffer(new unsigned char[TUsbTxRxUSB::BscanReadoutSize]),
      m_auxBuffer(new unsigned char[TUsbTxRxUSB::AuxReadoutSize])
{
}

TUsbDriver::~TUsbDriver()
{
    m_access->close();
    delete m_access;
}

bool TUsbDriver::open(QString const& link, bool unused)
{
    return m_access->open(link, unused);
}

void TUsbDriver::close()
{
    m_access->close();
}

bool TUsbDriver::isValid() const
{
    return m_access->isValid();
}

bool TUsbDriver::transmit(unsigned char const* data, int length, void* context)
{
    auto* self = static_cast<TUsbDriver*>(context);
    return length >= 0 && self->m_access->transmit(data, static_cast<unsigned int>(length));
}

int TUsbDriver::doRxDevResp(unsigned char* buffer, int capacity)
{
    return m_access->tryReadDevResp(buffer, capacity);
}

void TUsbDriver::setDevRespWaitElpased(int seconds)
{
    m_access->setDevRespWaitElpased(seconds);
}

void TUsbDriver::setDevRespWaitMsec(int milliseconds)
{
    m_access->setDevRespWaitMsec(milliseconds);
}

bool TUsbDriver::setBscanQueryEvent(void** event)
{
    return m_access->setBscanQueryEvent(event);
}

bool TUsbDriver::setAuxQueryEvent(void** event)
{
    return m_access->setAuxQueryEvent(event);
}

// The records are read out of the ring, which also resets the event the
// receive thread waits on; turning them into frames is not wired in yet.
void TUsbDriver::doQueryBscanRawpack()
{
    unsigned long size = TUsbTxRxUSB::BscanReadoutSize;
    m_access->queryBscanRawpack(m_bscanBuffer.get(), &size);
}

void TUsbDriver::doQueryAuxRawpack()
{
    unsigned long size = TUsbTxRxUSB::AuxReadoutSize;
    m_access->queryAuxRawpack(m_auxBuffer.get(), &size);
}

bool TUsbDriver::doDevstart()
{
    // Whatever the rings hold from before the start is stale.
    std::vector<unsigned char> buffer(TUsbTxRxUSB::BscanReadoutSize);
    TUsbTxRxUSB* access = m_access;
    auto empty = [access, &buffer](bool (TUsbTxRxUSB::*readOut)(unsigned char*, unsigned long*),
                                   unsigned long bufferSize) {
        for (;;) {
            unsigned long size = bufferSize;
            if (!(access->*readOut)(buffer.data(), &size) || size == 0)
                return;
        }
    };
    empty(&TUsbTxRxUSB::queryBscanRawpack, TUsbTxRxUSB::BscanReadoutSize);
    empty(&TUsbTxRxUSB::queryAuxRawpack, TUsbTxRxUSB::AuxReadoutSize);
    m_access->startCANSerial(true);
    return m_access->startRstData(true);
}

bool TUsbDriver::doDevstop()
{
    m_access->startRstData(false);
    return m_access->startCANSerial(false);
}

} // namespace NS_HardDriver
