/*
 * Unit tests for the CAN message class TCANdataID and, in one case, its signal class
 * TCANdataDetail, run by QTest through QTEST_MAIN. Each data-driven slot pairs a _data table with
 * a test of the same name, and the test reads each row's columns with QFETCH; the other slots
 * build messages directly. Two helpers make a signal at a start byte and bit, and read a message's
 * signal names in list order, so ordering checks compare plain string lists. The dialog tests
 * queue a callback with onNextModal before calling the static dialog function, because that dialog
 * runs modally and blocks until the callback accepts or rejects it.
 */
#include <bexwall/candataid.h>

#include "../framework/modalhelper.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::CANMSG_DRCT_TX;

namespace {

// Builds a heap-allocated signal with only its start byte, start bit and name set; each test
// passes it straight to a message's insert.
TCANdataDetail* signalAt(int byte, int bit, QString const& name)
{
    auto* signal = new TCANdataDetail;
    signal->setBytePos(byte);
    signal->setBitPos(bit);
    signal->setName(name);
    return signal;
}

// Gives the signal names in the message's current list order, so ordering and removal tests
// compare one list instead of checking signals one by one.
QStringList names(TCANdataID const& message)
{
    QStringList out;
    for (TCANdataDetail const* signal : message.signalList())
        out << signal->getName();
    return out;
}

} // namespace

class TstCANdataID : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an identifier, its extended and direction flags and a channel, with the
    // 64-bit key expected from them. The key keeps the identifier in its low bits. The rows show
    // channel 1 as bit 61 and channel 2 as bit 62, and an extended, transmitted identifier adding
    // bits 56 and 57.
    void keys_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<unsigned>("channel");
        QTest::addColumn<bool>("tx");
        QTest::addColumn<quint64>("key");
        QTest::newRow("standard rx") << 0x123u << false << 0u << false << quint64(0x123);
        QTest::newRow("extended tx ch1") << 0x123u << true << 1u << true
                                         << (quint64(0x123) | 1ULL << 56 | 1ULL << 57 | 1ULL << 61);
        // An identifier at or above 0x20000000 keeps only its top three bits, so 0xE0001234 gives
        // 0xE0000000. It gets no extended or direction bits, only the channel bit.
        QTest::newRow("error class ch2") << 0xE0001234u << true << 2u << true << (quint64(0xE0000000u) | 1ULL << 62);
        // Only the low three bits of the channel count: 9 & 7 is 1, so the key gains bit 61, as
        // for channel 1.
        QTest::newRow("channel 9 is 1") << 0x7A8u << false << 9u << false << (quint64(0x7A8) | 1ULL << 61);
    }
    void keys()
    {
        QFETCH(unsigned, id);
        QFETCH(bool, extended);
        QFETCH(unsigned, channel);
        QFETCH(bool, tx);
        QFETCH(quint64, key);
        QCOMPARE(TCANdataID::formatCANidWithDrctAndChannelAndType(id, extended, channel,
                                                                  tx ? CANMSG_DRCT_TX : CANMSG_DRCT_RX),
                 key);
        // Decoding the key must give back the channel masked to three bits, whatever channel was
        // encoded.
        RCANidChAndDrct back;
        TCANdataID::retvCANidWithDrctAndChannelAndType(back, key);
        QCOMPARE(back.channel, quint8(channel & 7));
        // Above the 29-bit range, the decoded identifier is only the masked top bits and reads as
        // standard. The direction is not compared there, because the expected key for that row
        // holds no direction bits.
        if (id >= 0x20000000u) {
            QCOMPARE(back.id, id & 0xE0000000u);
            QVERIFY(!back.extended);
        } else {
            QCOMPARE(back.id, id);
            QCOMPARE(back.extended, extended);
            QCOMPARE(back.direction, tx ? CANMSG_DRCT_TX : CANMSG_DRCT_RX);
        }
        // The message's own key is the identifier key: channel 0, received.
        TCANdataID message(id, extended, QStringLiteral("m"));
        message.setChannel(int(channel));
        QCOMPARE(message.getIdentifier(), TCANdataID::formatCANidAsIdentifier(id, extended));
    }

    // Each row pairs the eight-digit text with the formatted text. The formatted text pads a
    // standard identifier to three hex digits and an extended one to eight; a standard identifier
    // wider than three digits, such as 0x1234, is printed whole.
    void texts_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("eight");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("std") << 0x7A8u << false << "0x000007A8"
                             << "0x7A8";
        QTest::newRow("ext") << 0x7A8u << true << "0x000007A8"
                             << "0x000007A8";
        QTest::newRow("ext long") << 0x18E9A200u << true << "0x18E9A200"
                                  << "0x18E9A200";
        QTest::newRow("std short") << 0x5u << false << "0x00000005"
                                   << "0x005";
        QTest::newRow("std too long is not cut") << 0x1234u << false << "0x00001234"
                                                 << "0x1234";
    }
    void texts()
    {
        QFETCH(unsigned, id);
        QFETCH(bool, extended);
        QFETCH(QString, eight);
        QFETCH(QString, formatted);
        // Checks the static forms first, then the member forms on a message built from the same
        // identifier; both must agree.
        QCOMPARE(TCANdataID::getIDOfTxtFormat(id, extended), eight);
        QCOMPARE(TCANdataID::getIDOfTxtFormatWithIDFormat(RCANid(id, extended)), formatted);
        TCANdataID message(id, extended, QString());
        QCOMPARE(message.getIDOfTxtFormat(), eight);
        QCOMPARE(message.getTextOfFormatted(), formatted);
    }

    // Boundary rows: 0x7FF is the last standard identifier and 0x1FFFFFFF the last extended one.
    // One past each returns the error text, and a valid identifier returns an empty string.
    void rangeCheck_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("message");
        QTest::newRow("std 0x7FF") << 0x7FFu << false << QString();
        QTest::newRow("std 0x800") << 0x800u << false << "standard CAN id exceed the value limit!";
        QTest::newRow("ext max") << 0x1FFFFFFFu << true << QString();
        QTest::newRow("ext over") << 0x20000000u << true << "extend CAN id exceed the value limit!";
    }
    void rangeCheck()
    {
        QFETCH(unsigned, id);
        QFETCH(bool, extended);
        QFETCH(QString, message);
        QCOMPARE(TCANdataID::checkCANidValid(id, extended), message);
    }

    void typeTexts()
    {
        QCOMPARE(TCANdataID::getCANidTypeDesc(CANID_NORMAL), QStringLiteral("NORMAL CAN ID,NO PROTOCOL"));
        QCOMPARE(TCANdataID::getCANidTypeDesc(CANID_J1939), QStringLiteral("J1939 Protocol ID"));
        QCOMPARE(TCANdataID::getCANidTypeDesc(CANID_NOT_USED), QStringLiteral("NOT USED AS CAN ID"));
        // A value outside the enumeration, here 7, falls back to the normal-identifier text.
        QCOMPARE(TCANdataID::getCANidTypeDesc(ECANidType(7)), QStringLiteral("NORMAL CAN ID,NO PROTOCOL"));
    }

    // Each point is a signal's start byte and bit, inserted as s0, s1 and so on in row order. Sort
    // orders signals by start, so (0,0) comes before (0,7), which comes before (2,0). Signals with
    // the same start end up in reverse insertion order: in the last row, the (0,0) pair gives s3
    // then s1, and the (1,4) triple gives s4, s2, s0.
    void sortOrder_data()
    {
        QTest::addColumn<QList<QPoint>>("starts"); // byte, bit
        QTest::addColumn<QStringList>("order");
        QTest::newRow("by start") << QList<QPoint>{{2, 0}, {0, 7}, {0, 0}} << QStringList{"s2", "s1", "s0"};
        QTest::newRow("ties reverse") << QList<QPoint>{{1, 4}, {1, 4}} << QStringList{"s1", "s0"};
        QTest::newRow("tie among others") << QList<QPoint>{{1, 4}, {0, 0}, {1, 4}} << QStringList{"s1", "s2", "s0"};
        QTest::newRow("two runs of ties")
            << QList<QPoint>{{1, 4}, {0, 0}, {1, 4}, {0, 0}, {1, 4}} << QStringList{"s3", "s1", "s4", "s2", "s0"};
    }
    void sortOrder()
    {
        QFETCH(QList<QPoint>, starts);
        QFETCH(QStringList, order);
        TCANdataID message(0x100, false, QString());
        for (int i = 0; i < starts.size(); ++i)
            message.insert(signalAt(starts[i].x(), starts[i].y(), QStringLiteral("s%1").arg(i)));
        message.sort();
        QCOMPARE(names(message), order);
    }

    // A byte count above 8 may change the identifier type. A standard message moves to type 2 from
    // 0 or 1; an extended one moves from 0 to 1 and keeps a nonzero type. With 8 bytes the type
    // stays as set. In every row, the count reads back as given.
    void byteCountType_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("after");
        QTest::newRow("std 64 from 0") << false << 0 << 64 << 2;
        QTest::newRow("std 64 from 1") << false << 1 << 64 << 2;
        QTest::newRow("std 8 keeps") << false << 1 << 8 << 1;
        QTest::newRow("ext 64 from 0") << true << 0 << 64 << 1;
        QTest::newRow("ext 64 keeps 2") << true << 2 << 64 << 2;
        QTest::newRow("ext 12 keeps 1") << true << 1 << 12 << 1;
        QTest::newRow("ext 8 keeps 0") << true << 0 << 8 << 0;
    }
    void byteCountType()
    {
        QFETCH(bool, extended);
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, after);
        TCANdataID message(0x100, extended, QString());
        message.setIDType(ECANidType(type));
        message.setByteCount(count);
        QCOMPARE(message.getByteCount(), count);
        QCOMPARE(int(message.getIDType()), after);
    }

    // Three ways of copying a message are checked against one source, which has a J1939 type, a
    // comment, a channel, a period and one signal carrying user data.
    void copies()
    {
        TCANdataID source(0x18FEF100, true, QStringLiteral("eec"));
        source.setIDType(CANID_J1939);
        source.setComment(QStringLiteral("c"));
        source.setChannel(2);
        source.setPeriod(100);
        TCANdataDetail* sig = signalAt(1, 0, QStringLiteral("rpm"));
        sig->setCANUserData(77);
        source.insert(sig);

        // The copy constructor keeps the channel and period and copies the signal into a new
        // object, so the pointers differ while the user data matches.
        TCANdataID copy(source);
        QCOMPARE(copy.getChannel(), 2);
        QCOMPARE(copy.getPeriod(), 100);
        QCOMPARE(copy.count(), 1);
        QVERIFY(copy.at(0) != sig);
        QCOMPARE(copy.at(0)->getCANUserData(), 77ULL);

        // A message built from a new identifier and a source takes the name, comment and signals,
        // but starts with the normal type, channel 0 and period 0.
        TCANdataID other(0x123, false, source);
        QCOMPARE(int(other.getIDType()), int(CANID_NORMAL));
        QCOMPARE(other.getChannel(), 0);
        QCOMPARE(other.getPeriod(), 0);
        QCOMPARE(other.getName(), QStringLiteral("eec"));
        QCOMPARE(other.getComment(), QStringLiteral("c"));
        QCOMPARE(other.count(), 1);

        TCANdataID assigned(1, false, QString());
        assigned.insert(signalAt(0, 0, QStringLiteral("old")));
        // Assignment replaces the old signal list instead of appending to it, and also takes the
        // identifier and channel.
        assigned = source;
        QCOMPARE(names(assigned), QStringList{"rpm"});
        QCOMPARE(assigned.getID(), 0x18FEF100u);
        QCOMPARE(assigned.getChannel(), 2);

        // clone returns a new message that the caller owns, held here in a unique_ptr.
        std::unique_ptr<TCANdataID> cloned(source.clone());
        QCOMPARE(cloned->count(), 1);
    }

    // Inserting at index 0 puts b before a. value returns null for indexes outside 0 to count-1
    // instead of failing, and clear removes the signals but leaves the identifier.
    void valueRange()
    {
        TCANdataID message(0x100, false, QString());
        message.insert(signalAt(0, 0, QStringLiteral("a")));
        message.insert(signalAt(1, 0, QStringLiteral("b")), 0);
        QCOMPARE(names(message), (QStringList{"b", "a"}));
        QVERIFY(!message.value(-1));
        QVERIFY(!message.value(2));
        QVERIFY(message.value(1));
        message.remove(message.at(0));
        QCOMPARE(names(message), QStringList{"a"});
        message.clear();
        QCOMPARE(message.count(), 0);
        QCOMPARE(message.getID(), 0x100u);
    }

    // loadFrom copies the signal's name, position, length and scale. The test expects it not to
    // carry over the maximum (the target reads 255, not 9) or the user data (0, not 5).
    void loadFromCopiesCoding()
    {
        TCANdataDetail source;
        source.setName(QStringLiteral("n"));
        source.setBytePos(3);
        source.setBitPos(2);
        source.setLen(12);
        source.setLsb(0.5);
        source.setMaxActivity(9);
        source.setCANUserData(5);
        TCANdataDetail target;
        target.loadFrom(source);
        QCOMPARE(target.getName(), QStringLiteral("n"));
        QCOMPARE(target.getBytePos(), 3);
        QCOMPARE(target.getLen(), 12);
        QCOMPARE(target.getLsb(), 0.5);
        QCOMPARE(target.getMaxActivity(), 255.0);
        QCOMPARE(target.getCANUserData(), 0ULL);
    }

    // The callback types a new identifier, picks combo index 1 and accepts; the call then returns
    // true and writes the identifier and extended flag into key. A rejected dialog returns false
    // and leaves key as it was.
    void dialogIdentifier()
    {
        RCANid key(0x7A8, false);
        onNextModal([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>()->setText(QStringLiteral("0x18E9A200"));
            dialog->findChild<QComboBox*>()->setCurrentIndex(1);
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(TCANdataID::showUserDialogForCANidSetting(key, QStringLiteral("id")));
        QCOMPARE(key.id, 0x18E9A200u);
        QVERIFY(key.extended);

        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QVERIFY(!TCANdataID::showUserDialogForCANidSetting(key, QStringLiteral("id")));
        QCOMPARE(key.id, 0x18E9A200u);
    }

    // Accepting the channel overload without editing anything returns false and leaves key and its
    // extended flag untouched.
    void dialogChannelUnchanged()
    {
        RCANid key(0x123, true);
        unsigned char channel = 0;
        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        QVERIFY(!TCANdataID::showUserDialogForCANidSetting(key, channel, QStringLiteral("t")));
        QCOMPARE(key.id, 0x123u);
        QVERIFY(key.extended);
    }

    // In this overload the identifier, type and channel are strings, and the candidates fill the
    // dialog's choices. An accept with no change returns false. Choosing index 1 in the last combo
    // box sets any and returns true, and the identifier text stays 0x100.
    void dialogCandidates()
    {
        QString id = QStringLiteral("0x100"), type = QStringLiteral("0"), channel = QStringLiteral("1");
        bool any = false;
        TCANdataID::RAvailCandidate candidates({"engine"}, {"fmt"}, {"ch"});
        onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        QVERIFY(!TCANdataID::showUserDialogForCANidSetting(id, type, channel, any, QStringLiteral("hint"),
                                                           QStringLiteral("t"), candidates));
        onNextModal([](QWidget* dialog) {
            auto boxes = dialog->findChildren<QComboBox*>();
            boxes.last()->setCurrentIndex(1); // the any-identifier choice
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(TCANdataID::showUserDialogForCANidSetting(id, type, channel, any, QStringLiteral("hint"),
                                                          QStringLiteral("t"), candidates));
        QVERIFY(any);
        QCOMPARE(id, QStringLiteral("0x100"));
    }
};

// QTEST_MAIN supplies main, which runs each private slot in declaration order; the included moc
// file compiles the slots' meta-object.
QTEST_MAIN(TstCANdataID)
#include "tst_candataid.moc"
