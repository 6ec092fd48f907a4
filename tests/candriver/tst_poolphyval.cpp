/*
 * Exercises the message pool TPoolPhyvalDetail: lookups by identifier and extended flag, J1939
 * lookups from transport frames, the PDU units it hands out, merging through overwrite dialogs,
 * units and enum groups, the save-order dialog, copying and the bus-info message. message() builds
 * heap objects for the pool; objects a test keeps after a refused insert or a take() sit in
 * unique_ptr. Dialog answers are queued through the modal helpers before the call that opens the
 * dialog.
 */
#include <bexwall/poolphyval.h>

#include "../framework/modalhelper.h"

#include <gvxclass/enumgrouping.h>

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

using namespace NS_CANDriver;
using N_j1939::TPDUnit;
using Bytes = QVector<unsigned char>;

namespace {

// Same layout as in the PDU tests: priority bits 26-28, data page 24-25, then PF, PS and source.
constexpr unsigned int ident(unsigned pri, unsigned dp, unsigned pf, unsigned ps, unsigned sa)
{
    return pri << 26 | dp << 24 | pf << 16 | ps << 8 | sa;
}

// The pool handles CANID_NOT_USED and CANID_J1939 messages differently from the default type, so
// the type is set here.
TCANdataID* message(unsigned id, bool extended, QString const& name, ECANidType type = CANID_NORMAL)
{
    auto* m = new TCANdataID(id, extended, name);
    m->setIDType(type);
    return m;
}

QStringList names(QList<TCANdataID*> const& list)
{
    QStringList out;
    for (TCANdataID const* m : list)
        out << m->getName();
    return out;
}

// Presses the overwrite dialog's button with this text.
std::function<void(QWidget*)> press(QString const& text)
{
    // A misspelt answer matches no button and fails the running test instead of leaving the dialog
    // open.
    return [text](QWidget* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        QFAIL("no such button");
    };
}

} // namespace

class TstPoolPhyval : public QObject
{
    Q_OBJECT

private slots:
    // Keys combine identifier and extended flag, so standard and extended 0x100 coexist. A
    // CANID_NOT_USED message counts for exists() but is skipped by findByCANid and by FND_CANID;
    // FND_ALL keeps insertion order.
    void findByIdentifier()
    {
        TPoolPhyvalDetail db;
        QVERIFY(db.insert(message(0x100, false, "a")));
        QVERIFY(db.insert(message(0x200, false, "unused", CANID_NOT_USED)));
        QVERIFY(db.insert(message(0x100, true, "ext")));
        QCOMPARE(db.findByCANid(0x100, false)->getName(), QStringLiteral("a"));
        QCOMPARE(db.findByCANid(0x100, true)->getName(), QStringLiteral("ext"));
        QVERIFY(db.exists(0x200, false));
        QVERIFY(!db.findByCANid(0x200, false));
        QVERIFY(!db.findByCANid(0x300, false));
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_CANID)), (QStringList{"a", "ext"}));
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)), (QStringList{"a", "unused", "ext"}));
    }

    // A second message under a present key is refused: index and list agree.
    void insertRefusesPresentKey()
    {
        TPoolPhyvalDetail db;
        QVERIFY(db.insert(message(0x100, false, "a")));
        // The refused insert leaves this object with the test, hence the unique_ptr.
        std::unique_ptr<TCANdataID> second(message(0x100, false, "b"));
        QVERIFY(!db.insert(0, second.get()));
        QCOMPARE(db.count(), 1);
        QCOMPARE(db.findByCANid(0x100, false)->getName(), QStringLiteral("a"));
        db.remove(db.findByCANid(0x100, false));
        QCOMPARE(db.count(), 0);
        QVERIFY(!db.exists(0x100, false));
    }

    // insert(0, …) puts a message at the front of the list; after take() the message is gone from
    // the index and the test deletes it.
    void takeAndPosition()
    {
        TPoolPhyvalDetail db;
        db.insert(message(1, false, "a"));
        db.insert(message(2, false, "b"));
        db.insert(0, message(3, false, "c"));
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)), (QStringList{"c", "a", "b"}));
        std::unique_ptr<TCANdataID> taken(db.findByCANid(1, false));
        db.take(taken.get());
        QVERIFY(!db.exists(1, false));
        QCOMPARE(db.count(), 2);
    }

    // Both stored messages have priority 6, so the priority-7 announcement finds nothing. The RTS
    // row finds prop because the frame's PS 0x21 becomes the PDU1 destination. Short or CTS
    // payloads and TP.DT frames give null, while a plain identifier is looked up directly without
    // data.
    void j1939Frames_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<QString>("found");
        // The message is found under the priority and source of the frame.
        unsigned const bam = ident(6, 0, 0xEC, 0xFF, 0x00);
        QTest::newRow("BAM") << bam << Bytes{0x20, 14, 0, 2, 0xFF, 0xF1, 0xFE, 0} << "ccvs";
        QTest::newRow("7 bytes") << bam << Bytes{0x20, 14, 0, 2, 0xFF, 0xF1, 0xFE} << QString();
        QTest::newRow("byte 0 = 17") << bam << Bytes{0x11, 14, 0, 2, 0xFF, 0xF1, 0xFE, 0} << QString();
        QTest::newRow("TP.DT") << ident(6, 0, 0xEB, 0xFF, 0) << Bytes{1, 2, 3, 4, 5, 6, 7, 8} << QString();
        QTest::newRow("plain") << ident(6, 0, 0xFE, 0xF1, 0x00) << Bytes{} << "ccvs";
        QTest::newRow("other priority") << ident(7, 0, 0xEC, 0xFF, 0x00) << Bytes{0x20, 14, 0, 2, 0xFF, 0xF1, 0xFE, 0}
                                        << QString();
        QTest::newRow("RTS PDU1") << ident(6, 0, 0xEC, 0x21, 0x80) << Bytes{0x10, 14, 0, 2, 0xFF, 0x00, 0xEF, 0}
                                  << "prop";
    }
    void j1939Frames()
    {
        QFETCH(unsigned, id);
        QFETCH(Bytes, data);
        QFETCH(QString, found);
        TPoolPhyvalDetail db;
        db.insert(message(ident(6, 0, 0xFE, 0xF1, 0x00), true, "ccvs", CANID_J1939));
        db.insert(message(ident(6, 0, 0xEF, 0x21, 0x80), true, "prop", CANID_J1939));
        TCANdataID* m = db.findJ1939MulByCANid(id, data);
        QCOMPARE(m ? m->getName() : QString(), found);
    }

    // A unit handed out stays valid after the cache is emptied or the
    // document reloaded (run under the sanitizers).
    void unitOutlivesCache()
    {
        TPoolPhyvalDetail db;
        auto* m = message(ident(6, 0, 0xFE, 0xF1, 0x00), true, "ccvs", CANID_J1939);
        auto* s = new TCANdataDetail;
        s->setName(QStringLiteral("speed"));
        s->setBytePos(1);
        s->setLen(16);
        m->insert(s);
        db.insert(m);
        // The TP.CM and TP.DT identifiers of one PGN and source give the same unit, whose id is
        // the PGN.
        auto unit = db.unifyFindPDUnitByPGNAndMulpackID(0xFEF1, ident(6, 0, 0xEC, 0xFF, 0x00));
        QVERIFY(unit);
        QCOMPARE(unit->getID(), 0xFEF1u);
        QCOMPARE(db.unifyFindPDUnitByPGNAndMulpackID(0xFEF1, ident(6, 0, 0xEB, 0xFF, 0x00)), unit);
        // The old handle must still read its own signal after clear() and a reinsert; the next
        // lookup builds a new unit from the new message.
        db.clear();
        db.insert(message(ident(6, 0, 0xFE, 0xF1, 0x00), true, "new", CANID_J1939));
        QCOMPARE(unit->at(0)->getName(), QStringLiteral("speed"));
        QCOMPARE(unit->count(), 1);
        auto fresh = db.unifyFindPDUnitByPGNAndMulpackID(0xFEF1, ident(6, 0, 0xEB, 0xFF, 0x00));
        QVERIFY(fresh != unit);
        QCOMPARE(fresh->getName(), QStringLiteral("new"));
        QVERIFY(!db.unifyFindPDUnitByPGNAndMulpackID(0xFEF2, 0));
    }

    // Each answer closes one overwrite dialog for the clashing identifiers 1 to 3. YesToAll and
    // NoToAll answer all remaining clashes in one dialog; Cancel stops the merge, so later clashes
    // keep their old names and identifier 9 is not added, e.g. Yes then Cancel gives A, b, c.
    void merge_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("yes to all") << QStringList{"YesToAll"} << QStringList{"A", "B", "C"};
        QTest::newRow("cancel first") << QStringList{"Cancel"} << QStringList{"a", "b", "c"};
        QTest::newRow("yes no yes") << QStringList{"Yes", "No", "Yes"} << QStringList{"A", "b", "C"};
        QTest::newRow("no to all") << QStringList{"NoToAll"} << QStringList{"a", "b", "c"};
        QTest::newRow("yes then cancel") << QStringList{"Yes", "Cancel"} << QStringList{"A", "b", "c"};
    }
    void merge()
    {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, result);
        TPoolPhyvalDetail db, other;
        for (unsigned id : {1u, 2u, 3u}) {
            db.insert(message(id, false, QString(QChar('a' + int(id) - 1))));
            other.insert(message(id, false, QString(QChar('A' + int(id) - 1))));
        }
        other.insert(message(9, false, "new"));
        QList<std::function<void(QWidget*)>> actions;
        for (QString const& answer : answers)
            actions << press(answer);
        int const shown = answers.size();
        int asked = 0;
        // The counter checks that as many dialogs ran as answers were given.
        for (auto& action : actions)
            action = [action, &asked](QWidget* w) {
                ++asked;
                action(w);
            };
        onEachModal(actions);
        db.mergeCANdataID(&other);
        QCOMPARE(asked, shown);
        QCOMPARE(names(db.values(TPoolPhyvalDetail::FND_ALL)).mid(0, 3), result);
        bool const cancelled = answers.last() == "Cancel";
        QCOMPARE(db.exists(9, false), !cancelled);
    }

    // mergeUnit unions and sorts by code point: V, A plus mV, A gives A, V, mV. With false all
    // five groups are copied; with true a name already present or repeated is skipped, but both
    // empty names stay. clear() leaves units and groups alone.
    void mergeUnitsAndEnums()
    {
        TPoolPhyvalDetail db, other;
        db.unitControl()->units = QStringList{"V", "A"};
        other.unitControl()->units = QStringList{"mV", "A"};
        db.mergeUnit(&other);
        QCOMPARE(db.unitControl()->units, (QStringList{"A", "V", "mV"}));

        using NS_UTLib::N_TextDisplay::REnumProperty;
        auto group = [](QString const& name) {
            auto* g = new REnumProperty;
            g->name = name;
            return g;
        };
        db.enumGrouping()->insert(group("gear"));
        for (char const* n : {"gear", "", "", "mode", "mode"})
            other.enumGrouping()->insert(group(n));
        TPoolPhyvalDetail copyAll;
        copyAll.mergeEnumGrouping(&other, false);
        QCOMPARE(copyAll.enumGrouping()->values().size(), 5);
        db.mergeEnumGrouping(&other, true);
        QStringList got;
        for (auto* g : db.enumGrouping()->values())
            got << g->name;
        QCOMPARE(got, (QStringList{"gear", "", "", "mode"}));

        db.insert(message(1, false, "a"));
        db.clear();
        QCOMPARE(db.count(), 0);
        QCOMPARE(db.unitControl()->units.size(), 3);
        QCOMPARE(db.enumGrouping()->values().size(), 4);
    }

    // Index 0 sorts by identifier and keeps equal ones in input order, with the extended 0x50
    // after the standard 0x100s; 1 sorts by name; 2 keeps input order.
    void saveOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("by id keeps both") << 0 << QStringList{"z", "a", "b", "ext"};
        QTest::newRow("by name") << 1 << QStringList{"a", "b", "ext", "z"};
        QTest::newRow("none") << 2 << QStringList{"a", "ext", "b", "z"};
    }
    void saveOrder()
    {
        QFETCH(int, order);
        QFETCH(QStringList, result);
        TCANdataID a(0x100, false, "a"), ext(0x50, true, "ext"), b(0x100, false, "b"), z(0x10, false, "z");
        QList<TCANdataID*> input{&a, &ext, &b, &z};
        onNextModal([order](QWidget* dialog) {
            dialog->findChild<QComboBox*>()->setCurrentIndex(order);
            static_cast<QDialog*>(dialog)->accept();
        });
        QCOMPARE(names(TPoolPhyvalDetail::getCANdataIDOfUserOrdered(input, nullptr)), result);
    }

    // Name ties come out in reverse input order, a2 before a1; a rejected dialog returns the list
    // unchanged.
    void saveOrderNameTies()
    {
        TCANdataID a1(1, false, "same"), a2(2, false, "same"), b(3, false, "b");
        QList<TCANdataID*> const out = TPoolPhyvalDetail::orderedBy({&a1, &b, &a2}, TPoolPhyvalDetail::ORDER_BY_NAME);
        QCOMPARE(out, (QList<TCANdataID*>{&b, &a2, &a1}));
        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QCOMPARE(TPoolPhyvalDetail::getCANdataIDOfUserOrdered({&a2, &a1}, nullptr), (QList<TCANdataID*>{&a2, &a1}));
    }

    void initFromCopies()
    {
        TPoolPhyvalDetail db, other;
        other.insert(message(5, false, "five"));
        db.initFrom(&other);
        QCOMPARE(db.count(), 1);
        // Different pointers show that initFrom fills the pool with copies, not the other pool's
        // objects.
        QVERIFY(db.findByCANid(5, false) != other.findByCANid(5, false));
    }

    // Channels 0-3 name the load signal CH1-CH4; 7 and -1 fall back to CHx.
    void busInfo_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("loadName");
        QTest::newRow("0") << 0 << "bus load-CH1";
        QTest::newRow("1") << 1 << "bus load-CH2";
        QTest::newRow("3") << 3 << "bus load-CH4";
        QTest::newRow("7") << 7 << "bus load-CHx";
        QTest::newRow("-1") << -1 << "bus load-CHx";
    }
    void busInfo()
    {
        QFETCH(int, channel);
        QFETCH(QString, loadName);
        TCANdataID* m = TPoolPhyvalDetail::getCANdataIDOfBusinf(channel);
        // Repeated calls for one channel return the same object.
        QCOMPARE(m, TPoolPhyvalDetail::getCANdataIDOfBusinf(channel));
        QCOMPARE(m->getID(), 0x80000000u);
        QVERIFY(m->isExtended());
        QCOMPARE(m->getName(), QStringLiteral("bus info"));
        QCOMPARE(m->count(), 6);
        QCOMPARE(m->at(1)->getName(), loadName);
        QCOMPARE(m->at(1)->getUnit(), QStringLiteral("%"));
        QCOMPARE(m->at(3)->getBitPos(), 2);
        QCOMPARE(m->at(3)->getLen(), 14);
        QCOMPARE(m->at(2)->getUnit(), QStringLiteral("pack per sec"));
        // Signal 0 maps byte 0 to a state text: 2 gives busoff, 3 gives undef.
        QByteArray data(8, '\0');
        data[0] = 2;
        QCOMPARE(m->at(0)->getDispText(data, QString()), QStringLiteral("busoff"));
        data[0] = 3;
        QCOMPARE(m->at(0)->getDispText(data, QString()), QStringLiteral("undef"));
    }
};

// The merge and order tests open real dialogs, so a full application object is needed here.
QTEST_MAIN(TstPoolPhyval)
#include "tst_poolphyval.moc"
