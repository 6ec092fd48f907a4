// Bit-rate detection end to end: the panel's own manager drives the USB
// board driver, the kernel driver and a simulated adapter whose channel sits
// on a bus of a set bit rate. Silent trials are ended by calling the work
// method's forward with the trial's length instead of waiting.

#include <bexwall/brvaldetect.h>
#include <bexwall/commng.h>
#include <bexwall/recvobserver.h>
#include <bexwall/trsmsg.h>

#include <pandrel/bscanrawpack.h>
#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

#include "msgcatcher.h"
#include "simframes.h"

using namespace NS_CANDriver;
using NS_CANDriver::N_BrvalDetect::TWM_active;
using NS_CANDriver::N_BrvalDetect::TWM_passive;
using NS_HardDriver::TSimBoard;
using NS_UsbSim::TSimAdapter;
using Bytes = TSimBoard::Bytes;

namespace {

// Product id the simulated adapter is created with in init().
constexpr std::uint16_t kProductId = 0x0002;
constexpr int kHwType = 2; // event-driven USB, two CAN channels, 36 MHz
// Identity given to each simulated board built in init().
constexpr std::uint64_t kIdentity = 0x1122334455667788ull;

// The failure text is compared word for word, spelling included, with the display line and the
// error box.
const QString kFailure = QStringLiteral(
    "CANNOT DETECT CORRECT BITRATE,PLEASE CHECK WHETHER CAN DEVICE EXIST ON NET,OR THE DEVICE IS SENDING DATA!");

// Records information boxes in infos instead of showing them. The errors list it inherits is read
// the same way, and init() clears both.
class TBoxCatcher : public TMsgCatcher
{
public:
    void showInfMsg(QString const& message, QWidget*) override { infos.append(message); }
    QStringList infos;
};

// Counts what the panel's manager delivers, beside the panel.
class TCounter : public TRecvObserver
{
public:
    void initRecv() override {}
    void tmntRecv(NS_GvxClass::TTskArray*) override {}
    // Counts every frame the manager delivers; initialisation and termination notices are ignored.
    void retvRecv(NS_Pandrel::TBscanRawpack const&) override { ++frames; }
    int frames = 0;
};

QStringList lines(TBrvalDetectControl const& panel)
{
    // Empty lines are dropped, so each entry is one display line starting with its own number,
    // such as "2.test brval 1000Kpbs".
    return panel.m_pTBDisplay->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The colour and weight of the display line holding `text`.
bool lineLooks(TBrvalDetectControl const& panel, QString const& text, QColor const& colour, bool bold)
{
    // Only the first block containing the text is judged. It passes only if every fragment has the
    // colour and is bold exactly when bold is asked, where bold means any weight from QFont::Bold
    // up. If no block contains the text, the result is false.
    for (QTextBlock block = panel.m_pTBDisplay->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(text))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat const format = it.fragment().charFormat();
            if (format.foreground().color() != colour || (format.fontWeight() >= QFont::Bold) != bold)
                return false;
        }
        return true;
    }
    return false;
}

bool running(TBrvalDetectControl const& panel)
{
    // The abort button is enabled just while a detection runs, so its state serves as the running
    // flag.
    return panel.m_pBNAbort->isEnabled();
}

} // namespace

class TstBrvalDetect : public QObject
{
    Q_OBJECT

    std::shared_ptr<TSimAdapter> m_adapter;
    // Built on m_adapter in init() and dropped before the adapter is unplugged in cleanup().
    std::unique_ptr<TSimBoard> m_board;
    // Created once in initTestCase and shared by every test.
    TBoxCatcher* m_boxes = nullptr;

    // Ends silent trials with the method's forward and lets skipped rates
    // pass, until the trial at `rate` runs or the detection ends.
    static void walkTo(TBrvalDetectControl& panel, int rate)
    {
        // The guard caps the walk at 1000 turns, so a detection that never ends fails instead of
        // hanging. A started manager means a trial runs: the walk returns at the wanted rate, or
        // else ends the trial at once with forward and the method's trial length. Otherwise a
        // skipped rate's step is queued, and processing events lets it run. A rate of -1 never
        // matches, so it walks to the end.
        for (int guard = 0; guard < 1000 && running(panel); ++guard) {
            if (panel.comMng()->isStarted()) {
                if (panel.currentRate() == rate)
                    return;
                const bool active = panel.workMethod() == TWM_active::instance();
                panel.workMethod()->forward(active ? TWM_active::TrialMs : TWM_passive::TrialMs, &panel);
            } else {
                QCoreApplication::processEvents();
            }
        }
    }

    static void setMethod(TBrvalDetectControl& panel, bool active, int step = 10, int channel = 0)
    {
        // Index 1 selects the active method and 0 the passive one. The step is looked up by its
        // data value, so it must be one the combo offers, such as 10 or 50.
        panel.m_pCBActvMethod->setCurrentIndex(active ? 1 : 0);
        panel.m_pCBKbpsForward->setCurrentIndex(panel.m_pCBKbpsForward->findData(step));
        panel.m_pCBChannel->setCurrentIndex(channel);
    }

    static void saveShot(TBrvalDetectControl& panel, QString const& name)
    {
        // Screenshots are only taken when CANSUITE_SHOT_DIR is set.
        const QString folder = qEnvironmentVariable("CANSUITE_SHOT_DIR");
        if (folder.isEmpty())
            return;
        // The panel is shown and given 100 ms to paint before grab() captures it.
        panel.show();
        QTest::qWait(100);
        panel.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        // The driver library must load before any panel or manager is built; a failed load stops
        // the whole run.
        QVERIFY(NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str()));
        m_boxes = new TBoxCatcher;
    }

    void init()
    {
        m_boxes->errors.clear();
        m_boxes->infos.clear();
        // Each test gets a freshly plugged adapter and a new board, so no bus setting or injected
        // frame carries over.
        m_adapter = TSimAdapter::create(kProductId);
        QVERIFY(m_adapter->plug());
        m_board = std::make_unique<TSimBoard>(m_adapter, kIdentity);
    }

    void cleanup()
    {
        // Teardown runs in the reverse order of init(): board first, then unplug, then the
        // adapter.
        m_board.reset();
        m_adapter->unplug();
        m_adapter.reset();
    }

    // The form's widget tree, names and texts.
    void form()
    {
        TBrvalDetectControl panel;
        QCOMPARE(panel.objectName(), QStringLiteral("UIBrvalDetectControl"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(panel.size(), QSize(709, 304));
        QCOMPARE(panel.label->text(), QStringLiteral("Hardware"));
        QCOMPARE(panel.label_3->text(), QStringLiteral("step(kbps)"));
        QCOMPARE(panel.label_2->text(), QStringLiteral("channel"));
        QCOMPARE(panel.label_4->text(), QStringLiteral("detect method"));
        QCOMPARE(panel.m_pBNActvTRes->text(), QStringLiteral("actv tres"));
        QCOMPARE(panel.m_pBNDetect->text(), QStringLiteral("detect"));
        QCOMPARE(panel.m_pBNAbort->text(), QStringLiteral("stop"));
        QCOMPARE(panel.m_pPBProgress->isTextVisible(), false);
        QCOMPARE(panel.m_pPBProgress->alignment(), Qt::AlignCenter);
        QCOMPARE(panel.m_pCBHwType->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(panel.m_pTBDisplay->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(panel.line->frameShape(), QFrame::HLine);

        auto* top = qobject_cast<QVBoxLayout*>(panel.layout());
        QVERIFY(top);
        QCOMPARE(top->objectName(), QStringLiteral("verticalLayout_5"));
        QCOMPARE(top->spacing(), 2);
        QCOMPARE(top->contentsMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(top->itemAt(0)->layout()->objectName(), QStringLiteral("horizontalLayout_3"));
        QCOMPARE(top->itemAt(1)->widget(), static_cast<QWidget*>(panel.m_pTBDisplay));
        QCOMPARE(top->itemAt(2)->widget(), static_cast<QWidget*>(panel.m_pPBProgress));
        QCOMPARE(top->itemAt(3)->widget(), static_cast<QWidget*>(panel.line));
        QLayout* buttons = top->itemAt(4)->layout();
        QCOMPARE(buttons->objectName(), QStringLiteral("horizontalLayout"));
        QVERIFY(buttons->itemAt(0)->spacerItem());
        QCOMPARE(buttons->itemAt(1)->widget(), static_cast<QWidget*>(panel.m_pBNDetect));
        QVERIFY(buttons->itemAt(2)->spacerItem());
        QCOMPARE(buttons->itemAt(3)->widget(), static_cast<QWidget*>(panel.m_pBNAbort));
        QLayout* head = top->itemAt(0)->layout();
        QStringList columns;
        for (int i = 0; i < head->count(); ++i)
            columns << head->itemAt(i)->layout()->objectName();
        QCOMPARE(columns, QStringList({"verticalLayout", "verticalLayout_2", "verticalLayout_3", "verticalLayout_6",
                                       "verticalLayout_4"}));
        // The fifth head column is an empty layout.
        QCOMPARE(head->itemAt(4)->layout()->count(), 0);
        QLayout* channelColumn = head->itemAt(3)->layout();
        QCOMPARE(channelColumn->itemAt(0)->layout()->objectName(), QStringLiteral("horizontalLayout_2"));
        QCOMPARE(channelColumn->itemAt(0)->layout()->itemAt(1)->widget(), static_cast<QWidget*>(panel.m_pBNActvTRes));
        QCOMPARE(channelColumn->itemAt(1)->widget(), static_cast<QWidget*>(panel.m_pCBActvMethod));

        // Tab order.
        QList<QWidget*> order{panel.m_pCBHwType,     panel.m_pCBChannel, panel.m_pBNActvTRes, panel.m_pCBKbpsForward,
                              panel.m_pCBActvMethod, panel.m_pTBDisplay, panel.m_pBNDetect,   panel.m_pBNAbort};
        QList<QWidget*> chain;
        // The focus chain is walked from the hardware combo until it wraps round, keeping only
        // listed widgets. Other widgets in the chain do not matter, but the listed ones must come
        // in this order.
        QWidget* at = panel.m_pCBHwType;
        do {
            if (order.contains(at))
                chain << at;
            at = at->nextInFocusChain();
        } while (at != panel.m_pCBHwType);
        QCOMPARE(chain, order);
    }

    void construction()
    {
        TBrvalDetectControl panel;
        QCOMPARE(panel.m_pCBActvMethod->count(), 2);
        QCOMPARE(panel.m_pCBActvMethod->itemText(0), QStringLiteral("passive method"));
        QCOMPARE(panel.m_pCBActvMethod->itemData(0).toInt(), 0);
        QCOMPARE(panel.m_pCBActvMethod->itemText(1), QStringLiteral("active  method"));
        // The active method (data 1) is preselected, and 10 is the default step.
        QCOMPARE(panel.m_pCBActvMethod->currentData().toInt(), 1);
        QCOMPARE(panel.m_pCBKbpsForward->count(), 3);
        QCOMPARE(panel.m_pCBKbpsForward->itemText(2), QStringLiteral("50 Kbps"));
        QCOMPARE(panel.m_pCBKbpsForward->currentData().toInt(), 10);
        QCOMPARE(lines(panel),
                 QStringList({"1.active method will may bother the bus,it is for standalone ecu or net has no auto-tx",
                              "2.passiv method will just listen to the bus,will not bother it,it is for standalone "
                              "the net that ha auto-tx data"}));
        // The help lines are plain black, unlike the blue bold success line and the red bold
        // failure line.
        QVERIFY(lineLooks(panel, QStringLiteral("1.active"), QColor(Qt::black), false));
        // No work method exists until a detection starts.
        QVERIFY(!panel.workMethod());

        // initial() locks the hardware choice to the given type and offers one entry per channel.
        // It configures the manager with only channel 0 valid and acknowledgement off on both
        // channels.
        panel.initial(kHwType);
        QCOMPARE(panel.m_pCBHwType->count(), 1);
        QCOMPARE(panel.m_pCBHwType->currentText(), RHardParameter::getHardDescription(kHwType));
        QCOMPARE(panel.m_pCBHwType->currentData().toInt(), kHwType);
        QVERIFY(!panel.m_pCBHwType->isEnabled());
        QCOMPARE(panel.m_pCBChannel->count(), 2);
        QCOMPARE(panel.m_pCBChannel->itemText(1), QStringLiteral("CAN 2"));
        QCOMPARE(panel.m_pCBChannel->currentIndex(), 0);
        RCfgData const& cfg = panel.comMng()->cfgData();
        QCOMPARE(cfg.hardParameter.type, kHwType);
        QCOMPARE(cfg.bscanConfigs.size(), 2);
        QVERIFY(cfg.bscanConfigs[0].valid && !cfg.bscanConfigs[1].valid);
        QVERIFY(!cfg.bscanConfigs[0].mark_ack && !cfg.bscanConfigs[1].mark_ack);
        QVERIFY(!panel.m_pBNAbort->isEnabled());
        QVERIFY(panel.m_pBNDetect->isEnabled() && panel.m_pCBChannel->isEnabled());
    }

    // The simulated bus: only a channel at the bus's rate hears it, and its
    // own frame comes back only when another node acknowledges.
    void simulatedBus()
    {
        TComMng mng;
        TCounter counter;
        mng.insertRecvObserver(&counter);
        RCfgData cfg(RAppProfile{});
        cfg.hardParameter.type = kHwType;
        cfg.bscanConfigs.resize(2);
        // Prescaler 4 puts channel 0 at 500 kbit/s, off bus 0's 250 kbit/s, so it hears neither
        // 0x100 nor its own frame. Bus 0 has no acknowledging node; bus 1 has one.
        cfg.bscanConfigs[0].brp = 4; // 500 kbit/s
        m_board->setBus(0, 250000, false);
        m_board->setBus(1, 250000, true);
        mng.config(cfg);
        QVERIFY(mng.devactv(nullptr));
        QVERIFY(m_board->injectFrames({simFrame(0x100, 0, {1}), simFrame(0x101, 1, {2})}));
        mng.transmit(RTrsMsg(false, 0x7DF, 0, 0, QVector<unsigned char>(8, 0)));
        mng.transmit(RTrsMsg(false, 0x7DF, 1, 0, QVector<unsigned char>(8, 0)));
        // Only channel 1 is counted: 0x101, and its own frame coming back because bus 1
        // acknowledges.
        QTRY_COMPARE(counter.frames, 2); // 0x101 and the echo on channel 1
        mng.devinav();
        mng.discnnt();

        // Channel 0 at 250 kbit/s, still nobody acknowledging.
        cfg.bscanConfigs[0].brp = 8;
        // With prescaler 8, channel 0 matches bus 0. 0x100 now arrives, but the unacknowledged
        // transmission brings no echo.
        mng.config(cfg);
        counter.frames = 0;
        QVERIFY(mng.devactv(nullptr));
        // Read before the send, so the count shows the frame met the bus once even though it never
        // comes back.
        const int tasks = m_board->transmitTasks();
        mng.transmit(RTrsMsg(false, 0x7DF, 0, 0, QVector<unsigned char>(8, 0)));
        QVERIFY(m_board->injectFrames({simFrame(0x100, 0, {1})}));
        QTRY_COMPARE(counter.frames, 1);
        // The unacknowledged frame must have met the bus before it goes.
        QTRY_COMPARE(m_board->transmitTasks(), tasks + 1);
        // After both buses are cleared, the next transmission on channel 0 is delivered as the
        // second frame.
        m_board->clearBus(0);
        m_board->clearBus(1);
        mng.transmit(RTrsMsg(false, 0x7DF, 0, 0, QVector<unsigned char>(8, 0)));
        QTRY_COMPARE(counter.frames, 2);
        mng.devinav();
        mng.removeRecvObserver(&counter);
    }

    // Bus at 250 kbit/s with another node: the active method fails every
    // rate above and ends at 250 with the blue line and the information box.
    void activeFinds()
    {
        m_board->setBus(0, 250000, true);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        setMethod(panel, true);
        panel.m_pBNDetect->click();
        QVERIFY(running(panel));
        QCOMPARE(panel.workMethod(), static_cast<N_BrvalDetect::TWorkMethod const*>(TWM_active::instance()));
        QCOMPARE(lines(panel).first(), QStringLiteral("1.tart active method detect"));
        // Detection starts at 1000 kbit/s and walks down. The active method turns on
        // acknowledgement and roll_back for the channel under test.
        QCOMPARE(panel.currentRate(), 1000);
        QVERIFY(panel.comMng()->cfgData().bscanConfigs[0].mark_ack);
        QVERIFY(panel.comMng()->cfgData().bscanConfigs[0].roll_back);
        // Silent trials above 250 are ended by hand; the trial at 250 then succeeds on its own, so
        // QTRY waits for it.
        walkTo(panel, 250);
        QTRY_VERIFY(!running(panel));
        const QString found = QStringLiteral("detect ok,baudrate = 250 Kbps");
        QVERIFY(lines(panel).last().endsWith(QLatin1Char('.') + found));
        QVERIFY(lineLooks(panel, found, QColor(Qt::blue), true));
        QCOMPARE(m_boxes->infos, QStringList({found}));
        QVERIFY(m_boxes->errors.isEmpty());
        // Found at 250 of 1000 down to 5: the detection is over all the same.
        QCOMPARE(panel.m_pPBProgress->value(), panel.m_pPBProgress->maximum());
        // The board stops asynchronously, hence the waiting check.
        QTRY_VERIFY(!m_board->isStarted());
        QVERIFY(!panel.comMng()->isStarted());
        // The rates above were tried and failed; the one found is the
        // configured one.
        QVERIFY(lines(panel).contains(QStringLiteral("2.test brval 1000Kpbs")));
        // 260 kbit/s was skipped, since 36 MHz over 260 kbit/s is about 138.46 clocks, not whole.
        // 300 kbit/s gives 120 and was tried exactly once.
        QVERIFY(lines(panel).filter(QStringLiteral("test brval 260Kpbs")).size() == 0);
        QVERIFY(lines(panel).filter(QStringLiteral("test brval 300Kpbs")).size() == 1);
        RBscanConfig const& used = panel.comMng()->cfgData().bscanConfigs[0];
        QCOMPARE(used.baudrate, 250000u);
        // At 36 MHz and 250 kbit/s, prescaler × quanta must come to 144.
        QCOMPARE(used.brp * (1u + used.tseg1 + used.tseg2), 144u);
        QVERIFY(panel.m_pBNDetect->isEnabled() && !panel.m_pBNAbort->isEnabled());
        saveShot(panel, QStringLiteral("brvaldetect-success"));
    }

    // Frames of other nodes do not end the active method.
    void activeIgnoresOthers()
    {
        m_board->setBus(0, 250000, false);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        TCounter counter;
        panel.comMng()->insertRecvObserver(&counter);
        // Step 50 gives 1000, 950 and so on, so 250 is reached and the next rate is 200.
        setMethod(panel, true, 50);
        panel.slotDetect();
        walkTo(panel, 250);
        QCOMPARE(panel.currentRate(), 250);
        QVERIFY(panel.comMng()->isStarted());
        // Three frames on channel 0, one of them with simFrame's fourth argument set, and one on
        // channel 1.
        QVERIFY(m_board->injectFrames({simFrame(0x7DF, 0, Bytes(8, 0)), simFrame(0x123, 0, {}),
                                       simFrame(0x7DF, 0, {}, true), simFrame(0x7DF, 1, {})}));
        // The second channel is not in use: its frame is not delivered.
        QTRY_COMPARE(counter.frames, 3);
        // Received frames alone do not end the active method; it stays at 250 until the trial is
        // forwarded.
        QVERIFY(running(panel));
        QCOMPARE(panel.currentRate(), 250);
        TWM_active::instance()->forward(TWM_active::TrialMs, &panel);
        // forward moves down by the chosen step: 250 − 50.
        QCOMPARE(panel.currentRate(), 200);
        QVERIFY(m_boxes->infos.isEmpty());
        panel.comMng()->removeRecvObserver(&counter);
    }

    // The passive method counts three received frames; transmitted ones do
    // not count.
    void passiveFinds()
    {
        m_board->setBus(1, 250000, false);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        TCounter counter;
        panel.comMng()->insertRecvObserver(&counter);
        setMethod(panel, false, 10, 1);
        panel.slotDetect();
        QCOMPARE(lines(panel).first(), QStringLiteral("1.tart passive method detect"));
        RCfgData const& cfg = panel.comMng()->cfgData();
        // Passive detection enables only the chosen channel and keeps acknowledgement off on it.
        QVERIFY(!cfg.bscanConfigs[1].mark_ack && cfg.bscanConfigs[1].valid && !cfg.bscanConfigs[0].valid);
        walkTo(panel, 250);
        QCOMPARE(panel.currentRate(), 250);
        // Two received frames plus three marked by simFrame's fifth argument, which are the
        // transmitted frames that do not count.
        QVERIFY(m_board->injectFrames({simFrame(0x200, 1, {1}), simFrame(0x201, 1, {2}),
                                       simFrame(0x300, 1, {3}, false, true), simFrame(0x301, 1, {4}, false, true),
                                       simFrame(0x302, 1, {5}, false, true)}));
        QTRY_COMPARE(counter.frames, 5);
        // Two counted frames are not enough; the next frame, the third received one, ends the
        // detection with success.
        QVERIFY(running(panel));
        QVERIFY(m_board->injectFrames({simFrame(0x202, 1, {6})}));
        QTRY_VERIFY(!running(panel));
        QVERIFY(lines(panel).last().endsWith(QStringLiteral(".detect ok,baudrate = 250 Kbps")));
        QCOMPARE(m_boxes->infos.size(), 1);
        QCOMPARE(panel.m_pPBProgress->value(), panel.m_pPBProgress->maximum());
        panel.comMng()->removeRecvObserver(&counter);
    }

    // A silent bus: every rate from 1000 down is tried or skipped, in order,
    // then the red failure line and the error box.
    void silentBusFails()
    {
        m_board->setBus(0, 250000, false);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        setMethod(panel, false);
        panel.slotDetect();
        // Rate -1 is never reached, so every trial is ended or skipped until the detection gives
        // up.
        walkTo(panel, -1);
        QVERIFY(!running(panel));
        const QStringList shown = lines(panel);
        QCOMPARE(shown.first(), QStringLiteral("1.tart passive method detect"));
        QCOMPARE(shown.last(), QString::number(shown.size()) + QLatin1Char('.') + kFailure);
        // One header line, one line per rate from 1000 down to 10 kbit/s in steps of 10 (100
        // rates), and the failure line.
        QCOMPARE(shown.size(), 1 + 100 + 1);
        for (int i = 1; i <= 100; ++i) {
            // For i from 1 to 100 the rate is 1010 − 10i, so i = 1 gives 1000 and i = 100 gives
            // 10. Each line carries number i + 1.
            const int rate = 1010 - 10 * i;
            const QString tried = QStringLiteral("%1.test brval %2Kpbs").arg(i + 1).arg(rate);
            const QString skipped =
                QStringLiteral("%1.can not find valid parameter,skip baudreate %2 Kpbs").arg(i + 1).arg(rate);
            QVERIFY2(shown[i] == tried || shown[i] == skipped, qPrintable(shown[i]));
        }
        QVERIFY(shown.contains(QStringLiteral("2.test brval 1000Kpbs")));
        QVERIFY(shown.contains(QStringLiteral("3.can not find valid parameter,skip baudreate 990 Kpbs")));
        QVERIFY(shown.contains(QStringLiteral("77.test brval 250Kpbs")));
        QVERIFY(lineLooks(panel, kFailure, QColor(Qt::red), true));
        QCOMPARE(m_boxes->errors, QStringList({kFailure}));
        QVERIFY(m_boxes->infos.isEmpty());
        // Every rate was tried: the bar ends full.
        QCOMPARE(panel.m_pPBProgress->value(), panel.m_pPBProgress->maximum());
        QTRY_VERIFY(!m_board->isStarted());
        saveShot(panel, QStringLiteral("brvaldetect-failure"));
    }

    // A rate without a timing is skipped without waiting: the next trial
    // starts on the next turns of the event loop.
    void skipsAtOnce()
    {
        m_board->setBus(0, 250000, false);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        setMethod(panel, true);
        panel.slotDetect();
        QVERIFY(panel.comMng()->isStarted());
        // Ends the 1000 trial. 990 is skipped at once, leaving the manager stopped until a later
        // rate's trial starts.
        TWM_active::instance()->forward(TWM_active::TrialMs, &panel);
        QCOMPARE(lines(panel).last(), QStringLiteral("3.can not find valid parameter,skip baudreate 990 Kpbs"));
        QVERIFY(!panel.comMng()->isStarted());
        // Each skipped rate's step runs on a later turn of the event loop. On failure the message
        // shows the display and the errors.
        QTRY_VERIFY2(panel.comMng()->isStarted(), qPrintable(lines(panel).join('|') + m_boxes->errors.join('|')));
        QCOMPARE(panel.currentRate(), 900);
        QCOMPARE(lines(panel).last(), QStringLiteral("12.test brval 900Kpbs"));
        // Stops the running trial so the panel is idle when destroyed.
        panel.slotAbort();
    }

    // Abort: idle, device stopped; a new start begins at 1000 with line 1.
    void abortAndRestart()
    {
        m_board->setBus(0, 250000, false);
        TBrvalDetectControl panel;
        panel.initial(kHwType);
        setMethod(panel, true);
        panel.slotDetect();
        QVERIFY(m_board->isStarted());
        // While a detection runs, every setting and the detect button are locked and only abort is
        // usable.
        QVERIFY(!panel.m_pBNDetect->isEnabled() && !panel.m_pCBChannel->isEnabled() &&
                !panel.m_pCBKbpsForward->isEnabled() && !panel.m_pBNActvTRes->isEnabled() &&
                !panel.m_pCBActvMethod->isEnabled() && panel.m_pBNAbort->isEnabled());
        // Leaves the step for the skipped 990 queued.
        TWM_active::instance()->forward(TWM_active::TrialMs, &panel);
        // Aborted while a skipped rate's step waits: the step never runs.
        panel.m_pBNAbort->click();
        QVERIFY(!running(panel));
        QTRY_VERIFY(!m_board->isStarted());
        QCOMPARE(lines(panel).last(), QStringLiteral("4.user abort operator"));
        // Gives the queued step time to run. The display keeps 4 lines and the manager stays
        // stopped, so the aborted step did nothing.
        QTest::qWait(50);
        QVERIFY(!panel.comMng()->isStarted());
        QCOMPARE(lines(panel).size(), 4);
        QVERIFY(panel.m_pBNDetect->isEnabled() && panel.m_pCBChannel->isEnabled() &&
                panel.m_pCBKbpsForward->isEnabled() && panel.m_pBNActvTRes->isEnabled() &&
                panel.m_pCBActvMethod->isEnabled() && !panel.m_pBNAbort->isEnabled());

        // The checked actv tres button is copied into the channel config by the restart.
        panel.m_pBNActvTRes->setChecked(true);
        panel.slotDetect();
        QCOMPARE(panel.currentRate(), 1000);
        // A restart clears the display and numbers lines from 1 again.
        QCOMPARE(lines(panel), QStringList({"1.tart active method detect", "2.test brval 1000Kpbs"}));
        QVERIFY(panel.comMng()->cfgData().bscanConfigs[0].actv_tres);
        QVERIFY(m_board->isStarted());
        panel.slotAbort();
    }

    // The panel goes while a trial runs, and while a skipped rate's step
    // waits: the device stops and nothing runs on the deleted panel.
    void destroyedMidTrial()
    {
        m_board->setBus(0, 250000, false);
        // Heap-allocated so it can be deleted while the detection runs.
        auto* panel = new TBrvalDetectControl;
        panel->initial(kHwType);
        panel->slotDetect();
        QVERIFY(m_board->isStarted());
        // Deleting mid-trial must stop the device.
        delete panel;
        QTRY_VERIFY(!m_board->isStarted());

        panel = new TBrvalDetectControl;
        panel->initial(kHwType);
        panel->slotDetect();
        // Leaves a skipped rate's step queued before the deletion. The wait lets it come due, and
        // the board must still stop.
        TWM_active::instance()->forward(TWM_active::TrialMs, panel);
        delete panel;
        QTest::qWait(20);
        QTRY_VERIFY(!m_board->isStarted());
    }
};

// QTEST_MAIN provides the full application object the widgets need.
QTEST_MAIN(TstBrvalDetect)
#include "tst_brvaldetect.moc"
