/*
 * Tests the CAN identifier keys. These are the RCANid, RCANidAndChannel and RCANidChAndDrct
 * records, built from a raw frame and written back into one, and the functions that pack
 * identifier, extended flag, direction and channel into one 64-bit number. The expected keys place
 * the identifier in the low bits, transmit at bit 56, extended at bit 57 and the channel from bit
 * 61. The decoding functions must recover each of these fields. isCANMessageKey decides which
 * stored numbers can name a CAN message at all.
 */
#include <bexwall/canid.h>
#include <bexwall/canidkey.h>

#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::CANMSG_DRCT_TX;
using NS_Pandrel::ECANMsgDrct;
using NS_Pandrel::TBscanRawpack;

namespace {

// Builds a raw frame with only the fields the key types read set; every other field keeps
// TBscanRawpack's defaults.
TBscanRawpack frameOf(quint32 id, bool extended, quint8 channel, ECANMsgDrct direction, qint32 dlc)
{
    TBscanRawpack frame;
    frame.id = id;
    frame.extended = extended;
    frame.channel = channel;
    frame.direction = direction;
    frame.dlc = dlc;
    return frame;
}

} // namespace

class TstCANid : public QObject
{
    Q_OBJECT

private slots:
    // A default key is identifier 0, standard, channel 0, received, with length 8.
    void defaults()
    {
        RCANidChAndDrct const key;
        QCOMPARE(key.id, 0u);
        QVERIFY(!key.extended);
        QCOMPARE(key.channel, quint8(0));
        QCOMPARE(key.direction, CANMSG_DRCT_RX);
        QCOMPARE(key.length, quint8(8));
        QCOMPARE(RCANidAndChannel().channel, quint8(0));
        QVERIFY(!RCANid().extended);
    }

    void fromFrame()
    {
        // The frame's dlc, 0x105, is above any byte value, which shows how the key's quint8 length
        // is narrowed.
        RCANidChAndDrct const key(frameOf(0x18FEF100, true, 3, CANMSG_DRCT_TX, 0x105));
        QCOMPARE(key.id, 0x18FEF100u);
        QVERIFY(key.extended);
        QCOMPARE(key.channel, quint8(3));
        QCOMPARE(key.direction, CANMSG_DRCT_TX);
        QCOMPARE(key.length, quint8(5)); // the low 8 bits
    }

    void equality_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("identifier") << 0;
        QTest::newRow("extended") << 1;
        QTest::newRow("channel") << 2;
        QTest::newRow("direction") << 3;
        QTest::newRow("length") << 4;
    }
    // Each row changes one field of an equal copy. Both == and != must see the change, so every
    // field takes part in equality.
    void equality()
    {
        QFETCH(int, field);
        RCANidChAndDrct a(frameOf(0x123, false, 1, CANMSG_DRCT_RX, 8));
        RCANidChAndDrct b = a;
        QVERIFY(a == b);
        switch (field) {
        case 0: b.id = 0x124; break;
        case 1: b.extended = true; break;
        case 2: b.channel = 0; break;
        case 3: b.direction = CANMSG_DRCT_TX; break;
        case 4: b.length = 7; break;
        }
        QVERIFY(a != b);
        QVERIFY(!(a == b));
    }

    // The stored length reaches dlc through its low four bits, capped at 8. So 0x13 keeps 3, while
    // 0x1F keeps 15 and is capped to 8, like 15 itself.
    void fillTo_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("written");
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("15 capped") << 15 << 8;
        QTest::newRow("0x1F low nibble capped") << 0x1F << 8;
        QTest::newRow("0x13 low nibble") << 0x13 << 3;
        QTest::newRow("0") << 0 << 0;
    }
    void fillTo()
    {
        QFETCH(int, stored);
        QFETCH(int, written);
        RCANidChAndDrct key;
        key.id = 0x1ABCDEF;
        key.extended = true;
        key.channel = 1;
        key.direction = CANMSG_DRCT_TX;
        key.length = quint8(stored);
        TBscanRawpack frame;
        frame.timestamp = 77;
        key.fillTo(frame);
        QCOMPARE(frame.id, 0x1ABCDEFu);
        QVERIFY(frame.extended);
        QCOMPARE(frame.channel, quint8(1));
        QCOMPARE(frame.direction, CANMSG_DRCT_TX);
        QCOMPARE(frame.dlc, written);
        QCOMPARE(frame.timestamp, qint64(77)); // untouched
    }

    void messageKey_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<quint32>("channel");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qulonglong>("key");
        QTest::newRow("standard rx ch0") << 0x7A8u << false << 0u << 0 << 0x7A8ULL;
        // Extended 0x18FEF100 transmitted on channel 1 keeps the identifier in the low bits and
        // adds bit 56 for transmit, bit 57 for extended and 1 at bit 61 for the channel.
        QTest::newRow("extended tx ch1") << 0x18FEF100u << true << 1u << 1
                                         << (0x18FEF100ULL | (1ULL << 56) | (1ULL << 57) | (1ULL << 61));
        QTest::newRow("channel 7") << 0x1u << false << 7u << 0 << (0x1ULL | (7ULL << 61));
        // Channel 9 is binary 1001, and only its low three bits reach bit 61 upward, so it packs
        // like channel 1.
        QTest::newRow("channel 9 keeps low bits") << 0x1u << false << 9u << 0 << (0x1ULL | (1ULL << 61));
        // Direction 3 sets bit 56 just as 1 does; only 0 counts as received.
        QTest::newRow("any nonzero direction is tx") << 0x5u << false << 0u << 3 << (0x5ULL | (1ULL << 56));
        QTest::newRow("largest identifier") << 0x1FFFFFFFu << true << 0u << 0 << (0x1FFFFFFFULL | (1ULL << 57));
        // Reserved words: only the class bits and the channel.
        QTest::newRow("error record") << 0xE0001234u << true << 2u << 1 << (0xE0000000ULL | (2ULL << 61));
        // For this standard, received record on channel 0, the key is the class bit alone, with
        // the low identifier bits dropped.
        QTest::newRow("statistics record") << 0x80000001u << false << 0u << 0 << 0x80000000ULL;
    }
    // All three overloads must give the same key: from plain fields, from a raw frame, and from a
    // TAppcanRawpack built on that frame.
    void messageKey()
    {
        QFETCH(quint32, id);
        QFETCH(bool, extended);
        QFETCH(quint32, channel);
        QFETCH(int, direction);
        QFETCH(qulonglong, key);
        auto const drct = static_cast<ECANMsgDrct>(direction);
        QCOMPARE(formatCANidWithDrctAndChannelAndType(id, extended, channel, drct), key);
        TBscanRawpack const frame = frameOf(id, extended, quint8(channel), drct, 8);
        QCOMPARE(formatCANidWithDrctAndChannelAndType(frame), key);
        NS_Pandrel::TAppcanRawpack const message(frame);
        QCOMPARE(formatCANidWithDrctAndChannelAndType(message), key);
    }

    // The narrower key functions equal the full one with the direction fixed to received.
    // formatCANidAsIdentifier also fixes the channel to 0.
    void keyVariants()
    {
        QCOMPARE(formatCANidWithChannelAndType(0x123, true, 2),
                 formatCANidWithDrctAndChannelAndType(0x123, true, 2, CANMSG_DRCT_RX));
        QCOMPARE(formatCANidAsIdentifier(RCANid(0x123, true)),
                 formatCANidWithDrctAndChannelAndType(0x123, true, 0, CANMSG_DRCT_RX));
        QCOMPARE(formatCANidWithChannelAndType(RCANidAndChannel(0x55, false, 1)), 0x55ULL | (1ULL << 61));
        RCANidChAndDrct const key(frameOf(0x55, true, 1, CANMSG_DRCT_TX, 3));
        QCOMPARE(formatCANidWithDrctAndChannelAndType(key),
                 formatCANidWithDrctAndChannelAndType(0x55, true, 1, CANMSG_DRCT_TX));
    }

    void keyRoundTrip_data()
    {
        QTest::addColumn<quint32>("id");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("direction");
        QTest::newRow("standard") << 0x7FFu << false << 0 << 0;
        QTest::newRow("extended tx") << 0x1FFFFFFFu << true << 7 << 1;
        QTest::newRow("zero extended") << 0u << true << 3 << 0;
    }
    // Encodes with the full key function, then decodes with both retv functions. Every field must
    // come back unchanged, including identifier 0 marked extended.
    void keyRoundTrip()
    {
        QFETCH(quint32, id);
        QFETCH(bool, extended);
        QFETCH(int, channel);
        QFETCH(int, direction);
        unsigned long long const value =
            formatCANidWithDrctAndChannelAndType(id, extended, unsigned(channel), static_cast<ECANMsgDrct>(direction));
        RCANidAndChannel key;
        ECANMsgDrct drct = CANMSG_DRCT_RX;
        retvCANidWithDrctAndChannelAndType(key, drct, value);
        QCOMPARE(key.id, id);
        QCOMPARE(key.extended, extended);
        QCOMPARE(int(key.channel), channel);
        QCOMPARE(int(drct), direction);
        RCANid const plain = retvCANidFromIdentifier(value);
        QCOMPARE(plain.id, id);
        QCOMPARE(plain.extended, extended);
    }

    // What a stored key must be to name a CAN message: the limits of each
    // field, and the bits no message key has.
    void storedMessageKey_data()
    {
        QTest::addColumn<qulonglong>("key");
        QTest::addColumn<bool>("message");
        QTest::newRow("standard 0x7FF") << 0x7FFULL << true;
        // Standard identifiers end at 0x7FF. So 0x800 without bit 57 is no message key, while with
        // bit 57 it is one.
        QTest::newRow("standard 0x800") << 0x800ULL << false;
        QTest::newRow("extended 0x800") << (0x800ULL | (1ULL << 57)) << true;
        QTest::newRow("extended 0x1FFFFFFF tx CAN4")
            << (0x1FFFFFFFULL | (1ULL << 56) | (1ULL << 57) | (3ULL << 61)) << true;
        // An extended identifier has 29 bits, so bit 29 set rejects the key. So do stray bits such
        // as 40, between the identifier and the direction, and bit 58.
        QTest::newRow("identifier bit 29") << (0x20000000ULL | (1ULL << 57)) << false;
        QTest::newRow("bit 40") << (1ULL << 40) << false;
        QTest::newRow("bit 58") << (0x123ULL | (1ULL << 58)) << false;
        // Channel values 4 to 7 are rejected although three bits can hold them; channel value 3,
        // shown as CAN4, is the last accepted.
        QTest::newRow("channel 4") << (0x123ULL | (4ULL << 61)) << false;
        QTest::newRow("channel 7") << (0x123ULL | (7ULL << 61)) << false;
        // The key of an error record, built by the key function itself, does not count as a
        // message key.
        QTest::newRow("error record") << formatCANidWithDrctAndChannelAndType(0xE0001234u, true, 0, CANMSG_DRCT_RX)
                                      << false;
        QTest::newRow("all bits") << ~0ULL << false;
    }
    void storedMessageKey()
    {
        QFETCH(qulonglong, key);
        QFETCH(bool, message);
        QCOMPARE(isCANMessageKey(key), message);
    }

    // Bits 58-60 set mean the value was no key of an extended identifier.
    void decodeStrayBitsNotExtended()
    {
        // Bit 59 set beside bit 57 makes the value decode as standard, so bit 57 alone does not
        // decide the extended flag.
        RCANidAndChannel key;
        retvCANidAndChannelAndType(key, 0x123ULL | (1ULL << 57) | (1ULL << 59));
        QVERIFY(!key.extended);
    }
};

QTEST_APPLESS_MAIN(TstCANid)
#include "tst_canid.moc"
