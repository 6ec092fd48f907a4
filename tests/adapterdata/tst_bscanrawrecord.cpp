/*
 * Checks RBscanRawrecord, a recording that holds header values, user texts, bit rates, frames and
 * a start time. Clearing must reset every field and restamp the start time to a later moment. The
 * start time can be shifted by how far a picked frame list begins after the recorded one. Copies
 * must not share frames or bit rates with their source.
 */
#include <pandrel/bscanrawrecord.h>

#include <QThread>
#include <QtTest>

using namespace NS_Pandrel;

namespace {

// Builds a default record with only its timestamp set, which is all the timing tests look at.
TBscanRawpack at(qint64 timestamp)
{
    TBscanRawpack f;
    f.timestamp = timestamp;
    return f;
}

} // namespace

class TestBscanRawrecord : public QObject
{
    Q_OBJECT

private slots:
    void clearResets()
    {
        RBscanRawrecord r;
        r.version = 1.5;
        r.appName = QStringLiteral("writer");
        r.appVersion = 2.0;
        r.extraText = QStringLiteral("x");
        r.userTexts << QStringLiteral("comment");
        r.bitRates.insert(0, 500000);
        r.frames << at(1) << at(2);
        QDateTime const before = r.startTime;
        // The pause lets the clock advance, so the restamped start time can be strictly later than
        // before.
        QThread::msleep(5);
        r.clear();
        QCOMPARE(r.version, 0.0);
        QVERIFY(r.appName.isEmpty());
        QCOMPARE(r.appVersion, 0.0);
        QVERIFY(r.extraText.isEmpty());
        QVERIFY(r.userTexts.isEmpty());
        QVERIFY(r.bitRates.isEmpty());
        QVERIFY(r.frames.isEmpty());
        QVERIFY(r.startTime > before);

        QDateTime const first = r.startTime;
        QThread::msleep(5);
        r.clear();
        QVERIFY(r.startTime > first);
    }

    void pickedStart_data()
    {
        QTest::addColumn<QVector<qint64>>("recorded");
        QTest::addColumn<QVector<qint64>>("picked");
        QTest::addColumn<qint64>("shiftMs");
        QTest::newRow("empty pick") << QVector<qint64>{1000, 2000} << QVector<qint64>{} << qint64(0);
        QTest::newRow("nothing recorded") << QVector<qint64>{} << QVector<qint64>{5000} << qint64(0);
        // The pick starts 3500 - 1000 = 2500 units after the recording, which the row name reads
        // as microseconds. The shift comes out as 2 ms, so only whole milliseconds are kept and
        // the remainder is dropped.
        QTest::newRow("2500 us later is 2 ms")
            << QVector<qint64>{1000, 9000} << QVector<qint64>{3500, 9000} << qint64(2);
        QTest::newRow("same first frame") << QVector<qint64>{1000} << QVector<qint64>{1000} << qint64(0);
        // A pick starting earlier than the recording gives no shift rather than a negative one; an
        // empty pick or an empty recording also gives none.
        QTest::newRow("pick starts before the recording")
            << QVector<qint64>{5000} << QVector<qint64>{4000} << qint64(0);
        QTest::newRow("an hour later") << QVector<qint64>{0} << QVector<qint64>{3600000000LL} << qint64(3600000);
    }
    void pickedStart()
    {
        QFETCH(QVector<qint64>, recorded);
        QFETCH(QVector<qint64>, picked);
        QFETCH(qint64, shiftMs);
        RBscanRawrecord r;
        r.startTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
        for (qint64 t : recorded)
            r.frames << at(t);
        QVector<TBscanRawpack> pick;
        for (qint64 t : picked)
            pick << at(t);
        QCOMPARE(r.correctDatetimeByPickupAdjusted(pick), r.startTime.addMSecs(shiftMs));
    }

    // Changes to the copy's frame list, to one of its frames' data bytes and to a bit rate must
    // not reach the source.
    void copyIsIndependent()
    {
        RBscanRawrecord source;
        source.frames << at(1);
        source.bitRates.insert(1, 250000);
        RBscanRawrecord copy = source;
        copy.frames << at(2) << at(3);
        copy.frames[0].data[0] = 0x55;
        copy.bitRates.insert(1, 125000);
        QCOMPARE(source.frames.size(), 1);
        QCOMPARE(source.frames[0].data[0], quint8(0));
        QCOMPARE(source.bitRates.value(1), 250000u);
    }
};

QTEST_APPLESS_MAIN(TestBscanRawrecord)
#include "tst_bscanrawrecord.moc"
