#include <pandrel/bscanrawrecord.h>

#include <QThread>
#include <QtTest>

using namespace NS_Pandrel;

namespace {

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
