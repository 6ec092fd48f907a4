/*
 * Unit tests for RTrsMsg that build messages each way the type allows and check id, extended flag,
 * channel, length and bytes. The ways are an explicit length, a length taken from the data, an
 * application record, a received frame, setData, and copy or assignment. The sent helper reads
 * exactly getLength() bytes from rawDataConst(), so the checks cover what a driver would transmit
 * and not only the stored vector. Each *_data slot fills a table that QtTest runs through the
 * fetch slot of the same name, row by row. The ISO 15765 variant's tag fields and the default
 * state of TVykInitData are checked as well.
 */
#include <bexwall/canid.h>
#include <bexwall/trsmsg.h>
#include <bexwall/vykinitdata.h>

#include <pandrel/appcanrawpack.h>

#include <QtTest>

using namespace NS_CANDriver;
using Bytes = QVector<unsigned char>;

// Registers the byte vector with Qt's meta-type system; without it QTest::addColumn<Bytes> and
// QFETCH could not carry it in data tables.
Q_DECLARE_METATYPE(Bytes)

namespace {

// What a driver puts on the wire: the first `length` bytes.
Bytes sent(RTrsMsg const& msg)
{
    // Reads the raw buffer, not getData(), so stored bytes past the length never show; a length of
    // 3 over eight stored bytes yields {1, 2, 3}.
    return Bytes(msg.rawDataConst(), msg.rawDataConst() + msg.getLength());
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot named
// without it.
class TstTrsMsg : public QObject
{
    Q_OBJECT

private slots:
    void defaultMessage()
    {
        // A default message is extended on channel 0 with length 8 and all eight bytes 0xFF, the
        // same filler used below wherever fewer bytes than the length are given.
        RTrsMsg const msg;
        QCOMPARE(msg.getID(), 0u);
        QVERIFY(msg.isExtended());
        QCOMPARE(msg.getChannel(), quint8(0));
        QCOMPARE(msg.getLength(), 8);
        QCOMPARE(msg.getData(), Bytes(8, 0xFF));
    }

    void lengthClamped_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<int>("expected");
        QTest::addColumn<Bytes>("onWire");
        Bytes const eight{1, 2, 3, 4, 5, 6, 7, 8};
        // The requested length is clamped into 0..8: -1 becomes 0 and nothing goes on the wire, 9
        // becomes 8 and all eight bytes go.
        QTest::newRow("-1 gives 0") << -1 << eight << 0 << Bytes();
        QTest::newRow("9 gives 8") << 9 << eight << 8 << eight;
        QTest::newRow("3 of 8") << 3 << eight << 3 << Bytes{1, 2, 3};
        // Fewer bytes than the length: the rest is filler, never read past.
        QTest::newRow("8 of 2") << 8 << Bytes{0xA, 0xB} << 8 << Bytes{0xA, 0xB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // 1000 clamps to 8, and with no data at all every byte sent is the 0xFF filler.
        QTest::newRow("huge of none") << 1000 << Bytes() << 8 << Bytes(8, 0xFF);
    }
    void lengthClamped()
    {
        QFETCH(int, length);
        QFETCH(Bytes, data);
        QFETCH(int, expected);
        QFETCH(Bytes, onWire);
        // Standard id 0x123 on channel 1; id, flag and channel must come through unchanged
        // whatever the length clamp does.
        RTrsMsg const msg(false, 0x123, 1, length, data);
        QCOMPARE(msg.getLength(), expected);
        // The stored vector holds at least length bytes, which is what lets sent() read length
        // bytes from the raw pointer without running past the end.
        QVERIFY(msg.getData().size() >= msg.getLength());
        QCOMPARE(sent(msg), onWire);
        QCOMPARE(msg.getID(), 0x123u);
        QVERIFY(!msg.isExtended());
        QCOMPARE(msg.getChannel(), quint8(1));
    }

    void lengthFromData_data()
    {
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << Bytes() << 0;
        QTest::newRow("5") << Bytes{1, 2, 3, 4, 5} << 5;
        // A classic frame carries at most 8 bytes.
        QTest::newRow("12 capped") << Bytes(12, 0x11) << 8;
    }
    void lengthFromData()
    {
        QFETCH(Bytes, data);
        QFETCH(int, expected);
        // With no length argument the length comes from the data size, capped at 8, so the 12-byte
        // row gives 8.
        RTrsMsg const a(true, 0x18DA00F1, 0, data);
        QCOMPARE(a.getLength(), expected);
        // The RCANid form must agree with the flag-and-id form, here for standard id 0x7E0 on
        // channel 2.
        RTrsMsg const b(RCANid(0x7E0, false), 2, data);
        QCOMPARE(b.getLength(), expected);
        QCOMPARE(b.getID(), 0x7E0u);
        QVERIFY(!b.isExtended());
        QCOMPARE(b.getChannel(), quint8(2));
        // mid(0, expected) trims the 12-byte row to its first 8 bytes, the most a capped frame
        // sends; the empty row compares empty with empty.
        QCOMPARE(sent(b), data.mid(0, expected));
    }

    void fromApplicationMessage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("length");
        QTest::addColumn<Bytes>("bytes");
        // A payload shorter than 8 sets the length to its size and leaves the other stored bytes
        // 0xFF.
        QTest::newRow("3 bytes") << QByteArray::fromHex("a1b2c3") << 3
                                 << Bytes{0xA1, 0xB2, 0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // Twelve bytes are cut to the first eight, and the length is 8.
        QTest::newRow("12 bytes") << QByteArray::fromHex("0102030405060708090a0b0c") << 8
                                  << Bytes{1, 2, 3, 4, 5, 6, 7, 8};
        // An empty payload gives length 0, but eight filler bytes are still stored.
        QTest::newRow("empty") << QByteArray() << 0 << Bytes(8, 0xFF);
    }
    void fromApplicationMessage()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, length);
        QFETCH(Bytes, bytes);
        NS_Pandrel::TAppcanRawpack app;
        app.id = 0x18FF0102;
        app.extended = true;
        app.channel = 1;
        app.data = data;
        // Id, extended flag and channel come from the record's fields, and the length from its
        // data size, capped at 8.
        RTrsMsg const msg(app);
        QCOMPARE(msg.getLength(), length);
        QCOMPARE(msg.getData(), bytes);
        QCOMPARE(msg.getID(), 0x18FF0102u);
        QVERIFY(msg.isExtended());
        QCOMPARE(msg.getChannel(), quint8(1));
    }

    void fromFrame_data()
    {
        QTest::addColumn<int>("dlc");
        QTest::addColumn<int>("dataSize");
        QTest::addColumn<int>("length");
        QTest::addColumn<Bytes>("bytes");
        // dlc 2 with eight bytes present copies only bytes 0 and 1 and leaves the other six 0xFF.
        QTest::newRow("dlc 2") << 2 << 8 << 2 << Bytes{0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        QTest::newRow("dlc 8") << 8 << 8 << 8 << Bytes{0, 1, 2, 3, 4, 5, 6, 7};
        // Damaged frames: the length is clamped and only bytes present copied.
        QTest::newRow("dlc 15") << 15 << 8 << 8 << Bytes{0, 1, 2, 3, 4, 5, 6, 7};
        // A negative dlc clamps to length 0 and copies nothing.
        QTest::newRow("dlc -2") << -2 << 8 << 0 << Bytes(8, 0xFF);
        // dlc 6 with only 3 bytes present keeps length 6 but copies bytes 0..2, so the short frame
        // buffer is never read past its end.
        QTest::newRow("dlc 6, 3 bytes") << 6 << 3 << 6 << Bytes{0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    void fromFrame()
    {
        QFETCH(int, dlc);
        QFETCH(int, dataSize);
        QFETCH(int, length);
        QFETCH(Bytes, bytes);
        NS_Pandrel::TBscanRawpack frame;
        frame.id = 0x321;
        frame.extended = false;
        frame.channel = 3;
        // Each byte holds its own index, so any byte that gets copied shows where it came from.
        frame.data = NS_Pandrel::TCANBytes(dataSize);
        for (int i = 0; i < dataSize; ++i)
            frame.data[i] = quint8(i);
        // The dlc is set apart from the buffer size, so a damaged frame can claim more bytes than
        // it carries.
        frame.dlc = dlc;
        RTrsMsg const msg(frame);
        QCOMPARE(msg.getLength(), length);
        QCOMPARE(msg.getData(), bytes);
        QCOMPARE(msg.getID(), 0x321u);
        QVERIFY(!msg.isExtended());
        QCOMPARE(msg.getChannel(), quint8(3));
    }

    void setDataKeepsLength()
    {
        RTrsMsg msg(false, 1, 0, 4, Bytes{1, 2, 3, 4});
        // Eight new bytes replace the stored data but leave the length at 4.
        msg.setData(Bytes{9, 8, 7, 6, 5, 4, 3, 2});
        QCOMPARE(msg.getLength(), 4);
        QCOMPARE(msg.getData(), (Bytes{9, 8, 7, 6, 5, 4, 3, 2}));
        // Shorter than the length: filled up, so no reader runs past it.
        msg.setData(Bytes{0x10});
        QCOMPARE(msg.getLength(), 4);
        // Only four bytes go out: 0x10 and then three filler bytes.
        QCOMPARE(sent(msg), (Bytes{0x10, 0xFF, 0xFF, 0xFF}));
    }

    void setByte()
    {
        RTrsMsg msg;
        msg.setData(2, 0x42);
        // Indices -1 and 8 lie outside 0..7 and change nothing; only index 2 is written.
        msg.setData(-1, 0x99);
        msg.setData(8, 0x99);
        QCOMPARE(msg.getData(), (Bytes{0xFF, 0xFF, 0x42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }

    void copiesAreIndependent()
    {
        RTrsMsg a(true, 0x100, 1, Bytes{1, 2, 3});
        // b is copy-constructed and c copy-assigned from a; writes through b's rawData and c's
        // setData must leave a as it was, so no two of them share a buffer.
        RTrsMsg b(a);
        RTrsMsg c;
        c = a;
        b.rawData()[0] = 0x55;
        c.setData(1, 0x66);
        QCOMPARE(a.getData(), (Bytes{1, 2, 3}));
        QCOMPARE(b.getData(), (Bytes{0x55, 2, 3}));
        QCOMPARE(c.getData(), (Bytes{1, 0x66, 3}));
        QCOMPARE(c.getID(), 0x100u);
        QCOMPARE(c.getLength(), 3);
        // Self-assignment through a const reference must keep the length and bytes intact.
        RTrsMsg const& self = c;
        c = self;
        QCOMPARE(c.getLength(), 3);
        QCOMPARE(c.getData(), (Bytes{1, 0x66, 3}));
    }

    void isoVariantCarriesItsValues()
    {
        // A default ISO message has tag and tag byte 0 and the base default length of 8.
        RTrsMsgISO15765 const empty;
        QCOMPARE(empty.getTag(), 0u);
        QCOMPARE(empty.getTagByte(), quint8(0));
        QCOMPARE(empty.getLength(), 8);
        // The last two arguments come back from getTag and getTagByte as 1234 and 7.
        RTrsMsgISO15765 const msg(RCANid(0x7E0, false), 1, Bytes{0x02, 0x10, 0x03}, 1234, 7);
        RTrsMsgISO15765 copy;
        // Assignment must carry the tag fields along with the base message.
        copy = msg;
        QCOMPARE(copy.getTag(), 1234u);
        QCOMPARE(copy.getTagByte(), quint8(7));
        QCOMPARE(copy.getLength(), 3);
        QCOMPARE(copy.getID(), 0x7E0u);
        // Read through an RTrsMsg reference, the ISO message sends the same three bytes, so the
        // payload lives in the base part.
        RTrsMsg const& base = copy;
        QCOMPARE(sent(base), (Bytes{0x02, 0x10, 0x03}));
    }

    void initData()
    {
        // Built with mode 2 and a null second argument, the init data starts not started and with
        // timeTick unset.
        TVykInitData const data(VYK_PROG_MODE2, nullptr);
        QCOMPARE(data.progType, VYK_PROG_MODE2);
        QVERIFY(!data.started);
        QVERIFY(!data.timeTick);
    }
};

// Builds main without an application object, since nothing here needs widgets or an event loop.
QTEST_APPLESS_MAIN(TstTrsMsg)
#include "tst_trsmsg.moc"
