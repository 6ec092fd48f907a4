// The trace view: its lines as the display methods and options choose them,
// its banners, commands and its life as a frame observer of the device
// control.

#include "shell/devcontrol.h"
#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"
#include "views/dataflowdisp.h"
#include "views/dataflowline.h"
#include "views/dataflowoption.h"
#include "views/dataflowview.h"

#include <bexwall/canidkey.h>
#include <bexwall/canidpassdialog.h>
#include <bexwall/cfgdata.h>
#include <bexwall/commng.h>
#include <bexwall/trsmsg.h>
#include <gvxclass/action.h>
#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>

#include <QDialog>
#include <QSpinBox>
#include <QtTest>

#include "../framework/modalhelper.h"
#include "msgcatcher.h"

using namespace NS_Brastel;
using NS_Brastel::N_DataFlow::RDataFlowOption;
using NS_CANDriver::N_CANidPassDialog::RCANidOption;
using NS_Pandrel::TBscanRawpack;

namespace {

TBscanRawpack frameOf(quint32 id, int channel, qint64 timeUs, std::initializer_list<unsigned char> bytes = {0x11},
                      NS_Pandrel::ECANMsgDrct direction = NS_Pandrel::CANMSG_DRCT_RX)
{
    TBscanRawpack frame;
    frame.id = id;
    frame.extended = id > 0x7FF;
    frame.channel = quint8(channel);
    frame.timestamp = timeUs;
    frame.direction = direction;
    frame.data = NS_Pandrel::TCANBytes(bytes);
    frame.dlc = int(bytes.size());
    return frame;
}

quint64 keyOf(quint32 id, int channel)
{
    return NS_CANDriver::formatCANidWithDrctAndChannelAndType(id, id > 0x7FF, unsigned(channel),
                                                              NS_Pandrel::CANMSG_DRCT_RX);
}

QStringList linesOf(TDataFlowViewdisplay const& view)
{
    QStringList lines;
    NS_GvxClass::N_TextDisplay::TDrwDisplay const* surface = view.display()->drwDisplay();
    for (int i = 0; i < surface->lineCount(); ++i)
        lines << surface->lineText(i);
    return lines;
}

// The lines after the start banner's separator and start line.
QStringList afterBanner(TDataFlowViewdisplay const& view)
{
    return linesOf(view).mid(2);
}

NS_CANDriver::RCfgData virtualCfg()
{
    NS_CANDriver::RCfgData cfg{NS_CANDriver::RAppProfile{}};
    cfg.bscanConfigs[0].roll_back = false;
    return cfg;
}

} // namespace

class TstDataFlowView : public QObject
{
    Q_OBJECT

private slots:
    void workedLine();
    void firstFrameAfterStartShowsItsOwnTime();
    void absoluteTime();
    void display_data();
    void display();
    void head_data();
    void head();
    void errorFrames_data();
    void errorFrames();
    void nothingBeforeStartOrAfterStop();
    void clearStopped();
    void bufCount();
    void bufDialog_data();
    void bufDialog();
    void freezeWhenFull();
    void monitorIdSetting_data();
    void monitorIdSetting();
    void commands();
    void appendMonitorIdLine();
    void boundToDeviceControl();
    void openedMidTraffic();
    void clearRunning();
};

// Four frames of 0x100 at 10000..10003 µs, then 0x123 at 11503 µs, give five counted lines. In
// relative mode the last line prints 11503 - 10003 = 1500 µs as "1.500". Channel index 0 prints as
// "ch:1", and the counter is right-aligned behind dots.
void TstDataFlowView::workedLine()
{
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    for (int i = 0; i < 4; ++i)
        view.retvRecv(frameOf(0x100, 0, 10000 + i));
    view.retvRecv(frameOf(0x123, 0, 10003 + 1500, {0x01, 0x02, 0x03}));
    QCOMPARE(view.lineCounter(), 5LL);
    QCOMPARE(linesOf(view).last(), QString(" .........5 0x00000123 st" + QString(11, ' ') +
                                           "1.500 Rx [ch:1,dlc:3] 01 02 03" + QString(15, ' ')));
    // With ASCII on, the next frame, 250 µs later, gains a column after the hex bytes. 0x41 and
    // 0x42 show as "A" and "B", 0x00 shows as ".", and the column is padded to its width.
    option.vsl_ascii = true;
    view.retvRecv(frameOf(0x123, 0, 11503 + 250, {0x41, 0x00, 0x42}));
    QVERIFY(linesOf(view).last().endsWith("41 00 42" + QString(15, ' ') + " < A.B      >"));
}

// Relative time is measured from the previous frame, except that the first frame after each start
// shows its own timestamp. Here 7000000 µs after the restart prints as 7000.000, not as its gap to
// the 5000250 µs frame.
void TstDataFlowView::firstFrameAfterStartShowsItsOwnTime()
{
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x1, 0, 5000000));
    view.retvRecv(frameOf(0x1, 0, 5000250));
    view.tmntRecv(nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x1, 0, 7000000));
    QStringList const lines = linesOf(view).filter(" 0x00000001 ");
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].contains("    5000.000 Rx"), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("       0.250 Rx"), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains("    7000.000 Rx"), qPrintable(lines[2]));
    // The counter runs on over receptions.
    QVERIFY(lines[2].startsWith(" .........3 "));
}

void TstDataFlowView::absoluteTime()
{
    RDataFlowOption option;
    option.ts_abs = true;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x1, 0, 5000000));
    view.retvRecv(frameOf(0x1, 0, 5000250));
    QVERIFY(linesOf(view).last().contains("    5000.250 Rx"));
}

// Each disp_type and channel index 0..2 is tried with a monitored key, an unmonitored key and no
// key for frame 0x321. A key in the table decides alone: monitored shows the frame and unmonitored
// hides it for every type.
void TstDataFlowView::display_data()
{
    QTest::addColumn<int>("dispType");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("shown");

    for (int type = 0; type <= 3; ++type) {
        for (int channel = 0; channel <= 2; ++channel) {
            // Without a key the method decides: type 3 passes every channel, type 1 only index 0
            // and type 2 only index 1. For example, type 2 with channel index 1 passes.
            bool const passes = type == 3 || (type == 1 && channel == 0) || (type == 2 && channel == 1);
            QByteArray const name = "type " + QByteArray::number(type) + " ch index " + QByteArray::number(channel);
            QTest::newRow(name + " monitored") << type << channel << true << true << true;
            QTest::newRow(name + " not monitored") << type << channel << true << false << false;
            QTest::newRow(name + " unnamed") << type << channel << false << false << passes;
        }
    }
    // Stored values outside 1..3 mean the first method.
    QTest::newRow("type 9 unnamed") << 9 << 0 << false << false << false;
}

// The line count is taken after initRecv, so the banner lines are not counted. A shown frame adds
// exactly one line and one to the counter, and a hidden one adds neither.
void TstDataFlowView::display()
{
    QFETCH(int, dispType);
    QFETCH(int, channel);
    QFETCH(bool, keyed);
    QFETCH(bool, valid);
    QFETCH(bool, shown);
    RDataFlowOption option;
    option.disp_type = NS_CANDriver::N_CANidPassDialog::EDispType(dispType);
    if (keyed)
        option.ids.insert(keyOf(0x321, channel), RCANidOption(Qt::darkGreen, valid));
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    int const head = linesOf(view).size();
    view.retvRecv(frameOf(0x321, channel, 1000));
    QCOMPARE(linesOf(view).size() - head, shown ? 1 : 0);
    QCOMPARE(view.lineCounter(), shown ? 1LL : 0LL);
}

// Expected head lines after the banner for each disp_type, with and without a two-key table. The
// first method with an empty table prints the warning three times.
void TstDataFlowView::head_data()
{
    QTest::addColumn<int>("dispType");
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QStringList>("head");

    QString const warning = "!!! NO CAN ID SETTED,SO NO DATA WILL BE SHOW,please do setting by menu !!!";
    QTest::newRow("normal, empty table") << 0 << false << QStringList{warning, warning, warning};
    QTest::newRow("normal") << 0 << true << QStringList{"monitor 1: 0x00000123 standard channel1 recv"};
    QTest::newRow("plus ch1, empty table") << 1 << false << QStringList{"display setting data and channel 1 data"};
    // The unmonitored key of the second channel is named only where that
    // channel is shown.
    QTest::newRow("plus ch1") << 1 << true
                              << QStringList{"monitor 1: 0x00000123 standard channel1 recv",
                                             "display setting data and channel 1 data"};
    QTest::newRow("plus ch2") << 2 << true
                              << QStringList{"monitor 1: 0x00000123 standard channel1 recv",
                                             "do not monitor 2: 0x00000456 standard channel2 recv",
                                             "display setting data and channel 2 data"};
    QTest::newRow("plus all") << 3 << true
                              << QStringList{"monitor 1: 0x00000123 standard channel1 recv",
                                             "do not monitor 2: 0x00000456 standard channel2 recv",
                                             "display setting data and channel 1 data",
                                             "display setting data and channel 2 data"};
}

// The view writes its head at initRecv: a 44-slash separator, a "start @" line, then the table and
// method lines compared below.
void TstDataFlowView::head()
{
    QFETCH(int, dispType);
    QFETCH(bool, withTable);
    QFETCH(QStringList, head);
    RDataFlowOption option;
    option.disp_type = NS_CANDriver::N_CANidPassDialog::EDispType(dispType);
    if (withTable) {
        // A hash of one monitored and one unmonitored key; the monitored
        // one's line comes first whatever the hash order, so only two keys.
        option.ids.insert(keyOf(0x123, 0), RCANidOption(Qt::blue, true));
        option.ids.insert(keyOf(0x456, 1), RCANidOption(Qt::gray, false));
    }
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    QStringList const lines = linesOf(view);
    QCOMPARE(lines.value(0), QString(44, '/'));
    QVERIFY(lines.value(1).startsWith("start @ "));
    // The table's lines come in hash order, numbered from 1 in that order.
    QStringList got = lines.mid(2);
    int number = 0;
    for (QString& line : got) {
        // Only table lines carry " N: ". Their numbers must run 1, 2, ... in the order printed,
        // and are then replaced by "#", so "monitor 1: ..." becomes "monitor #: ...".
        QRegularExpressionMatch const match = QRegularExpression(" (\\d+): ").match(line);
        if (!match.hasMatch())
            continue;
        QCOMPARE(match.captured(1).toInt(), ++number);
        line.replace(match.capturedStart(1), match.capturedLength(1), "#");
    }
    // The line count must match before contents are compared, which also catches a missing or
    // extra method line.
    QCOMPARE(got.size(), head.size());
    for (QString& line : head)
        line.replace(QRegularExpression(" \\d+: "), " #: ");
    // Only the first `number` entries (the numbered table lines) are sorted on both sides. The
    // method lines after them keep their fixed order.
    std::sort(got.begin(), got.begin() + number);
    std::sort(head.begin(), head.begin() + number);
    QCOMPARE(got, head);
    // With no monitored key and the first method, nothing is ever printed.
    if (dispType == 0 && !withTable) {
        view.retvRecv(frameOf(0x1, 0, 10));
        // Five lines are the separator, the start line and three warnings; the frame adds nothing.
        QCOMPARE(linesOf(view).size(), 5);
    }
}

// Error frames are shown when vsl_errpack is 3, or when it equals the channel index plus one. For
// example, errpack 2 shows channel index 1 but not index 0, and errpack 0 shows neither.
void TstDataFlowView::errorFrames_data()
{
    QTest::addColumn<int>("errpack");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("shown");
    for (int shown = 0; shown <= 3; ++shown) {
        for (int channel = 0; channel <= 1; ++channel) {
            QTest::newRow(
                QByteArray("errpack " + QByteArray::number(shown) + " ch index " + QByteArray::number(channel)))
                << shown << channel << (shown == 3 || shown == channel + 1);
        }
    }
}

// A normal frame at 1000 µs precedes the error record so the error's relative time can be checked.
void TstDataFlowView::errorFrames()
{
    QFETCH(int, errpack);
    QFETCH(int, channel);
    QFETCH(bool, shown);
    RDataFlowOption option;
    option.vsl_errpack = NS_CANDriver::N_CANidPassDialog::EPlusErrpack(errpack);
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x10, 0, 1000));
    NS_Pandrel::RBscanErrpack error;
    error.channel = channel;
    error.lec = 6;
    error.timestamp = 3500;
    // The raw record built from the error is what the view prints. The expected text is formed by
    // converting the record back and formatting it.
    TBscanRawpack const record(error);
    view.retvRecv(error, record);
    // An error line takes a counter number like a frame does, so a shown error makes the count 2.
    QCOMPARE(view.lineCounter(), shown ? 2LL : 1LL);
    if (shown)
        QCOMPARE(linesOf(view).last(), QString(" .........2 error         " + QString(10, ' ') + "2.500 " +
                                               NS_Pandrel::RBscanErrpack(record).formatToTextual()));
}

// Frames queued before the start banner and after the stop banner are
// dropped, never handed to a missing display method.
void TstDataFlowView::nothingBeforeStartOrAfterStop()
{
    RDataFlowOption option;
    option.vsl_errpack = NS_CANDriver::N_CANidPassDialog::ERRPACK_PLUS_ALL;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    NS_Pandrel::RBscanErrpack error;
    // Before initRecv there is no display method: neither a frame nor an error record reaches the
    // display.
    view.retvRecv(frameOf(0x1, 0, 10));
    view.retvRecv(error, TBscanRawpack(error));
    QCOMPARE(view.display()->lineCount(), 0);
    QVERIFY(!view.dispMethod());

    view.initRecv();
    // initRecv installs the display method and tmntRecv removes it again.
    QVERIFY(view.dispMethod());
    view.retvRecv(frameOf(0x1, 0, 20));
    view.tmntRecv(nullptr);
    QVERIFY(!view.dispMethod());
    QStringList const lines = linesOf(view);
    // The stop banner is the stop line followed by the 44-slash separator.
    QVERIFY(lines.value(lines.size() - 2).startsWith("stop @ "));
    QCOMPARE(lines.last(), QString(44, '/'));
    view.retvRecv(frameOf(0x1, 0, 30));
    view.retvRecv(error, TBscanRawpack(error));
    // Frames after the stop change no line and leave the counter at the one frame received while
    // running.
    QCOMPARE(linesOf(view), lines);
    QCOMPARE(view.lineCounter(), 1LL);
}

// Clearing a stopped view empties it, resets the counter and lifts a freeze, without writing a new
// start banner (contrast clearRunning).
void TstDataFlowView::clearStopped()
{
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x1, 0, 10));
    view.tmntRecv(nullptr);
    view.display()->setFreeze(true);
    view.OnClear(nullptr);
    QCOMPARE(view.display()->lineCount(), 0);
    QCOMPARE(view.lineCounter(), 0LL);
    QVERIFY(!view.display()->isFreeze());
}

// The default buffer size is 4096 here. applyBufCount stores the new size in the option.
void TstDataFlowView::bufCount()
{
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    view.retvRecv(frameOf(0x1, 0, 10));
    int const lines = view.display()->lineCount();
    // The value already set changes nothing.
    view.applyBufCount(4096);
    QCOMPARE(view.display()->lineCount(), lines);
    QCOMPARE(view.lineCounter(), 1LL);
    // A new value clears the trace and keeps 1024 lines more than it says.
    view.applyBufCount(8192);
    // The new size is written back into the shared option, so every user of the option sees it.
    QCOMPARE(option.buf, 8192);
    QCOMPARE(view.display()->lineCount(), 0);
    QCOMPARE(view.lineCounter(), 0LL);
}

// The dialog takes the size in K, so entering 16 stores 16 * 1024 = 16384. Entering 4 matches the
// default 4096 and clears nothing, and Cancel keeps 4096.
void TstDataFlowView::bufDialog_data()
{
    QTest::addColumn<int>("entered");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("buf");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("new value") << 16 << true << 16384 << true;
    QTest::newRow("same value") << 4 << true << 4096 << false;
    QTest::newRow("cancelled") << 16 << false << 4096 << false;
}

// The buffer dialog offers the size in K within 4 to 65536.
void TstDataFlowView::bufDialog()
{
    QFETCH(int, entered);
    QFETCH(bool, accept);
    QFETCH(int, buf);
    QFETCH(bool, cleared);
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    int const lines = view.display()->lineCount();
    QString title;
    int shown = 0;
    int minimum = 0;
    int maximum = 0;
    // onNextModal runs the lambda on the next modal dialog opened by OnBufSetting. It records the
    // spin box's value and range, enters the row's value, then closes the dialog with OK or
    // Cancel.
    onNextModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        auto* spin = dialog->findChild<QSpinBox*>();
        QVERIFY(spin);
        shown = spin->value();
        minimum = spin->minimum();
        maximum = spin->maximum();
        spin->setValue(entered);
        if (accept)
            static_cast<QDialog*>(dialog)->accept();
        else
            static_cast<QDialog*>(dialog)->reject();
    });
    view.OnBufSetting(nullptr);
    QCOMPARE(title, QString("set buf count"));
    // The spin box starts at the current size in K: 4096 / 1024 = 4.
    QCOMPARE(shown, 4);
    QCOMPARE(minimum, 4);
    QCOMPARE(maximum, 65536);
    QCOMPARE(option.buf, buf);
    // The display is cleared only when a new size is accepted; otherwise the banner lines remain.
    QCOMPARE(view.display()->lineCount(), cleared ? 0 : lines);
}

// The Data menu's monitor id setting: the dialog over the table and both
// options; only OK replaces them.
void TstDataFlowView::monitorIdSetting_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// The table holds one key and the method is DISP_PLUS_ALL_ID before the dialog opens.
void TstDataFlowView::monitorIdSetting()
{
    QFETCH(bool, accept);
    RDataFlowOption option;
    option.ids.insert(keyOf(0x123, 0), RCANidOption(Qt::blue, true));
    option.disp_type = NS_CANDriver::N_CANidPassDialog::DISP_PLUS_ALL_ID;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    int shownRows = -1;
    onNextModal([&](QWidget* widget) {
        auto* dialog = qobject_cast<NS_CANDriver::TCANidPassDialog*>(widget);
        QVERIFY(dialog);
        // The dialog is expected to show one row per key in the table, so one here.
        shownRows = dialog->model()->rowCount();
        // Add makes a second row and combo index 0 selects DISP_ONLY_UPPER_ITEM. The options take
        // both changes only on OK, so Cancel leaves one key and the old method.
        dialog->m_pBNAdd->click();
        dialog->m_pCBDisplay->setCurrentIndex(0);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    NS_GvxClass::TAction action(TDataFlowViewdisplay::CMD_MONITOR_ID_SETTING, QString(), nullptr);
    // handleMessage returns true when the view handles the command itself.
    QVERIFY(view.handleMessage(&action));
    QCOMPARE(shownRows, 1);
    QCOMPARE(option.ids.size(), accept ? 2 : 1);
    QCOMPARE(option.disp_type, accept ? NS_CANDriver::N_CANidPassDialog::DISP_ONLY_UPPER_ITEM
                                      : NS_CANDriver::N_CANidPassDialog::DISP_PLUS_ALL_ID);
}

// The TMsgCatcher installed as the message box instance collects errors instead of showing a box,
// so the refusal text can be compared.
void TstDataFlowView::freezeWhenFull()
{
    TMsgCatcher catcher;
    NS_UTLib::TMsgBox::s_inst = &catcher;
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.initRecv();
    // With no action and a trace far from full, OnFreeze toggles the freeze on and then off
    // without any error.
    view.OnFreeze(nullptr);
    QVERIFY(view.display()->isFreeze());
    QVERIFY(catcher.errors.isEmpty());
    view.OnFreeze(nullptr);
    QVERIFY(!view.display()->isFreeze());

    // Enough frames are sent for the display to report option.buf lines, the state in which
    // freezing is refused.
    for (int i = 0; i < option.buf; ++i)
        view.retvRecv(frameOf(0x1, 0, i));
    QCOMPARE(view.display()->lineCount(), option.buf);
    // A click checks the button; refused, the trace keeps following and the
    // button comes back unchecked.
    NS_GvxClass::TAction action(TDataFlowViewdisplay::CMD_FREEZE, QString(), nullptr);
    action.setCheckable(true);
    action.setChecked(true);
    view.OnFreeze(&action);
    QCOMPARE(catcher.errors, QStringList{"buffer is full,in loop mode,freeze can not work!"});
    QVERIFY(!view.display()->isFreeze());
    // updateMessage syncs the action's check state to the view's freeze state, which unchecks the
    // button the click had checked.
    QVERIFY(view.updateMessage(&action));
    QVERIFY(!action.isChecked());
}

void TstDataFlowView::commands()
{
    RDataFlowOption option;
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    // run passes a command through handleMessage and returns whether the view took it.
    auto run = [&](unsigned int id) {
        NS_GvxClass::TAction action(id, QString(), nullptr);
        return view.handleMessage(&action);
    };
    // checked starts with the action disabled. A true result therefore needs updateMessage to
    // handle the id, enable the action and check it.
    auto checked = [&](unsigned int id) {
        NS_GvxClass::TAction action(id, QString(), nullptr);
        action.setCheckable(true);
        action.setEnabled(false);
        bool const updated = view.updateMessage(&action);
        return updated && action.isEnabled() ? action.isChecked() : false;
    };
    // Relative time is the default, so only CMD_RELATIVE_TIME starts checked. The two time
    // commands are exclusive and both act on option.ts_abs.
    QVERIFY(!checked(TDataFlowViewdisplay::CMD_ABS_TIME));
    QVERIFY(checked(TDataFlowViewdisplay::CMD_RELATIVE_TIME));
    QVERIFY(run(TDataFlowViewdisplay::CMD_ABS_TIME));
    QVERIFY(option.ts_abs);
    QVERIFY(checked(TDataFlowViewdisplay::CMD_ABS_TIME));
    QVERIFY(!checked(TDataFlowViewdisplay::CMD_RELATIVE_TIME));
    QVERIFY(run(TDataFlowViewdisplay::CMD_RELATIVE_TIME));
    QVERIFY(!option.ts_abs);
    // CMD_SHOW_ASCII toggles vsl_ascii each time it runs.
    QVERIFY(run(TDataFlowViewdisplay::CMD_SHOW_ASCII));
    QVERIFY(option.vsl_ascii);
    QVERIFY(checked(TDataFlowViewdisplay::CMD_SHOW_ASCII));
    QVERIFY(run(TDataFlowViewdisplay::CMD_SHOW_ASCII));
    QVERIFY(!option.vsl_ascii);
    // Commands the view does not know go on to the main frame.
    QVERIFY(!run(10700));
}

// A key added from elsewhere gets a head line numbered by the table's size.
void TstDataFlowView::appendMonitorIdLine()
{
    // The table already holds one key, so the key added through monitorKey is the second. Its head
    // line is numbered 2.
    RDataFlowOption option;
    option.ids.insert(keyOf(0x1, 0), RCANidOption(Qt::blue, true));
    option.monitorKey(keyOf(0x18FEF100, 1), Qt::black);
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    // No initRecv has run, so the display holds only the appended line. The extended id reads
    // "extend" and channel index 1 reads "channel2".
    view.appendMonitorIdLine(keyOf(0x18FEF100, 1));
    QCOMPARE(linesOf(view), QStringList{"monitor 2: 0x18FEF100 extend channel2 recv"});
}

void TstDataFlowView::boundToDeviceControl()
{
    RDataFlowOption option;
    TDevControl control(nullptr);
    control.comMng()->config(virtualCfg());
    // The view is given the address of slot; the test expects the view to null it when deleted.
    NS_GvxClass::TChildFrame* slot = nullptr;
    auto* view = new TDataFlowViewdisplay(&option, &slot, nullptr);
    slot = view;
    // bind registers the view with the device control, so devactv writes the start banner into it.
    view->bind(&control);
    QVERIFY(control.devactv(nullptr));
    QVERIFY(linesOf(*view).value(1).startsWith("start @ "));
    // The transmitted 0x123 comes back as a received frame. QTRY_COMPARE spins the event loop
    // until the counter reaches one.
    control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x123, 0, QVector<unsigned char>{1, 2, 3}));
    QTRY_COMPARE(view->lineCounter(), 1LL);
    QVERIFY(linesOf(*view).last().contains(" 0x00000123 st "));
    // The returned frame is printed with "ch:2" even though the transmit was given channel 0.
    QVERIFY(linesOf(*view).last().contains(" Rx [ch:2,dlc:3] 01 02 03"));

    // Closing the view empties its slot and ends its registration: traffic
    // and the stop reach no deleted view.
    delete view;
    // Deleting the view nulled the slot it was given.
    QVERIFY(!slot);
    // Traffic and devinav after the delete must run without reaching the destroyed view.
    control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x124, 0, QVector<unsigned char>{1}));
    QTest::qWait(50);
    control.devinav();
}

// A view opened while frames flow prints its start banner before any frame.
void TstDataFlowView::openedMidTraffic()
{
    RDataFlowOption option;
    TDevControl control(nullptr);
    control.comMng()->config(virtualCfg());
    // The device is active and transmitting before any view exists, so frames are already flowing
    // when the view binds.
    QVERIFY(control.devactv(nullptr));
    for (int i = 0; i < 20; ++i)
        control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x200 + unsigned(i), 0, QVector<unsigned char>{1}));
    // The short wait lets the first batch of frames be delivered before the view is created.
    QTest::qWait(15);
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.bind(&control);
    QVERIFY(!view.dispMethod()); // the start comes from a zero-delay timer
    for (int i = 0; i < 20; ++i)
        control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x300 + unsigned(i), 0, QVector<unsigned char>{1}));
    // At least the 20 later frames are counted; more is allowed because frames from the first
    // batch may still arrive.
    QTRY_VERIFY(view.lineCounter() >= 20);
    QStringList const lines = linesOf(view);
    // Even with traffic flowing at bind time, the first two lines are the separator and the start
    // line, not a frame.
    QCOMPARE(lines.value(0), QString(44, '/'));
    QVERIFY(lines.value(1).startsWith("start @ "));
    control.devinav();
    // devinav stops the trace, and the stop line sits just above the closing separator.
    QVERIFY(linesOf(view).value(linesOf(view).size() - 2).startsWith("stop @ "));
}

// A clear while the device runs resets the counter and lifts the freeze. It then starts the trace
// again, so the display begins with a fresh separator and start line.
void TstDataFlowView::clearRunning()
{
    RDataFlowOption option;
    TDevControl control(nullptr);
    control.comMng()->config(virtualCfg());
    TDataFlowViewdisplay view(&option, nullptr, nullptr);
    view.bind(&control);
    QVERIFY(control.devactv(nullptr));
    control.comMng()->transmit(NS_CANDriver::RTrsMsg(false, 0x123, 0, QVector<unsigned char>{1}));
    QTRY_COMPARE(view.lineCounter(), 1LL);
    view.display()->setFreeze(true);
    view.OnClear(nullptr);
    QCOMPARE(view.lineCounter(), 0LL);
    QVERIFY(!view.display()->isFreeze());
    QStringList const lines = linesOf(view);
    QCOMPARE(lines.value(0), QString(44, '/'));
    QVERIFY(lines.value(1).startsWith("start @ "));
    control.devinav();
}

QTEST_MAIN(TstDataFlowView)
#include "tst_dataflowview.moc"
