// The log merge dialog driven headless, end to end through log files: the
// merged times, what the boxes keep, the bit rates, the list operations and
// the failures, with the busy cursor taken back on every way out.

#include <bexwall/canlogmergedialog.h>
#include <bexwall/logbinformat.h>
#include <bexwall/logqztformat.h>
#include <bexwall/logunifycontrol.h>

#include "../framework/catchapp.h"
#include "../framework/modalhelper.h"
#include "framelimit.h"
#include "limitedchild.h"
#include "logtestutil.h"

#include <pandrel/bscanrawrecord.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_CANDriver;
using NS_Pandrel::CANMSG_DRCT_RX;
using NS_Pandrel::RBscanRawrecord;
using NS_Pandrel::TBscanRawpack;

using Stamps = QList<qint64>;

namespace {

// The static_cast holds only because main creates a TCatchApp. The tests read its errors, infos
// and parents lists.
TCatchApp* app()
{
    return static_cast<TCatchApp*>(NS_GvxClass::TApplication::inst());
}

// A standard frame on channel 0, received, with one data byte, 01.
TBscanRawpack frameAt(qint64 timestamp, quint32 id = 0x100)
{
    return makeFrame(id, false, timestamp, 0, CANMSG_DRCT_RX, 1, "01");
}

RBscanRawrecord recordOf(Stamps const& stamps)
{
    RBscanRawrecord record;
    for (qint64 const stamp : stamps)
        record.frames << frameAt(stamp);
    return record;
}

Stamps stampsOf(RBscanRawrecord const& record)
{
    Stamps result;
    for (TBscanRawpack const& frame : record.frames)
        result << frame.timestamp;
    return result;
}

// The first-column text of each top-level row, in list order.
QStringList listed(TCANLogMergeDialog const& dialog)
{
    QStringList result;
    for (int i = 0; i < dialog.m_pTWDisplay->topLevelItemCount(); ++i)
        result << dialog.m_pTWDisplay->topLevelItem(i)->text(0);
    return result;
}

} // namespace

class TstCANLogMerge : public QObject
{
    Q_OBJECT

private:
    // Shared by every test. m_files gives each input a distinct name: in0, in1 and so on.
    QTemporaryDir m_dir;
    int m_files = 0;

    // A log of the record in the own binary form, which keeps stamps exactly.
    QString logOf(RBscanRawrecord const& record, QString const& suffix = QStringLiteral(".qzb"))
    {
        // A ".qzt" suffix writes the text form and any other suffix writes the binary form. Both
        // take the rates from the record.
        QString const file = m_dir.filePath(QStringLiteral("in%1%2").arg(m_files++).arg(suffix));
        QString const error = suffix == QLatin1String(".qzt")
                                  ? TLogQZTFormat::save(record, TBrVal(record), file, nullptr)
                                  : TLogBINFormat::save(record, TBrVal(record), file, nullptr);
        // Only a warning here; a failed write shows up later in the merge checks.
        if (!error.isEmpty())
            qWarning() << error;
        return file;
    }

    // Rows are added straight into the tree with native separators, bypassing the add button and
    // its file dialog.
    void list(TCANLogMergeDialog& dialog, QStringList const& files)
    {
        for (QString const& file : files)
            (new QTreeWidgetItem(dialog.m_pTWDisplay))->setText(0, QDir::toNativeSeparators(file));
    }

    // Reads the output with the binary loader whatever its suffix, so the callers use it on ".qzb"
    // outputs.
    RBscanRawrecord merged(QString const& out)
    {
        RBscanRawrecord record;
        QString const error = TLogBINFormat::load(record, PASS_LOGFILTER_ALL, out, nullptr);
        if (!error.isEmpty())
            qWarning() << error;
        return record;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        // Each test starts with no collected info texts, so the exact comparisons see only its own
        // messages.
        app()->take();
        app()->infos.clear();
    }

    // After every test, the busy cursor set during a merge must be gone, on success and on failure
    // alike.
    void cleanup() { QCOMPARE(QGuiApplication::overrideCursor(), nullptr); }

    void form()
    {
        TCANLogMergeDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("CAN Log filer merge Dialog"));
        QCOMPARE(dialog.m_pTWDisplay->columnCount(), 1);
        QCOMPARE(dialog.m_pTWDisplay->headerItem()->text(0), QStringLiteral("can log file path"));
        // The gap defaults to 10 ms, within 1..99999.
        QCOMPARE(dialog.m_pSBFileGapInterval->value(), 10);
        QCOMPARE(dialog.m_pSBFileGapInterval->minimum(), 1);
        QCOMPARE(dialog.m_pSBFileGapInterval->maximum(), 99999);
        QCOMPARE(dialog.m_pSBFileGapInterval->suffix(), QStringLiteral(" ms"));
        QVERIFY(dialog.m_pBNResetTimestamp->isChecked());
        QVERIFY(!dialog.m_pBNKeepBusinfo->isChecked());
        QVERIFY(!dialog.m_pBNKeepErrpack->isChecked());
        QVERIFY(dialog.m_pBNMerge->isDefault());
        QVERIFY(dialog.isModal());
    }

    void timing_data()
    {
        QTest::addColumn<QList<Stamps>>("files");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<int>("gap");
        QTest::addColumn<Stamps>("expected");
        QList<Stamps> const twoFiles{{5000000, 5010000}, {2000000, 2004000}};
        // With reset and a 10 ms gap, the first file starts at 10000 and keeps its 10000 step,
        // giving 10000 and 20000. The second file starts one gap later at 30000 and keeps its 4000
        // step, giving 34000.
        QTest::newRow("reset") << twoFiles << true << 10 << Stamps{10000, 20000, 30000, 34000};
        // Without reset, the first file keeps its own stamps, and the second starts 10000 after
        // 5010000.
        QTest::newRow("no reset") << twoFiles << false << 10 << Stamps{5000000, 5010000, 5020000, 5024000};
        // A backward stamp takes its predecessor's time; the next frame is
        // measured from the larger stamp.
        QTest::newRow("backward") << QList<Stamps>{{1000000, 1005000, 1001000, 1007000}} << true << 3
                                  << Stamps{3000, 8000, 8000, 10000};
        // An empty first file: the second is treated as the first.
        QTest::newRow("empty first") << QList<Stamps>{{}, {7000000, 7000500}} << true << 2 << Stamps{2000, 2500};
        // Without reset, the second file, now treated as the first, keeps its own stamps.
        QTest::newRow("empty first, no reset")
            << QList<Stamps>{{}, {7000000, 7000500}} << false << 2 << Stamps{7000000, 7000500};
        // The empty middle file adds no gap of its own: 50 lands one gap, 1000, after 200, at
        // 1200.
        QTest::newRow("empty between") << QList<Stamps>{{100, 200}, {}, {50}} << false << 1 << Stamps{100, 200, 1200};
    }

    void timing()
    {
        QFETCH(QList<Stamps>, files);
        QFETCH(bool, reset);
        QFETCH(int, gap);
        QFETCH(Stamps, expected);
        TCANLogMergeDialog dialog;
        QStringList paths;
        for (Stamps const& stamps : files)
            paths << logOf(recordOf(stamps));
        list(dialog, paths);
        dialog.m_pBNResetTimestamp->setChecked(reset);
        dialog.m_pSBFileGapInterval->setValue(gap);
        QString const out = m_dir.filePath(QStringLiteral("timing.qzb"));
        // The merge returns true and reports "Merger finished!" as an info.
        QVERIFY(dialog.doCsavDoucment(out));
        QCOMPARE(app()->infos, QStringList({"Merger finished!"}));
        QCOMPARE(stampsOf(merged(out)), expected);
    }

    // The merged log starts where its first file does: that file's frames
    // keep the moments they came, to the microsecond, also when the stamps
    // start again at the gap (the part of a millisecond stays in them).
    void firstFileKeepsItsMoments_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QList<qint64>>("moments");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("firstStamp");
        for (char const* suffix : {".qzb", ".asc", ".blf"}) {
            QTest::addRow("own text, reset, %s", suffix)
                << "converts_late_by_uptime.qzt" << uptimeFixtureTimes() << true << QString(suffix) << qint64(10000);
            QTest::addRow("own text, %s", suffix) << "converts_late_by_uptime.qzt" << uptimeFixtureTimes() << false
                                                  << QString(suffix) << qint64(570000000);
            // 10800 is the 10000 gap plus the 800 below a millisecond that the ASC file's start
            // carries.
            QTest::addRow("ASC, reset, %s", suffix)
                << "sub_ms_start_lost_in_blf.asc" << subMsFixtureTimes() << true << QString(suffix) << qint64(10800);
            QTest::addRow("ASC, %s", suffix) << "sub_ms_start_lost_in_blf.asc" << subMsFixtureTimes() << false
                                             << QString(suffix) << qint64(1205870800);
        }
    }
    void firstFileKeepsItsMoments()
    {
        QFETCH(QString, first);
        QFETCH(QList<qint64>, moments);
        QFETCH(bool, reset);
        QFETCH(QString, suffix);
        QFETCH(qint64, firstStamp);
        TCANLogMergeDialog dialog;
        // A second binary input follows, which accounts for the two extra frames.
        list(dialog, {logFixture(first), logOf(recordOf({2000000, 2004000}))});
        dialog.m_pBNResetTimestamp->setChecked(reset);
        QString const out = m_dir.filePath(QStringLiteral("moments") + suffix);
        QVERIFY(dialog.doCsavDoucment(out));
        RBscanRawrecord result;
        QCOMPARE(TLogUnifyControl::load(result, PASS_LOGFILTER_ALL, out, nullptr), QString());
        QCOMPARE(result.frames.size(), moments.size() + 2);
        QCOMPARE(result.frames.first().timestamp, firstStamp);
        // Only the first file's frames are compared by their calendar times.
        QCOMPARE(calendarTimes(result).mid(0, moments.size()), moments);
    }

    void keepBoxes_data()
    {
        QTest::addColumn<bool>("businfo");
        QTest::addColumn<bool>("errpack");
        QTest::addColumn<QList<quint32>>("kept");
        QTest::newRow("frames only") << false << false << QList<quint32>({0, 0});
        // The top three identifier bits are compared. 0x80000000 survives only with the businfo
        // box checked, and 0xE0000000 only with the errpack box.
        QTest::newRow("businfo") << true << false << QList<quint32>({0, 0x80000000u, 0});
        QTest::newRow("errpack") << false << true << QList<quint32>({0, 0xE0000000u, 0});
        QTest::newRow("both") << true << true << QList<quint32>({0, 0x80000000u, 0xE0000000u, 0});
    }

    void keepBoxes()
    {
        QFETCH(bool, businfo);
        QFETCH(bool, errpack);
        QFETCH(QList<quint32>, kept);
        RBscanRawrecord record;
        // Five records go in, and in no row do all five come out.
        record.frames = {frameAt(1000), makeStatisticsRecord(2000, 0), makeErrorRecord(3000, 0),
                         makeRecord(NS_Pandrel::BSCAN_ID_CSTS, "0000000000000000", 8, 0, 3500), frameAt(4000)};
        TCANLogMergeDialog dialog;
        list(dialog, {logOf(record)});
        dialog.m_pBNKeepBusinfo->setChecked(businfo);
        dialog.m_pBNKeepErrpack->setChecked(errpack);
        QString const out = m_dir.filePath(QStringLiteral("boxes.qzb"));
        QVERIFY(dialog.doCsavDoucment(out));
        QList<quint32> got;
        for (TBscanRawpack const& frame : merged(out).frames)
            got << (frame.id & 0xE0000000u);
        QCOMPARE(got, kept);
    }

    void firstBitRateWins()
    {
        RBscanRawrecord first = recordOf({1000});
        first.bitRates.insert(0, 500000);
        RBscanRawrecord second = recordOf({2000});
        second.bitRates.insert(0, 250000);
        second.bitRates.insert(1, 125000);
        TCANLogMergeDialog dialog;
        list(dialog, {logOf(first), logOf(second)});
        QString const out = m_dir.filePath(QStringLiteral("rates.qzb"));
        QVERIFY(dialog.doCsavDoucment(out));
        RBscanRawrecord const result = merged(out);
        // Channel 0's rate comes from the first file. Channel 1, set only in the second file, is
        // still taken from there.
        QCOMPARE(result.bitRates.value(0), 500000u);
        QCOMPARE(result.bitRates.value(1), 125000u);
    }

    void emptyListAsks()
    {
        TCANLogMergeDialog dialog;
        dialog.show();
        dialog.m_pBNMerge->click();
        // With an empty list the merge is refused. The error is parented to the dialog, and the
        // dialog stays open.
        QCOMPARE(app()->errors, QStringList({"please selct merge document!"}));
        QCOMPARE(app()->parents, QList<QWidget*>({&dialog}));
        QVERIFY(dialog.isVisible());
    }

    void failingLoadWritesNothing()
    {
        QString const good = logOf(recordOf({1000, 2000}), QStringLiteral(".qzt"));
        QString const broken = m_dir.filePath(QStringLiteral("broken.qzt"));
        // Damaged before its last line, which damage there would cut.
        QVERIFY(writeBytes(broken, "###PELWIN\nnot a log line at all\n## more\n"));
        RBscanRawrecord probe;
        // The reader's own message for the broken file, which the merge must pass on unchanged.
        QString const readerText = TLogQZTFormat::load(probe, PASS_LOGFILTER_ALL, broken, nullptr);
        QVERIFY(!readerText.isEmpty());

        TCANLogMergeDialog dialog;
        list(dialog, {good, broken, good});
        QString const out = m_dir.filePath(QStringLiteral("never.qzt"));
        QVERIFY(!dialog.doCsavDoucment(out));
        // The good first file loads, but the broken second one ends the merge. No info is given
        // and no output file is made.
        QCOMPARE(app()->errors, QStringList({readerText}));
        QCOMPARE(app()->infos, QStringList());
        QVERIFY(!QFileInfo::exists(out));
        // The failing reader made the cursor busy (its capacity reached the
        // bar) and never said it finished; the cursor is back all the same.
        QCOMPARE(dialog.m_pPBForward->maximum(), int(QFileInfo(broken).size()));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The list becomes good, broken, good, missing, and deleting row 1 leaves good, good,
        // missing.
        list(dialog, {m_dir.filePath(QStringLiteral("missing.qzt"))});
        delete dialog.m_pTWDisplay->takeTopLevelItem(1);
        app()->errors.clear();
        QVERIFY(!dialog.doCsavDoucment(out));
        QCOMPARE(app()->errors.size(), 1);
        QVERIFY2(app()->errors[0].startsWith(QStringLiteral("failed to open log file:")), qPrintable(app()->errors[0]));
    }

    // A merge of more frames than a record holds is refused with the text a
    // load of too large a file gives, and nothing is written; at the bound it
    // merges.
    void tooManyFramesWritesNothing()
    {
        // Two files of two frames each make four frames to merge.
        QString const first = logOf(recordOf({1000, 2000}));
        QString const second = logOf(recordOf({1000, 2000}));
        QString const out = m_dir.filePath(QStringLiteral("toomany.qzb"));
        TCANLogMergeDialog dialog;
        list(dialog, {first, second});
        {
            TFrameLimit const limit(3);
            QVERIFY(!dialog.doCsavDoucment(out));
            QCOMPARE(app()->errors, QStringList({"log file is too large: a log record holds at most 3 entries"}));
            QCOMPARE(app()->infos, QStringList());
            QVERIFY(!QFileInfo::exists(out));
        }
        app()->errors.clear();
        TFrameLimit const limit(4);
        QVERIFY(dialog.doCsavDoucment(out));
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(merged(out).frames.size(), 4);
    }

    // A text log cut inside its last line merges what it holds; the message
    // says it was cut.
    void cutTextLogMerges()
    {
        QString const cut = logOf(recordOf({1000, 2000, 3000}), QStringLiteral(".qzt"));
        QByteArray const bytes = fileBytes(cut);
        // Into the identifier of the last line, before its kind letter.
        int const last = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
        // The cut keeps "100" and drops the kind letter after it.
        int const kind = bytes.indexOf("100s", last) + 3;
        QVERIFY(last > 0 && kind > last);
        QVERIFY(writeBytes(cut, bytes.left(kind)));
        TCANLogMergeDialog dialog;
        list(dialog, {cut});
        QString const out = m_dir.filePath(QStringLiteral("fromcut.qzb"));
        QVERIFY(dialog.doCsavDoucment(out));
        QCOMPARE(app()->errors, QStringList());
        QCOMPARE(app()->infos, QStringList({"Merger finished!\n" + QFileInfo(cut).fileName() +
                                            ": log file is cut short: every entry before the cut is read"}));
        // Two of the three frames survive. The cut is reported in the info, not as an error.
        QCOMPARE(merged(out).frames.size(), 2);
    }

    void failedSaveOverInputKeepsIt()
    {
        // The output is one of the inputs; the disk takes no more than that
        // file already holds, so the save fails.
        QString const first = logOf(recordOf({1000, 2000, 3000}));
        QString const second = logOf(recordOf({4000, 5000}));
        QByteArray const before = fileBytes(first);
        // The byte cap equals the first input's size, while the merge output is larger.
        int const result = runLimitedChild({before.size(), false}, [&] {
            TCANLogMergeDialog dialog;
            list(dialog, {first, second});
            return dialog.doCsavDoucment(first);
        });
        // The test expects 0 here, and the lambda returns the merge's result.
        QCOMPARE(result, 0);
        QCOMPARE(fileBytes(first), before);
        // No temporary file is left beside it.
        QString const name = QFileInfo(first).fileName();
        // Both name* and the hidden .name* patterns are checked.
        QCOMPARE(QDir(m_dir.path())
                     .entryList({name + QLatin1Char('*'), QLatin1Char('.') + name + QLatin1Char('*')},
                                QDir::Files | QDir::Hidden),
                 QStringList({name}));
    }

    void listMoves()
    {
        TCANLogMergeDialog dialog;
        list(dialog, {"/a", "/b", "/c"});
        QTreeWidget* tree = dialog.m_pTWDisplay;
        tree->setCurrentItem(tree->topLevelItem(0));
        // Moving the top item up changes nothing. Moving an item down keeps it current.
        dialog.m_pBNMovUp->click();
        QCOMPARE(listed(dialog), QStringList({"/a", "/b", "/c"}));
        dialog.m_pBNMovDown->click();
        QCOMPARE(listed(dialog), QStringList({"/b", "/a", "/c"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("/a"));
        dialog.m_pBNMovDown->click();
        dialog.m_pBNMovDown->click();
        QCOMPARE(listed(dialog), QStringList({"/b", "/c", "/a"}));
        dialog.m_pBNMovUp->click();
        QCOMPARE(listed(dialog), QStringList({"/b", "/a", "/c"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("/a"));

        // Deleting makes the item now at that place current; deleting the
        // last leaves none.
        dialog.m_pBNDel->click();
        QCOMPARE(listed(dialog), QStringList({"/b", "/c"}));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("/c"));
        dialog.m_pBNDel->click();
        QCOMPARE(listed(dialog), QStringList({"/b"}));
        QCOMPARE(tree->currentItem(), nullptr);
        // With no current item, deleting does nothing.
        dialog.m_pBNDel->click();
        QCOMPARE(listed(dialog), QStringList({"/b"}));
    }

    void addThroughDialog()
    {
        QString const a = logOf(recordOf({1}));
        QString const b = logOf(recordOf({2}));
        TCANLogMergeDialog dialog;
        list(dialog, {"/first"});
        onNextModal([&](QWidget* widget) {
            auto* files = qobject_cast<QFileDialog*>(widget);
            QVERIFY(files);
            QCOMPARE(files->windowTitle(), QStringLiteral("select log files"));
            files->setDirectory(m_dir.path());
            // Two quoted names typed in b, a order. They are appended after "/first" in that typed
            // order, with native separators.
            QString const typed = QStringLiteral("\"%1\" \"%2\"").arg(QFileInfo(b).fileName(), QFileInfo(a).fileName());
            if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(typed);
            static_cast<QDialog*>(files)->accept();
        });
        dialog.m_pBNAdd->click();
        QCOMPARE(listed(dialog), QStringList({"/first", QDir::toNativeSeparators(b), QDir::toNativeSeparators(a)}));
    }
};

int main(int argc, char** argv)
{
    // The application must be a TCatchApp, because app() casts the global instance to one.
    TCatchApp application(argc, argv, 0, QStringLiteral("canlogmerge"));
    TstCANLogMerge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canlogmerge.moc"
