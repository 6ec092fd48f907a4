// Drives the two J1939 senders with a stream of received frames and timer
// ticks: the transport's sending transfer (BAM or RTS/CTS, its states and
// timer) and the communication core's sender with its queues of tasks. A
// transfer must end at most once, and every frame sent must be 8 bytes.
//
// The first two bytes pick the message: its length (9 to 1785) and whether
// it is broadcast. The frames follow (fuzz_frames.h); the time step of each
// frame also advances both senders' timers.

#include "fuzz_frames.h"

#include <bexwall/j1939transport.h>
#include <bexwall/txj1939.h>

#include <pandrel/appcanrawpack.h>

#include <QTimerEvent>

#include <algorithm>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_j1939;

namespace {

struct TSink : TCANTransmitter
{
    void transmit(RTrsMsg const& frame) override
    {
        if (frame.getLength() != 8)
            __builtin_trap();
    }
};

// Source 0x10 sends PGN 0xFECA to 0x20, or to everyone.
class TTransfer : public TMulTrstObject
{
public:
    TTransfer(int size, bool broadcast)
        : m_data(size, 0x5A)
        , m_da(broadcast ? 0xFF : 0x20)
    {
    }

    unsigned char getChannel() const override { return 0; }
    unsigned char getSA() const override { return 0x10; }
    unsigned char getDA() const override { return m_da; }
    unsigned int getPGN() const override { return 0xFECA; }
    unsigned int getCANidOfDecl() const override { return 0x18EC0010u | unsigned(m_da) << 8; }
    unsigned int getCANidOfData() const override { return 0x18EB0010u | unsigned(m_da) << 8; }
    QVector<unsigned char> getData() const override { return m_data; }
    int getInterval() const override { return 50; }
    void transmit(RTrsMsg const& frame) override
    {
        if (frame.getLength() != 8)
            __builtin_trap();
    }
    void setTimerInterval(int ms) override { m_interval = ms; }
    void startTimer() override { m_left = m_interval; }
    void stopTimer() override { m_left = -1; }
    void notifyProgress(int) override {}
    void notifyFinished() override { end(); }
    void notifyFailed(int) override { end(); }

    // Lets `ms` pass on the transfer's timer.
    void pass(int ms)
    {
        if (m_left < 0)
            return;
        m_left -= ms;
        if (m_left <= 0) {
            m_left = -1;
            timeout();
        }
    }

private:
    void end()
    {
        if (m_ended)
            __builtin_trap(); // a second end for one message
        m_ended = true;
    }

    QVector<unsigned char> m_data;
    unsigned char m_da;
    int m_interval = 0;
    int m_left = -1;
    bool m_ended = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int length = TP_MIN_SIZE + (data[0] | data[1] << 8) % (TP_MAX_SIZE - TP_MIN_SIZE + 1);
    const bool broadcast = (data[1] & 0x80) != 0;

    TTransfer transfer(length, broadcast);
    transfer.init();

    TSink sink;
    TTxj1939 sender(&sink);
    NS_Pandrel::TAppcanRawpack message;
    message.id = 0x18FECA10u;
    message.extended = true;
    message.channel = 0;
    message.data = QByteArray(length, 'm');
    const NS_Pandrel::TAppcanProperty_j1939tx property(broadcast ? 0xFF : 0x20, broadcast, 50);
    for (int i = 0; i < 2; ++i)
        sender.append(message, property);

    TFrameStream stream(data + 2, size - 2, 0xEC);
    NS_Pandrel::TBscanRawpack frame;
    qint64 last = 0;
    while (stream.next(&frame)) {
        transfer.retvRecv(frame);
        sender.dataArrived(frame);
        // The time that passed before the next frame, in 10 ms ticks.
        const int ticks = int(std::min<qint64>((frame.timestamp - last) / 10000, 300));
        last = frame.timestamp;
        for (int t = 0; t < ticks; ++t) {
            transfer.pass(TTxj1939::TICK_MS);
            if (sender.getTimerId() != -1) {
                QTimerEvent tick(sender.getTimerId());
                sender.timerEvent(&tick);
            }
        }
    }
    return 0;
}
