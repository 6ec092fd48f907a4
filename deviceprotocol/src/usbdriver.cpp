/*
 * Drives a USB device for the hard-driver layer by forwarding open, close, timeouts, event
 * registration and start/stop to one TUsbTxRxUSB access object, which it creates with itself as
 * owner and closes and deletes on destruction. Outgoing bytes reach the device through the static
 * transmit callback handed to the base class, with the driver as context. Each query method reads
 * one ring per call into a buffer allocated once per driver, logs the lost-record counter stored
 * after the records, and hands each record to the base class's dispatch. doDevstart drains both
 * rings before starting the CAN and RST streams, and doDevstop stops them in the reverse order.
 */
#include <wiskett/harddriver.h>
#include <wiskett/usbtxrxusb.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QtEndian>

#include <vector>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.deviceprotocol.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.deviceprotocol", QtInfoMsg)
} // namespace

namespace NS_HardDriver {

// The base class receives the static transmit so it can call back with only a context pointer;
// both read-out buffers are value-initialised to zeros.
TUsbDriver::TUsbDriver()
    : THardDriver(&TUsbDriver::transmit)
    , m_access(new TUsbTxRxUSB(this))
    , m_bscanBuffer(new unsigned char[TUsbTxRxUSB::BscanReadoutSize]())
    , m_auxBuffer(new unsigned char[TUsbTxRxUSB::AuxReadoutSize]())
{
}

TUsbDriver::~TUsbDriver()
{
    m_access->close();
    delete m_access;
}

bool TUsbDriver::open(QString const& link, bool reservedCarriesNothing)
{
    return m_access->open(link, reservedCarriesNothing);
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
    // A negative length is refused before the cast to unsigned, which would otherwise turn it into
    // a huge count.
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

// The read-out takes the buffer's byte size in and gives back the count it reports; -1 means the
// read failed, so callers walk no records and read no lost counter.
long TUsbDriver::readRing(bool (TUsbTxRxUSB::*readOut)(unsigned char*, unsigned long*), unsigned char* buffer,
                          unsigned long size, unsigned long maxRecords)
{
    unsigned long records = size;
    if (!(m_access->*readOut)(buffer, &records))
        return -1;
    // A count beyond the read-out's record area is never walked.
    return long(qMin(records, maxRecords));
}

void TUsbDriver::doQueryBscanRawpack()
{
    unsigned char* buffer = m_bscanBuffer.get();
    const long records = readRing(&TUsbTxRxUSB::queryBscanRawpack, buffer, TUsbTxRxUSB::BscanReadoutSize,
                                  TUsbTxRxUSB::BscanLostOffset / TUsbTxRxUSB::RecordSize);
    if (records < 0)
        return;
    const quint32 lost = qFromLittleEndian<quint32>(buffer + TUsbTxRxUSB::BscanLostOffset);
    if (lost)
        qCDebug(lcDebug) << "USB driver CAN lost: " << lost;
    for (long i = 0; i < records; ++i)
        dispatchBscanRecord(buffer + TUsbTxRxUSB::RecordSize * i);
}

void TUsbDriver::doQueryAuxRawpack()
{
    unsigned char* buffer = m_auxBuffer.get();
    const long records = readRing(&TUsbTxRxUSB::queryAuxRawpack, buffer, TUsbTxRxUSB::AuxReadoutSize,
                                  TUsbTxRxUSB::AuxLostOffset / TUsbTxRxUSB::RecordSize);
    if (records < 0)
        return;
    for (long i = 0; i < records; ++i)
        dispatchAuxRecord(buffer + TUsbTxRxUSB::RecordSize * i);
    // The counter is a little-endian 32-bit word at the lost offset, read the same way on any host
    // byte order.
    const quint32 lost = qFromLittleEndian<quint32>(buffer + TUsbTxRxUSB::AuxLostOffset);
    if (lost)
        qCDebug(lcDebug) << "USB driver RST lost: " << lost;
}

bool TUsbDriver::doDevstart()
{
    // Whatever the rings hold from before the start is stale.
    std::vector<unsigned char> buffer(TUsbTxRxUSB::BscanReadoutSize);
    TUsbTxRxUSB* access = m_access;
    // Each ring is read again and again until a read fails or comes back empty, so a ring holding
    // more than one buffer's worth is still drained.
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

// Stops in the opposite order to doDevstart; only the CAN stop's result is returned.
bool TUsbDriver::doDevstop()
{
    m_access->startRstData(false);
    return m_access->startCANSerial(false);
}

} // namespace NS_HardDriver
