/*
 * Checks the library's checksum routines against catalogue check values for the nine ASCII digits.
 * The free functions take the register's starting value and return the register, so a computation
 * can be split across calls. The CRC8, CRC16 and CRC32 classes choose polynomial, init and xorout
 * from a type number and compute through a table. Further tests pin down what zero or negative
 * lengths return, and show that CRYP_CRC32_ANY gives stable results when polynomials alternate or
 * several threads call it at once.
 */
#include <quillon/checksums.h>

#include <QtTest>

#include <thread>
#include <vector>

using namespace NS_UTLib;

namespace {
// The nine digits are stored without a terminating zero, so the length is passed separately.
const unsigned char kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
const int kCheckLen = 9;
} // namespace

// Check values are those of the public CRC catalogue for the nine ASCII
// digits "123456789".
class TestChecksums : public QObject
{
    Q_OBJECT

private slots:
    void freeFunctions()
    {
        // Started at 0xFFFF, both numbered 16-bit functions must match CRYP_CRC16_MODBUS. Started
        // at 0, they give the ARC value, so the start value alone selects between the two
        // catalogue variants.
        QCOMPARE(CRYP_CRC16_MODBUS(kCheck, kCheckLen), (unsigned short)0x4B37);
        QCOMPARE(__utlib_xxx_16_1010__(kCheck, kCheckLen, 0xFFFF), (unsigned short)0x4B37);
        QCOMPARE(__utlib_xxx_16_1011__(kCheck, kCheckLen, 0xFFFF), (unsigned short)0x4B37);
        QCOMPARE(__utlib_xxx_16_1010__(kCheck, kCheckLen, 0), (unsigned short)0xBB3D); // CRC-16/ARC
        QCOMPARE(__utlib_xxx_16_1011__(kCheck, kCheckLen, 0), (unsigned short)0xBB3D);
        // CRC-32 before its final XOR; its complement is the catalogue value.
        QCOMPARE(__utlib_xxx_aaa__(kCheck, kCheckLen, 0xFFFFFFFFu), 0x340BC6D9u);
        // 0x340BC6D9 and 0xCBF43926 are bitwise complements. The function returns the raw
        // register, and the caller applies the final inversion.
        QCOMPARE(~__utlib_xxx_aaa__(kCheck, kCheckLen, 0xFFFFFFFFu), 0xCBF43926u);
        // CRC-32/MPEG-2 (no final XOR) and CRC-32/BZIP2 (its complement).
        QCOMPARE(__utlib_xxx_bbb__(kCheck, kCheckLen, 0xFFFFFFFFu), 0x0376E6E7u);
        QCOMPARE(~__utlib_xxx_bbb__(kCheck, kCheckLen, 0xFFFFFFFFu), 0xFC891918u);
        // Any reflected polynomial: ISO-HDLC, then Castagnoli (CRC-32C).
        QCOMPARE(~CRYP_CRC32_ANY(kCheck, kCheckLen, 0xEDB88320u, 0xFFFFFFFFu), 0xCBF43926u);
        // CRYP_CRC32_ANY takes the polynomial in reflected form. With 0xEDB88320, its complemented
        // result equals the complemented result of __utlib_xxx_aaa__ above.
        QCOMPARE(~CRYP_CRC32_ANY(kCheck, kCheckLen, 0x82F63B78u, 0xFFFFFFFFu), 0xE3069283u);
    }

    void chainedCallsContinueTheRegister()
    {
        // The register after the first four bytes is fed back in as the init for the remaining
        // five. The split must give the same value as a single call, which holds only if nothing
        // is applied to the register at the end of a call.
        const unsigned int part = __utlib_xxx_aaa__(kCheck, 4, 0xFFFFFFFFu);
        QCOMPARE(__utlib_xxx_aaa__(kCheck + 4, kCheckLen - 4, part), 0x340BC6D9u);
        // The same split check for the 16-bit function, this time after five bytes.
        const unsigned short half = __utlib_xxx_16_1010__(kCheck, 5, 0xFFFF);
        QCOMPARE(__utlib_xxx_16_1010__(kCheck + 5, kCheckLen - 5, half), (unsigned short)0x4B37);
    }

    void emptyInputReturnsInitialValue()
    {
        // Zero and negative lengths read no bytes and return the init unchanged. CRYP_CRC16_MODBUS
        // has no init parameter, so for an empty input it returns its fixed start, 0xFFFF.
        QCOMPARE(__utlib_xxx_aaa__(kCheck, 0, 0x12345678u), 0x12345678u);
        QCOMPARE(__utlib_xxx_aaa__(kCheck, -5, 0x12345678u), 0x12345678u);
        QCOMPARE(__utlib_xxx_bbb__(kCheck, 0, 0x9ABCDEF0u), 0x9ABCDEF0u);
        QCOMPARE(__utlib_xxx_16_1010__(kCheck, 0, 0x1234), (unsigned short)0x1234);
        QCOMPARE(__utlib_xxx_16_1011__(kCheck, -1, 0x1234), (unsigned short)0x1234);
        QCOMPARE(CRYP_CRC16_MODBUS(kCheck, 0), (unsigned short)0xFFFF);
        QCOMPARE(CRYP_CRC32_ANY(kCheck, 0, 0x82F63B78u, 0x55u), 0x55u);
    }

    void anyPolynomialAlternating()
    {
        // Reference results are computed once. The loop then switches polynomial on every call,
        // and neither answer may change, as it would if a result depended on the polynomial used
        // by the previous call.
        const unsigned int iso = CRYP_CRC32_ANY(kCheck, kCheckLen, 0xEDB88320u, 0xFFFFFFFFu);
        const unsigned int castagnoli = CRYP_CRC32_ANY(kCheck, kCheckLen, 0x82F63B78u, 0xFFFFFFFFu);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(CRYP_CRC32_ANY(kCheck, kCheckLen, 0xEDB88320u, 0xFFFFFFFFu), iso);
            QCOMPARE(CRYP_CRC32_ANY(kCheck, kCheckLen, 0x82F63B78u, 0xFFFFFFFFu), castagnoli);
        }
    }

    // Threads computing with different polynomials at once get the results
    // each would get alone.
    void concurrentCallers()
    {
        // 4096 bytes make each call long enough for the threads' calls to overlap in time.
        QByteArray buffer(4096, '\0');
        for (int i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<char>(i * 7 + 3);
        const auto* data = reinterpret_cast<const unsigned char*>(buffer.constData());
        const unsigned int polys[] = {0xEDB88320u, 0x82F63B78u, 0xEB31D82Eu, 0xD5828281u};
        unsigned int expected[4];
        // All expected values are computed on the main thread before any worker starts.
        for (int p = 0; p < 4; ++p)
            expected[p] = CRYP_CRC32_ANY(data, buffer.size(), polys[p], 0xFFFFFFFFu);
        const unsigned int expectedAaa = __utlib_xxx_aaa__(data, buffer.size(), 0xFFFFFFFFu);

        // The counter is atomic so that increments from several threads are not lost. It is read
        // only after every thread has been joined.
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    // Thread t uses polynomial (t + round) % 4. Threads 0 and 4 start at
                    // polynomial 0, threads 1 and 5 at polynomial 1, and so on, so all four
                    // polynomials are in use during every round.
                    const int p = (t + round) % 4;
                    if (CRYP_CRC32_ANY(data, buffer.size(), polys[p], 0xFFFFFFFFu) != expected[p])
                        ++mismatches;
                    if (__utlib_xxx_aaa__(data, buffer.size(), 0xFFFFFFFFu) != expectedAaa)
                        ++mismatches;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(mismatches.load(), 0);
    }

    void crc8_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("poly");
        QTest::addColumn<int>("init");
        QTest::addColumn<int>("xorout");
        QTest::addColumn<int>("check");
        // Non-reflected catalogue variants that the type table matches.
        QTest::newRow("0 SMBUS") << 0 << 0x07 << 0x00 << 0x00 << 0xF4;
        QTest::newRow("1 AUTOSAR") << 1 << 0x2F << 0xFF << 0xFF << 0xDF;
        QTest::newRow("2 CDMA2000") << 2 << 0x9B << 0xFF << 0x00 << 0xDA;
        QTest::newRow("4 DVB-S2") << 4 << 0xD5 << 0x00 << 0x00 << 0xBC;
        QTest::newRow("5 HITAG") << 5 << 0x1D << 0xFF << 0x00 << 0xB4;
        QTest::newRow("7 GSM-A") << 7 << 0x1D << 0x00 << 0x00 << 0x37;
        QTest::newRow("8 GSM-B") << 8 << 0x49 << 0x00 << 0xFF << 0x94;
        QTest::newRow("9 I-CODE") << 9 << 0x1D << 0xFD << 0x00 << 0x7E;
        QTest::newRow("10 I-432-1") << 10 << 0x07 << 0x00 << 0x55 << 0xA1;
        QTest::newRow("11 LTE") << 11 << 0x9B << 0x00 << 0x00 << 0xEA;
        QTest::newRow("13 OPENSAFETY") << 13 << 0x2F << 0x00 << 0x00 << 0x3E;
        QTest::newRow("15 SAE-J1850") << 15 << 0x1D << 0xFF << 0xFF << 0x4B;
        // A type past the end of the table uses type 0's parameters, so 17 gives the same check
        // value as SMBUS.
        QTest::newRow("above 16 is type 0") << 17 << 0x07 << 0x00 << 0x00 << 0xF4;
    }
    void crc8()
    {
        QFETCH(int, type);
        QFETCH(int, poly);
        QFETCH(int, init);
        QFETCH(int, xorout);
        QFETCH(int, check);
        // Table entry 1 of a non-reflected table equals the polynomial. For example, with 8 bits,
        // 1 shifts left seven times to 0x80, and the eighth step drops the top bit and XORs in
        // poly.
        const CRC8 crc(type);
        QCOMPARE(int(crc.poly), poly);
        QCOMPARE(int(crc.init), init);
        QCOMPARE(int(crc.xorout), xorout);
        QCOMPARE(crc.width, 8);
        QCOMPARE(crc.topbit, 0x80);
        QCOMPARE(int(crc.table[1]), poly);
        // calc applies init and xorout itself, so its result over the nine digits must equal the
        // catalogue check value.
        QCOMPARE(int(crc.calc(kCheck, kCheckLen)), check);
    }

    void crc16_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("poly");
        QTest::addColumn<int>("init");
        QTest::addColumn<int>("xorout");
        QTest::addColumn<int>("check");
        QTest::newRow("0 XMODEM") << 0 << 0x1021 << 0x0000 << 0x0000 << 0x31C3;
        QTest::newRow("2 IBM-3740") << 2 << 0x1021 << 0xFFFF << 0x0000 << 0x29B1;
        QTest::newRow("3 UMTS") << 3 << 0x8005 << 0x0000 << 0x0000 << 0xFEE8;
        QTest::newRow("6 SPI-FUJITSU") << 6 << 0x1021 << 0x1D0F << 0x0000 << 0xE5CC;
        QTest::newRow("10 CDMA2000") << 10 << 0xC867 << 0xFFFF << 0x0000 << 0x4C06;
        QTest::newRow("11 CMS") << 11 << 0x8005 << 0xFFFF << 0x0000 << 0xAEE7;
        QTest::newRow("12 DDS-110") << 12 << 0x8005 << 0x800D << 0x0000 << 0x9ECF;
        QTest::newRow("13 DECT-R") << 13 << 0x0589 << 0x0000 << 0x0001 << 0x007E;
        QTest::newRow("14 DECT-X") << 14 << 0x0589 << 0x0000 << 0x0000 << 0x007F;
        QTest::newRow("15 EN-13757") << 15 << 0x3D65 << 0x0000 << 0xFFFF << 0xC2B7;
        QTest::newRow("17 GENIBUS") << 17 << 0x1021 << 0xFFFF << 0xFFFF << 0xD64E;
        QTest::newRow("21 GSM") << 21 << 0x1021 << 0x0000 << 0xFFFF << 0xCE3C;
        QTest::newRow("22 LJ1200") << 22 << 0x6F63 << 0x0000 << 0x0000 << 0xBDF4;
        QTest::newRow("27 PROFIBUS") << 27 << 0x1DCF << 0xFFFF << 0xFFFF << 0xA819;
        QTest::newRow("30 T10-DIF") << 30 << 0x8BB7 << 0x0000 << 0x0000 << 0xD0DB;
        QTest::newRow("31 TELEDISK") << 31 << 0xA097 << 0x0000 << 0x0000 << 0x0FB3;
        // Here an out-of-range type falls back to type 3's parameters, whereas the CRC8 and CRC32
        // tables fall back to type 0.
        QTest::newRow("above 43 is UMTS") << 44 << 0x8005 << 0x0000 << 0x0000 << 0xFEE8;
    }
    void crc16()
    {
        QFETCH(int, type);
        QFETCH(int, poly);
        QFETCH(int, init);
        QFETCH(int, xorout);
        QFETCH(int, check);
        const CRC16 crc(type);
        QCOMPARE(int(crc.poly), poly);
        QCOMPARE(int(crc.init), init);
        QCOMPARE(int(crc.xorout), xorout);
        QCOMPARE(crc.width, 16);
        QCOMPARE(crc.topbit, 0x8000);
        QCOMPARE(int(crc.table[1]), poly);
        QCOMPARE(int(crc.calc(kCheck, kCheckLen)), check);
    }

    void crc32_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("poly");
        QTest::addColumn<uint>("init");
        QTest::addColumn<uint>("xorout");
        QTest::addColumn<uint>("check");
        QTest::newRow("0 BZIP2") << 0 << 0x04C11DB7u << 0xFFFFFFFFu << 0xFFFFFFFFu << 0xFC891918u;
        QTest::newRow("10 MPEG-2") << 10 << 0x04C11DB7u << 0xFFFFFFFFu << 0x00000000u << 0x0376E6E7u;
        QTest::newRow("11 CKSUM") << 11 << 0x04C11DB7u << 0x00000000u << 0xFFFFFFFFu << 0x765E7680u;
        QTest::newRow("13 AIXM") << 13 << 0x814141ABu << 0x00000000u << 0x00000000u << 0x3010BF7Fu;
        QTest::newRow("15 XFER") << 15 << 0x000000AFu << 0x00000000u << 0x00000000u << 0xBD0BE338u;
        QTest::newRow("above 15 is BZIP2") << 16 << 0x04C11DB7u << 0xFFFFFFFFu << 0xFFFFFFFFu << 0xFC891918u;
    }
    void crc32()
    {
        QFETCH(int, type);
        QFETCH(uint, poly);
        QFETCH(uint, init);
        QFETCH(uint, xorout);
        QFETCH(uint, check);
        const CRC32 crc(type);
        QCOMPARE(uint(crc.poly), poly);
        QCOMPARE(uint(crc.init), init);
        QCOMPARE(uint(crc.xorout), xorout);
        QCOMPARE(crc.width, 32);
        QCOMPARE(uint(crc.table[1]), poly);
        QCOMPARE(uint(crc.calc(kCheck, kCheckLen)), check);
    }

    // Parameters of the variants with no non-reflected catalogue entry.
    void otherTypeParameters()
    {
        // Constructing with a type number fills every field, so these lines spot-check one field
        // each for variants that have no check-value row above.
        QCOMPARE(int(CRC8(3).poly), 0x39);
        QCOMPARE(int(CRC8(12).poly), 0x31);
        QCOMPARE(int(CRC8(14).init), 0xFF);
        QCOMPARE(int(CRC8(16).poly), 0x9B);
        QCOMPARE(int(CRC16(23).xorout), 0xFFFF);
        QCOMPARE(int(CRC16(25).poly), 0x5935);
        QCOMPARE(int(CRC16(26).poly), 0x755B);
        QCOMPARE(int(CRC16(29).init), 0xB2AA);
        QCOMPARE(int(CRC16(32).init), 0x89EC);
        QCOMPARE(int(CRC16(33).xorout), 0xFFFF);
        QCOMPARE(int(CRC16(34).init), 0xC6C6);
        QCOMPARE(int(CRC16(43).poly), 0x1021);
        QCOMPARE(uint(CRC32(7).poly), 0xF4ACFB13u);
        QCOMPARE(uint(CRC32(8).poly), 0x1EDC6F41u);
        QCOMPARE(uint(CRC32(9).poly), 0xA833982Bu);
        QCOMPARE(uint(CRC32(12).init), 0u);
        QCOMPARE(uint(CRC32(14).xorout), 0u);
    }
};

QTEST_APPLESS_MAIN(TestChecksums)
#include "tst_checksums.moc"
