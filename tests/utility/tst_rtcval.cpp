/*
 * Checks TRTCVal, which holds a date, an rtc count of microseconds since that date's midnight and
 * an offset. Timestamps are shown against that base. start fills all three fields from a date-time
 * and an offset. The three display methods turn a timestamp into a wall-clock text, the time
 * elapsed since the offset, and the raw timestamp in seconds. save and load carry the fields
 * through TXmlWriter and TXmlLoader under a named element. Missing or broken parts are checked
 * case by case.
 */
#include <quillon/rtcval.h>
#include <quillon/xmlio.h>

#include <QDateTime>
#include <QLocale>
#include <QtTest>

using namespace NS_UTLib;

class TestRtcVal : public QObject
{
    Q_OBJECT

private slots:
    // A default value takes today's date with zero rtc and offset, and a default TTmElapsed holds
    // -1.
    void defaults()
    {
        const TRTCVal value;
        QCOMPARE(value.date, QDate::currentDate());
        QCOMPARE(value.rtc, 0ULL);
        QCOMPARE(value.offset, 0ULL);
        QCOMPARE(TTmElapsed().value, -1);
    }

    void start()
    {
        TRTCVal value;
        value.start(QDateTime(QDate(2024, 3, 9), QTime(9, 30, 0, 250)), 1000000);
        QCOMPARE(value.date, QDate(2024, 3, 9));
        // Worked: 9 h 30 min is 34200 s, so the rtc is 34200000000 µs plus 250000 µs for the 250
        // ms.
        QCOMPARE(value.rtc, (9ULL * 3600 + 30 * 60) * 1000000 + 250000);
        QCOMPARE(value.offset, 1000000ULL);
    }

    void texts_data()
    {
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<qulonglong>("offset");
        QTest::addColumn<qulonglong>("ts");
        QTest::addColumn<QString>("rtcText");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("original");
        // Traced: the elapsed time is 3500000 - 1000000 = 2.5 s. Added to 9:30:00.250 this gives
        // "9:30:02-750", while the original text shows ts alone as "3.500".
        QTest::newRow("morning") << QTime(9, 30, 0, 250) << 1000000ULL << 3500000ULL << "9:30:02-750"
                                 << "2.500"
                                 << "3.500";
        QTest::newRow("midnight at its own offset") << QTime(0, 0) << 5000ULL << 5000ULL << "0:00:00-000"
                                                    << "0.000"
                                                    << "0.005";
        QTest::newRow("elapsed 1.234") << QTime(12, 0) << 7000000ULL << 8234000ULL << "12:00:01-234"
                                       << "1.234"
                                       << "8.234";
        // The clock text does not wrap at midnight: 23:59:59.999 plus 1 ms reads "24:00:00-000".
        QTest::newRow("past midnight") << QTime(23, 59, 59, 999) << 0ULL << 1000ULL << "24:00:00-000"
                                       << "0.001"
                                       << "0.001";
        // For 999 µs the clock field cuts to "-000", while the elapsed and original texts round to
        // "0.001".
        QTest::newRow("sub-millisecond rounds down") << QTime(1, 2, 3) << 0ULL << 999ULL << "1:02:03-000"
                                                     << "0.001"
                                                     << "0.001";
    }
    void texts()
    {
        QFETCH(QTime, startTime);
        QFETCH(qulonglong, offset);
        QFETCH(qulonglong, ts);
        QFETCH(QString, rtcText);
        QFETCH(QString, elapsed);
        QFETCH(QString, original);
        TRTCVal value;
        value.start(QDateTime(QDate(2024, 1, 1), startTime), offset);
        QCOMPARE(value.getDisplayOfFormatRTC(ts), rtcText);
        QCOMPARE(value.getDisplayOfFormatElapsed(ts), elapsed);
        QCOMPARE(value.getDisplayOfFormatOriginal(ts), original);
    }

    void offsetAndDate()
    {
        TRTCVal value;
        value.start(QDateTime(QDate(2024, 3, 9), QTime(8, 0)), 12345678);
        // 12345678 µs shows as seconds rounded to three decimals, "12.346".
        QCOMPARE(value.getOffsetDisplay(), QStringLiteral("12.346"));
        // The day name comes from the system locale, so the expected text is built the same way
        // and does not assume a language.
        QCOMPARE(value.getDateDisplay(),
                 QStringLiteral("2024/03/09,") + QLocale::system().dayName(QDate(2024, 3, 9).dayOfWeek()));
    }

    void xmlRoundTrip()
    {
        TRTCVal value;
        // The largest 64-bit unsigned offset must be written digit for digit, as the attribute
        // check below confirms.
        value.start(QDateTime(QDate(2023, 12, 31), QTime(23, 1, 2, 3)), Q_UINT64_C(18446744073709551615));
        TXmlWriter writer("r");
        value.save(writer, "tmbase");
        QString text;
        writer.save(text);
        QVERIFY(text.contains("<date"));
        QVERIFY(text.contains("offset=\"18446744073709551615\""));

        TXmlLoader loader(text);
        TRTCVal back;
        back.load(loader, "tmbase");
        QCOMPARE(back.date, value.date);
        QCOMPARE(back.rtc, value.rtc);
        QCOMPARE(back.offset, value.offset);
        // After load the loader stands on the root element "r" again, so further reads start from
        // there.
        QCOMPARE(loader.getTag(), QStringLiteral("r"));
    }

    // An absent tmbase element changes nothing. A tmbase without a date reads rtc, sets a missing
    // offset to 0 and keeps the date. An impossible date such as 30 February replaces the date
    // with an invalid one.
    void loadMissingParts()
    {
        TRTCVal value;
        value.rtc = 5;
        value.offset = 6;
        // The default date is kept so the second load can be shown to leave it alone.
        const QDate today = value.date;
        TXmlLoader none(QString("<r/>"));
        value.load(none, "tmbase");
        QCOMPARE(value.rtc, 5ULL);
        QCOMPARE(value.offset, 6ULL);

        TXmlLoader noDate(QString("<r><tmbase rtc=\"7\"/></r>"));
        value.load(noDate, "tmbase");
        QCOMPARE(value.rtc, 7ULL);
        QCOMPARE(value.offset, 0ULL);
        QCOMPARE(value.date, today);

        TXmlLoader badDate(QString("<r><tmbase><date year=\"2024\" month=\"2\" day=\"30\"/></tmbase></r>"));
        value.load(badDate, "tmbase");
        QVERIFY(!value.date.isValid());
    }
};

QTEST_GUILESS_MAIN(TestRtcVal)
#include "tst_rtcval.moc"
