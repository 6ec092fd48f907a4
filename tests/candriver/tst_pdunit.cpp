#include <bexwall/pdunit.h>

#include <QtTest>

using NS_CANDriver::N_j1939::TPDUnit;
using Bytes = QVector<unsigned char>;

Q_DECLARE_METATYPE(Bytes)

namespace {

constexpr unsigned int ident(unsigned pri, unsigned dp, unsigned pf, unsigned ps, unsigned sa)
{
    return pri << 26 | dp << 24 | pf << 16 | ps << 8 | sa;
}

} // namespace

class TstPDUnit : public QObject
{
    Q_OBJECT

private slots:
    void pgnOfIdentifier_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<unsigned>("pgn");
        QTest::newRow("PDU2 keeps PS") << ident(6, 0, 0xFE, 0xF1, 0) << 0xFEF1u;
        QTest::newRow("PDU1 drops PS") << ident(6, 0, 0xEF, 0x21, 0) << 0xEF00u;
        QTest::newRow("data pages belong to the PGN") << ident(6, 3, 0xFE, 0xF1, 0) << 0x3FEF1u;
        QTest::newRow("PF 0xF0 is the first PDU2") << ident(3, 0, 0xF0, 0x04, 0x55) << 0xF004u;
        QTest::newRow("TP.CM") << ident(7, 0, 0xEC, 0x20, 0x10) << 0xEC00u;
    }
    void pgnOfIdentifier()
    {
        QFETCH(unsigned, id);
        QFETCH(unsigned, pgn);
        QCOMPARE(TPDUnit::getPGNByCANid(id), pgn);
    }

    void transportIdentifiers()
    {
        unsigned const message = ident(6, 0, 0xFE, 0xF1, 0x80);
        QCOMPARE(TPDUnit::buildMulpackIDByCANid(true, 0x21, message), ident(6, 0, 0xEC, 0x21, 0x80));
        QCOMPARE(TPDUnit::buildMulpackIDByCANid(false, 0x21, message), ident(6, 0, 0xEB, 0x21, 0x80));
        // Data-page bits of the message do not reach the transport frames.
        QCOMPARE(TPDUnit::buildMulpackIDByCANid(true, 0xFF, ident(6, 3, 0xFE, 0xF1, 0x80)),
                 ident(6, 0, 0xEC, 0xFF, 0x80));
        QVERIFY(TPDUnit::isMulDecl(ident(6, 0, 0xEC, 0x21, 0x80)));
        QVERIFY(!TPDUnit::isMulDecl(ident(6, 0, 0xEB, 0x21, 0x80)));
        QVERIFY(TPDUnit::isMulData(ident(6, 0, 0xEB, 0x21, 0x80)));
    }

    void messageFromTransport_data()
    {
        QTest::addColumn<unsigned>("pgn");
        QTest::addColumn<unsigned>("transport");
        QTest::addColumn<unsigned>("message");
        unsigned const dt = ident(6, 0, 0xEB, 0x21, 0x80);
        QTest::newRow("PDU2") << 0xFEF1u << dt << ident(6, 0, 0xFE, 0xF1, 0x80);
        QTest::newRow("PDU1 keeps the destination") << 0xEF00u << dt << ident(6, 0, 0xEF, 0x21, 0x80);
        QTest::newRow("PDU2 with data page") << 0x1FECAu << ident(7, 0, 0xEC, 0xFF, 0x10)
                                             << ident(7, 1, 0xFE, 0xCA, 0x10);
    }
    void messageFromTransport()
    {
        QFETCH(unsigned, pgn);
        QFETCH(unsigned, transport);
        QFETCH(unsigned, message);
        QCOMPARE(TPDUnit::buildCANidByPGNAndMulpackID(pgn, transport), message);
    }

    void announcement_data()
    {
        QTest::addColumn<Bytes>("data");
        QTest::addColumn<bool>("result");
        QTest::addColumn<unsigned>("pgn");
        QTest::newRow("BAM") << Bytes{0x20, 0x0E, 0x00, 0x02, 0xFF, 0xF1, 0xFE, 0x00} << true << 0xFEF1u;
        QTest::newRow("RTS") << Bytes{0x10, 0x14, 0x00, 0x03, 0xFF, 0xCA, 0xFE, 0x01} << true << 0x1FECAu;
        QTest::newRow("CTS") << Bytes{0x11, 0x0E, 0x00, 0x02, 0xFF, 0xF1, 0xFE, 0x00} << false << 0xAAu;
        QTest::newRow("7 bytes") << Bytes{0x20, 0x0E, 0x00, 0x02, 0xFF, 0xF1, 0xFE} << false << 0xAAu;
    }
    void announcement()
    {
        QFETCH(Bytes, data);
        QFETCH(bool, result);
        QFETCH(unsigned, pgn);
        unsigned got = 0xAA; // untouched unless announced
        QCOMPARE(TPDUnit::numOfMulPDUnit(data, got), result);
        QCOMPARE(got, pgn);
    }
};

QTEST_APPLESS_MAIN(TstPDUnit)
#include "tst_pdunit.moc"
