/*
 * Tests the three envelope levels (simple, high and normal) that TXmlWriter seals and TXmlLoader
 * opens. Each level must round-trip any content, and must refuse a changed, cut or lengthened
 * envelope or one made at another level. Its bytes must also match a layout the test rebuilds by
 * hand from the key in force. boundedUncompress is tested on its own against forged length headers
 * and caps. The key tests change the process-wide envelope key and put the default back.
 * keyFromEnvironment reruns this same binary with --key-child, which main handles before QTest
 * starts, so the key taken from the environment is checked in a fresh process.
 */
#include <quillon/checksums.h>
#include <quillon/envelopekey.h>
#include <quillon/xmlio.h>

#include <quillon/boundedinflate.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// The values are used as plain ints in test rows and as indexes into madeWithDefault in otherKey,
// so SIMPLE, HIGH and NORMAL must stay 0, 1 and 2 in that order.
enum ELevel { SIMPLE, HIGH, NORMAL };

// Any value other than SIMPLE or HIGH goes to the normal writer, and unpack below routes levels
// the same way, so the two always pair up.
QByteArray pack(int level, QByteArray const& content)
{
    switch (level) {
    case SIMPLE: return TXmlWriter::encrypt(content);
    case HIGH: return TXmlWriter::encryptHiLevel(content);
    default: return TXmlWriter::encryptNmLevel(content);
    }
}

// The tests read an empty result as a refusal; no non-empty content is ever expected from a
// damaged envelope.
QByteArray unpack(int level, QByteArray const& envelope)
{
    switch (level) {
    case SIMPLE: return TXmlLoader::decrypt(envelope);
    case HIGH: return TXmlLoader::decryptHiLevel(envelope);
    default: return TXmlLoader::decryptNmLevel(envelope);
    }
}

const char* levelName(int level)
{
    return level == SIMPLE ? "simple" : level == HIGH ? "high" : "normal";
}

// The same seed always gives the same bytes, so a failing row can be reproduced; for example,
// randomBytes(5000, 7) is identical on every run.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Reads four bytes from `at` as little-endian, so the caller must keep at + 4 within the array;
// bytes 01 02 03 04 give 0x04030201.
quint32 le32(QByteArray const& bytes, int at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

// XORs the mask into bytes 0, step, 2*step and so on. For example, step 1 masks every byte and
// step 3 masks bytes 0, 3 and 6. Because the array is taken by value, the caller's copy is left as
// it was. Applying the same mask and step twice gives back the input; step must be at least 1.
QByteArray xored(QByteArray bytes, unsigned char mask, int step)
{
    for (int i = 0; i < bytes.size(); i += step)
        bytes[i] = char(static_cast<unsigned char>(bytes[i]) ^ mask);
    return bytes;
}

// Gives the unsigned view the checksum functions take; the pointer is valid only while the array
// lives and is unchanged.
const unsigned char* ub(QByteArray const& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// A key in the seven-field text form that parseEnvelopeKey reads. It is shared by otherKey,
// parseKeyText and keyFromEnvironment, and parseKeyText expects its first, fifth and last fields
// to be 0x1234, 0x44444444 and 0x5A.
const char* const kOtherKeyText = "1234:11111111:22222222:33333333:44444444:55555555:5A";

// Puts the default key back when a test is done with another one.
struct RKeyRestorer
{
    // Runs even when a failed QCOMPARE returns early from otherKey, so later tests never run under
    // the other key.
    ~RKeyRestorer() { setEnvelopeKey(defaultEnvelopeKey()); }
};

} // namespace

class TestEnvelopes : public QObject
{
    Q_OBJECT

private slots:
    // Gives each level six rows, so every level sees empty input, a single byte, all 256 byte
    // values, 5000 random bytes, 4 MiB of zeros and a short XML text.
    void roundTrip_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("content");
        QByteArray every(256, '\0');
        for (int i = 0; i < 256; ++i)
            every[i] = char(i);
        for (int level : {SIMPLE, HIGH, NORMAL}) {
            const QByteArray name(levelName(level));
            QTest::newRow(name + " empty") << level << QByteArray();
            QTest::newRow(name + " one byte") << level << QByteArray(1, '\xA7');
            QTest::newRow(name + " every byte value") << level << every;
            QTest::newRow(name + " random") << level << randomBytes(5000, 7);
            QTest::newRow(name + " zeros") << level << QByteArray(4 << 20, '\0');
            QTest::newRow(name + " xml") << level << QByteArray("<?xml version=\"1.0\"?><db/>");
        }
    }
    void roundTrip()
    {
        QFETCH(int, level);
        QFETCH(QByteArray, content);
        const QByteArray envelope = pack(level, content);
        // For non-empty content the envelope must differ from the content; only an empty content
        // is allowed to come back unchanged.
        QVERIFY(envelope != content || content.isEmpty());
        QCOMPARE(unpack(level, envelope), content);
    }

    // Every byte complemented in turn. (A single bit that deflate uses only
    // as padding changes nothing the checks can see; complementing a whole
    // byte always hits data bits.)
    void flippedByteFails_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("firstChecked");
        QTest::newRow("simple") << int(SIMPLE) << 0;
        // The two front bytes of the levelled envelopes are not checked.
        QTest::newRow("high") << int(HIGH) << 2;
        QTest::newRow("normal") << int(NORMAL) << 2;
    }
    void flippedByteFails()
    {
        QFETCH(int, level);
        QFETCH(int, firstChecked);
        // Complementing with 0xFF changes all eight bits of the byte, so every flip reaches data
        // bits.
        const unsigned char flip = 0xFF;
        // The first 300 bytes barely compress and the last 300 compress almost away, so the
        // damaged bytes land in both kinds of deflate data.
        const QByteArray content = randomBytes(300, 11) + QByteArray(300, 'x');
        const QByteArray envelope = pack(level, content);
        // Any single damaged byte from firstChecked on must be refused; the failure message gives
        // the byte's index and the envelope size.
        for (int i = firstChecked; i < envelope.size(); ++i) {
            QByteArray damaged = envelope;
            damaged[i] = char(static_cast<unsigned char>(damaged[i]) ^ flip);
            if (!unpack(level, damaged).isEmpty())
                QFAIL(qPrintable(QStringLiteral("byte %1 of %2 changed, still opened").arg(i).arg(envelope.size())));
        }
        // The front bytes that are not checked may change freely, and opening still gives back
        // exactly the content.
        for (int i = 0; i < firstChecked; ++i) {
            QByteArray changed = envelope;
            changed[i] = char(static_cast<unsigned char>(changed[i]) ^ flip);
            QCOMPARE(unpack(level, changed), content);
        }
    }

    void truncatedOrShortFails_data()
    {
        QTest::addColumn<int>("level");
        for (int level : {SIMPLE, HIGH, NORMAL})
            QTest::newRow(levelName(level)) << level;
    }
    void truncatedOrShortFails()
    {
        QFETCH(int, level);
        const QByteArray envelope = pack(level, QByteArray("some content"));
        // Every proper prefix, from the empty one up to one byte short, must be refused; the
        // message names the size that opened.
        for (int size = 0; size < envelope.size(); ++size)
            QVERIFY2(unpack(level, envelope.left(size)).isEmpty(), qPrintable(QString::number(size)));
        // A single extra trailing byte is refused too, so the length must match exactly.
        QVERIFY(unpack(level, envelope + '\0').isEmpty());
    }

    // Checks the six ordered pairs of different levels: an envelope opened at the wrong level must
    // come back empty.
    void envelopesDoNotOpenEachOther()
    {
        const QByteArray content("content of a database");
        for (int made : {SIMPLE, HIGH, NORMAL}) {
            for (int opened : {SIMPLE, HIGH, NORMAL}) {
                if (made != opened)
                    QVERIFY2(unpack(opened, pack(made, content)).isEmpty(), levelName(made));
            }
        }
    }

    // The documented layout of the levelled envelopes, taken apart by hand
    // with the key in force.
    void levelledLayout_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("high") << int(HIGH);
        QTest::newRow("normal") << int(NORMAL);
    }
    // Rebuilds the envelope from the key. A 16-bit check is taken over the content, the content is
    // masked byte by byte into a copy, and a 32-bit check over the copy uses the level's seed. The
    // envelope's last four bytes hold that copy check minus tailOffset, little-endian, with the
    // subtraction wrapping modulo 2^32.
    void levelledLayout()
    {
        QFETCH(int, level);
        const bool high = level == HIGH;
        const REnvelopeKey key = envelopeKey();
        const QByteArray content = randomBytes(100, 3);
        const QByteArray envelope = pack(level, content);

        const quint16 check = __utlib_xxx_16_1010__(ub(content), content.size(), key.crc16Seed);
        const QByteArray copy = xored(content, key.mask, 1);
        const quint32 copyCheck = __utlib_xxx_aaa__(ub(copy), copy.size(), high ? key.hiCopySeed : key.nmCopySeed);
        QCOMPARE(le32(envelope, envelope.size() - 4), copyCheck - key.tailOffset);

        // Outer mask on every second (high) or third (normal) byte.
        const QByteArray outer = xored(envelope.left(envelope.size() - 4), key.mask, high ? 2 : 3);
        QCOMPARE(static_cast<unsigned char>(outer[1]), static_cast<unsigned char>(check & 0xFF));
        // From byte 2 on, the unmasked envelope is in qCompress form; bytes 0 and 1 hold only the
        // low bytes of two checks.
        const QByteArray block = qUncompress(outer.mid(2));
        // The block holds the iso check (2), the 16-bit check (2), the copy with its QDataStream
        // length prefix (4 + size), and the copy check (4); high adds an inner check (4). For 100
        // bytes of content that is 112 bytes at normal and 116 at high.
        QCOMPARE(block.size(), 2 + 2 + 4 + copy.size() + 4 + (high ? 4 : 0));
        if (high) {
            // The high inner check covers all of the block except its own four bytes and is stored
            // little-endian minus innerOffset. Its low byte is repeated in envelope byte 0, where
            // normal puts the copy check's low byte instead.
            const quint32 inner = __utlib_xxx_aaa__(ub(block), block.size() - 4, key.innerSeed);
            QCOMPARE(le32(block, block.size() - 4), inner - key.innerOffset);
            QCOMPARE(static_cast<unsigned char>(outer[0]), static_cast<unsigned char>(inner & 0xFF));
        } else {
            QCOMPARE(static_cast<unsigned char>(outer[0]), static_cast<unsigned char>(copyCheck & 0xFF));
        }

        // QDataStream reads big-endian by default, so the fields in the block are big-endian while
        // the checks at the tail are little-endian.
        QDataStream stream(block);
        quint16 iso = 0, storedCheck = 0;
        QByteArray storedCopy;
        quint32 storedCopyCheck = 0;
        stream >> iso >> storedCheck >> storedCopy >> storedCopyCheck;
        QCOMPARE(iso, qChecksum(content.constData(), uint(content.size())));
        QCOMPARE(storedCheck, check);
        QCOMPARE(storedCopy, copy);
        QCOMPARE(storedCopyCheck, copyCheck);
    }

    // The simple envelope is the qCompress form of the masked content followed by qChecksum of the
    // plain content, high byte first; for "abc" that checksum takes the last two bytes.
    void simpleLayout()
    {
        const REnvelopeKey key = envelopeKey();
        const QByteArray content("abc");
        const QByteArray envelope = TXmlWriter::encrypt(content);
        const quint16 crc = qChecksum(content.constData(), uint(content.size()));
        QCOMPARE(static_cast<unsigned char>(envelope.at(envelope.size() - 2)), static_cast<unsigned char>(crc >> 8));
        QCOMPARE(static_cast<unsigned char>(envelope.at(envelope.size() - 1)), static_cast<unsigned char>(crc & 0xFF));
        QCOMPARE(qUncompress(envelope.left(envelope.size() - 2)), xored(content, key.mask, 1));
    }

    // A damaged length header must not make the loader allocate what it
    // claims: the envelope is refused at once.
    void forgedLengthIsRefused_data()
    {
        QTest::addColumn<int>("level");
        for (int level : {SIMPLE, HIGH, NORMAL})
            QTest::newRow(levelName(level)) << level;
    }
    void forgedLengthIsRefused()
    {
        QFETCH(int, level);
        const REnvelopeKey key = envelopeKey();
        const QByteArray content = randomBytes(64, 9);
        QByteArray envelope = pack(level, content);
        // The claimed length sits at the front of the compressed block.
        const int at = level == SIMPLE ? 0 : 2;
        const int step = level == SIMPLE ? 0 : level == HIGH ? 2 : 3;
        for (int i = 0; i < 4; ++i) {
            // Bytes that the outer mask covers are pre-masked, so after unmasking the loader reads
            // 7F FF FF FF, a length of about 2 GiB. At high the positions are 2 and 4 (i = 0 and
            // 2); at normal only position 3 (i = 1) is masked.
            const bool masked = step != 0 && (at + i) % step == 0;
            envelope[at + i] = char((i == 0 ? 0x7F : 0xFF) ^ (masked ? key.mask : 0));
        }
        QElapsedTimer timer;
        timer.start();
        QVERIFY(unpack(level, envelope).isEmpty());
        // Refusing within one second shows the claimed length was neither allocated nor filled
        // before the refusal.
        QVERIFY(timer.elapsed() < 1000);
    }

    // A few kilobytes that inflate past what a caller expects are refused
    // before the content is built, at every level.
    void contentCap()
    {
        // One byte past the loader's content cap. The repeated 'z' compresses so far that each
        // envelope stays under 200 KiB, so only the inflated size can cause the refusal.
        const QByteArray content(TXmlLoader::sc_nEnvelopeMaxContent + 1, 'z');
        for (int level : {SIMPLE, HIGH, NORMAL}) {
            const QByteArray envelope = pack(level, content);
            QVERIFY2(envelope.size() < 200 * 1024, levelName(level));
            QVERIFY2(unpack(level, envelope).isEmpty(), levelName(level));
        }
        const QByteArray small("a firmware image");
        // Opens with an explicit cap instead of the default. For the 16-byte text a cap of 16
        // opens it and a cap of 15 refuses it, so the cap is inclusive.
        const auto open = [&](int level, int cap) {
            const QByteArray envelope = pack(level, small);
            return level == SIMPLE ? TXmlLoader::decrypt(envelope, cap)
                   : level == HIGH ? TXmlLoader::decryptHiLevel(envelope, cap)
                                   : TXmlLoader::decryptNmLevel(envelope, cap);
        };
        for (int level : {SIMPLE, HIGH, NORMAL}) {
            QCOMPARE(open(level, small.size()), small);
            QVERIFY2(open(level, small.size() - 1).isEmpty(), levelName(level));
        }
    }

    void boundedUncompress_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("ok");
        // 2^40 bytes is far above any row's content, so rows given this cap test only their
        // structure.
        const qint64 noCap = qint64(1) << 40;
        const QByteArray text = randomBytes(3000, 1) + QByteArray(3000, 'a');
        const QByteArray good = qCompress(text, 9);
        // Overwrites the big-endian four-byte length header of good. Claims one byte too many or
        // one too few both fail, so the header must equal the inflated size exactly.
        auto withClaim = [&](quint32 claim) {
            QByteArray b = good;
            b[0] = char(claim >> 24);
            b[1] = char(claim >> 16);
            b[2] = char(claim >> 8);
            b[3] = char(claim);
            return b;
        };
        QTest::newRow("good") << good << noCap << true;
        // qCompress of empty input must be accepted, while a zero header followed by stray data
        // (next rows) must not.
        QTest::newRow("empty input") << qCompress(QByteArray()) << noCap << true;
        QTest::newRow("long run") << qCompress(QByteArray(16 << 20, '\0'), 9) << noCap << true;
        QTest::newRow("too short") << QByteArray("\0\0\0", 3) << noCap << false;
        QTest::newRow("empty claim with data") << QByteArray("\0\0\0\0x", 5) << noCap << false;
        QTest::newRow("claim one more") << withClaim(quint32(text.size() + 1)) << noCap << false;
        QTest::newRow("claim one less") << withClaim(quint32(text.size() - 1)) << noCap << false;
        QTest::newRow("claim 2 GiB") << withClaim(0x7FFFFFFFu) << noCap << false;
        QTest::newRow("claim 4 GiB") << withClaim(0xFFFFFFFFu) << noCap << false;
        QTest::newRow("trailing byte") << good + 'x' << noCap << false;
        QTest::newRow("truncated") << good.left(good.size() - 1) << noCap << false;
        QTest::newRow("at the cap") << good << qint64(text.size()) << true;
        QTest::newRow("one over the cap") << good << qint64(text.size() - 1) << false;
        // The header claims 0x10 bytes, but what follows is not a zlib stream.
        QTest::newRow("not zlib") << QByteArray("\0\0\0\x10garbagegarbage!", 20) << noCap << false;
    }
    void boundedUncompress()
    {
        QFETCH(QByteArray, packed);
        QFETCH(qint64, cap);
        QFETCH(bool, ok);
        // Starts non-empty so the test can tell that a failure empties the output and a success
        // replaces it completely.
        QByteArray out("stale");
        QCOMPARE(NS_UTLib::boundedUncompress(packed, &out, cap), ok);
        if (ok)
            QCOMPARE(out, qUncompress(packed));
        else
            QVERIFY(out.isEmpty());
    }

    void otherKey()
    {
        RKeyRestorer restorer;
        const QByteArray content("encrypted database");
        // Indexed by level below, which relies on ELevel's values 0, 1 and 2.
        const QByteArray madeWithDefault[] = {pack(SIMPLE, content), pack(HIGH, content), pack(NORMAL, content)};

        REnvelopeKey other;
        QVERIFY(parseEnvelopeKey(kOtherKeyText, &other));
        setEnvelopeKey(other);
        QCOMPARE(envelopeKey(), other);
        for (int level : {SIMPLE, HIGH, NORMAL}) {
            QCOMPARE(unpack(level, pack(level, content)), content);
            // Under another key every level, simple included, writes different bytes; opening the
            // default-key envelopes is still checked only for the levelled ones.
            QVERIFY2(pack(level, content) != madeWithDefault[level], levelName(level));
            if (level != SIMPLE) // the simple envelope uses the mask alone
                QVERIFY2(unpack(level, madeWithDefault[level]).isEmpty(), levelName(level));
        }

        // With the default back in force, envelopes made under it open again at every level.
        setEnvelopeKey(defaultEnvelopeKey());
        for (int level : {SIMPLE, HIGH, NORMAL})
            QCOMPARE(unpack(level, madeWithDefault[level]), content);
    }

    // Files made before the key became a setting must keep opening: the
    // default is pinned to the values they were made with.
    void defaultKeyIsPinned()
    {
        // Both the default and the key in force at start must equal this text; changing it would
        // stop envelopes made with the earlier default from opening.
        REnvelopeKey pinned;
        QVERIFY(parseEnvelopeKey("5A3C:9E3779B9:7F4A7C15:C2B2AE35:27D4EB2F:165667B1:A7", &pinned));
        QCOMPARE(defaultEnvelopeKey(), pinned);
        QCOMPARE(envelopeKey(), pinned);
    }

    void parseKeyText_data()
    {
        // The rows show that blanks around fields and lower-case hex are accepted. Refused are six
        // or eight fields, a five-digit seed, a mask above 0xFF, a non-hex digit, an empty field
        // and an empty text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("valid") << kOtherKeyText << true;
        QTest::newRow("lower case, blanks") << " 1234 :11111111:22222222:33333333:44444444:55555555:5a" << true;
        QTest::newRow("six fields") << "1234:11111111:22222222:33333333:44444444:55555555" << false;
        QTest::newRow("eight fields") << QString(kOtherKeyText) + ":1" << false;
        QTest::newRow("seed too wide") << "12345:11111111:22222222:33333333:44444444:55555555:5A" << false;
        QTest::newRow("mask too wide") << "1234:11111111:22222222:33333333:44444444:55555555:100" << false;
        QTest::newRow("not hex") << "1234:1111111G:22222222:33333333:44444444:55555555:5A" << false;
        QTest::newRow("empty field") << "1234::22222222:33333333:44444444:55555555:5A" << false;
        QTest::newRow("empty") << "" << false;
    }
    void parseKeyText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        // Starts from the default so that a refused text can be seen to leave the key untouched.
        REnvelopeKey key = defaultEnvelopeKey();
        QCOMPARE(parseEnvelopeKey(text, &key), ok);
        if (ok) {
            QCOMPARE(key.crc16Seed, quint16(0x1234));
            QCOMPARE(key.innerOffset, 0x44444444u);
            QCOMPARE(key.mask, quint8(0x5A));
        } else {
            QCOMPARE(key, defaultEnvelopeKey());
        }
    }

    // The environment variable sets the key of a process; a malformed one is
    // ignored, and neither value appears in the output.
    void keyFromEnvironment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("valid") << kOtherKeyText << kOtherKeyText;
        QTest::newRow("malformed") << "1234:SECRETVALUE"
                                   << "5A3C:9E3779B9:7F4A7C15:C2B2AE35:27D4EB2F:165667B1:A7";
    }
    void keyFromEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Runs this binary again with --key-child and the expected key text. The child returns 0
        // only when its key in force equals that text and a high-level round trip works, 1
        // otherwise, and 2 when the text does not parse.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLON_ENVELOPE_KEY", value);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--key-child"), expected});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QCOMPARE(child.exitCode(), 0);
        // The output must not contain the value's text after its first colon; for the malformed
        // row that is "SECRETVALUE".
        QVERIFY2(!output.contains(value.section(':', 1).toLatin1()), output.constData());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only exactly one argument after --key-child takes this branch, and it returns before QTest
    // sees the arguments.
    if (args.size() == 3 && args.at(1) == QStringLiteral("--key-child")) {
        // Exit 0 when the key in force is the one named and envelopes work with it.
        REnvelopeKey expected;
        if (!parseEnvelopeKey(args.at(2), &expected))
            return 2;
        const QByteArray content("x");
        const bool works = TXmlLoader::decryptHiLevel(TXmlWriter::encryptHiLevel(content)) == content;
        return envelopeKey() == expected && works ? 0 : 1;
    }
    TestEnvelopes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_envelopes.moc"
