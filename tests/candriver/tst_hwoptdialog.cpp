// The hardware option dialog with its channel panels and the bit-timing
// choice: what each program kind offers, what is written on accept and what
// is refused, and the timings checked against python-can's bit timing.

#include "debianpython.h"
#include "dialogtestutil.h"
#include "msgcatcher.h"

#include <bexwall/canbitoptionavaildialog.h>
#include <bexwall/drvimpl.h>
#include <bexwall/hwoptdialog.h>

#include <quillon/xmlio.h>

#include <QProcess>
#include <QSignalSpy>

using namespace NS_CANDriver;
using namespace NS_CANDriver::N_HwoptDialog;

namespace {

// Sets only kind and plugin. Per the data rows, kind picks the offered hardware types and the
// tabs, and plugin 1 on kind 2 adds a KLINE_1 tab.
RAppProfile profileOf(unsigned int kind, unsigned int plugin = 0)
{
    RAppProfile profile;
    profile.kind = kind;
    profile.plugin = plugin;
    return profile;
}

// Saves the whole configuration under a "cfg" root, so comparing two results shows whether any
// field changed.
QString xmlOf(RCfgData const& cfg)
{
    NS_UTLib::TXmlWriter writer(QStringLiteral("cfg"));
    cfg.save(writer);
    QString text;
    writer.save(text);
    return text;
}

// Gives null when the tab's panel is not a CAN panel.
THwoptPanel_bscan* canPanel(THwoptDialog& dialog, int tab)
{
    return qobject_cast<THwoptPanel_bscan*>(dialog.control()->panel(tab));
}

// QIcon has no equality, so the 16-pixel renderings are compared. A null icon never matches.
bool sameIcon(QIcon const& icon, QString const& path)
{
    return !icon.isNull() && icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

const QString kValidIcon = QStringLiteral(":icon/res/png/valid_red_16.png");
const QString kInvalidIcon = QStringLiteral(":icon/res/png/invalid_16.png");

} // namespace

class TstHwoptDialog : public QObject
{
    Q_OBJECT

private slots:
    // Per program kind and plug-in flag, the hardware type names in combo order and the tab titles
    // expected.
    void typesAndTabsPerProgramKind_data()
    {
        QTest::addColumn<unsigned int>("kind");
        QTest::addColumn<unsigned int>("plugin");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("analyser") << 6u << 0u << QStringList{"Virtual", "Brastel-C1"} << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 1") << 1u << 0u << QStringList{"Tarnvik",
                                                           "Virtual",
                                                           "playback demo show",
                                                           "Tarnvik(Cycle)",
                                                           "Tarnvik(Deprecated)",
                                                           "Merlask(Deprecated)"}
                                << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 2 plug-in") << 2u << 1u << QStringList{"Merlask",
                                                                   "Virtual",
                                                                   "playback demo show",
                                                                   "Merlask(Cycle)",
                                                                   "Merlask(Deprecated)",
                                                                   "Tarnvik(Deprecated)"}
                                        << QStringList{"CAN_1", "CAN_2", "KLINE_1"};
        QTest::newRow("kind 2") << 2u << 0u << QStringList{"Merlask",
                                                           "Virtual",
                                                           "playback demo show",
                                                           "Merlask(Cycle)",
                                                           "Merlask(Deprecated)",
                                                           "Tarnvik(Deprecated)"}
                                << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 5") << 5u << 0u << QStringList{"Doskary"} << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 7") << 7u << 0u << QStringList{"Virtual", "Guldrin"} << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 10") << 10u << 0u
                                 << QStringList{"VOsti202", "Merlask(Deprecated)", "Virtual", "playback demo show"}
                                 << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 11") << 11u << 0u << QStringList{"BESOLK", "Virtual", "playback demo show"}
                                 << QStringList{"CAN_1", "CAN_2", "KLINE_1"};
        QTest::newRow("kind 12") << 12u << 0u << QStringList{"Merlask", "Brastel-C1", "Virtual"}
                                 << QStringList{"CAN_1", "CAN_2"};
        QTest::newRow("kind 15") << 15u << 0u << QStringList{"TRAMSOLT", "Brastel-C1", "Virtual"}
                                 << QStringList{"CAN_1", "RS485_1", "RS232_1"};
        QTest::newRow("kind 240") << 240u << 0u << QStringList{"TRAMSOLT"} << QStringList{"CAN_1", "RS485_1"};
        QTest::newRow("kind 8") << 8u << 0u << QStringList{"Virtual"}
                                << QStringList{"CAN_1", "CAN_2", "CAN_3", "CAN_4"};
        QTest::newRow("kind 0") << 0u << 0u << QStringList{"Virtual"} << QStringList{"CAN_1", "CAN_2"};
    }
    void typesAndTabsPerProgramKind()
    {
        QFETCH(unsigned int, kind);
        QFETCH(unsigned int, plugin);
        QFETCH(QStringList, types);
        QFETCH(QStringList, tabs);
        RCfgData cfg(profileOf(kind, plugin));
        THwoptDialog dialog(cfg, profileOf(kind, plugin), nullptr);
        THwoptControl const* control = dialog.control();
        QStringList shownTypes;
        for (int i = 0; i < control->m_pCBHwType->count(); ++i) {
            shownTypes << control->m_pCBHwType->itemText(i);
            // Item data must be the type number that offeredHwTypes gives at the same index, so
            // the names and type numbers stay in step.
            QCOMPARE(control->m_pCBHwType->itemData(i).toInt(), THwoptControl::offeredHwTypes(kind).at(i));
            QVERIFY(control->m_pCBHwType->itemIcon(i).isNull());
        }
        QCOMPARE(shownTypes, types);
        QStringList shownTabs;
        for (int i = 0; i < control->m_pTabGroup->count(); ++i) {
            shownTabs << control->m_pTabGroup->tabText(i);
            // New CAN channels are enabled, new serial ports are not.
            const bool can = shownTabs.last().startsWith("CAN_");
            QCOMPARE(control->panel(i)->isDevValid(), can);
            // A disabled channel carries the invalid icon, and an enabled one the red valid icon.
            QVERIFY(sameIcon(control->m_pTabGroup->tabIcon(i), can ? kValidIcon : kInvalidIcon));
        }
        QCOMPARE(shownTabs, tabs);
        // The type shown is the configuration's, when offered.
        const int current = control->m_pCBHwType->currentIndex();
        // A fresh configuration's type, 224 here, is current only when the kind offers it.
        // Otherwise the combo has no current item, shown as -1.
        QCOMPARE(current >= 0 ? control->m_pCBHwType->currentData().toInt() : -1,
                 THwoptControl::offeredHwTypes(kind).contains(224) ? 224 : -1);
    }

    // Without a profile, the dialog takes the running program's kind, which main sets to 6, so it
    // matches the analyser row.
    void runningProgramIsTheAnalyser()
    {
        RCfgData cfg;
        THwoptDialog dialog(cfg, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Hardware option dialog"));
        QCOMPARE(dialog.control()->m_pCBHwType->count(), 2);
        QCOMPARE(dialog.control()->m_pCBHwType->itemText(1), QStringLiteral("Brastel-C1"));
        QCOMPARE(dialog.control()->m_pTabGroup->count(), 2);
    }

    // Channel 2 starts disabled. Enabling it emits sgnlValidNotify(true) once and swaps the tab
    // icon, but Cancel must leave the record disabled.
    void tabIconFollowsEnableBox()
    {
        RCfgData cfg(profileOf(6));
        cfg.bscanConfigs[1].valid = false;
        const QString before = xmlOf(cfg);
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        QTabWidget* tabs = dialog.control()->m_pTabGroup;
        QVERIFY(sameIcon(tabs->tabIcon(0), kValidIcon));
        QVERIFY(sameIcon(tabs->tabIcon(1), kInvalidIcon));
        THwoptPanel_bscan* panel = canPanel(dialog, 1);
        QSignalSpy valid(panel, &THwoptPanel::sgnlValidNotify);
        panel->m_pBNValid->click();
        QCOMPARE(valid.count(), 1);
        QCOMPARE(valid.at(0).at(0).toBool(), true);
        QVERIFY(sameIcon(tabs->tabIcon(1), kValidIcon));
        // Redisplaying from the panel's state does not send the notification again.
        panel->freshDisplay();
        QCOMPARE(valid.count(), 1);
        dialog.m_pBNCancel->click();
        QCOMPARE(xmlOf(cfg), before);
        QVERIFY(!cfg.bscanConfigs[1].valid);
    }

    // Every widget changed, then Cancel: nothing of the configuration moves,
    // the LIN and K-line protocols included.
    void cancelChangesNothing()
    {
        // Catches the messages the dialog raises, and none may occur over both runs.
        TMsgCatcher catcher;
        RCfgData cfg(profileOf(11));
        // The LIN record is given protocol 2, while the K-line record of a kind-11 configuration
        // already holds 3.
        cfg.usartRSLIN.resize(1);
        cfg.usartRSLIN[0].protocol = 2;
        QCOMPARE(cfg.usartRSKLN.value(0).protocol, 3);
        const QString before = xmlOf(cfg);
        {
            THwoptDialog dialog(cfg, profileOf(11), nullptr);
            THwoptControl* control = dialog.control();
            // Building the dialog alone does not change the record.
            QCOMPARE(cfg.usartRSKLN[0].protocol, 3);
            QStringList protocols;
            for (int tab = 0; tab < control->m_pTabGroup->count(); ++tab) {
                if (auto* serial = qobject_cast<THwoptPanel_usart*>(control->panel(tab))) {
                    protocols << serial->m_pCBProtocol->currentText();
                    // Both serial panels show "Raw protocol", with the protocol box and the Modbus
                    // group disabled.
                    QVERIFY(!serial->m_pCBProtocol->isEnabled());
                    QVERIFY(!serial->m_pGBMBusConfig->isEnabled());
                    serial->m_pBNValid->click();
                    serial->m_pSBBrVal->setValue(19200);
                    serial->m_pCBParity->setCurrentIndex(2);
                }
            }
            QCOMPARE(protocols, (QStringList{"Raw protocol", "Raw protocol"}));
            THwoptPanel_bscan* can = canPanel(dialog, 0);
            can->m_pBNValid->click();
            can->m_pSBBrVal->setValue(500);
            can->m_pBNListenOnly->click();
            control->m_pCBHwType->setCurrentIndex(1);
            // The dialog sits in its own scope, so it is gone before the configuration is
            // compared.
            dialog.reject();
        }
        QCOMPARE(xmlOf(cfg), before);
        {
            THwoptDialog dialog(cfg, profileOf(11), nullptr);
            // Accepting with no edits still writes protocol 0 into both the K-line and LIN
            // records, as checked below.
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(cfg.usartRSKLN[0].protocol, 0);
        QCOMPARE(cfg.usartRSLIN[0].protocol, 0);
        QVERIFY(catcher.all.isEmpty());
    }

    // A type the program does not offer: nothing current, kept on accept,
    // and its clock (8 MHz for type 18) gives the prescaler.
    void unofferedTypeKept()
    {
        // Type 18 is not offered for kind 6.
        RCfgData cfg(profileOf(6));
        cfg.hardParameter.type = 18;
        for (RBscanConfig& channel : cfg.bscanConfigs) {
            channel.tseg1 = 12;
            channel.tseg2 = 3;
        }
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        QCOMPARE(dialog.control()->m_pCBHwType->currentIndex(), -1);
        // With no current item, the choice still reads as the configuration's type.
        QCOMPARE(hwTypeOfChoice(dialog.control()->m_pCBHwType), 18u);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(cfg.hardParameter.type, 18);
        // Type 18 clocks at 8 MHz, and 1+12+3 gives 16 quanta, so 8,000,000 / (16 × 250,000) = 2
        // for the first channel.
        QCOMPARE(cfg.bscanConfigs[0].brp, 2u);
    }

    void prescalerOnAccept_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("kbits");
        QTest::addColumn<int>("tseg1");
        QTest::addColumn<int>("tseg2");
        QTest::addColumn<int>("brp"); // 0: refused
        QTest::addColumn<QString>("named");
        // Worked values with 1+14+3 = 18 quanta at 36 MHz: 250 kbit/s gives 36e6/(18×250e3) = 8,
        // and 83.333 gives 24.0001, which is close enough to 24. At 1 kbit/s the prescaler would
        // be 2000, over 1024, and 300 kbit/s gives 6.67, which is not a whole number.
        QTest::newRow("250 on 36 MHz") << 224 << 250.0 << 14 << 3 << 8 << "";
        QTest::newRow("500 on 36 MHz") << 16 << 500.0 << 14 << 3 << 4 << "";
        QTest::newRow("83.333 within tolerance") << 224 << 83.333 << 14 << 3 << 24 << "";
        QTest::newRow("1000 on 18 quanta") << 224 << 1000.0 << 14 << 3 << 2 << "";
        QTest::newRow("1 kbit/s above 1024") << 224 << 1.0 << 14 << 3 << 0 << "CAN_2: ";
        QTest::newRow("300 not reached") << 224 << 300.0 << 14 << 3 << 0 << "CAN_2: ";
        // The first channel's 250 kbit/s fails on these clocks too.
        QTest::newRow("below one on 8 MHz") << 18 << 1000.0 << 16 << 8 << 0 << "CAN_1: ";
        QTest::newRow("no clock") << 0 << 250.0 << 14 << 3 << 0 << "CAN_1: ";
    }
    // The second channel's timing decides; a refusal names it, keeps the
    // dialog open and writes nothing.
    void prescalerOnAccept()
    {
        QFETCH(int, type);
        QFETCH(double, kbits);
        QFETCH(int, tseg1);
        QFETCH(int, tseg2);
        QFETCH(int, brp);
        QFETCH(QString, named);
        TMsgCatcher catcher;
        RCfgData cfg(profileOf(6));
        cfg.hardParameter.type = type;
        // A stale value that a successful accept must overwrite from the first panel.
        cfg.bscanConfigs[0].brp = 99;
        const QString before = xmlOf(cfg);
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        THwoptPanel_bscan* panel = canPanel(dialog, 1);
        panel->m_pSBBrVal->setValue(kbits);
        panel->m_pSBTSeg1->setValue(tseg1);
        panel->m_pSBTSeg2->setValue(tseg2);
        // Shown, so isVisible tells a refused OK, which keeps the dialog open, from an accepted
        // one.
        dialog.show();
        dialog.m_pBNOK->click();
        if (brp == 0) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(catcher.errors.size(), 1);
            // The error must start with the failing channel's tab name, and the full text is
            // printed if it doesn't.
            QVERIFY2(catcher.errors.at(0).startsWith(named), qPrintable(catcher.errors.at(0)));
            QCOMPARE(xmlOf(cfg), before);
            dialog.reject();
            return;
        }
        QVERIFY(!dialog.isVisible());
        QVERIFY(catcher.errors.isEmpty());
        QCOMPARE(cfg.bscanConfigs[1].brp, quint32(brp));
        QCOMPARE(cfg.bscanConfigs[1].baudrate, quint32(qRound(kbits * 1000)));
        // This is the same 8 as the "250 on 36 MHz" row.
        QCOMPARE(cfg.bscanConfigs[0].brp, 8u); // written back from the first panel
    }

    // Expected auto picks at 36 MHz. For example, 800 kbit/s gives 1+11+3 = 15 quanta and a
    // prescaler of 3. At 100 kbit/s, 1+16+3 = 20 quanta give 18, and at 50 they give 36.
    void autoOption_data()
    {
        QTest::addColumn<double>("kbits");
        QTest::addColumn<int>("tseg1"); // 0: no timing fits
        QTest::addColumn<int>("tseg2");
        for (double const rate : {1000.0, 500.0, 250.0, 125.0, 83.333})
            QTest::addRow("%g", rate) << rate << 14 << 3;
        QTest::newRow("800") << 800.0 << 11 << 3;
        QTest::newRow("100") << 100.0 << 16 << 3;
        QTest::newRow("50") << 50.0 << 16 << 3;
        QTest::newRow("1") << 1.0 << 0 << 0;
    }
    void autoOption()
    {
        QFETCH(double, kbits);
        QFETCH(int, tseg1);
        QFETCH(int, tseg2);
        TMsgCatcher catcher;
        RCfgData cfg(profileOf(6));
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        THwoptPanel_bscan* panel = canPanel(dialog, 0);
        panel->m_pSBBrVal->setValue(kbits);
        // Start values that differ from every pick, so a change, or a failure keeping them, can be
        // seen. SJW must drop to 1 on success.
        panel->m_pSBTSeg1->setValue(5);
        panel->m_pSBTSeg2->setValue(2);
        panel->m_pSBSJW->setValue(2);
        panel->m_pBNAutoOption->click();
        if (tseg1 == 0) {
            QCOMPARE(catcher.errors, QStringList{"No valid parameter existed!"});
            QCOMPARE(panel->m_pSBTSeg1->value(), 5);
            QCOMPARE(panel->m_pSBTSeg2->value(), 2);
            return;
        }
        QVERIFY(catcher.errors.isEmpty());
        QCOMPARE(panel->m_pSBTSeg1->value(), tseg1);
        QCOMPARE(panel->m_pSBTSeg2->value(), tseg2);
        QCOMPARE(panel->m_pSBSJW->value(), 1);
        // The auto option edits only the panel, and the record keeps 14.
        QCOMPARE(cfg.bscanConfigs[0].tseg1, quint8(14)); // the record waits for OK
    }

    void choiceDialogRows_data()
    {
        QTest::addColumn<double>("kbits");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("first");
        // Columns are tseg1, tseg2, sjw, brp and sample point. At 250 kbit/s the first row, 1+3+2
        // = 6 quanta, gives 36e6/(6×250e3) = 24 and a sample point of (1+3)/6 = 66.67 %. At 83.333
        // the row 9/8 gives 18 quanta and (1+9)/18 = 55.56 %.
        QTest::newRow("250") << 250.0 << 65 << QStringList{"3", "2", "1", "24", "66.67 %"};
        QTest::newRow("1000") << 1000.0 << 36 << QStringList{"3", "2", "1", "6", "66.67 %"};
        QTest::newRow("83.333") << 83.333 << 30 << QStringList{"9", "8", "1", "24", "55.56 %"};
        QTest::newRow("1") << 1.0 << 0 << QStringList();
    }
    void choiceDialogRows()
    {
        QFETCH(double, kbits);
        QFETCH(int, rows);
        QFETCH(QStringList, first);
        unsigned int bitrate = unsigned(qRound(kbits * 1000));
        RBitOption option;
        // The clock is passed explicitly as 36 MHz.
        TCANBitOptionAvailDialog dialog(bitrate, option, 36000000, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CANBitOptionAvail"));
        QCOMPARE(dialog.m_pTWBitOption->topLevelItemCount(), rows);
        // No row starts selected, so Apply needs an explicit choice.
        QVERIFY(!dialog.m_pTWBitOption->currentItem());
        if (rows == 0)
            return;
        QStringList shown;
        for (int c = 0; c < 5; ++c)
            shown << dialog.m_pTWBitOption->topLevelItem(0)->text(c);
        QCOMPARE(shown, first);
    }

    // A row chosen in the dialog the panel opens lands in the panel; Apply
    // without a row is refused.
    void customOption()
    {
        TMsgCatcher catcher;
        RCfgData cfg(profileOf(6));
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        THwoptPanel_bscan* panel = canPanel(dialog, 0);
        bool refusedKeptOpen = false;
        // The callback drives the choice dialog that the Avail button below opens.
        onNextModal([&](QWidget* widget) {
            auto* choice = qobject_cast<TCANBitOptionAvailDialog*>(widget);
            QVERIFY(choice);
            // Apply with no row is refused, and the dialog stays open with an error.
            choice->m_pBNApply->click();
            refusedKeptOpen = choice->isVisible();
            choice->m_pSBBaudrate->setValue(1000);
            // Emitted by hand because setValue alone does not send editingFinished. This rebuilds
            // the list for 1000 kbit/s, which has 36 rows.
            emit choice->m_pSBBaudrate->editingFinished();
            QCOMPARE(choice->m_pTWBitOption->topLevelItemCount(), 36);
            for (int i = 0; i < choice->m_pTWBitOption->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = choice->m_pTWBitOption->topLevelItem(i);
                // Chooses the 14/3/1 row, the timing the panel must then show.
                if (row->text(0) == "14" && row->text(1) == "3" && row->text(2) == "1")
                    choice->m_pTWBitOption->setCurrentItem(row);
            }
            choice->m_pBNApply->click();
        });
        panel->m_pBNAvailOption->click();
        QVERIFY(refusedKeptOpen);
        QCOMPARE(catcher.errors, QStringList{"Current selection is invalid!"});
        QCOMPARE(panel->m_pSBBrVal->value(), 1000.0);
        QCOMPARE(panel->m_pSBTSeg1->value(), 14);
        QCOMPARE(panel->m_pSBTSeg2->value(), 3);
        QCOMPARE(panel->m_pSBSJW->value(), 1);

        // Close leaves the panel as it was.
        onNextModal([](QWidget* widget) { static_cast<TCANBitOptionAvailDialog*>(widget)->m_pBNCancel->click(); });
        panel->m_pBNAvailOption->click();
        QCOMPARE(panel->m_pSBBrVal->value(), 1000.0);
    }

    // The low-speed box shows only for kind 1 channel 1. A hidden box writes 0 even when the
    // record held 1.
    void lowSpeedBox_data()
    {
        QTest::addColumn<unsigned int>("kind");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("shown");
        QTest::newRow("analyser channel 1") << 6u << 0 << false;
        QTest::newRow("kind 1 channel 1") << 1u << 0 << true;
        QTest::newRow("kind 1 channel 2") << 1u << 1 << false;
    }
    void lowSpeedBox()
    {
        QFETCH(unsigned int, kind);
        QFETCH(int, channel);
        QFETCH(bool, shown);
        RCfgData cfg(profileOf(kind));
        cfg.hardParameter.type = 1;
        cfg.bscanConfigs[channel].hilospd = 1;
        THwoptDialog dialog(cfg, profileOf(kind), nullptr);
        THwoptPanel_bscan* panel = canPanel(dialog, channel);
        QCOMPARE(!panel->m_pCBHilospd->isHidden(), shown);
        dialog.accept();
        QCOMPARE(cfg.bscanConfigs[channel].hilospd, shown ? 1 : 0);
    }

    void panelShowsAndWrites()
    {
        RCfgData cfg(profileOf(6));
        RBscanConfig& record = cfg.bscanConfigs[0];
        // mark_ack false appears as listen-only checked. A tseg1 of 20 comes back as 16, and the
        // default type's clock shows in the title.
        record.mark_ack = false;
        record.tseg1 = 20;
        record.roll_back = false;
        record.auto_rec_busoff = true;
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        THwoptPanel_bscan* panel = canPanel(dialog, 0);
        QVERIFY(panel->m_pBNListenOnly->isChecked());
        QCOMPARE(panel->m_pSBTSeg1->value(), 16);
        QCOMPARE(panel->m_pGBTitle->title(), QStringLiteral("system hz=36Mhz"));
        panel->m_pBNListenOnly->click();
        panel->m_pSBTSeg2->setValue(3);
        panel->m_pSBTSeg1->setValue(14);
        dialog.accept();
        // Unchecking listen-only sets mark_ack. roll_back and auto_rec_busoff pass through
        // unchanged.
        QVERIFY(record.mark_ack);
        QVERIFY(!record.roll_back);
        QVERIFY(record.auto_rec_busoff);
        QCOMPARE(record.tseg1, quint8(14));
    }

    // Toggling one CAN termination sets the RS485 one once; the echo stops.
    void terminationEcho()
    {
        // Resizing gives one RS485 record, which appears as tab 2 after the two CAN tabs.
        RCfgData cfg(profileOf(6));
        cfg.usartRS485.resize(1);
        THwoptDialog dialog(cfg, profileOf(6), nullptr);
        THwoptPanel_bscan* can = canPanel(dialog, 0);
        auto* rs485 = qobject_cast<THwoptPanel_usart_rs485*>(dialog.control()->panel(2));
        QVERIFY(rs485);
        QSignalSpy canSpy(can, &THwoptPanel_bscan::sgnlTResActvNotify);
        QSignalSpy serialSpy(rs485, &THwoptPanel_usart_rs485::sgnlTResActvNotify);
        can->m_pBNActvTRes->click();
        QCOMPARE(canSpy.count(), 1);
        QCOMPARE(serialSpy.count(), 1);
        QVERIFY(rs485->m_pBNActvTRes->isChecked());
        // The RS485 echo reaches the other CAN panel too.
        QVERIFY(canPanel(dialog, 1)->m_pBNActvTRes->isChecked());
        // Asking for the state already set emits nothing, so the CAN and RS485 panels don't echo
        // each other endlessly.
        can->actvTResControl(true);
        QCOMPARE(canSpy.count(), 1);
        // Kinds without wiring leave the others alone.
        RCfgData other(profileOf(1));
        other.usartRS485.resize(1);
        THwoptDialog unwired(other, profileOf(1), nullptr);
        canPanel(unwired, 0)->m_pBNActvTRes->click();
        QVERIFY(!qobject_cast<THwoptPanel_usart*>(unwired.control()->panel(2))->m_pBNActvTRes->isChecked());
    }

    // Protocol index 1 enables the Modbus group. Each address is entered through its own modal
    // prompt. The list stays sorted and shows hex with decimal, and accept writes the count, the
    // addresses in that order and protocol 1.
    void modbusAddresses()
    {
        TMsgCatcher catcher;
        RCfgData cfg(profileOf(15));
        NS_Pandrel::RUsartConfig& record = cfg.usartRS232[0];
        THwoptDialog dialog(cfg, profileOf(15), nullptr);
        auto* panel = qobject_cast<THwoptPanel_usart_rs232*>(dialog.control()->panel(2));
        QVERIFY(panel);
        QVERIFY(!panel->m_pGBMBusConfig->isEnabled());
        panel->m_pCBProtocol->setCurrentIndex(1);
        QVERIFY(panel->m_pGBMBusConfig->isEnabled());
        // Answers one prompt per entry by confirming it with that text, then clicks Add.
        auto add = [&](QStringList const& entries) {
            QList<std::function<void(QWidget*)>> answers;
            for (QString const& entry : entries)
                answers << [entry](QWidget* widget) { confirmRows(widget, {entry}); };
            onEachModal(answers);
            panel->m_pBNMBusAddFilter->click();
        };
        add({"20"});
        add({"5"});
        add({"200"});
        auto items = [panel] {
            QStringList texts;
            for (int i = 0; i < panel->m_pCBMBusFilterAddr->count(); ++i)
                texts << panel->m_pCBMBusFilterAddr->itemText(i);
            return texts;
        };
        // Sorted as 5, 20, 200, where 0x14 is 20 and 0xC8 is 200.
        QCOMPARE(items(), (QStringList{"0x05 (5)", "0x14 (20)", "0xC8 (200)"}));
        dialog.accept();
        QCOMPARE(record.count, 3);
        QCOMPARE(record.addr[0], quint8(5));
        QCOMPARE(record.addr[1], quint8(20));
        QCOMPARE(record.addr[2], quint8(200));
        QCOMPARE(record.protocol, 1);

        // A duplicate is asked again with the typed value.
        QString reopened;
        // The first answer repeats 20, so an error follows and the prompt reopens with 20 typed.
        // The second answer enters 3, which sorts first and becomes current.
        onEachModal({[](QWidget* widget) { confirmRows(widget, {"20"}); },
                     [&](QWidget* widget) {
                         reopened = textRows(widget).value(0)->text();
                         confirmRows(widget, {"3"});
                     }});
        panel->m_pBNMBusAddFilter->click();
        QCOMPARE(catcher.errors, QStringList{"addr 20 has existed!"});
        QCOMPARE(reopened, QStringLiteral("20"));
        QCOMPARE(items().first(), QStringLiteral("0x03 (3)"));
        QCOMPARE(panel->m_pCBMBusFilterAddr->currentIndex(), 0);

        // Up to eight, then the ninth is refused without asking.
        for (QString const& address : {"7", "8", "9", "10"})
            add({address});
        QCOMPARE(panel->m_pCBMBusFilterAddr->count(), 8);
        catcher.errors.clear();
        panel->m_pBNMBusAddFilter->click();
        QCOMPARE(catcher.errors, QStringList{"filer addr count exceed 8"});
        QCOMPARE(panel->m_pCBMBusFilterAddr->count(), 8);

        // Deleting down to none, then once more.
        while (panel->m_pCBMBusFilterAddr->count() > 0)
            panel->m_pBNMBusDelFilter->click();
        catcher.errors.clear();
        panel->m_pBNMBusDelFilter->click();
        QCOMPARE(catcher.errors, QStringList{"not filer addr existed!"});
    }

    // The index values stored in the record. An unlisted stop-bit value shows as blank yet is
    // written back unchanged.
    void serialValues_data()
    {
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<QString>("stopShown");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::newRow("listed") << 0 << "One stop bit" << 2 << 0;
        QTest::newRow("half") << 1 << "0.5 stop bit" << 1 << 1;
        QTest::newRow("unlisted kept") << 7 << "" << 9 << 4;
    }
    void serialValues()
    {
        QFETCH(int, stopBits);
        QFETCH(QString, stopShown);
        QFETCH(int, parity);
        QFETCH(int, dataBits);
        NS_Pandrel::RUsartConfig record;
        record.stop_bit_count = stopBits;
        record.parity = parity;
        record.data_bit_count = dataBits;
        record.baudrate = 50;
        // A panel built straight on a record, with no dialog. freshDisplay loads the record into
        // the widgets.
        THwoptPanel_usart_rs232 panel(record, nullptr);
        panel.freshDisplay();
        QCOMPARE(panel.m_pCBCstopBit->itemText(0), QStringLiteral("0.5 stop bit"));
        QCOMPARE(panel.m_pCBCstopBit->currentText(), stopShown);
        // A stored 50 is shown, and written back, as 100.
        QCOMPARE(panel.m_pSBBrVal->value(), 100);
        panel.accept();
        QCOMPARE(record.stop_bit_count, stopBits);
        QCOMPARE(record.parity, parity);
        QCOMPARE(record.data_bit_count, dataBits);
        QCOMPARE(record.baudrate, 100u);
    }

    void readOnly()
    {
        RCfgData cfg(profileOf(15));
        THwoptDialog dialog(cfg, profileOf(15), nullptr);
        dialog.setReadOnly();
        QVERIFY(!dialog.m_pBNOK->isEnabled());
        QVERIFY(!dialog.m_pBNCancel->isEnabled());
        QVERIFY(!dialog.control()->m_pCBHwType->isEnabled());
        THwoptPanel_bscan* can = canPanel(dialog, 0);
        QVERIFY(!can->m_pSBBrVal->isEnabled());
        QVERIFY(!can->m_pGBFilter->isEnabled());
        auto* serial = qobject_cast<THwoptPanel_usart*>(dialog.control()->panel(1));
        QVERIFY(!serial->m_pSBBrVal->isEnabled());
        // Left enabled themselves (the address list sits in the Modbus group).
        QVERIFY(serial->m_pBNActvDMARx->isEnabled());
        // The address list is not disabled on its own. It is greyed only through its Modbus group.
        QVERIFY(!serial->m_pCBMBusFilterAddr->testAttribute(Qt::WA_ForceDisabled));
    }

    // The core's entry runs the dialog over the configuration.
    void setupThroughCore_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    // TDrvImpl::setup runs the dialog modally and returns true on OK. Index 1 for kind 6 is
    // Brastel-C1, type 16, while Cancel keeps the default 224.
    void setupThroughCore()
    {
        QFETCH(bool, accept);
        RCfgData cfg;
        onNextModal([accept](QWidget* widget) {
            auto* dialog = qobject_cast<THwoptDialog*>(widget);
            QVERIFY(dialog);
            dialog->control()->m_pCBHwType->setCurrentIndex(1);
            (accept ? dialog->m_pBNOK : dialog->m_pBNCancel)->click();
        });
        QCOMPARE(TDrvImpl::setup(cfg, nullptr), accept);
        QCOMPARE(cfg.hardParameter.type, accept ? 16 : 224);
    }

    // Every row of the choice at 36 MHz, read back by python-can.
    void pythonCanAgrees()
    {
        // Skipped when no interpreter is found or it cannot import can.
        if (python().isEmpty() ||
            QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import can")}) != 0)
            QSKIP("python3-can is not installed: no independent bit-timing check");
        QStringList lines;
        for (double const kbits : {125.0, 250.0, 500.0, 800.0, 1000.0, 83.333}) {
            unsigned int bitrate = unsigned(qRound(kbits * 1000));
            RBitOption option;
            TCANBitOptionAvailDialog dialog(bitrate, option, 36000000, nullptr);
            QVERIFY(dialog.m_pTWBitOption->topLevelItemCount() > 0);
            for (int i = 0; i < dialog.m_pTWBitOption->topLevelItemCount(); ++i) {
                QTreeWidgetItem const* row = dialog.m_pTWBitOption->topLevelItem(i);
                // Each line holds the bitrate, then brp (column 3), tseg1, tseg2 and sjw, then the
                // sample point without its % sign.
                lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                             .arg(bitrate)
                             .arg(row->text(3), row->text(0), row->text(1), row->text(2))
                             .arg(QString(row->text(4)).remove('%').trimmed());
            }
        }
        // Fails a line when the bitrate computed by python-can is off by more than 1e-4 relative,
        // or the sample point by more than 0.006, and prints it.
        static char const script[] = R"(
import sys
from can import BitTiming
bad = 0
for line in sys.stdin:
    rate, brp, tseg1, tseg2, sjw, point = line.split()
    t = BitTiming(f_clock=36000000, brp=int(brp), tseg1=int(tseg1), tseg2=int(tseg2), sjw=int(sjw))
    if abs(t.bitrate - int(rate)) / int(rate) > 1e-4 or abs(t.sample_point - float(point)) > 0.006:
        print("mismatch", line.strip(), t.bitrate, t.sample_point)
        bad += 1
print("checked", bad)
)";
        QProcess process;
        process.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script)});
        QVERIFY(process.waitForStarted());
        process.write(lines.join('\n').toLatin1() + '\n');
        process.closeWriteChannel();
        // Waits at most 60 seconds. Only the exact output "checked 0" passes, and stderr is added
        // to the failure text.
        QVERIFY(process.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        QVERIFY2(output == QStringLiteral("checked 0"),
                 qPrintable(output + QString::fromLocal8Bit(process.readAllStandardError())));
    }
};

int main(int argc, char** argv)
{
    // Runs the tests with the program kind set to 6, the analyser, which the profile-less dialog
    // and TDrvImpl::setup use.
    return runWithProgramKind<TstHwoptDialog>(argc, argv, 6);
}

#include "tst_hwoptdialog.moc"
