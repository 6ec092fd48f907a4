/*
 * Checks the static J1939 identifier helpers of TPDUnit against 29-bit identifiers built field by
 * field with ident, mostly through table-driven QTest data functions. The cases cover PGN
 * extraction, the TP.CM and TP.DT identifiers and the way back to the message, the BAM/RTS
 * announcement payload, destination and priority, PGN validity texts and identifier formatting. A
 * last test cross-checks PGN, destination and source against Python's canmatrix and skips when it
 * is missing.
 */
#include <bexwall/pdunit.h>

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using NS_CANDriver::N_j1939::TPDUnit;
using Bytes = QVector<unsigned char>;

// QTest::addColumn and QFETCH can only carry the byte vector once it is a registered metatype.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Priority goes to bits 26-28, the two data-page bits to 24-25, then PF, PS and source. Example:
// ident(6, 0, 0xFE, 0xF1, 0) = 0x18000000 | 0xFE0000 | 0xF100 = 0x18FEF100.
constexpr unsigned int ident(unsigned pri, unsigned dp, unsigned pf, unsigned ps, unsigned sa)
{
    return pri << 26 | dp << 24 | pf << 16 | ps << 8 | sa;
}

} // namespace

class TstPDUnit : public QObject
{
    Q_OBJECT

private slots:
    // PF below 0xF0 makes PS a destination that the PGN drops, so 0xEF/0x21 gives 0xEF00; from
    // 0xF0 on PS belongs to the PGN. Data page 3 adds 0x30000, giving 0x3FEF1.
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

    // The transport identifier keeps priority and source, takes PF 0xEC when the first argument is
    // true and 0xEB when it is false, and puts the given destination into PS.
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

    // Priority and source come from the transport frame, PF and data page from the PGN; PS is the
    // PGN's low byte for PDU2 but the frame's destination for PDU1. Last row: 0x1FECA gives data
    // page 1, PF 0xFE, PS 0xCA under priority 7 and source 0x10.
    void messageFromTransport_data()
    {
        QTest::addColumn<unsigned>("pgn");
        QTest::addColumn<unsigned>("transport");
        QTest::addColumn<unsigned>("message");
        unsigned const dt = ident(6, 0, 0xEB, 0x21, 0x80);
        QTest::newRow("PDU2") << 0xFEF1u << dt << ident(6, 0, 0xFE, 0xF1, 0x80);
        QTest::newRow("PDU1 keeps the destination") << 0xEF00u << dt << ident(6, 0, 0xEF, 0x21, 0x80);
        QTest::newRow("PDU2 with data page")
            << 0x1FECAu << ident(7, 0, 0xEC, 0xFF, 0x10) << ident(7, 1, 0xFE, 0xCA, 0x10);
    }
    void messageFromTransport()
    {
        QFETCH(unsigned, pgn);
        QFETCH(unsigned, transport);
        QFETCH(unsigned, message);
        QCOMPARE(TPDUnit::buildCANidByPGNAndMulpackID(pgn, transport), message);
    }

    // Only eight-byte payloads starting with 0x20 or 0x10 are accepted; the PGN is read from bytes
    // 5-7 low byte first, so 0xCA, 0xFE, 0x01 gives 0x1FECA.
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

    // DA is PS only for PDU1 and 255 from PF 0xF0 up. The last row checks that data page 1 does
    // not leak into the priority bits.
    void destinationAndPriority_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<int>("da");
        QTest::addColumn<int>("prio");
        QTest::newRow("PDU1") << ident(6, 0, 0xEF, 0x21, 0) << 0x21 << 6;
        QTest::newRow("PDU2") << ident(6, 0, 0xFE, 0xF1, 0) << 255 << 6;
        QTest::newRow("PF 0xF0") << ident(3, 0, 0xF0, 0x04, 0x21) << 255 << 3;
        QTest::newRow("priority 0") << ident(0, 1, 0xEA, 0x00, 0xF9) << 0x00 << 0;
    }
    void destinationAndPriority()
    {
        QFETCH(unsigned, id);
        QFETCH(int, da);
        QFETCH(int, prio);
        QCOMPARE(int(TPDUnit::DA(id)), da);
        QCOMPARE(int(TPDUnit::priority(id)), prio);
        unsigned pgn = 0, dest = 0;
        TPDUnit::retvPGNAndDA(pgn, dest, id);
        QCOMPARE(pgn, TPDUnit::getPGNByCANid(id));
        QCOMPARE(int(dest), da);
    }

    // An empty string means valid. PGNs have 18 bits, so 0x3FFFF passes and 0x40000 fails, and a
    // PDU1 PGN needs a zero low byte.
    void pgnValidity_data()
    {
        QTest::addColumn<unsigned>("pgn");
        QTest::addColumn<QString>("message");
        QTest::newRow("too big") << 0x40000u << "pgn is greater than the max value!";
        QTest::newRow("PDU1 with PS") << 0xEF21u << "pgn for PUD1 format is invalid,the PS must be 0!";
        QTest::newRow("PDU1") << 0xEF00u << QString();
        QTest::newRow("PDU2") << 0xF004u << QString();
        QTest::newRow("max") << 0x3FFFFu << QString();
    }
    void pgnValidity()
    {
        QFETCH(unsigned, pgn);
        QFETCH(QString, message);
        QCOMPARE(TPDUnit::isPGNValid(pgn), message);
    }

    // The destination reaches PS only for PDU1; for PGN 0xF004 the low byte 0x04 wins over DA
    // 0x21. Bit 16 of 0x1EA00 becomes data page 1.
    void formatIdentifier_data()
    {
        QTest::addColumn<int>("prio");
        QTest::addColumn<unsigned>("pgn");
        QTest::addColumn<int>("da");
        QTest::addColumn<int>("sa");
        QTest::addColumn<unsigned>("id");
        QTest::newRow("PDU1") << 6 << 0xEF00u << 0x21 << 0x80 << ident(6, 0, 0xEF, 0x21, 0x80);
        QTest::newRow("PDU2 ignores DA") << 3 << 0xF004u << 0x21 << 0 << ident(3, 0, 0xF0, 0x04, 0);
        QTest::newRow("PDU1 data page") << 7 << 0x1EA00u << 0xFF << 0xF9 << ident(7, 1, 0xEA, 0xFF, 0xF9);
    }
    void formatIdentifier()
    {
        QFETCH(int, prio);
        QFETCH(unsigned, pgn);
        QFETCH(int, da);
        QFETCH(int, sa);
        QFETCH(unsigned, id);
        QCOMPARE(TPDUnit::formatToCANid(prio, pgn, da, sa), id);
    }

    // canmatrix's ArbitrationId reads PGN, destination (None for global)
    // and source the same way.
    void canmatrixAgrees()
    {
        QString const python = QStringLiteral("/usr/bin/python3");
        if (!QFileInfo(python).isExecutable())
            QSKIP("no /usr/bin/python3");
        // The sample straddles the PDU1/PDU2 boundary and runs every PF through all four data
        // pages with two priority/PS/source combinations: 9 × 4 × 2 = 72 identifiers.
        QList<unsigned> ids;
        for (unsigned pf : {0x00u, 0x7Fu, 0xEAu, 0xEBu, 0xECu, 0xEFu, 0xF0u, 0xFEu, 0xFFu})
            for (unsigned dp : {0u, 1u, 2u, 3u})
                ids << ident(6, dp, pf, 0x21, 0x80) << ident(3, dp, pf, 0xF1, 0x00);
        // A failed import prints a marker and exits normally, so a missing package is told apart
        // from a broken run; otherwise each stdin line gets PGN, destination with 255 for none,
        // and source.
        QString script = QStringLiteral("import sys\n"
                                        "try:\n from canmatrix import ArbitrationId\n"
                                        "except Exception:\n print('NO-CANMATRIX'); sys.exit(0)\n"
                                        "for line in sys.stdin:\n"
                                        " a = ArbitrationId(id=int(line), extended=True)\n"
                                        " d = a.j1939_destination\n"
                                        " print(a.pgn, 255 if d is None else d, a.j1939_source)\n");
        QProcess proc;
        proc.start(python, {QStringLiteral("-c"), script});
        QVERIFY(proc.waitForStarted());
        for (unsigned id : ids)
            proc.write(QByteArray::number(id) + '\n');
        // The script reads stdin to its end, so without closing it waitForFinished would run into
        // its timeout.
        proc.closeWriteChannel();
        QVERIFY(proc.waitForFinished(60000));
        QList<QByteArray> lines = proc.readAllStandardOutput().trimmed().split('\n');
        if (lines.value(0) == "NO-CANMATRIX")
            QSKIP("python3-canmatrix is not installed");
        QCOMPARE(lines.size(), ids.size());
        for (int i = 0; i < ids.size(); ++i) {
            unsigned const id = ids[i];
            QByteArray const ours = QByteArray::number(TPDUnit::getPGNByCANid(id)) + ' ' +
                                    QByteArray::number(TPDUnit::DA(id)) + ' ' + QByteArray::number(id & 0xFF);
            QCOMPARE(lines[i].trimmed(), ours);
        }
    }
};

// No application object is needed, since nothing here creates widgets.
QTEST_APPLESS_MAIN(TstPDUnit)
#include "tst_pdunit.moc"
