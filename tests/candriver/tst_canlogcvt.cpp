// The log convert dialog driven headless, end to end through log files:
// what a conversion writes, the pickup step, the failures and the progress
// shown.

#include <bexwall/canlogadjustdialog.h>
#include <bexwall/canlogcvtdialog.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logunifycontrol.h>

#include "../framework/catchapp.h"
#include "../framework/modalhelper.h"
#include "logtestutil.h"

#include <pandrel/bscanrawrecord.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::CANMSG_DRCT_TX;
using NS_Pandrel::RBscanRawrecord;
using NS_Pandrel::TBscanRawpack;

using TRates = QMap<qint32, quint32>;

namespace {

// The cast holds because main builds a TCatchApp. Its errors, infos and parents lists record the
// messages the dialogs raise, so the tests can check them.
TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

// Frames from 1.5 s on, with an error frame and bus statistics among them.
RBscanRawrecord sourceRecord()
{
    // The record has a bit rate for channel 0 only and no start time. It holds five entries: three
    // frames, an error record and a statistics record. The first frame is stamped 1500000.
    RBscanRawrecord record;
    record.bitRates.insert(0, 500000);
    record.frames = {
        makeFrame(0x1A3, false, 1500000, 0, CANMSG_DRCT_RX, 2, "0102"),       makeErrorRecord(1600000, 0),
        makeFrame(0x18FEF100, true, 1700000, 1, CANMSG_DRCT_TX, 3, "AABBCC"), makeStatisticsRecord(1800000, 0),
        makeFrame(0x1A3, false, 2500000, 0, CANMSG_DRCT_RX, 1, "03"),
    };
    return record;
}

QStringList csvRows(QString const& path)
{
    // Header and comment lines are dropped, so the count and the indices refer to frame rows only.
    QStringList rows = fileLines(path);
    // Frame rows begin with their identifier.
    return rows.filter(QRegularExpression(QStringLiteral("^0x")));
}

} // namespace

// m_dir lasts for the whole run. initTestCase writes source.qzt and source.blf there, and later
// slots read them, so it must run first, which Qt guarantees.
class TstCANLogCvt : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_source;

    QString path(QString const& name) const { return m_dir.filePath(name); }

    // Method index 0 is "convert all" and index 1 is "pickup", as the form slot checks.
    void fill(TCANLogCvtDialog& dialog, QString const& source, QString const& target, int method = 0)
    {
        dialog.m_pLEPathOriginal->setText(QDir::toNativeSeparators(source));
        dialog.m_pLEPathTarget->setText(QDir::toNativeSeparators(target));
        dialog.m_pCBCvtMethod->setCurrentIndex(method);
    }

    // The pickup's adjust dialog, when it opens, keeps only the frames on CAN2.
    static void pickChannelTwoNext()
    {
        // This must be called before Convert is clicked, because the adjust dialog opens modally
        // inside the conversion.
        onNextModal([](QWidget* widget) {
            auto* adjust = qobject_cast<TCANLogAdjustDialog*>(widget);
            QVERIFY(adjust);
            adjust->m_pBNDoselCH2->click();
            adjust->m_pBNOK->click();
        });
    }

private slots:
    void initTestCase()
    {
        // The save functions return an empty string on success, so each save is compared with
        // QString().
        QVERIFY(m_dir.isValid());
        m_source = path(QStringLiteral("source.qzt"));
        QCOMPARE(TLogQZTFormat::save(sourceRecord(), TBrVal(sourceRecord()), m_source, nullptr), QString());
        // A BLF file holds no bit rates.
        QCOMPARE(
            TLogUnifyControl::save(sourceRecord(), TBrVal(sourceRecord()), path(QStringLiteral("source.blf")), nullptr),
            QString());
    }

    void init()
    {
        // infos is cleared before each slot, so the info comparisons see only that slot's
        // messages.
        app()->take();
        app()->infos.clear();
    }

    void form()
    {
        TCANLogCvtDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("can log cvt dialog"));
        QCOMPARE(dialog.m_pCBCvtMethod->count(), 2);
        QCOMPARE(dialog.m_pCBCvtMethod->itemText(0), QStringLiteral("convert all"));
        QCOMPARE(dialog.m_pCBCvtMethod->itemText(1), QStringLiteral("pickup"));
        // The display line is read-only output and the progress bar starts at 0.
        QVERIFY(!dialog.m_pLEDisplay->isEnabled());
        QCOMPARE(dialog.m_pPBForward->value(), 0);
    }

    void qztToCsv()
    {
        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("all.csv"));
        fill(dialog, m_source, target);
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        // Reserved records are left out; the times start at 0.
        QStringList const rows = csvRows(target);
        QCOMPARE(rows.size(), 3);
        QVERIFY2(rows[0].startsWith(QStringLiteral("0x1A3,st,0,1,Rx,")), qPrintable(rows[0]));
        QVERIFY2(rows[1].startsWith(QStringLiteral("0x18FEF100,ex,200000,2,Tx,")), qPrintable(rows[1]));
        QVERIFY2(rows[2].startsWith(QStringLiteral("0x1A3,st,1000000,1,Rx,")), qPrintable(rows[2]));
    }

    void unknownSuffixWritesOwnText()
    {
        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("plain.txt"));
        fill(dialog, m_source, target);
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        // An unknown suffix is written in the program's own text format, so the QZT reader loads
        // it. All five entries, reserved ones included, survive. The last stamp is rebased to
        // 1000000 and the bit rate carries over.
        RBscanRawrecord back;
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, target, nullptr), QString());
        QCOMPARE(back.frames.size(), 5);
        QCOMPARE(back.frames.first().timestamp, 0);
        QCOMPARE(back.frames.last().timestamp, 1000000);
        QCOMPARE(back.bitRates.value(0), 500000u);
    }

    void pickupCancelled()
    {
        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("cancelled.csv"));
        fill(dialog, m_source, target, 1);
        // Rejecting the adjust dialog ends the conversion quietly: no file is written and no
        // message is shown.
        onNextModal([](QWidget* adjust) {
            QVERIFY(qobject_cast<TCANLogAdjustDialog*>(adjust));
            static_cast<QDialog*>(adjust)->reject();
        });
        dialog.m_pBNConvert->click();
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos, QStringList());
    }

    void pickupAccepted()
    {
        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("picked.csv"));
        fill(dialog, m_source, target, 1);
        pickChannelTwoNext(); // only the extended frame on CAN2
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        // Only the extended CAN2 frame is kept. Being first now, its stamp is rebased to 0.
        QStringList const rows = csvRows(target);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith(QStringLiteral("0x18FEF100,ex,0,2,Tx,")), qPrintable(rows[0]));
    }

    // A log's start is the moment of its stamp 0: the converted log starts
    // at its first frame, so its start moves by what the stamps lose and
    // every frame keeps its time (start plus stamp), with a pickup too.
    void convertKeepsEachFramesTime_data()
    {
        // The shift is the first kept frame's stamp in milliseconds: 1500000 becomes 1500 for
        // convert all, and 1700000 becomes 1700 for the pickup.
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("shiftMs");
        QTest::newRow("convert all") << 0 << 1500;
        QTest::newRow("pickup") << 1 << 1700; // only the extended frame on CAN2, at 1.7 s
    }
    void convertKeepsEachFramesTime()
    {
        QFETCH(int, method);
        QFETCH(int, shiftMs);
        QDateTime const start(QDate(2024, 3, 1), QTime(12, 0, 0));
        RBscanRawrecord record = sourceRecord();
        record.startTime = start;
        QString const source = path(QStringLiteral("dated.qzt"));
        // A separate dated source is used because sourceRecord sets no start.
        QCOMPARE(TLogQZTFormat::save(record, TBrVal(record), source, nullptr), QString());

        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("dated_%1.qzt").arg(method));
        fill(dialog, source, target, method);
        if (method == 1)
            pickChannelTwoNext();
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        RBscanRawrecord back;
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, target, nullptr), QString());
        QCOMPARE(back.frames.first().timestamp, 0);
        QCOMPARE(back.startTime, start.addMSecs(shiftMs));
    }

    // Every frame keeps the moment it came to the microsecond through a
    // conversion: logs as the live writer makes them (headed with the first
    // record's moment, stamps from the adapter's start at 570 s), and an
    // ASC log whose first frame lies 1205.870800 s after its start, into the
    // formats that hold a date. The converted log starts below 1 ms.
    void keepsEachFramesMoment_data()
    {
        // Three sources times four targets use convert all, and two more rows use the pickup.
        // mid(1, 1) keeps only the second expected moment, the one of the CAN2 frame.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("method");
        QTest::addColumn<QList<qint64>>("moments");
        QString const ownText = QStringLiteral("converts_late_by_uptime.qzt");
        QString const ownBinary = QStringLiteral("converts_late_by_uptime.qzb");
        QString const asc = QStringLiteral("sub_ms_start_lost_in_blf.asc");
        for (char const* target : {".asc", ".blf", ".qzt", ".qzb"}) {
            QTest::addRow("own text to %s", target) << ownText << QString(target) << 0 << uptimeFixtureTimes();
            QTest::addRow("own binary to %s", target) << ownBinary << QString(target) << 0 << uptimeFixtureTimes();
            QTest::addRow("ASC to %s", target) << asc << QString(target) << 0 << subMsFixtureTimes();
        }
        // Only the frame on CAN2.
        QTest::newRow("own text to .asc, pickup") << ownText << ".asc" << 1 << uptimeFixtureTimes().mid(1, 1);
        QTest::newRow("ASC to .blf, pickup") << asc << ".blf" << 1 << subMsFixtureTimes().mid(1, 1);
    }
    void keepsEachFramesMoment()
    {
        QFETCH(QString, source);
        QFETCH(QString, suffix);
        QFETCH(int, method);
        QFETCH(QList<qint64>, moments);
        TCANLogCvtDialog dialog;
        // The data tag with spaces turned into underscores names the target. For example, "own
        // text to .asc" gives "moments_own_text_to_.asc.asc", so every row writes its own file.
        QString const target =
            path(QStringLiteral("moments_%1").arg(QTest::currentDataTag()).replace(' ', '_')) + suffix;
        fill(dialog, logFixture(source), target, method);
        if (method == 1)
            pickChannelTwoNext();
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        RBscanRawrecord back;
        // TLogUnifyControl loads by the target's suffix, so every format is read back through the
        // same call.
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, target, nullptr), QString());
        QCOMPARE(calendarTimes(back), moments);
        // The first stamp must fall in [0, 1000), that is, below 1 ms.
        QVERIFY2(back.frames.first().timestamp >= 0 && back.frames.first().timestamp < 1000,
                 qPrintable(QString::number(back.frames.first().timestamp)));
    }

    // The converted log names the bit rates its source names, and none
    // where the source has none: ASC and BLF logs carry none, and a CSV log
    // writes 0 for a channel without one.
    void bitRatesAreTheSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<TRates>("rates");
        TRates const none;
        TRates const ownText{{0, 500000}, {1, 250000}};
        // The CSV fixture gives channel 0 a rate of zero. That counts as no rate, so only channel
        // 1 remains.
        TRates const csv{{1, 250000}};
        for (char const* target : {".qzt", ".qzb"}) {
            QTest::addRow("ASC to %s", target) << logFixture("sub_ms_start_lost_in_blf.asc") << target << none;
            QTest::addRow("BLF to %s", target) << path("source.blf") << target << none;
            QTest::addRow("CSV to %s", target) << logFixture("bit_rate_zero_is_none.csv") << target << csv;
            QTest::addRow("own text to %s", target) << logFixture("converts_late_by_uptime.qzt") << target << ownText;
        }
    }
    void bitRatesAreTheSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, suffix);
        QFETCH(TRates, rates);
        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("rates_%1").arg(QTest::currentDataTag()).replace(' ', '_')) + suffix;
        fill(dialog, source, target);
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        // The own text format writes one header line per rate, with the channel counted from 1:
        // {1, 250000} becomes "# brval,2=250000". QMap iterates in ascending key order, so the
        // expected lines come out in file order.
        if (suffix == QLatin1String(".qzt")) {
            QStringList expected;
            for (auto it = rates.cbegin(); it != rates.cend(); ++it)
                expected << QStringLiteral("# brval,%1=%2").arg(it.key() + 1).arg(it.value());
            QCOMPARE(fileLines(target).filter(QStringLiteral("brval")), expected);
        }
        RBscanRawrecord back;
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, target, nullptr), QString());
        // Reading the file back must give the same map, with no rate where the source had none.
        QCOMPARE(back.bitRates, rates);
        QVERIFY(!back.frames.isEmpty());
    }

    void parseErrorShowsReaderText()
    {
        QString const broken = path(QStringLiteral("broken.qzt"));
        // Damaged before its last line, which damage there would cut.
        QVERIFY(writeBytes(broken, "###PELWIN\nthis is no log line\n## more\n"));
        RBscanRawrecord probe;
        // The reader's own message is fetched first, so the test can check that the dialog passes
        // it on unchanged.
        QString const readerText = TLogQZTFormat::load(probe, PASS_LOGFILTER_ALL, broken, nullptr);
        QVERIFY(!readerText.isEmpty());

        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("never.csv"));
        fill(dialog, broken, target);
        dialog.m_pBNConvert->click();
        // The error is parented to the dialog, and nothing is written.
        QCOMPARE(app()->errors, QStringList({readerText}));
        QCOMPARE(app()->parents, QList<QWidget*>({&dialog}));
        QVERIFY(!QFileInfo::exists(target));
    }

    // A source cut inside its last line (a crash, a full disk) converts
    // every entry before the cut, and the message says it was cut.
    void cutSourceConverts()
    {
        QString const cut = path(QStringLiteral("cut.qzt"));
        QByteArray const bytes = fileBytes(m_source);
        // Into the identifier of the last line, before its kind letter.
        int const last = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
        int const kind = bytes.indexOf('s', bytes.indexOf(" 1 ", last) + 3);
        QVERIFY(last > 0 && kind > last);
        QVERIFY(writeBytes(cut, bytes.left(kind)));

        TCANLogCvtDialog dialog;
        QString const target = path(QStringLiteral("fromcut.qzt"));
        fill(dialog, cut, target);
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos,
                 QStringList({"convert finished\nlog file is cut short: every entry before the cut is read"}));
        RBscanRawrecord back;
        QCOMPARE(TLogQZTFormat::load(back, PASS_LOGFILTER_ALL, target, nullptr), QString());
        // Only the cut entry is lost: five entries become four. The info gains a second line about
        // the cut.
        QCOMPARE(back.frames.size(), sourceRecord().frames.size() - 1);
    }

    void missingPaths_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // An empty path on either side, or paths of only blanks, all raise the same error.
        QTest::newRow("no source") << QString() << QStringLiteral("x.csv");
        QTest::newRow("no target") << QStringLiteral("x.qzt") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral(" \t");
    }

    void missingPaths()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        TCANLogCvtDialog dialog;
        dialog.m_pLEPathOriginal->setText(source);
        dialog.m_pLEPathTarget->setText(target);
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->errors, QStringList({"Please set valid file path!"}));
        QCOMPARE(app()->parents, QList<QWidget*>({&dialog}));
    }

    void saveProgress()
    {
        RBscanRawrecord record;
        // There are 250 frames with distinct identifiers, stamped 1000 apart, and saved with no
        // bit rates.
        for (int i = 0; i < 250; ++i)
            record.frames << makeFrame(0x100 + i, false, 1000 * i, 0, CANMSG_DRCT_RX, 1, "01");
        QString const source = path(QStringLiteral("many.qzt"));
        QCOMPARE(TLogQZTFormat::save(record, TBrVal(), source, nullptr), QString());

        TCANLogCvtDialog dialog;
        fill(dialog, source, path(QStringLiteral("many.asc")));
        QStringList shown;
        QList<int> maxima;
        // The lambda captures locals by reference. The dialog is destroyed at the end of the slot,
        // which ends the connection before those locals go.
        connect(dialog.m_pLEDisplay, &QLineEdit::textChanged, this, [&](QString const& text) {
            shown << text;
            maxima << dialog.m_pPBForward->maximum();
        });
        dialog.m_pBNConvert->click();
        QCOMPARE(app()->infos, QStringList({"convert finished"}));
        QStringList const saving = shown.filter(QStringLiteral("save count"));
        // The save count is shown at 0, after every 100 entries, and at the end, so 250 gives four
        // texts.
        QCOMPARE(saving, QStringList({"save count  0", "save count  100", "save count  200", "save count  250"}));
        QCOMPARE(maxima.last(), 250);
        QCOMPARE(dialog.m_pPBForward->maximum(), 250);
        QCOMPARE(dialog.m_pPBForward->value(), 250);
        // The load showed its count of records read.
        QVERIFY2(shown.first().startsWith(QStringLiteral("read in ")), qPrintable(shown.join('|')));
    }
};

int main(int argc, char** argv)
{
    // Unlike the adjust tests, no option file is removed here.
    TCatchApp application(argc, argv, 0, QStringLiteral("canlogcvt"));
    TstCANLogCvt test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canlogcvt.moc"
