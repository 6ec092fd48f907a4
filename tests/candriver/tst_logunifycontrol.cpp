// The log format dispatcher: the suffix picks the format for loads and saves,
// what each format keeps on a round trip through it, the progress of every
// format, the failure texts, and the dialogs with their filters driven as a
// user would.

#include "framelimit.h"
#include "limitedchild.h"
#include "logtestutil.h"
#include "progressrecorder.h"

#include "../framework/modalhelper.h"

#include <bexwall/logunifycontrol.h>
#include <gvxclass/curpath.h>

#include <gantrel/gantrel.h>

#include <QDataStream>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

using namespace NS_CANDriver;
using namespace NS_Pandrel;

using TRates = QMap<qint32, quint32>;

namespace {

// The format a file was written in, told by its first bytes.
QString formatOfFile(QString const& path)
{
    // Each check tests only the leading bytes, so a file is judged by its header alone. An empty
    // or short file matches no prefix and goes on to the stream check.
    QByteArray const bytes = fileBytes(path);
    if (bytes.startsWith("###PELWIN"))
        return QStringLiteral("qzt");
    if (bytes.startsWith("PELWIN"))
        return QStringLiteral("qzh");
    if (bytes.startsWith("ID,TYPE"))
        return QStringLiteral("csv");
    if (bytes.startsWith("date "))
        return QStringLiteral("asc");
    if (bytes.startsWith("LOGG"))
        return QStringLiteral("blf");
    // The qzb marker is written through QDataStream, which puts a length in front of the string,
    // so the raw bytes never start with the marker text. Reading one QString back strips that
    // length before comparing. Anything else, an empty file included, yields "unknown".
    QDataStream stream(bytes);
    QString magic;
    stream >> magic;
    return magic == QLatin1String("###PELWIN") ? QStringLiteral("qzb") : QStringLiteral("unknown");
}

RBscanRawrecord sampleRecord()
{
    // Covers every kind of entry: a standard and an extended data frame, one error record, one
    // statistics record and another standard frame, on channels 0 to 2. It also has three bit
    // rates, one user text and a start time with a 250 ms part that a format keeping whole seconds
    // drops.
    RBscanRawrecord record;
    record.startTime = QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5, 250));
    record.userTexts = QStringList{QStringLiteral("bench run")};
    // Rates are keyed by channel index. The qzh and csv rows of roundTrip expect only the entries
    // for channels 0 and 1 back.
    record.bitRates = {{0, 250000}, {1, 500000}, {2, 125000}};
    record.frames = {
        makeFrame(0x1A3, false, 1000, 0, CANMSG_DRCT_RX, 2, "0102"),
        makeFrame(0x18FEF100, true, 2500, 1, CANMSG_DRCT_TX, 8, "A1B2C3D4E5F60718"),
        makeErrorRecord(3000, 1),
        makeStatisticsRecord(4000, 0),
        makeFrame(0x7FF, false, 5000, 2, CANMSG_DRCT_RX, 3, "AABBCC"),
    };
    return record;
}

RBscanRawrecord framesRecord(int count)
{
    // Builds count received data frames on channel 0, 250 stamp units apart from 1000. The
    // identifier cycles through 0x100 to 0x10F, so count 3 gives 0x100, 0x101 and 0x102 at 1000,
    // 1250 and 1500, and count 20 repeats 0x100 at entry 16.
    RBscanRawrecord record;
    record.bitRates = {{0, 500000}, {1, 500000}};
    for (int i = 0; i < count; ++i)
        record.frames.append(makeFrame(0x100 + quint32(i % 16), false, 1000 + i * 250, 0, CANMSG_DRCT_RX, 2, "0102"));
    return record;
}

// The identifier word of an error or statistics record after a trip
// through ASC, which holds an error frame's kind and direction and the data
// and error frame figures and load of a statistic.
quint32 throughAsc(TBscanRawpack const& frame)
{
    // An error record keeps its channel, stamp and direction. Its lec code is folded to the set
    // ASC can hold: 1 and 2 stay, 4 and 5 both become 4, and anything else becomes 0. So a saved
    // lec of 5 comes back as 4 and a lec of 3 as 0.
    if (frame.kind() == RAWPACK_ERROR) {
        RBscanErrpack const error(frame);
        RBscanErrpack held;
        held.channel = error.channel;
        held.timestamp = error.timestamp;
        held.direction = error.direction;
        held.lec = error.lec == 1 || error.lec == 2 ? error.lec : (error.lec == 4 || error.lec == 5 ? 4 : 0);
        return TBscanRawpack(held).id;
    }
    // A statistics record loses the split between receive and transmit. Data counts are summed
    // into srx and error-frame counts into erx, so srx 10 with stx 5 comes back as srx 15. stx and
    // etx stay as a default-constructed record has them.
    RBscanBusinfoChannel const statistics(frame);
    RBscanBusinfoChannel held;
    held.channel = statistics.channel;
    held.timestamp = statistics.timestamp;
    held.srx = statistics.srx + statistics.stx;
    held.erx = statistics.erx + statistics.etx;
    held.err = statistics.err;
    held.load = statistics.load;
    // The expected word is packed the same way the loader's result is, so only the fields copied
    // above decide whether the two identifier words match.
    return TBscanRawpack(held, BUSINFO_FORMAT_PACKED).id;
}

QList<quint32> idsOf(RBscanRawrecord const& record)
{
    // Lists identifier words in record order. Comparing these lists shows both which entries
    // survived and their order, without checking each field.
    QList<quint32> ids;
    for (TBscanRawpack const& f : record.frames)
        ids << f.id;
    return ids;
}

} // namespace

class TstLogUnifyControl : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run, so the dialog files and the folder made current in initTestCase
    // stay in place for every later slot; QTemporaryDir removes it when the test object goes away.
    QTemporaryDir m_dir;
    QString m_folder; // the dialogs' folder

private slots:
    // A first choice made by its whole path makes its folder the current
    // one, where every dialog starts from then on.
    void initTestCase()
    {
        // Runs before every other slot. The dialogs test expects the folder chosen here as each
        // dialog's starting folder.
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath("dialogs");
        QVERIFY(QDir().mkpath(m_folder));
        // The files only need to exist so the dialogs can select them. Their one byte of content
        // is never read.
        for (char const* name : {"a.qzt", "b.blf", "c.csv", "rec.qzb"})
            QVERIFY(writeBytes(m_folder + "/" + name, "x"));
        QString const first = m_folder + "/a.qzt";
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            // The name is put in the line edit as well, so a widget-based dialog accepts the path.
            // findChild returns null when no such child exists, and then only selectFile applies.
            dialog->selectFile(first);
            if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(first);
            // QFileDialog declares accept() protected. Calling it through QDialog reaches the same
            // virtual override, so the dialog's own accept handling runs and its modal loop ends.
            static_cast<QDialog*>(dialog)->accept();
        });
        // An empty second argument proposes no file name. The dialog returns the whole path chosen
        // above.
        QCOMPARE(TLogUnifyControl::showOpenDialog("first", QString(), nullptr), first);
    }

    void saveBySuffix_data()
    {
        // Only the last suffix counts, and it is compared without regard to case. A suffix that
        // names no format, no suffix, or an empty one after a trailing dot all fall back to qzt.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("qzt") << "a.qzt"
                             << "qzt";
        QTest::newRow("double suffix") << "a.tar.qzt"
                                       << "qzt";
        QTest::newRow("upper qzb") << "LOG.QZB"
                                   << "qzb";
        QTest::newRow("mixed qzh") << "x.Qzh"
                                   << "qzh";
        QTest::newRow("upper csv") << "x.CSV"
                                   << "csv";
        QTest::newRow("asc") << "x.asc"
                             << "asc";
        QTest::newRow("blf") << "x.blf"
                             << "blf";
        QTest::newRow("no suffix") << "x"
                                   << "qzt";
        QTest::newRow("txt") << "x.txt"
                             << "qzt";
        QTest::newRow("trailing dot") << "x."
                                      << "qzt";
    }
    void saveBySuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, format);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        RBscanRawrecord const record = framesRecord(3);
        // An empty string from save or load means success. Any other text is the message
        // describing the failure.
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        QCOMPARE(formatOfFile(path), format);
        // The file keeps its name as typed: no suffix is added.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});

        // And the same name loads it back through the same format.
        RBscanRawrecord back;
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr), QString());
        // Only identifier words are compared here; roundTrip checks the fields.
        QCOMPARE(idsOf(back), idsOf(record));
    }

    // A file of one format under a name of another suffix is read as the
    // name says, so the wrong reader reports it.
    void loadFollowsTheName()
    {
        QTemporaryDir dir;
        QString const binary = dir.filePath("log.qzb");
        RBscanRawrecord const record = framesRecord(2);
        // Written as qzb because of its suffix.
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), binary, nullptr), QString());
        QString const misnamed = dir.filePath("log.txt");
        // The same bytes under .txt are read as qzt, so the text reader meets binary data and must
        // return some message.
        QVERIFY(QFile::copy(binary, misnamed));
        RBscanRawrecord back;
        QVERIFY(!TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, misnamed, nullptr).isEmpty());
        // An upper-case suffix still selects the qzb reader, so these bytes load without error.
        QString const upper = dir.filePath("LOG.QZB");
        QVERIFY(QFile::copy(binary, upper));
        RBscanRawrecord again;
        QCOMPARE(TLogUnifyControl::load(again, PASS_LOGFILTER_ALL, upper, nullptr), QString());
        QCOMPARE(idsOf(again), idsOf(record));
    }

    // One record through each format: what comes back is what the format
    // can hold.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QList<quint32>>("ids");  // identifier words in order
        QTest::addColumn<QList<int>>("channels"); // channel indexes in order
        QTest::addColumn<TRates>("rates");
        QTest::addColumn<QStringList>("userTexts");
        QTest::addColumn<QDateTime>("start"); // invalid: the loader's own "now"
        QTest::addColumn<bool>("withTexts");

        // The rows are all built from the same record that roundTrip saves, so each row states
        // only what its format hands back.
        RBscanRawrecord const sample = sampleRecord();
        QList<quint32> const all = idsOf(sample);
        // csv keeps only the three data frames. The error and statistics entries are dropped.
        QList<quint32> const dataOnly{0x1A3, 0x18FEF100, 0x7FF};
        QDateTime const start = sample.startTime;
        // The start with its milliseconds dropped: qzh gives back the start to the second only.
        QDateTime const toSecond(start.date(), QTime(14, 23, 5));
        TRates const twoRates{{0, 250000}, {1, 500000}};

        // qzt and qzb give back every entry, channel, rate, text and the exact start.
        QTest::newRow("qzt") << ".qzt" << all << QList<int>{0, 1, 1, 0, 2} << sample.bitRates << sample.userTexts
                             << start << true;
        QTest::newRow("qzb") << ".qzb" << all << QList<int>{0, 1, 1, 0, 2} << sample.bitRates << sample.userTexts
                             << start << true;
        // qzh keeps all five entries but moves the channel-2 frame to channel 1. It gives back
        // only the rates of channels 0 and 1, no user text, and the start to the second.
        QTest::newRow("qzh") << ".qzh" << all << QList<int>{0, 1, 1, 0, 1} << twoRates << QStringList() << toSecond
                             << true;
        // csv keeps data frames with their channels and two rates. An invalid start means the
        // start is not compared.
        QTest::newRow("csv") << ".csv" << dataOnly << QList<int>{0, 1, 2} << twoRates << QStringList() << QDateTime()
                             << true;
        // ASC: what its error and statistic lines hold; of the head only the
        // date.
        QTest::newRow("asc") << ".asc"
                             << QList<quint32>{0x1A3, 0x18FEF100, throughAsc(sample.frames.at(2)),
                                               throughAsc(sample.frames.at(3)), 0x7FF}
                             << QList<int>{0, 1, 1, 0, 2} << TRates() << QStringList() << start << false;
        // BLF: an error frame keeps its channel and time, which is all its
        // record holds here.
        QTest::newRow("blf") << ".blf" << all << QList<int>{0, 1, 1, 0, 2} << QMap<qint32, quint32>() << QStringList()
                             << start << true;
    }
    void roundTrip()
    {
        QFETCH(QString, suffix);
        QFETCH(QList<quint32>, ids);
        QFETCH(QList<int>, channels);
        QFETCH(TRates, rates);
        QFETCH(QStringList, userTexts);
        QFETCH(QDateTime, start);
        QFETCH(bool, withTexts);
        QTemporaryDir dir;
        QString const path = dir.filePath("round" + suffix);
        RBscanRawrecord sample = sampleRecord();
        // Only the ASC row saves without user texts. Every row then states which texts it expects
        // back.
        if (!withTexts)
            sample.userTexts.clear();
        QCOMPARE(TLogUnifyControl::save(sample, TBrVal(sample), path, nullptr), QString());

        RBscanRawrecord back;
        // Clearing first means the later rate comparison sees only what the load filled in.
        back.bitRates.clear();
        QString const loaded = TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr);
        // On failure the message includes the whole file as text, so a reader's complaint can be
        // checked against what the writer produced.
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded + "\n" + QString::fromUtf8(fileBytes(path))));
        QCOMPARE(idsOf(back), ids);
        QList<int> gotChannels;
        for (TBscanRawpack const& f : back.frames)
            gotChannels << f.channel;
        QCOMPARE(gotChannels, channels);
        QCOMPARE(back.bitRates, rates);
        QCOMPARE(back.userTexts, userTexts);
        // An invalid expected start means the loader picks the time itself, so there is nothing
        // fixed to compare.
        if (start.isValid())
            QCOMPARE(back.startTime, start);
        // The data frames keep their fields in every format.
        for (TBscanRawpack const& f : back.frames) {
            // Error and statistics entries may change shape in some formats (see throughAsc), so
            // only data frames are checked field by field.
            if (f.kind() != RAWPACK_DATA)
                continue;
            // Data frames are matched by identifier rather than by position. The three data
            // identifiers in the sample differ, so the first match is the source frame.
            auto const it = std::find_if(sample.frames.cbegin(), sample.frames.cend(),
                                         [&](TBscanRawpack const& s) { return s.id == f.id; });
            QVERIFY(it != sample.frames.cend());
            QCOMPARE(f.extended, it->extended);
            QCOMPARE(f.timestamp, it->timestamp);
            QCOMPARE(f.direction, it->direction);
            QCOMPARE(f.dlc, it->dlc);
            QCOMPARE(f.getData(), it->getData());
        }
    }

    // The own logs' heads name their first record's moment, their stamps
    // count from the adapter's start: loaded and saved again in any format
    // that holds a date, each frame keeps the moment it came, and an own
    // log written again names the same head.
    void ownHeadIsFirstRecordsMoment_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("chain"); // suffixes saved one after the other
        // Each of the two own formats feeds eight chains, which makes sixteen rows. All of them
        // start from the same fixture in that format.
        for (char const* own : {".qzt", ".qzb"}) {
            for (QStringList const& chain : QList<QStringList>{{".asc"},
                                                               {".blf"},
                                                               {".qzt"},
                                                               {".qzb"},
                                                               {".asc", ".qzt"},
                                                               {".asc", ".qzb"},
                                                               {".blf", ".qzt"},
                                                               {".qzb", ".qzt"}})
                QTest::addRow("%s to %s", own, qPrintable(chain.join(" to ")))
                    << QStringLiteral("converts_late_by_uptime") + own << chain;
        }
    }
    void ownHeadIsFirstRecordsMoment()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, chain);
        QTemporaryDir dir;
        QString from = logFixture(source);
        // Each step loads the previous file, saves it in the next format and reloads it. Every
        // frame's calendar time must still equal the fixture's list, and the saved file then
        // becomes the next source.
        for (int i = 0; i < chain.size(); ++i) {
            RBscanRawrecord record;
            QCOMPARE(TLogUnifyControl::load(record, PASS_LOGFILTER_ALL, from, nullptr), QString());
            QString const to = dir.filePath(QStringLiteral("step%1%2").arg(i).arg(chain.at(i)));
            QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), to, nullptr), QString());
            RBscanRawrecord back;
            QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, to, nullptr), QString());
            QCOMPARE(calendarTimes(back), uptimeFixtureTimes());
            from = to;
        }
        // Only the own formats have a head to read back. The expected moment is the fixture's
        // first record.
        if (from.endsWith(QLatin1String(".qzt")) || from.endsWith(QLatin1String(".qzb")))
            QCOMPARE(headDateOf(from), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    }

    // A load that leaves the file's first record out still takes the head
    // as that record's moment.
    void headIsFirstRecordAlsoWhenLeftOut_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("qzt") << ".qzt";
        QTest::newRow("qzb") << ".qzb";
    }
    void headIsFirstRecordAlsoWhenLeftOut()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        QString const path = dir.filePath("first_left_out" + suffix);
        RBscanRawrecord record;
        record.startTime = QDateTime(QDate(2024, 3, 1), QTime(10, 0));
        // The first entry is an error record at stamp 1000000, and the data frame follows at
        // 3000000.
        record.frames = {makeErrorRecord(1000000, 0), makeFrame(0x1A3, false, 3000000, 0, CANMSG_DRCT_RX, 1, "01")};
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        // The head names the first record's moment: the start plus one second, which is what a
        // stamp of 1000000 counts to here.
        QCOMPARE(headDateOf(path), record.startTime.addSecs(1));
        RBscanRawrecord back;
        // The frames filter drops the error record, so one entry remains. Yet the loaded start is
        // still the saved start, not a moment taken from the kept frame.
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_FRAMES, path, nullptr), QString());
        QCOMPARE(back.frames.size(), 1);
        QCOMPARE(back.startTime, record.startTime);
    }

    void loadFilter()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("f.qzb");
        RBscanRawrecord const sample = sampleRecord();
        QCOMPARE(TLogUnifyControl::save(sample, TBrVal(sample), path, nullptr), QString());
        RBscanRawrecord back;
        // The frames filter drops the error and statistics entries, so the five entries load as
        // the three data frames in their order.
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_FRAMES, path, nullptr), QString());
        QCOMPARE(idsOf(back), (QList<quint32>{0x1A3, 0x18FEF100, 0x7FF}));
    }

    void progress_data()
    {
        QTest::addColumn<QString>("suffix");
        for (char const* suffix : {".qzt", ".qzb", ".qzh", ".csv", ".asc", ".blf"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
    void progress()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        QString const path = dir.filePath("p" + suffix);
        RBscanRawrecord const record = framesRecord(250);
        TProgress saving;
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, &saving), QString());
        // Saving first reports the frame count as capacity. It then reports the position at 0 and
        // every 100 frames, then the total, then finished. With 250 frames that is 0, 100, 200 and
        // 250.
        QCOMPARE(saving.calls, QStringList({"capacity 250", "progress 0", "progress 100", "progress 200",
                                            "progress 250", "finished"}));

        // Loading: the file size, (0, 0), a report every step, the end.
        TProgress loading;
        RBscanRawrecord back;
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, &loading), QString());
        QCOMPARE(back.frames.size(), 250);
        QStringList const& calls = loading.calls;
        // Five calls means at least two step reports between the opening pair and finished.
        QVERIFY2(calls.size() >= 5, qPrintable(calls.join(" | ")));
        qint64 const size = QFileInfo(path).size();
        // For loading, capacity is the file size in bytes, not the frame count, so the positions
        // below are byte offsets.
        QCOMPARE(calls.first(), QStringLiteral("capacity %1").arg(size));
        QCOMPARE(calls.at(1), QStringLiteral("progress 0 0"));
        QCOMPARE(calls.last(), QStringLiteral("finished"));
        int lastPosition = 0;
        // Positions never go back and never pass the file size. The last one must have moved past
        // 0, so reading reported real progress.
        for (int i = 2; i < calls.size() - 1; ++i) {
            QStringList const parts = calls.at(i).split(' ');
            QCOMPARE(parts.first(), QStringLiteral("progress"));
            int const position = parts.at(1).toInt();
            QVERIFY2(position >= lastPosition && position <= size, qPrintable(calls.join(" | ")));
            lastPosition = position;
        }
        QVERIFY2(lastPosition > 0, qPrintable(calls.join(" | ")));
    }

    // Without a notifier every format still loads and saves.
    void withoutNotifier()
    {
        QTemporaryDir dir;
        for (char const* suffix : {".qzt", ".qzb", ".qzh", ".csv", ".asc", ".blf"}) {
            QString const path = dir.filePath(QStringLiteral("n%1").arg(QLatin1String(suffix)));
            RBscanRawrecord const record = framesRecord(120);
            // A null notifier must be accepted by the writer and the reader of each format.
            QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
            RBscanRawrecord back;
            QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr), QString());
            QCOMPARE(back.frames.size(), 120);
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pathInText");
        QTest::addColumn<QString>("text");
        // Every reader but blf puts the path after the same text. blf returns a fixed message
        // without the path.
        QTest::newRow("qzt") << "x.qzt" << true << "failed to open log file:";
        QTest::newRow("unknown") << "x.unknown" << true << "failed to open log file:";
        QTest::newRow("none") << "x" << true << "failed to open log file:";
        QTest::newRow("qzb") << "x.qzb" << true << "failed to open log file:";
        QTest::newRow("qzh") << "x.qzh" << true << "failed to open log file:";
        QTest::newRow("csv") << "x.csv" << true << "failed to open log file:";
        QTest::newRow("asc") << "x.asc" << true << "failed to open log file:";
        QTest::newRow("blf") << "x.blf" << false << "Failed to open file!";
    }
    // A missing file to load, and a save into a folder that cannot be written
    // (run as an unprivileged user so permissions hold for root too).
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(bool, pathInText);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString const folder = dir.filePath("ro");
        QVERIFY(QDir().mkdir(folder));
        QString const path = folder + "/" + name;
        // For example, the qzt row expects "failed to open log file:" followed by the full path
        // under "ro".
        QString const expected = pathInText ? text + path : text;

        RBscanRawrecord missing;
        // The file was never written, so the load fails on opening. This runs before the
        // permissions change.
        QCOMPARE(TLogUnifyControl::load(missing, PASS_LOGFILTER_ALL, path, nullptr), expected);

        // 0755 on the temporary folder lets a process under another user reach "ro". 0555 on "ro"
        // then removes write permission for everyone.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        // The lambda is true only when save returns exactly the expected text. The test requires
        // the child's result to be 1.
        int const result = runLimitedChild({-1, true}, [&] {
            RBscanRawrecord const record = framesRecord(3);
            return TLogUnifyControl::save(record, TBrVal(record), path, nullptr) == expected;
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(result, 1);
        // No file may remain, hidden ones included, so a failed save leaves no partial or
        // temporary file behind.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QByteArray wrongVersion;
        {
            // The block ends the stream before the bytes go into the row.
            QDataStream stream(&wrongVersion, QIODevice::WriteOnly);
            // A qzb file with the right marker but a version number of 3, which the reader
            // refuses.
            stream << QStringLiteral("###PELWIN") << qint32(3);
        }
        QTest::newRow("qzb version") << "d.qzb" << wrongVersion << "log file format is invalid!";
        // The qzh header text alone, with nothing after it.
        QTest::newRow("qzh short head") << "d.qzh" << QByteArray("PELWIN") << "log file format is invalid!";
    }
    void damagedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        QVERIFY(writeBytes(path, bytes));
        RBscanRawrecord record;
        QCOMPARE(TLogUnifyControl::load(record, PASS_LOGFILTER_ALL, path, nullptr), text);
    }

    // The text reader's own error comes back unchanged, with the records read
    // before it kept.
    void textReaderError()
    {
        QTemporaryDir dir;
        QString const path = dir.filePath("bad.qzt");
        RBscanRawrecord const record = framesRecord(2);
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        QByteArray bytes = fileBytes(path);
        // The saved file ends with a newline, so the appended bad line is line lines + 1. The
        // error is at column 1, the form the message puts in angle brackets.
        int const lines = bytes.count('\n');
        // Damaged before the last line, which damage there would cut.
        QVERIFY(writeBytes(path, bytes + "this is no record\n## more\n"));
        RBscanRawrecord back;
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr),
                 QStringLiteral("<%1,1>qz-bscan log file syntax error!").arg(lines + 1));
        QCOMPARE(back.frames.size(), 2);
    }

    // A text log cut inside its last line loads every entry before the cut
    // and says so, as the binary logs do (the dialogs then go on with it).
    void cutTextLogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("bitRate"); // of channel 0 after the load
        QTest::newRow("qzt") << "cut.qzt" << 500000u;
        QTest::newRow("asc") << "cut.asc" << 0u; // ASC logs carry none
        QTest::newRow("csv") << "cut.csv" << 500000u;
    }
    void cutTextLogs()
    {
        QFETCH(QString, name);
        QFETCH(uint, bitRate);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        RBscanRawrecord const record = framesRecord(3);
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        QByteArray const bytes = fileBytes(path);
        // Searching back from size - 2 skips the final newline, so last is the start of the last
        // line. The file keeps half of that line: a 100-byte file whose last line starts at 80 is
        // cut to 90 bytes.
        int const last = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
        QVERIFY(writeBytes(path, bytes.left(last + (bytes.size() - last) / 2)));
        RBscanRawrecord back;
        QString const cut = QStringLiteral("log file is cut short: every entry before the cut is read");
        // The same text comes back as the result and as the record's only warning.
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr), cut);
        QCOMPARE(back.warnings, QStringList{cut});
        // Three frames were saved and the third is cut, so two remain, the second with its
        // identifier intact.
        QCOMPARE(back.frames.size(), 2);
        QCOMPARE(back.frames[1].id, record.frames[1].id);
        // value() returns 0 for a channel with no rate, which is what the asc row expects.
        QCOMPARE(back.bitRates.value(0), bitRate);
    }

    // A log with more entries than a record holds is refused with a text
    // that says so, in every format that fills a record entry by entry; one
    // at the bound loads.
    void tooManyEntries_data()
    {
        QTest::addColumn<QString>("name");
        for (char const* name : {"a.qzt", "a.qzb", "a.qzh", "a.csv", "a.asc", "a.blf"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void tooManyEntries()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        RBscanRawrecord const record = framesRecord(3);
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        {
            // The limit holds only inside this block. Three saved entries exceed a bound of 2, so
            // the load is refused with that bound in the text.
            TFrameLimit const limit(2);
            RBscanRawrecord back;
            QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr),
                     QStringLiteral("log file is too large: a log record holds at most 2 entries"));
        }
        // A bound equal to the entry count loads all three entries.
        TFrameLimit const limit(3);
        RBscanRawrecord back;
        QCOMPARE(TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr), QString());
        QCOMPARE(back.frames.size(), 3);
    }

    // A load that needs more memory than the machine gives fails with a text
    // that says so: no exception leaves it to take the program down. The
    // file claims a gigabyte (a sparse tail) that the frame list makes room
    // for at the start.
    void outOfMemory_data()
    {
        QTest::addColumn<QString>("name");
        for (char const* name : {"a.qzt", "a.qzb", "a.qzh", "a.csv", "a.asc"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void outOfMemory()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QString const path = dir.filePath(name);
        RBscanRawrecord const record = framesRecord(1);
        QCOMPARE(TLogUnifyControl::save(record, TBrVal(record), path, nullptr), QString());
        {
            QFile file(path);
            // 1 << 30 is 1073741824 bytes. The new tail is never written, so it takes no disk
            // space where the file system allows it.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.resize(qint64(1) << 30));
        }
        // The load runs in a separate child, whose third figure is qint64(256) << 20, that is
        // 268435456 bytes, a quarter of the claimed size. The lambda is true only for the exact
        // memory text.
        int const result = runLimitedChild({-1, false, qint64(256) << 20}, [&] {
            RBscanRawrecord back;
            return TLogUnifyControl::load(back, PASS_LOGFILTER_ALL, path, nullptr) ==
                   QLatin1String("not enough memory to load the log file");
        });
        QCOMPARE(result, 1);
    }

    void saveFilter()
    {
        // Six entries in a fixed order, joined by ";;", the separator Qt uses between name
        // filters.
        QCOMPARE(TLogUnifyControl::fileTypeDescAsFilter(),
                 QStringLiteral("can log qzt file(*.qzt);;can log bin file(*.qzb);;can logger bin file(*.qzh);;"
                                "can log csv file(*.csv);;vector format log text file(*.asc);;"
                                "vector format log binary file(*.blf)"));
    }

    void dialogs_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");

        // The open dialogs show one combined filter. "own" leaves out asc and blf, and the save
        // dialog lists the six formats as separate filters.
        QStringList const all{"can log file(*.qzt *.qzb *.qzh *.csv *.asc *.blf)"};
        QStringList const own{"can log file(*.qzt *.qzb *.qzh *.csv)"};
        QStringList const six{"can log qzt file(*.qzt)",
                              "can log bin file(*.qzb)",
                              "can logger bin file(*.qzh)",
                              "can log csv file(*.csv)",
                              "vector format log text file(*.asc)",
                              "vector format log binary file(*.blf)"};
        // which picks the dialog entry point in the switch of dialogs(). mode is the accept mode
        // the dialog must report.
        QTest::newRow("open") << 0 << all << int(QFileDialog::AcceptOpen) << QStringList{"b.blf"};
        QTest::newRow("open own") << 1 << own << int(QFileDialog::AcceptOpen) << QStringList{"a.qzt"};
        QTest::newRow("open several") << 2 << all << int(QFileDialog::AcceptOpen) << QStringList{"a.qzt", "b.blf"};
        QTest::newRow("open several own") << 3 << own << int(QFileDialog::AcceptOpen) << QStringList{"a.qzt", "c.csv"};
        QTest::newRow("save") << 4 << six << int(QFileDialog::AcceptSave) << QStringList{"new.asc"};
        QTest::newRow("save qzt") << 5 << QStringList{"can log qzt file(*.qzt)"} << int(QFileDialog::AcceptSave)
                                  << QStringList{"new.qzt"};
    }
    void dialogs()
    {
        QFETCH(int, which);
        QFETCH(QStringList, filters);
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QString const& folder = m_folder;

        QString caption;
        QStringList seenFilters;
        QString seenFolder;
        int seenMode = -1;
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            caption = dialog->windowTitle();
            seenFilters = dialog->nameFilters();
            seenFolder = dialog->directory().absolutePath();
            seenMode = int(dialog->acceptMode());
            QStringList quoted;
            // Several names are given as quoted names separated by spaces, the form the Qt file
            // dialog accepts for a multiple choice. A single name is given bare.
            for (QString const& name : typed)
                quoted << '"' + name + '"';
            QString const choice = typed.size() == 1 ? typed.first() : quoted.join(' ');
            dialog->selectFile(choice);
            if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                nameEdit->setText(choice);
            static_cast<QDialog*>(dialog)->accept();
        });
        QStringList chosen;
        QString const title = QStringLiteral("log dialog %1").arg(which);
        switch (which) {
        case 0: chosen << TLogUnifyControl::showOpenDialog(title, QString(), nullptr); break;
        case 1: chosen << TLogUnifyControl::showOpenDialogWYNQFormat(title, QString(), nullptr); break;
        case 2: chosen = TLogUnifyControl::showOpenDialogMultiDocument(title, nullptr); break;
        case 3: chosen = TLogUnifyControl::showOpenDialogWYNQFormatMultiDocument(title, nullptr); break;
        case 4: chosen << TLogUnifyControl::showCsavDialog(title, nullptr); break;
        default: chosen << TLogUnifyControl::showCsavDialogQZTFormat(title, nullptr); break;
        }
        QCOMPARE(caption, title);
        QCOMPARE(seenFilters, filters);
        // Every dialog starts in the folder that initTestCase made current.
        QCOMPARE(seenFolder, folder);
        QCOMPARE(seenMode, mode);
        // The returned paths are absolute and lie in that folder, one for each typed name in
        // order.
        QStringList expected;
        for (QString const& name : typed)
            expected << folder + "/" + name;
        QCOMPARE(chosen, expected);
    }

    // The name given to the open dialogs is proposed in the current folder.
    void openDialogProposesName()
    {
        QString const& folder = m_folder;
        QString proposed;
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            // The proposed name is read before reject(), and rejecting makes the open call return
            // an empty string.
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        QVERIFY(TLogUnifyControl::showOpenDialogWYNQFormat("open", "rec.qzb", nullptr).isEmpty());
        QCOMPARE(proposed, folder + "/rec.qzb");
    }

    // The keeper a program registers (its application object) is the one
    // the library's dialogs ask: program and library share one framework.
    void programsKeeper()
    {
        struct TKeeper : NS_GvxClass::ICurPathKeeper
        {
            QString path;
            QString getCurPath() const override { return path; }
            void setCurPath(QString const& folder) override { path = folder; }
        } keeper;
        // The keeper's path ends in a slash. absolutePath() drops it, so one is appended to
        // seenFolder below.
        keeper.path = m_dir.filePath("picked") + "/";
        QVERIFY(QDir().mkpath(keeper.path));
        NS_GvxClass::ICurPathKeeper::registerKeeper(&keeper);
        QString seenFolder;
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            seenFolder = dialog->directory().absolutePath() + "/";
            dialog->reject();
        });
        QString const chosen = TLogUnifyControl::showOpenDialog("open", QString(), nullptr);
        // The keeper is unregistered before any check. A failing check returns early, and the
        // registry must not keep pointing at this stack object.
        NS_GvxClass::ICurPathKeeper::registerKeeper(nullptr);
        QVERIFY(chosen.isEmpty());
        QCOMPARE(seenFolder, keeper.path);
    }
};

// QTEST_MAIN creates the application object the dialogs need and runs the slots in declaration
// order, so initTestCase goes first.
QTEST_MAIN(TstLogUnifyControl)
#include "tst_logunifycontrol.moc"
