// Drives the ISO 15765-2 request controller with a stream of frames and
// timer ticks while it holds two requests (one single-frame, one long
// enough for first and consecutive frames): device answers of any shape,
// flow control, and the echoes that confirm its own frames. Each request
// must end exactly once at most, and every frame sent is 8 bytes.
//
// The first byte sets the long request's length; frames follow
// (fuzz_frames.h). Standard frames come from the device (0x7E8) or, with
// the low identifier bit clear, echo the controller's last frame sent.

#include "fuzz_frames.h"

#include <bexwall/obdcontrol.h>
#include <bexwall/trsmsg.h>

#include <pandrel/kwpobd.h>

#include <algorithm>

using namespace NS_CANDriver;

namespace {

struct TSink : TCANTransmitter
{
    void transmit(RTrsMsg const& frame) override
    {
        if (frame.getLength() != 8)
            __builtin_trap();
        last = frame;
        hasLast = true;
    }
    RTrsMsg last;
    bool hasLast = false;
};

class TListener : public NS_Pandrel::TObdListener
{
public:
    void notifyObdFinished(qint32, NS_Pandrel::RObdApppack const*) override
    {
        if (++finished > 2)
            __builtin_trap(); // two requests, at most two ends
    }
    void notifyObdMessage(QString const&) override {}
    void notifyObdPhsRequest(NS_Pandrel::RObdApppack const*) override {}
    int finished = 0;
};

class TControl : public TObdControl
{
public:
    using TObdControl::TObdControl;
    void tick() { forward(TickMs); }
};

NS_Pandrel::RObdApppack request(QByteArray const& data)
{
    NS_Pandrel::RObdApppack pack;
    pack.channel = 0;
    pack.reqId = 0x7E0;
    pack.rspId = 0x7E8;
    pack.extended = false;
    pack.functional = false;
    pack.waitResponse = true;
    pack.sid = 0x22;
    pack.data = data;
    return pack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TListener listener;
    {
        TSink sink;
        TControl control(&sink);
        control.start();
        control.append(request(QByteArray(2, 0x01)), &listener);
        control.append(request(QByteArray(6 + data[0] * 4, 0x02)), &listener);

        TFrameStream stream(data + 1, size - 1);
        NS_Pandrel::TBscanRawpack frame;
        qint64 last = 0;
        while (stream.next(&frame)) {
            if (!frame.extended) {
                if ((frame.id & 1) == 0 && sink.hasLast) {
                    // The driver reports the last frame sent back.
                    frame.id = sink.last.getID();
                    frame.direction = NS_Pandrel::CANMSG_DRCT_TX;
                    frame.data = NS_Pandrel::TCANBytes(sink.last.rawDataConst(), sink.last.getLength());
                    frame.dlc = sink.last.getLength();
                } else {
                    frame.id = 0x7E8;
                }
            }
            control.dataArrived(frame);
            const int ticks = int(std::min<qint64>((frame.timestamp - last) / 10000, 300));
            last = frame.timestamp;
            for (int t = 0; t < ticks; ++t)
                control.tick();
        }
        control.abort(&listener);
    }
    return 0;
}
