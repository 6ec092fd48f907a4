/*
 * Checks the KWP framing of requests into serial transmit packs and the parsing of received serial
 * bytes into KWP responses, plus the OBD pack's defaults and copy-with-bytes constructor and the
 * listener's abort hook. Frame tests convert an RKwpTxApppack through the RUsartTxpack constructor
 * and compare upper-case hex. Parse tests pass hex through received() into fillAsResp and check
 * each parsed field, or on refusal that the pack is untouched. withChecksum gives hand-built
 * frames a correct sum, so a refusal comes from the rule under test.
 */
#include <pandrel/kwpobd.h>
#include <pandrel/usartpack.h>

#include <QtTest>

using namespace NS_Pandrel;

namespace {

// The channel is copied into the pack so parse tests can see whether fillAsResp takes it over.
RUsartRxpack received(QByteArray const& hex, quint32 channel = 0)
{
    RUsartRxpack rx;
    rx.data = QByteArray::fromHex(hex);
    rx.channel = channel;
    return rx;
}

// The sum of the bytes modulo 256 appended, for hand-built responses.
QByteArray withChecksum(QByteArray bytes)
{
    // Example: 00 02 61 AA sums to 0x10D, so 0x0D is appended; the casts wrap each step and keep
    // signed chars from counting as negative.
    quint8 sum = 0;
    for (char c : bytes)
        sum = quint8(sum + quint8(c));
    bytes.append(char(sum));
    return bytes;
}

// A listener that ignores what it hears.
class TSilentListener : public TObdListener
{
public:
    void notifyObdFinished(qint32, RObdApppack const*) override {}
    void notifyObdMessage(QString const&) override {}
};

struct RAbortLog
{
    TObdListener* listener = nullptr;
    int calls = 0;
};

// The context given at installation comes back unchanged, so it can be cast to the RAbortLog it
// was.
void logAbort(TObdListener* listener, void* context)
{
    auto* log = static_cast<RAbortLog*>(context);
    log->listener = listener;
    ++log->calls;
}

} // namespace

class TestKwpObd : public QObject
{
    Q_OBJECT

private slots:
    // Expected frame: format in the top two bits of byte 0 with the sid-plus-data length in the
    // low six (0 when a length byte follows), then target and source unless format is 0, the
    // length byte if any, sid, data and byte sum. First row: 0x80|1, 0x10, 0xF1, 0x81, and
    // 0x81+0x10+0xF1+0x81 = 0x203 gives 0x03.
    void requestFrame_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("lengthByte");
        QTest::addColumn<int>("sid");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("physical, length in format byte")
            << 2 << false << 0x81 << QByteArray() << QByteArray("8110F18103");
        QTest::newRow("physical, length byte") << 2 << true << 0x81 << QByteArray() << QByteArray("8010F1018103");
        QTest::newRow("functional target, with data")
            << 3 << false << 0x21 << QByteArray::fromHex("0102") << QByteArray("C311F1210102E9");
        QTest::newRow("CARB uses the functional target")
            << 1 << false << 0x3E << QByteArray() << QByteArray("4111F13E81");
        QTest::newRow("no address") << 0 << false << 0x21 << QByteArray::fromHex("12") << QByteArray("02211235");
        QTest::newRow("no address, length byte")
            << 0 << true << 0x21 << QByteArray::fromHex("12") << QByteArray("0002211235");
    }
    // The conversion also fixes hardlink and protocol to 3 and txproperty to 0, copies the
    // channel, and in these rows sets txcmd to 1 only for sid 0x81.
    void requestFrame()
    {
        QFETCH(int, format);
        QFETCH(bool, lengthByte);
        QFETCH(int, sid);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        RKwpTxApppack kwp(data);
        kwp.format = EKwpFormat(format);
        kwp.lengthByte = lengthByte;
        kwp.sid = quint8(sid);
        kwp.channel = 2;
        RUsartTxpack const tx(kwp);
        QCOMPARE(tx.data.toHex().toUpper(), frame);
        QCOMPARE(int(tx.hardlink), 3);
        QCOMPARE(int(tx.protocol), 3);
        QCOMPARE(tx.txcmd, sid == 0x81 ? 1 : 0);
        QCOMPARE(int(tx.txproperty), 0);
        QCOMPARE(tx.channel, 2);
    }

    // Six bits cannot count 64 bytes: a cut length would announce a
    // different message, so the length byte is used instead.
    void longRequestUsesLengthByte()
    {
        // 63 data bytes plus sid make 64: byte 0 keeps only the physical format bits, 0x80, and
        // byte 3, after target and source, holds 64.
        RKwpTxApppack kwp(QByteArray(63, '\x01'));
        kwp.sid = 0x3B;
        QByteArray const frame = RUsartTxpack(kwp).data;
        QCOMPARE(frame.size(), 4 + 64 + 1);
        QCOMPARE(quint8(frame.at(0)), quint8(0x80));
        QCOMPARE(quint8(frame.at(3)), quint8(64));
        QCOMPARE(quint8(frame.at(4)), quint8(0x3B));

        // 62 plus sid is 63, the largest length six bits hold, giving 0x80|63 = 0xBF.
        RKwpTxApppack fits(QByteArray(62, '\x01'));
        QCOMPARE(quint8(RUsartTxpack(fits).data.at(0)), quint8(0x80 | 63));
    }

    void tooLongRequestGivesNoFrame()
    {
        // 254 plus sid is 255, the largest length byte; one more gives an empty frame rather than
        // a wrapped length.
        RKwpTxApppack kwp(QByteArray(254, '\0'));
        QCOMPARE(RUsartTxpack(kwp).data.size(), 4 + 255 + 1);
        kwp.data.append('\0');
        QVERIFY(RUsartTxpack(kwp).data.isEmpty());
    }

    // Parsing clears bit 6 of a positive sid, so 0xC1 gives 0x81 and 0x61 gives 0x21; the negative
    // 0x7F is kept, with the request sid and the next byte as data. Sum of the first row:
    // 0x83+0xF1+0x10+0xC1+0xEF+0x8F = 0x3C3, low byte 0xC3.
    void responseParsing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("sid");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("source");
        QTest::newRow("physical, positive")
            << QByteArray("83F110C1EF8FC3") << 2 << 0x81 << QByteArray("ef8f") << 0xF1 << 0x10;
        QTest::newRow("no address, negative")
            << QByteArray("037F2112B5") << 0 << 0x7F << QByteArray("2112") << 0xAA << 0xBB;
        QTest::newRow("no address, length byte")
            << withChecksum(QByteArray::fromHex("000261AA")).toHex() << 0 << 0x21 << QByteArray("aa") << 0xAA << 0xBB;
        // Sid 0x61 is positive, so 7F01 is plain data here.
        QTest::newRow("functional, length byte") << withChecksum(QByteArray::fromHex("C0F11103617F01")).toHex() << 3
                                                 << 0x21 << QByteArray("7f01") << 0xF1 << 0x11;
        QTest::newRow("positive without parameters")
            << withChecksum(QByteArray::fromHex("81F1107E")).toHex() << 2 << 0x3E << QByteArray() << 0xF1 << 0x10;
    }
    void responseParsing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(int, sid);
        QFETCH(QByteArray, data);
        QFETCH(int, target);
        QFETCH(int, source);
        RKwpApppack pack;
        pack.target = 0xAA; // kept by responses without addresses
        pack.source = 0xBB;
        // Channel 3 differs from the pack's default 0, so the check below shows that a successful
        // parse copies it.
        QVERIFY(pack.fillAsResp(received(bytes, 3)));
        QCOMPARE(int(pack.format), format);
        QCOMPARE(int(pack.sid), sid);
        QCOMPARE(pack.data.toHex(), data);
        QCOMPARE(int(pack.target), target);
        QCOMPARE(int(pack.source), source);
        QCOMPARE(int(pack.checksum), int(quint8(QByteArray::fromHex(bytes).back())));
        QCOMPARE(pack.channel, 3u);
    }

    // All rows after the third carry a correct sum, so each fails on its own rule: format 1, a sid
    // without bit 6, a length disagreeing with the bytes present, a zero length byte, no sid after
    // the header, or 0x7F without two more bytes.
    void malformedResponseRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two bytes") << QByteArray("0101");
        QTest::newRow("checksum wrong") << QByteArray("83F110C1EF8FC4");
        QTest::newRow("CARB mode") << withChecksum(QByteArray::fromHex("43F110C1EF8F")).toHex();
        QTest::newRow("request identifier, bit 6 clear") << withChecksum(QByteArray::fromHex("0121")).toHex();
        QTest::newRow("length says more than present") << withChecksum(QByteArray::fromHex("8AF110C1EF8F")).toHex();
        QTest::newRow("length says less than present") << withChecksum(QByteArray::fromHex("82F110C1EF8F")).toHex();
        QTest::newRow("no address, length byte 0") << withChecksum(QByteArray::fromHex("0000")).toHex();
        QTest::newRow("no address, length byte past end") << withChecksum(QByteArray::fromHex("00FF61")).toHex();
        QTest::newRow("address mode, too short") << withChecksum(QByteArray::fromHex("80F110")).toHex();
        QTest::newRow("address mode, length byte 0") << withChecksum(QByteArray::fromHex("80F1100061")).toHex();
        QTest::newRow("address mode, header only") << withChecksum(QByteArray::fromHex("81F110")).toHex();
        QTest::newRow("negative without its two bytes") << withChecksum(QByteArray::fromHex("017F")).toHex();
        QTest::newRow("negative with one byte") << withChecksum(QByteArray::fromHex("027F21")).toHex();
    }
    // Preset fields and channel 1 make any write done before the refusal visible.
    void malformedResponseRefused()
    {
        QFETCH(QByteArray, bytes);
        RKwpApppack pack;
        pack.sid = 0x55;
        pack.data = "kept";
        pack.checksum = 0x66;
        QVERIFY(!pack.fillAsResp(received(bytes, 1)));
        QCOMPARE(int(pack.sid), 0x55);
        QCOMPARE(pack.data, QByteArray("kept"));
        QCOMPARE(int(pack.checksum), 0x66);
        QCOMPARE(pack.channel, 0u);
    }

    // The bytes-taking constructor keeps the pack's channel, extended flag and sid, and takes the
    // bytes as its data.
    void obdPackFromPackAndBytes()
    {
        RObdApppack pack;
        QCOMPARE(pack.reqId, 0x7E0u);
        QCOMPARE(pack.rspId, 0x7E8u);
        QVERIFY(pack.waitResponse);
        QCOMPARE(int(pack.sid), 1);
        pack.channel = 1;
        pack.extended = true;
        pack.sid = 9;
        pack.data = QByteArray::fromHex("0201");
        RObdApppack const response(pack, QByteArray::fromHex("4902"));
        QCOMPARE(response.channel, 1u);
        QVERIFY(response.extended);
        QCOMPARE(int(response.sid), 9);
        QCOMPARE(response.data, QByteArray::fromHex("4902"));
    }

    // abortObdOperating passes the listener itself and the stored context to abortFn; clearing
    // nulls both, so later aborts do nothing.
    void abortHook()
    {
        TSilentListener listener;
        RAbortLog log;
        listener.abortObdOperating(); // nothing installed: nothing happens
        listener.setObdAbortCBackFunction(&logAbort, &log);
        listener.abortObdOperating();
        QCOMPARE(log.calls, 1);
        QCOMPARE(log.listener, static_cast<TObdListener*>(&listener));
        listener.clearObdAbortCBackFunction();
        listener.abortObdOperating();
        QCOMPARE(log.calls, 1);
        QVERIFY(!listener.abortFn);
        QVERIFY(!listener.context);
    }
};

QTEST_APPLESS_MAIN(TestKwpObd)
#include "tst_kwpobd.moc"
