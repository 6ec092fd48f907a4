// The trace at the end of the whole receive road: a simulated two-channel
// adapter behind our kernel driver, started through the device control;
// frames injected on both channels reach the trace in order, each line
// showing its frame with the time since the line before; the stop banner
// closes the trace and nothing follows it.

#include "shell/devcontrol.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/dataflowline.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"

#include <bexwall/cfgdata.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <QtTest>

#include "msgcatcher.h"
#include "recordingobserver.h"

using namespace NS_Brastel;
using NS_HardDriver::TSimBoard;

namespace {

constexpr std::uint16_t kProductId = 0x0002; // the event-driven two-channel adapter
constexpr int kType = 2;

QStringList linesOf(TDataFlowViewdisplay const& view)
{
    QStringList lines;
    for (int i = 0; i < view.display()->lineCount(); ++i)
        lines << view.display()->drwDisplay()->lineText(i);
    return lines;
}

TSimBoard::RFrame simFrame(std::uint32_t id, int channel, std::initializer_list<std::uint8_t> data)
{
    TSimBoard::RFrame frame;
    frame.id = id;
    frame.channel = channel;
    frame.extended = id > 0x7FF;
    frame.data.assign(data.begin(), data.end());
    return frame;
}

} // namespace

class TstDataFlowRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str())); }
    void framesOnBothChannels();
};

void TstDataFlowRoad::framesOnBothChannels()
{
    TMsgCatcher messages;
    auto adapter = NS_UsbSim::TSimAdapter::create(kProductId);
    QVERIFY(adapter->plug());
    TSimBoard board(adapter);

    N_DataFlow::RDataFlowOption option;
    TDevControl control(nullptr);
    NS_CANDriver::RCfgData cfg(NS_CANDriver::RAppProfile{});
    cfg.hardParameter.type = kType;
    cfg.bscanConfigs.resize(2);
    control.config(cfg);
    TRecordingObserver seen; // the frames as the manager hands them over
    control.insertRecvObserver(&seen);
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.bind(&control);

    QVERIFY(control.devactv(nullptr));
    QStringList const head = linesOf(view);
    QCOMPARE(head.value(0), QString(44, '/'));
    QVERIFY(head.value(1).startsWith("start @ "));
    QCOMPARE(head.mid(2),
             (QStringList{"display setting data and channel 1 data", "display setting data and channel 2 data"}));

    std::vector<TSimBoard::RFrame> const sent{simFrame(0x123, 0, {0x01, 0x02, 0x03}),
                                              simFrame(0x18FEF100, 1, {0xAA, 0xBB, 0xCC, 0xDD, 1, 2, 3, 4}),
                                              simFrame(0x7FF, 1, {}),
                                              simFrame(0x456, 0, {0x41, 0x42}),
                                              simFrame(0x1ABCDEF, 0, {9, 8, 7, 6, 5}),
                                              simFrame(0x001, 1, {0xFF})};
    QVERIFY(board.injectFrames(std::vector<TSimBoard::RFrame>(sent.begin(), sent.begin() + 3)));
    QTRY_COMPARE(view.lineCounter(), 3LL);
    QVERIFY(board.injectFrames(std::vector<TSimBoard::RFrame>(sent.begin() + 3, sent.end())));
    QTRY_COMPARE(view.lineCounter(), 6LL);

    QCOMPARE(seen.frames.size(), 6);
    QStringList const lines = linesOf(view).mid(head.size());
    QCOMPARE(lines.size(), 6);
    qint64 previous = 0; // the first line after the start shows its own time
    for (int i = 0; i < 6; ++i) {
        NS_Pandrel::TBscanRawpack const& frame = seen.frames[i];
        QCOMPARE(frame.id, sent[size_t(i)].id);
        QCOMPARE(int(frame.channel), sent[size_t(i)].channel);
        QVERIFY(frame.timestamp >= previous);
        QCOMPARE(lines[i], N_DataFlow::frameLine(i + 1, frame, frame.timestamp - previous, false));
        previous = frame.timestamp;
    }
    QVERIFY(lines[0].contains(" 0x00000123 st "));
    QVERIFY(lines[0].endsWith(" Rx [ch:1,dlc:3] 01 02 03" + QString(15, ' ')));
    QVERIFY(lines[1].endsWith(" Rx [ch:2,dlc:8] AA BB CC DD 01 02 03 04"));

    control.devinav();
    QStringList const after = linesOf(view);
    QVERIFY(after.value(after.size() - 2).startsWith("stop @ "));
    QCOMPARE(after.last(), QString(44, '/'));
    // Whatever the board still sends reaches no line.
    board.injectFrames({simFrame(0x321, 0, {1})});
    QTest::qWait(100);
    QCOMPARE(linesOf(view), after);
    QCOMPARE(view.lineCounter(), 6LL);
    control.removeRecvObserver(&seen);
    QVERIFY(messages.all.isEmpty());
    adapter->unplug();
}

QTEST_MAIN(TstDataFlowRoad)
#include "tst_dataflowroad.moc"
