// The two tool dockings of the analyser's main window: the view launcher's
// command ids, and the hardware and bus-state panel's round trip with the
// driver configuration, its bus-information rows, its enabled states and
// its recording toggle.

#include "shell/devcontrol.h"
#include "shell/leftdocking.h"
#include "shell/topdocking.h"
#include "views/logging.h"

#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/logwriter.h>

#include <gvxclass/display.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <quillon/color.h>
#include <quillon/xmlio.h>

#include "../framework/testframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace NS_Brastel;
using NS_CANDriver::RCfgData;

namespace {

// A main frame that notes every command dispatched to it.
class TRecordingFrame : public TestFrame
{
public:
    using TestFrame::TestFrame;

    // Stores each command id and reports it as handled, so the tests can compare exactly what a
    // click dispatched.
    bool handleMessage(NS_GvxClass::TAction* action) override
    {
        commands.append(action->getCmdID());
        return true;
    }

    // init() empties it, so each test sees only its own commands.
    QList<unsigned int> commands;
};

// An empty log directory; recordingToggle only switches recording and checks the toggle.
class TProvider : public NS_CANDriver::TLoginfProvider
{
public:
    QString getLogDir() const override { return QString(); }
    NS_CANDriver::TBrVal getBrVal() const override { return NS_CANDriver::TBrVal(); }
};

// Builds the decoded bus record directly, without a raw frame, so notifyBscanBusinfo can be called
// with it.
NS_Pandrel::RBscanBusinfoChannel busInfo(int channel, int srx, int erx, int stx, int etx, int err, int load)
{
    NS_Pandrel::RBscanBusinfoChannel info;
    info.channel = channel;
    info.srx = srx;
    info.erx = erx;
    info.stx = stx;
    info.etx = etx;
    info.err = err;
    info.load = load;
    return info;
}

} // namespace

// All tests share one recording frame, which is created on the application instance and deleted
// after the last test.
class TstDockings : public QObject
{
    Q_OBJECT

    TRecordingFrame* m_frame = nullptr;
    TProvider m_provider;

    // The combo's item texts in index order, so whole lists can be compared.
    static QStringList itemTexts(QComboBox const* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    // How many of the seven hardware controls are enabled.
    static int hardwareEnabled(TTopToolDocking const& docking)
    {
        int enabled = docking.m_pCBHardlink->isEnabled() ? 1 : 0;
        for (int ch = 0; ch < 2; ++ch) {
            auto const& row = docking.channelRow(ch);
            enabled += int(row.brval->isEnabled()) + int(row.tres->isEnabled()) + int(row.listenOnly->isEnabled());
        }
        return enabled;
    }

private slots:
    void initTestCase()
    {
        m_frame = new TRecordingFrame(NS_GvxClass::TApplication::inst());
        // Events posted for the application are delivered at once, before the first test
        // dispatches a command.
        QCoreApplication::sendPostedEvents(NS_GvxClass::TApplication::inst());
    }

    void cleanupTestCase() { delete m_frame; }

    // Clears the commands before each test so that leftover commands from earlier tests cannot
    // match.
    void init() { m_frame->commands.clear(); }

    void leftButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<unsigned int>("command");
        // Each row gives the button's object name, the visible label text and the expected command
        // id.
        QTest::newRow("Data All") << "m_pBNPhyval"
                                  << "Data All" << 10110u;
        QTest::newRow("data flow") << "m_pBNFlwView"
                                   << "data flow" << 10112u;
        QTest::newRow("curve") << "m_pBNLumacet"
                               << "curve" << 10116u;
        QTest::newRow("data trst") << "m_pBNTransmit"
                                   << "data trst" << 10114u;
        QTest::newRow("can db") << "m_pBNCANdb"
                                << "can db" << 10120u;
        QTest::newRow("utility") << "m_pBNUtility"
                                 << "utility" << 10122u;
        QTest::newRow("config") << "m_pBNOptVal"
                                << "config" << 10118u;
    }

    // Each button dispatches its view's command at once; the ids do not
    // follow the order of the column.
    void leftButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(unsigned int, command);
        TLeftToolDocking docking;
        QCOMPARE(docking.sizeHint(), QSize(64, 128));
        // The button is found by its object name, so a renamed member fails here instead of in the
        // click.
        auto* pixmapButton = docking.findChild<NS_GvxClass::TPixmapPushButton*>(button);
        QVERIFY(pixmapButton);
        QCOMPARE(pixmapButton->minimumSize(), QSize(48, 48));
        QCOMPARE(pixmapButton->maximumWidth(), 48);
        bool labelled = false;
        // The label is looked up among all of the docking's QLabel children, not tied to the
        // button.
        for (QLabel const* text : docking.findChildren<QLabel*>())
            labelled = labelled || text->text() == label;
        QVERIFY(labelled);
        // The command is compared right after the emit, without waiting, because the dispatch
        // happens within the click.
        emit pixmapButton->clicked();
        // Exactly one command, so the click neither repeats the dispatch nor sends a second id.
        QCOMPARE(m_frame->commands, QList<unsigned int>{command});
    }

    // Lower than its column, the launcher scrolls (never sideways) and can
    // be as low as a window beside a desktop panel needs; as tall as the
    // column, it shows it whole with "config" at the bottom.
    void leftColumnScrolls()
    {
        TLeftToolDocking docking;
        // Shows every view the buttons launch, plus 10900, before measuring, so all their entries
        // take up room.
        for (unsigned int command : {10110u, 10112u, 10114u, 10116u, 10118u, 10120u, 10122u, 10900u})
            docking.showView(command);
        QWidget* column = docking.scrollArea()->widget();
        // The column's minimum size: the height at which nothing needs to scroll.
        const QSize whole = column->minimumSizeHint();
        // The docking may be far lower than its column, under 200 pixels, yet never narrower, so
        // no horizontal bar is needed.
        QVERIFY(docking.minimumSizeHint().height() < 200);
        QVERIFY(docking.minimumSizeHint().width() >= whole.width());

        docking.resize(docking.minimumSizeHint().width(), 300);
        docking.show();
        QVERIFY(QTest::qWaitForWindowExposed(&docking));
        QScrollBar* bar = docking.scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(!docking.scrollArea()->horizontalScrollBar()->isVisible());
        // The scroll range is exactly the hidden part: a 600-pixel column in a 300-pixel viewport,
        // for example, gives a maximum of 300.
        QCOMPARE(bar->maximum(), whole.height() - docking.scrollArea()->viewport()->height());
        bar->setValue(bar->maximum());
        // Scrolled to the end, the bottom edge of the config button lies inside the 300-pixel
        // docking.
        QVERIFY(docking.m_pBNOptVal->mapTo(&docking, QPoint(0, docking.m_pBNOptVal->height())).y() <= 300);

        // With 200 pixels to spare, the bar goes away and the last label's bottom sits on the
        // docking's bottom edge.
        docking.resize(docking.minimumSizeHint().width(), whole.height() + 200);
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(docking.label_optval->mapTo(&docking, QPoint(0, docking.label_optval->height())).y(),
                 docking.height());
    }

    void topForm()
    {
        TTopToolDocking docking;
        QCOMPARE(docking.sizeHint(), QSize(128, 72));
        // The item data carries the hardware type that syncToConfig writes: 16 for the first entry
        // and 2 for the second.
        QCOMPARE(itemTexts(docking.m_pCBHardlink), (QStringList{"Brastel-C1", "Merlask"}));
        QCOMPARE(docking.m_pCBHardlink->itemData(0).toInt(), 16);
        QCOMPARE(docking.m_pCBHardlink->itemData(1).toInt(), 2);
        for (int ch = 0; ch < 2; ++ch) {
            auto const& row = docking.channelRow(ch);
            // Both rows list the same six rates; "not using" comes first, and the last entry's
            // item data is 1000000.
            QCOMPARE(itemTexts(row.brval),
                     (QStringList{"not using", "100 Kbps", "125 Kbps", "250 Kbps", "500 Kbps", "1000 Kbps"}));
            QCOMPARE(row.brval->itemData(5).toUInt(), 1000000u);
            // Not editable: an unlisted rate can only come from the configuration (see
            // unlistedBitRate).
            QVERIFY(!row.brval->isEditable());
            QCOMPARE(row.lampRx->lampColor(), NS_UTLib::TColor::s_green);
            QCOMPARE(row.lampTx->lampColor(), NS_UTLib::TColor::s_green);
            QCOMPARE(row.lampErr->lampColor(), NS_UTLib::TColor::s_red);
        }
        // channelRow(1) returns the members for the second channel itself, not copies.
        QCOMPARE(docking.channelRow(1).brval, docking.m_pCBBrval_CH2);
        QCOMPARE(docking.channelRow(1).lampErr, docking.m_pLampErr_CH2);
        QCOMPARE(docking.m_pBNLogFolder->minimumSize(), QSize(64, 64));
        QCOMPARE(docking.m_pBNActvLogging->maximumSize(), QSize(64, 64));
    }

    void openLogFolder()
    {
        TTopToolDocking docking;
        emit docking.m_pBNLogFolder->clicked();
        // The folder button dispatches a single command, 10153, to the frame.
        QCOMPARE(m_frame->commands, QList<unsigned int>{10153u});
    }

    // A fresh work context (type 224) shows "Brastel-C1"; the next sync
    // writes 16.
    void freshContext()
    {
        RCfgData cfg;
        // By default the type is 224, which has no entry, and there are two channel
        // configurations.
        QCOMPARE(cfg.hardParameter.type, 224);
        QCOMPARE(cfg.bscanConfigs.size(), 2);
        TTopToolDocking docking;
        docking.bind(&cfg, nullptr, nullptr);
        docking.syncFromConfig();
        // The unknown type 224 shows as the first entry, whose item data is 16, and channel 0
        // shows 250 Kbps by default.
        QCOMPARE(docking.m_pCBHardlink->currentText(), QStringLiteral("Brastel-C1"));
        QCOMPARE(docking.channelRow(0).brval->currentText(), QStringLiteral("250 Kbps"));
        // Syncing back writes the shown entry's 16 in place of 224, so the unknown type does not
        // survive.
        docking.syncToConfig();
        QCOMPARE(cfg.hardParameter.type, 16);
        docking.m_pCBHardlink->setCurrentIndex(1);
        docking.syncToConfig();
        // Index 1 writes 2, and a later read selects index 1 again, so the choice round-trips.
        QCOMPARE(cfg.hardParameter.type, 2);
        docking.syncFromConfig();
        QCOMPARE(docking.m_pCBHardlink->currentIndex(), 1);
    }

    // A bit rate not in the list is shown as its number, selected, and
    // written back unchanged.
    void unlistedBitRate()
    {
        RCfgData cfg;
        // 83333 is not in the list; only channel 1's combo gets an extra seventh entry, at index
        // 6.
        cfg.bscanConfigs[1].baudrate = 83333;
        TTopToolDocking docking;
        docking.bind(&cfg, nullptr, nullptr);
        docking.syncFromConfig();
        QComboBox* combo = docking.channelRow(1).brval;
        QCOMPARE(combo->count(), 7);
        QCOMPARE(combo->currentIndex(), 6);
        QCOMPARE(combo->currentText(), QStringLiteral("83333"));
        QCOMPARE(docking.channelRow(0).brval->count(), 6);
        // The value is cleared first, so the 83333 written back must come from the combo.
        cfg.bscanConfigs[1].baudrate = 0;
        docking.syncToConfig();
        QCOMPARE(cfg.bscanConfigs[1].baudrate, 83333u);
        QVERIFY(cfg.bscanConfigs[1].valid);
        // Shown again: no second entry.
        docking.syncFromConfig();
        // The entry is matched by its value, so a second read does not append it again.
        QCOMPARE(combo->count(), 7);
    }

    // "not using" on CAN2 writes 0 and invalid for channel 2 only.
    void notUsing()
    {
        RCfgData cfg;
        TTopToolDocking docking;
        docking.bind(&cfg, nullptr, nullptr);
        docking.syncFromConfig();
        // Index 4 is "500 Kbps" and index 0 is "not using".
        docking.channelRow(0).brval->setCurrentIndex(4);
        docking.channelRow(1).brval->setCurrentIndex(0);
        docking.syncToConfig();
        QCOMPARE(cfg.bscanConfigs[0].baudrate, 500000u);
        QVERIFY(cfg.bscanConfigs[0].valid);
        QCOMPARE(cfg.bscanConfigs[1].baudrate, 0u);
        // For "not using", channel 1 gets rate 0 and is marked invalid, while channel 0 stays
        // valid at 500000.
        QVERIFY(!cfg.bscanConfigs[1].valid);
    }

    void channelFlags_data()
    {
        QTest::addColumn<bool>("listenOnly");
        QTest::addColumn<bool>("termination");
        // The rows cover listen-only alone, termination alone and both together.
        QTest::newRow("listen only") << true << false;
        QTest::newRow("normal, terminated") << false << true;
        QTest::newRow("both") << true << true;
    }

    // Listen-only is the inverse of mark_ack; both flags survive the round
    // trip through the configuration; the other flags are set fixed.
    void channelFlags()
    {
        QFETCH(bool, listenOnly);
        QFETCH(bool, termination);
        RCfgData cfg;
        // The fixed flags start from values that differ from what syncToConfig writes, and brp
        // gets a marker value, so the test can tell which fields the sync overwrites and which it
        // keeps.
        cfg.bscanConfigs[0].hilospd = 1;
        cfg.bscanConfigs[0].roll_back = false;
        cfg.bscanConfigs[0].auto_rec_busoff = false;
        cfg.bscanConfigs[0].brp = 42;
        TTopToolDocking docking;
        docking.bind(&cfg, nullptr, nullptr);
        docking.syncFromConfig();
        docking.channelRow(0).listenOnly->setChecked(listenOnly);
        docking.channelRow(0).tres->setChecked(termination);
        docking.syncToConfig();
        NS_CANDriver::RBscanConfig const& channel = cfg.bscanConfigs[0];
        QCOMPARE(channel.mark_ack, !listenOnly);
        QCOMPARE(channel.actv_tres, termination);
        QCOMPARE(channel.hilospd, 0);
        QVERIFY(channel.roll_back);
        QVERIFY(channel.auto_rec_busoff);
        QCOMPARE(channel.brp, 42u); // bit timing is the start command's
        // Channel 1 keeps mark_ack, since its listen-only box is unchecked.
        QVERIFY(cfg.bscanConfigs[1].mark_ack);

        // A second docking reads the flags back only from cfg.
        TTopToolDocking reopened;
        reopened.bind(&cfg, nullptr, nullptr);
        reopened.syncFromConfig();
        QCOMPARE(reopened.channelRow(0).listenOnly->isChecked(), listenOnly);
        QCOMPARE(reopened.channelRow(0).tres->isChecked(), termination);
        QVERIFY(!reopened.channelRow(1).listenOnly->isChecked());
    }

    // Three channel configurations: only the first two are shown and
    // written.
    void moreChannelsThanRows()
    {
        RCfgData cfg;
        // The third configuration has no row; its 125000 must be left alone.
        cfg.bscanConfigs.resize(3);
        cfg.bscanConfigs[2].baudrate = 125000;
        TTopToolDocking docking;
        docking.bind(&cfg, nullptr, nullptr);
        docking.syncFromConfig();
        docking.channelRow(0).brval->setCurrentIndex(1);
        docking.syncToConfig();
        // Index 1 is "100 Kbps".
        QCOMPARE(cfg.bscanConfigs[0].baudrate, 100000u);
        QCOMPARE(cfg.bscanConfigs[2].baudrate, 125000u);
    }

    void busInfoRow_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("srx");
        QTest::addColumn<int>("erx");
        QTest::addColumn<int>("stx");
        QTest::addColumn<int>("etx");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("load");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("lamps");
        // Expected texts are load, srx+erx+stx+etx and err. The rx lamp lights if srx+erx is above
        // zero, the tx lamp if stx+etx is, and the err lamp if err is. Example: 0+7+0+0 gives "7",
        // and err 3 lights the error lamp.
        QTest::newRow("received and sent")
            << 0 << 10 << 0 << 5 << 0 << 0 << 12 << QStringList{"12", "15", "0"} << QList<bool>{true, true, false};
        QTest::newRow("extended only, errors")
            << 1 << 0 << 7 << 0 << 0 << 3 << 40 << QStringList{"40", "7", "3"} << QList<bool>{true, false, true};
        QTest::newRow("sent extended") << 1 << 0 << 0 << 0 << 2 << 0 << 1 << QStringList{"1", "2", "0"}
                                       << QList<bool>{false, true, false};
        QTest::newRow("quiet") << 0 << 0 << 0 << 0 << 0 << 0 << 0 << QStringList{"0", "0", "0"}
                               << QList<bool>{false, false, false};
    }

    void busInfoRow()
    {
        QFETCH(int, channel);
        QFETCH(int, srx);
        QFETCH(int, erx);
        QFETCH(int, stx);
        QFETCH(int, etx);
        QFETCH(int, err);
        QFETCH(int, load);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, lamps);
        TTopToolDocking docking;
        // Lit lamps must go dark again.
        docking.notifyBscanBusinfo(busInfo(channel, 1, 0, 1, 0, 1, 0), {}, {});
        docking.notifyBscanBusinfo(busInfo(channel, srx, erx, stx, etx, err, load), {}, {});
        auto const& row = docking.channelRow(channel);
        QCOMPARE((QStringList{row.busload->text(), row.rawpackCount->text(), row.errpackCount->text()}), texts);
        QCOMPARE((QList<bool>{row.lampRx->isOn(), row.lampTx->isOn(), row.lampErr->isOn()}), lamps);
        // The other row, channel 1 - channel, is untouched by the record.
        auto const& other = docking.channelRow(1 - channel);
        QVERIFY(other.busload->text().isEmpty());
        QVERIFY(!other.lampRx->isOn());
    }

    // Records of any other channel index change nothing.
    void otherChannelsIgnored()
    {
        TTopToolDocking docking;
        // Only indices 0 and 1 have rows, so 2 and -1 must touch neither row.
        docking.notifyBscanBusinfo(busInfo(2, 10, 0, 5, 0, 1, 12), {}, {});
        docking.notifyBscanBusinfo(busInfo(-1, 10, 0, 5, 0, 1, 12), {}, {});
        for (int ch = 0; ch < 2; ++ch) {
            QVERIFY(docking.channelRow(ch).busload->text().isEmpty());
            QVERIFY(!docking.channelRow(ch).lampErr->isOn());
        }
    }

    // The hardware controls follow the device; the displays and the two
    // buttons stay enabled.
    void enabledStates()
    {
        TTopToolDocking docking;
        QCOMPARE(hardwareEnabled(docking), 7);
        // initRecv disables all seven, joinRecv keeps them disabled, and tmntRecv enables them
        // again.
        docking.initRecv();
        QCOMPARE(hardwareEnabled(docking), 0);
        QVERIFY(docking.channelRow(0).busload->isEnabled());
        QVERIFY(docking.m_pBNActvLogging->isEnabled());
        QVERIFY(docking.m_pBNLogFolder->isEnabled());
        docking.joinRecv();
        QVERIFY(!docking.channelRow(0).brval->isEnabled());
        docking.tmntRecv(nullptr);
        QCOMPARE(hardwareEnabled(docking), 7);
        docking.initRecv();
        // A start that fails after initRecv also enables the controls again.
        docking.tmntForInitFailed();
        QCOMPARE(hardwareEnabled(docking), 7);
    }

    // The toggle switches the log control; the log control's switch shows
    // on the toggle, also when recording stops itself.
    void recordingToggle()
    {
        RCfgData cfg;
        TLogging logging(&m_provider, nullptr);
        TTopToolDocking docking;
        docking.bind(&cfg, &logging, nullptr);
        docking.m_pBNActvLogging->setToggled(true);
        QVERIFY(logging.isActv());
        docking.m_pBNActvLogging->setToggled(false);
        QVERIFY(!logging.isActv());
        logging.setActv(true);
        QVERIFY(docking.m_pBNActvLogging->isToggled());
        logging.setActv(false);
        QVERIFY(!docking.m_pBNActvLogging->isToggled());
        // Loading the log control's state switches it on without moving the toggle; only
        // syncFromConfig brings the toggle into line.
        NS_UTLib::TXmlLoader loader(QByteArray("<p><logging actv=\"1\"/></p>"));
        logging.load(loader, QStringLiteral("logging"));
        QVERIFY(!docking.m_pBNActvLogging->isToggled());
        docking.syncFromConfig();
        QVERIFY(docking.m_pBNActvLogging->isToggled());
        docking.unbind();
        // Unbound, the toggle reaches no log control.
        docking.m_pBNActvLogging->setToggled(false);
        // The log control stays on, since the unbound toggle no longer switches it.
        QVERIFY(logging.isActv());
    }

    // Bound through the device control; unbinding leaves nothing behind:
    // what would reach a removed observer reaches none.
    void bindUnbind()
    {
        RCfgData cfg;
        TDevControl devControl(nullptr);
        TTopToolDocking docking;
        for (int cycle = 0; cycle < 50; ++cycle) {
            docking.bind(&cfg, nullptr, &devControl);
            docking.unbind();
        }
        docking.bind(&cfg, nullptr, &devControl);
        // Calling the comm manager's initRecv directly reaches the bound docking and disables its
        // controls.
        devControl.comMng()->initRecv();
        QCOMPARE(hardwareEnabled(docking), 0);
        devControl.comMng()->tmntRecv();
        QCOMPARE(hardwareEnabled(docking), 7);
        docking.unbind();
        devControl.comMng()->initRecv();
        // After unbind, the same call leaves all seven controls enabled.
        QCOMPARE(hardwareEnabled(docking), 7);
        // tmntRecv follows the initRecv, so the manager is notified of a stop before it is
        // destroyed.
        devControl.comMng()->tmntRecv();
    }
};

int main(int argc, char** argv)
{
    // A hand-written main, because TApplication is built here with its arguments, and initTestCase
    // uses its instance.
    NS_GvxClass::TApplication application(argc, argv, 6, QStringLiteral("dockings"));
    TstDockings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dockings.moc"
