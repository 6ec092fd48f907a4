/*
 * Tests TOscData's two file forms: a versioned binary form and a CSV text form, written and read
 * through QFile in a temporary directory. Most tests build a model with fill() or by hand with
 * start, update, forward and stop, save it, read it into a fresh TOscData and compare it step by
 * step. Damaged binary input is made by overwriting bytes of an oldFile() image. A TMsgCatcher
 * made in init collects the messages the loaders raise, so each test can require no message or
 * exactly one error text. PointsLog shows whether and in what order a load notifies observers.
 */
#include <gvxclass/oscdata.h>

#include <quillon/xmlio.h>

#include <curvefiles.h>
#include <debianpython.h>
#include <msgcatcher.h>

#include <QDataStream>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Observer that records each call as "append" or "points", in the order they come.
class PointsLog : public TOscDataObserver
{
public:
    void append(RMntdata*) override { log << QStringLiteral("append"); }
    void points() override { log << QStringLiteral("points"); }
    QStringList log;
};

// A model of `steps` steps (time stamp 1000 * (k + 1) µs) with curves "a"
// (value k) and "b" (value -k / 2, new only at even steps).
void fill(TOscData& data, int steps)
{
    // Curve a spans 0 to 100, curve b spans -50 to 50.
    RMntdata* a = data.append(QStringLiteral("a"), 0, 100);
    RMntdata* b = data.append(QStringLiteral("b"), -50, 50);
    data.start();
    for (int k = 0; k < steps; ++k) {
        a->update(k);
        // At odd steps b gets no update, so those steps carry its previous value as not new.
        if (k % 2 == 0)
            b->update(-k / 2.0);
        // Closes step k with time stamp 1000 * (k + 1) µs; step 0 gets 1000.
        data.forward(1000ULL * (k + 1));
    }
    data.stop();
}

QByteArray writeFile(QString const& path, QByteArray const& bytes)
{
    // Returns the bytes given, or an empty array when the file cannot be opened; the number of
    // bytes written is not checked.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.write(bytes);
    return bytes;
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    // An empty array also stands for a file that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The options document of a data file.
QByteArray optionsDocument(QString const& hint)
{
    // Only trigHint is set; every other option keeps its default.
    NS_UTLib::TXmlWriter writer(QStringLiteral("option"));
    N_OscilloView::ROscilloOption option;
    option.trigHint = hint;
    option.save(writer);
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

QByteArray curveDocument(QString const& name)
{
    // Root "mntdata_option" with one "option_all" entry of name, max 10 and min -10; olderVersions
    // checks those two bounds for curves p and q.
    NS_UTLib::TXmlWriter writer(QStringLiteral("mntdata_option"));
    writer.entry(QStringLiteral("option_all"));
    writer.setAttr(QStringLiteral("name"), name);
    writer.setAttr(QStringLiteral("max"), 10.0);
    writer.setAttr(QStringLiteral("min"), -10.0);
    writer.exit();
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

// A data file of an older version with two curves "p" and "q" of three
// steps: p = 1, 2, 3 and q = -1, -2, -3; in versions 4 and 5 the second step
// is old, in version 5 the first is invalid; times 0.5, 1.5, 2.5 s.
QByteArray oldFile(int version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian, which unknownVersions and damagedCounts rely on when they
    // overwrite counts with qToBigEndian.
    out << qint32(version);
    if (version == 1)
        out << qint32(3) << qint32(77);
    else
        out << optionsDocument(QStringLiteral("old")) << qint32(3);
    // Curve count.
    out << qint32(2);
    for (int c = 0; c < 2; ++c) {
        QString const name = c == 0 ? QStringLiteral("p") : QStringLiteral("q");
        // From version 3 each curve is an options document; earlier versions write name, max, min,
        // color, thickness 3 and a flag inline.
        if (version >= 3)
            out << curveDocument(name);
        else
            out << name << 10.0 << -10.0 << QColor(Qt::red) << qint32(3) << true;
        // The sample count of each curve must equal the step count; damagedCounts changes it to 2.
        out << qint32(3);
        for (int i = 0; i < 3; ++i) {
            out << (c == 0 ? 1.0 : -1.0) * (i + 1);
            // Version 4 adds a new-value flag per sample, clear at the second step.
            if (version >= 4)
                out << quint8(i == 1 ? 0 : 1);
            // Version 5 adds a valid flag per sample, clear at the first step.
            if (version >= 5)
                out << quint8(i == 0 ? 0 : 1);
        }
    }
    // The time axis: doubles from version 3 on, which read back as seconds; earlier versions write
    // strings, read back as the step indices 0, 1, 2.
    for (int i = 0; i < 3; ++i) {
        if (version >= 3)
            out << (i + 0.5);
        else
            out << QStringLiteral("t%1").arg(i);
    }
    return bytes;
}

QStringList csvLines(QString const& path)
{
    // A file ending in "\n" gives a final empty string, which is why five rows plus a heading make
    // seven lines.
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
}

} // namespace

class TstOscFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rangeOfTheSteps();
    void csvHeadings_data();
    void csvHeadings();
    void csvNumbers_data();
    void csvNumbers();
    void csvRead_data();
    void csvRead();
    void csvCutInTheLastRow_data();
    void csvCutInTheLastRow();
    void csvEmptyFieldIsNoSample();
    void binaryAndTextGiveTheSameCurves_data();
    void binaryAndTextGiveTheSameCurves();
    void csvChannelsApart_data();
    void csvChannelsApart();
    void csvTimes_data();
    void csvTimes();
    void olderVersions_data();
    void olderVersions();
    void unknownVersions_data();
    void unknownVersions();
    void roundTrip();
    void observersAfterLoading();
    void cutAtEveryByte();
    void damagedCounts_data();
    void damagedCounts();
    void tooManyCurves_data();
    void tooManyCurves();
    void noSteps();
    void fillByIndex_data();
    void fillByIndex();
    void pythonReadsOurCsv();

private:
    QString path(QString const& name) const { return m_dir.filePath(name); }
    void saveBin(TOscData const& data, QString const& file, int first, int n);
    void saveCsv(TOscData const& data, QString const& file, int first, int n);
    // False when the file cannot be opened or the loader refuses it; first receives the loader's
    // first index when given.
    bool loadCsv(TOscData& data, QString const& file, int* first = nullptr);
    void loadBin(TOscData& data, QString const& file);

    QTemporaryDir m_dir;
    // Made again before each test run, so its lists start empty.
    std::unique_ptr<TMsgCatcher> m_msgs;
};

void TstOscFile::init()
{
    QVERIFY(m_dir.isValid());
    m_msgs = std::make_unique<TMsgCatcher>();
}

void TstOscFile::saveBin(TOscData const& data, QString const& file, int first, int n)
{
    QFile f(file);
    // On a failed open QVERIFY only leaves this helper, and the test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    data.saveAsBin(f, first, n);
}

void TstOscFile::saveCsv(TOscData const& data, QString const& file, int first, int n)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
    data.saveAsCsv(f, first, n);
}

bool TstOscFile::loadCsv(TOscData& data, QString const& file, int* first)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly | QIODevice::Text) && data.loadAsCsvEx(f, first);
}

void TstOscFile::loadBin(TOscData& data, QString const& file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    data.loadAsBin(f);
}

void TstOscFile::rangeOfTheSteps()
{
    TOscData data(30, true);
    // Twenty steps in a ring of 30, so step k sits at index k with stamp 1000 * (k + 1).
    fill(data, 20);
    for (int i = 8; i < 17; ++i)
        data.curve(0)->marks << RMark(i, i);
    // The delta within steps 10 to 14 is kept, renumbered to end at 4; the one starting at step 9,
    // before the saved range, is dropped.
    data.curve(0)->deltas << RDelta(10, 10, 14, 14) << RDelta(9, 9, 12, 12);
    saveCsv(data, path("r.csv"), 10, 5);
    QStringList const lines = csvLines(path("r.csv"));
    QCOMPARE(lines.size(), 7); // heading, five rows, the empty rest after the last "\n"
    // Step 10 is written as row 11 (the index column counts from 1), with time 11000 µs as 0.011
    // s, a = 10 and b = -5 (its value from step 10, -10 / 2).
    QCOMPARE(lines.at(1), QStringLiteral("11,0.011,10.000,-5.000"));
    QCOMPARE(lines.at(5), QStringLiteral("15,0.015,14.000,-7.000"));
    QCOMPARE(lines.at(6), QString());

    saveBin(data, path("r.osc"), 10, 5);
    TOscData back(1, true);
    loadBin(back, path("r.osc"));
    // A loaded model's capacity is the number of saved steps.
    QCOMPARE(back.capacity(), 5);
    QCOMPARE(back.count(), 5);
    QList<int> marks;
    for (RMark const& m : back.curve(0)->marks)
        marks << m.index;
    QCOMPARE(marks, (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(back.curve(0)->deltas.size(), 1);
    QCOMPARE(back.curve(0)->deltas.at(0).indexB, 4);
    // The first loaded step keeps its stamp, so the saved range is not moved to time zero.
    QCOMPARE(back.getAxisTimestamp(0), 11000ULL);
    // Step 14 is even, so b holds -14 / 2 = -7 there.
    QCOMPARE(back.curve(1)->oneval(4).value, -7.0);
    QVERIFY(m_msgs->all.isEmpty());
}

void TstOscFile::csvHeadings_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    QTest::newRow("empty hint") << QString() << "speed"
                                << "---index---,No.,speed";
    QTest::newRow("commas in the hint") << "per 10,ms, rising"
                                        << "speed"
                                        << "---index---,per 10.ms. rising,speed";
    QTest::newRow("commas in a name") << "h"
                                      << "a,b,c"
                                      << "---index---,h,abc";
    QTest::newRow("not ascii") << "Zeit"
                               << "Drehzahl \u00b5s"
                               << "---index---,Zeit,Drehzahl \u00b5s";
}

void TstOscFile::csvHeadings()
{
    QFETCH(QString, hint);
    QFETCH(QString, name);
    QFETCH(QString, heading);
    TOscData data(4, true);
    data.option()->trigHint = hint;
    data.append(name, 0, 1);
    saveCsv(data, path("h.csv"), 0, 0);
    QCOMPARE(csvLines(path("h.csv")).first(), heading);
    // Cleaning the text for the heading must leave the model's hint and name untouched.
    QCOMPARE(data.option()->trigHint, hint);
    QCOMPARE(data.curve(0)->name, name);
}

void TstOscFile::csvNumbers_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<unsigned long long>("ts");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("row");
    QTest::newRow("zero time and 2.5") << 3 << 0ULL << 2.5 << "1,0,2.500";
    QTest::newRow("six decimals") << 6 << 1234567ULL << -0.0000001 << "1,1.234567,0";
    QTest::newRow("three decimals") << 3 << 1234567ULL << 1e6 << "1,1.235,1000000.000";
}

void TstOscFile::csvNumbers()
{
    QFETCH(int, decimals);
    QFETCH(unsigned long long, ts);
    QFETCH(double, value);
    QFETCH(QString, row);
    TOscData data(4, true);
    data.option()->csvTsDecimal = decimals;
    RMntdata* curve = data.append(QStringLiteral("v"), 0, 1);
    data.start();
    curve->update(value);
    data.forward(ts);
    saveCsv(data, path("n.csv"), 0, 1);
    QCOMPARE(csvLines(path("n.csv")).at(1), row);
}

void TstOscFile::csvRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QList<double>>("lastValues");

    // Without an index column the first heading is the hint, curves begin in column 2 and first is
    // 0.
    QTest::newRow("three headings, no index") << QByteArray("t,x,y\n0.1,1,2\n0.2,3,4\n") << true
                                              << QStringList{"x", "y"} << "t" << 0 << 2 << QList<double>{3, 4};
    // With an index column the first index is the row index minus 1 (7 gives 6), and a trailing
    // comma on the heading adds no curve.
    QTest::newRow("index, time, one curve and a trailing comma")
        << QByteArray("---index---,time,v,\n7,0.1,5\n8,0.2,6\n9,0.3,7\n") << true << QStringList{"v"} << "time" << 6
        << 3 << QList<double>{7};
    // The hint keeps its blanks (" No. ") while the curve name "s " is trimmed; CRLF and empty
    // lines at the end are accepted.
    QTest::newRow("crlf lines, blanks around, empty lines at the end")
        << QByteArray("  ---index---, No. ,s \r\n1,0,1.5\r\n2,0,-2\r\n\r\n\r\n") << true << QStringList{"s"} << " No. "
        << 0 << 2 << QList<double>{-2};
    // A heading alone gives the curves with capacity 1 and leaves first unset.
    QTest::newRow("heading only") << QByteArray("---index---,No.,a,b\n") << true << QStringList{"a", "b"} << "No."
                                  << -99 << 1 << QList<double>{};
    QTest::newRow("not a number reads as 0")
        << QByteArray("t,v\n0,abc\n") << true << QStringList{"v"} << "t" << 0 << 1 << QList<double>{0};
    // Each failing case must leave capacity, first and the curve list as they were.
    QTest::newRow("only empty lines") << QByteArray("\n  \n\r\n") << false << QStringList{} << QString() << -99 << 65530
                                      << QList<double>{};
    QTest::newRow("index heading alone") << QByteArray("---index---\n1\n") << false << QStringList{} << QString() << -99
                                         << 65530 << QList<double>{};
    QTest::newRow("index and time, no curve") << QByteArray("---index---,t,\n1,0\n") << false << QStringList{}
                                              << QString() << -99 << 65530 << QList<double>{};
    // The trailing comma is allowed on the heading, but a row that has one gets a field too many.
    QTest::newRow("a row with a part too many") << QByteArray("---index---,t,v,\n1,0,1\n2,0,1,\n3,0,1\n") << false
                                                << QStringList{} << QString() << -99 << 65530 << QList<double>{};
    QTest::newRow("a row with a part too few before the last")
        << QByteArray("t,a,b\n0,1,2\n0,1\n0,1,2") << false << QStringList{} << QString() << -99 << 65530
        << QList<double>{};
    QTest::newRow("an empty row inside") << QByteArray("t,v\n0,1\n\n0,2\n") << false << QStringList{} << QString()
                                         << -99 << 65530 << QList<double>{};
    // An index of -2^31 would give first -2^31 - 1, which an int cannot hold, so the file is
    // refused; 2^31 is clamped to 2^31 - 1 instead.
    QTest::newRow("first index -2^31 names no step") << QByteArray("---index---,t,v\n-2147483648,0,1\n") << false
                                                     << QStringList{} << QString() << -99 << 65530 << QList<double>{};
    QTest::newRow("first index 2^31 names the last step an int holds")
        << QByteArray("---index---,t,v\n2147483648,0,1\n") << true << QStringList{"v"} << "t" << 2147483647 << 1
        << QList<double>{1};
    // A first index that is not a number reads as 0, so first becomes -1.
    QTest::newRow("first index not a number reads as 0")
        << QByteArray("---index---,t,v\nx,0,1\n") << true << QStringList{"v"} << "t" << -1 << 1 << QList<double>{1};
}

void TstOscFile::csvRead()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, names);
    QFETCH(QString, hint);
    QFETCH(int, first);
    QFETCH(int, capacity);
    QFETCH(QList<double>, lastValues);
    writeFile(path("in.csv"), text);
    // Capacity 65530 is well above any row count here, so a capacity equal to the row count shows
    // it was set by the load.
    TOscData data(65530, false);
    int f = -99;
    QCOMPARE(loadCsv(data, path("in.csv"), &f), valid);
    QCOMPARE(data.capacity(), capacity);
    QCOMPARE(f, first);
    if (!valid) {
        // A refused file raises one error naming its path and creates no curve.
        QCOMPARE(m_msgs->errors, QStringList{"Not valid monitor file:" + path("in.csv")});
        QCOMPARE(data.getCurveCount(), 0);
        return;
    }
    QVERIFY(m_msgs->all.isEmpty());
    QCOMPARE(data.option()->trigHint, hint);
    QStringList got;
    QList<double> last;
    for (RMntdata const* curve : data.curves()) {
        got << curve->name;
        if (data.count() > 0) {
            last << curve->oneval(data.count() - 1).value;
            // The first loaded step of every curve must be a new, valid sample.
            QVERIFY(curve->oneval(0).newval && curve->oneval(0).valid);
        }
    }
    QCOMPARE(got, names);
    QCOMPARE(last, lastValues);
}

void TstOscFile::csvCutInTheLastRow_data()
{
    QTest::addColumn<QByteArray>("before");  // the heading and whole rows
    QTest::addColumn<QByteArray>("line");    // cut at every byte, no line end
    QTest::addColumn<QList<double>>("last"); // the whole line's values

    QTest::newRow("index column, two curves")
        << QByteArray("---index---,No.,speed,temp\n1,0.000,50.000,20.000\n2,0.010,51.200,20.200\n")
        << QByteArray("3,0.020,52.399,-20.400") << QList<double>{52.399, -20.4};
    QTest::newRow("no index column, one curve")
        << QByteArray("t,v\n0.5,1\n") << QByteArray("1.5,12.25") << QList<double>{12.25};
    QTest::newRow("heading with a trailing comma, crlf lines")
        << QByteArray("---index---,time,v,\r\n7,0.1,5\r\n") << QByteArray("8,0.2,6.5") << QList<double>{6.5};
    QTest::newRow("the only row") << QByteArray("---index---,No.,a,b\n") << QByteArray("1,0.000,1.000,2.000")
                                  << QList<double>{1, 2};
}

// A file cut inside its last row (a crash, a full disk, a copy cut short)
// reads every whole row before it and says the file is cut. Every row is
// written with its line end, so a last row without one is the cut wherever
// it lies: a cut inside the last number ("26" left as "2") gives no sample.
void TstOscFile::csvCutInTheLastRow()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, line);
    QFETCH(QList<double>, last);
    QString const file = path("cut.csv");
    QString const cutText = "Monitor file is cut short, every row before the cut is read: " + file;
    writeFile(file, before);
    TOscData whole(65530, false);
    QVERIFY(loadCsv(whole, file));
    QVERIFY(m_msgs->all.isEmpty());
    // Rows read from the text without the cut line; the cut cases must keep exactly these.
    int const kept = whole.count();

    // Every prefix of the last line from one byte up to the whole line, each without a line end.
    for (int at = 1; at <= line.size(); ++at) {
        QByteArray const where = "cut after \"" + line.left(at) + "\"";
        m_msgs->all.clear();
        m_msgs->errors.clear();
        writeFile(file, before + line.left(at));
        TOscData data(65530, false);
        QVERIFY2(loadCsv(data, file), where.constData());
        QVERIFY2(m_msgs->errors == QStringList{cutText}, where.constData());
        QCOMPARE(data.getCurveCount(), last.size());
        QCOMPARE(data.count(), kept);
        // Capacity becomes the number of whole rows, but at least 1, as in "the only row" where
        // none come before the cut.
        QCOMPARE(data.capacity(), std::max(1, kept));
        for (int c = 0; c < last.size(); ++c)
            for (int i = 0; i < kept; ++i)
                QCOMPARE(data.curve(c)->oneval(i).value, whole.curve(c)->oneval(i).value);
    }
    // With its line end the last row is whole.
    m_msgs->all.clear();
    // The same line with its "\n" adds one step holding the line's values.
    writeFile(file, before + line + "\n");
    TOscData ended(65530, false);
    QVERIFY(loadCsv(ended, file));
    QVERIFY(m_msgs->all.isEmpty());
    QCOMPARE(ended.count(), kept + 1);
    for (int c = 0; c < last.size(); ++c)
        QCOMPARE(ended.curve(c)->oneval(kept).value, last.at(c));
}

// An empty field is a step without a sample; any number, 0 among them (as
// older files wrote every step), is a sample.
void TstOscFile::csvEmptyFieldIsNoSample()
{
    writeFile(path("e.csv"), "---index---,No.,a,b,c\n1,0.000,,0.000,1.000\n2,0.010,5.000, ,\n3,0.020,0,,2.000\n");
    TOscData data(65530, false);
    QVERIFY(loadCsv(data, path("e.csv")));
    QVERIFY(m_msgs->all.isEmpty());
    QCOMPARE(data.count(), 3);
    auto const samples = [&data](int c) {
        QStringList got;
        for (int i = 0; i < data.count(); ++i) {
            ROneVal const& sample = data.curve(c)->oneval(i);
            got << (sample.valid ? QString::number(sample.value) : QStringLiteral("-"));
        }
        return got.join(QLatin1Char(' '));
    };
    QCOMPARE(samples(0), QStringLiteral("- 5 0"));
    // A field of blanks counts as empty, so b has no sample at steps 2 and 3.
    QCOMPARE(samples(1), QStringLiteral("0 - -"));
    QCOMPARE(samples(2), QStringLiteral("1 - 2"));
    // The range is that of the samples.
    QCOMPARE(data.curve(0)->runningMin, 0.0);
    QCOMPARE(data.curve(0)->runningMax, 5.0);
    QCOMPARE(data.curve(1)->runningMax, 0.0);
}

void TstOscFile::binaryAndTextGiveTheSameCurves_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("channels");
    // addedAt and valuedFrom hold one entry per curve; a curve added after step 0 has no samples
    // at the steps before.
    QTest::addColumn<QList<int>>("addedAt");    // the step before which the curve is added
    QTest::addColumn<QList<int>>("valuedFrom"); // its first value's step; -1: none
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("a curve added after the others")
        << QStringList{"Speed", "Level"} << QStringList{"CAN 1", "CAN 1"} << QList<int>{0, 3} << QList<int>{0, 3}
        << QStringList{"Speed", "Level"};
    QTest::newRow("a curve holding none") << QStringList{"Speed", "Silent"} << QStringList{"", ""} << QList<int>{0, 0}
                                          << QList<int>{1, -1} << QStringList{"Speed", "Silent"};
    QTest::newRow("one signal on two channels")
        << QStringList{"Speed", "Temp", "Speed"} << QStringList{"CAN 1", "CAN 1", "CAN 2"} << QList<int>{0, 0, 0}
        << QList<int>{0, 0, 0} << QStringList{"Speed (CAN 1)", "Temp", "Speed (CAN 2)"};
    QTest::newRow("one name with and without a channel")
        << QStringList{"Speed", "Speed"} << QStringList{"CAN 2", ""} << QList<int>{0, 2} << QList<int>{0, 4}
        << QStringList{"Speed (CAN 2)", "Speed"};
}

// Both forms of the same data read back as the same curves: the same
// titles, and samples where the data has them and nowhere else.
void TstOscFile::binaryAndTextGiveTheSameCurves()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, channels);
    QFETCH(QList<int>, addedAt);
    QFETCH(QList<int>, valuedFrom);
    QFETCH(QStringList, titles);
    int const steps = 6;
    TOscData data(16, true);
    data.start();
    QList<RMntdata*> curves;
    for (int k = 0; k < steps; ++k) {
        for (int c = 0; c < names.size(); ++c) {
            // Curves are appended in the middle of recording, before step k is closed.
            if (addedAt.at(c) == k) {
                curves << data.append(names.at(c), 0, 100);
                curves.last()->channel = channels.at(c);
            }
        }
        for (int c = 0; c < curves.size(); ++c) {
            if (valuedFrom.at(c) >= 0 && k >= valuedFrom.at(c))
                curves.at(c)->update(10.0 * c + k);
        }
        data.forward(1000ULL * (k + 1));
    }
    data.stop();
    QStringList made;
    for (RMntdata const* curve : data.curves())
        made << data.curveTitle(curve);
    // A name shared by curves of different channels is titled "name (channel)"; a unique name, or
    // one without a channel, stays plain.
    QCOMPARE(made, titles);
    saveBin(data, path("same.osc"), 0, steps);
    saveCsv(data, path("same.csv"), 0, steps);
    TOscData binary(1, true);
    loadBin(binary, path("same.osc"));
    // The CSV loader sizes the model from the file, so a large starting capacity is used; the
    // binary load into capacity 1 shows the same for that form.
    TOscData text(65530, false);
    QVERIFY(loadCsv(text, path("same.csv")));
    QVERIFY(m_msgs->all.isEmpty());
    for (TOscData const* back : {&binary, &text}) {
        char const* const form = back == &binary ? "binary" : "text";
        QCOMPARE(back->count(), steps);
        QStringList got;
        for (RMntdata const* curve : back->curves())
            got << back->curveTitle(curve);
        QVERIFY2(got == titles, qPrintable(QStringLiteral("%1: %2").arg(form, got.join(QLatin1Char('|')))));
        for (int c = 0; c < names.size(); ++c) {
            for (int i = 0; i < steps; ++i) {
                ROneVal const& want = data.curve(c)->oneval(i);
                ROneVal const& sample = back->curve(c)->oneval(i);
                // A step holds a sample in the read-back model exactly where the original had one;
                // values are compared only there.
                QVERIFY2(sample.valid == want.valid,
                         qPrintable(QStringLiteral("%1: curve %2, step %3").arg(form).arg(c).arg(i)));
                if (want.valid)
                    QCOMPARE(sample.value, want.value);
            }
        }
    }
    // Saved again from what was read, each form gives the same text.
    saveCsv(binary, path("again-bin.csv"), 0, steps);
    saveCsv(text, path("again-text.csv"), 0, steps);
    QCOMPARE(readFile(path("again-bin.csv")), readFile(path("same.csv")));
    QCOMPARE(readFile(path("again-text.csv")), readFile(path("same.csv")));
}

void TstOscFile::csvChannelsApart_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QString>("heading");
    QTest::newRow("one signal on two channels") << QStringList{"Speed", "Speed"} << QStringList{"CAN 1", "CAN 2"}
                                                << "---index---,No.,Speed (CAN 1),Speed (CAN 2)";
    QTest::newRow("names of their own keep them")
        << QStringList{"Speed", "Temp", "Speed", "Level"} << QStringList{"CAN 2", "CAN 2", "CAN 1", "CAN 1"}
        << "---index---,No.,Speed (CAN 2),Temp,Speed (CAN 1),Level";
    QTest::newRow("one channel twice tells nothing apart")
        << QStringList{"Speed", "Speed"} << QStringList{"CAN 1", "CAN 1"} << "---index---,No.,Speed,Speed";
    QTest::newRow("no channel known") << QStringList{"Speed", "Speed"} << QStringList{"", ""}
                                      << "---index---,No.,Speed,Speed";
    QTest::newRow("names alike once their commas are gone")
        << QStringList{"a,b", "ab"} << QStringList{"CAN 1", "CAN 2"} << "---index---,No.,ab (CAN 1),ab (CAN 2)";
}

// A name that curves of several channels share carries each one's channel
// in the heading; read back, every column is a curve of its own with its
// own values.
void TstOscFile::csvChannelsApart()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, channels);
    QFETCH(QString, heading);
    TOscData data(4, true);
    for (int c = 0; c < names.size(); ++c)
        data.append(names.at(c), 0, 100)->channel = channels.at(c);
    data.start();
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < names.size(); ++c)
            data.curve(c)->update(10 * c + k);
        data.forward(1000ULL * (k + 1));
    }
    data.stop();
    saveCsv(data, path("ch.csv"), 0, 3);
    QCOMPARE(csvLines(path("ch.csv")).first(), heading);

    TOscData back(65530, false);
    QVERIFY(loadCsv(back, path("ch.csv")));
    QVERIFY(m_msgs->all.isEmpty());
    QCOMPARE(back.getCurveCount(), names.size());
    QStringList got;
    for (int c = 0; c < names.size(); ++c) {
        got << back.curve(c)->name;
        for (int k = 0; k < 3; ++k)
            QCOMPARE(back.curve(c)->oneval(k).value, double(10 * c + k));
    }
    // Read back, each column's name is its full heading text, channel suffix included, so saving
    // again writes the same heading.
    QCOMPARE(QStringLiteral("---index---,No.,") + got.join(QLatin1Char(',')), heading);
    // Saved again from what was read, the heading stays.
    saveCsv(back, path("ch2.csv"), 0, 3);
    QCOMPARE(csvLines(path("ch2.csv")).first(), heading);
}

void TstOscFile::csvTimes_data()
{
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<unsigned long long>("ts");
    QTest::newRow("seconds") << QByteArray("1.5") << 1500000ULL;
    QTest::newRow("plus sign") << QByteArray("+2") << 2000000ULL;
    QTest::newRow("exponent") << QByteArray("1e-3") << 1000ULL;
    QTest::newRow("negative") << QByteArray("-1.5") << 0ULL;
    QTest::newRow("not finite") << QByteArray("inf") << 0ULL;
    QTest::newRow("not a number") << QByteArray("nan") << 0ULL;
    QTest::newRow("beyond 2^64 us") << QByteArray("2e13") << 0ULL;
    QTest::newRow("just below 2^64 us") << QByteArray("1.8e13") << 18000000000000000000ULL;
}

void TstOscFile::csvTimes()
{
    QFETCH(QByteArray, time);
    QFETCH(unsigned long long, ts);
    writeFile(path("t.csv"), "t,v\n" + time + ",1\n");
    TOscData data(65530, false);
    QVERIFY(loadCsv(data, path("t.csv")));
    QCOMPARE(data.getAxisTimestamp(0), ts);
}

void TstOscFile::olderVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QList<unsigned long long>>("stamps");
    QTest::addColumn<QString>("hint");
    QList<unsigned long long> const steps{0, 1, 2};
    QList<unsigned long long> const seconds{500000, 1500000, 2500000};
    // Versions 1 and 2 write string times, read back as the step indices 0, 1, 2; version 1 has no
    // options document and so no hint.
    QTest::newRow("1") << 1 << steps << QString();
    QTest::newRow("2") << 2 << steps << "old";
    QTest::newRow("3") << 3 << seconds << "old";
    QTest::newRow("4") << 4 << seconds << "old";
    QTest::newRow("5") << 5 << seconds << "old";
}

void TstOscFile::olderVersions()
{
    QFETCH(int, version);
    QFETCH(QList<unsigned long long>, stamps);
    QFETCH(QString, hint);
    writeFile(path("old.osc"), oldFile(version));
    TOscData data(1, true);
    loadBin(data, path("old.osc"));
    QVERIFY2(m_msgs->all.isEmpty(), qPrintable(m_msgs->all.join('|')));
    QCOMPARE(data.option()->trigHint, hint);
    // Capacity is taken from the file's step count, whatever the model had before.
    QCOMPARE(data.capacity(), 3);
    QCOMPARE(data.count(), 3);
    QCOMPARE(data.getCurveCount(), 2);
    QList<unsigned long long> got;
    for (int i = 0; i < 3; ++i)
        got << data.getAxisTimestamp(i);
    QCOMPARE(got, stamps);
    RMntdata const* p = data.curve(0);
    RMntdata const* q = data.curve(1);
    QCOMPARE(p->name, QStringLiteral("p"));
    QCOMPARE(q->name, QStringLiteral("q"));
    QCOMPARE(p->max, 10.0);
    QCOMPARE(q->min, -10.0);
    // Color and thickness are read only from the inline curve form of versions 1 and 2.
    if (version < 3) {
        QCOMPARE(p->color, QColor(Qt::red));
        QCOMPARE(p->thickness, 3);
    }
    QCOMPARE(q->oneval(2).value, -3.0);
    // Only from version 4 on can the file clear the new flag of step 1, and only from version 5 on
    // can it clear the valid flag of step 0.
    QCOMPARE(p->oneval(1).newval, version < 4);
    QCOMPARE(p->oneval(0).valid, version < 5);
    QCOMPARE(p->oneval(2).valid, true);
    // The running range follows the loaded values: q runs -1 to -3 and p reaches 3.
    QCOMPARE(q->runningMin, -3.0);
    QCOMPARE(p->runningMax, 3.0);
}

void TstOscFile::unknownVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("7") << 7;
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TstOscFile::unknownVersions()
{
    QFETCH(int, version);
    QByteArray bytes = oldFile(5);
    // Overwrites the leading version number in place; the rest of the version 5 image stays whole.
    qToBigEndian(qint32(version), bytes.data());
    writeFile(path("v.osc"), bytes);
    TOscData data(7, true);
    loadBin(data, path("v.osc"));
    QCOMPARE(m_msgs->errors, QStringList{"File is not correct!!!" + path("v.osc")});
    QCOMPARE(data.getCurveCount(), 0);
    // A refused file leaves the model as it was, capacity included.
    QCOMPARE(data.capacity(), 7);
}

void TstOscFile::roundTrip()
{
    TOscData data(8, true);
    // Eleven steps in a ring of eight, so the saved steps 0 to 7 are the last eight recorded and
    // the ring's wrap must be undone on saving.
    fill(data, 11); // the ring has wrapped
    data.option()->trigHint = QStringLiteral("every 10 ms");
    data.option()->cursorWidth = 7;
    data.option()->csvTsDecimal = 5;
    RMntdata* a = data.curve(0);
    a->color = QColor(1, 2, 3);
    a->drawing = false;
    a->marks << RMark(2, 5);
    a->marks.last().comment = QStringLiteral("peak");
    a->deltas << RDelta(1, 4, 3, 6);
    // Sets b to 0.25 at index 1, which becomes its highest value.
    data.curve(1)->setVal(1, 0.25);
    saveBin(data, path("rt.osc"), 0, data.count());

    TOscData back(65530, false);
    loadBin(back, path("rt.osc"));
    QVERIFY(m_msgs->all.isEmpty());
    QCOMPARE(back.capacity(), 8);
    QCOMPARE(back.count(), 8);
    QCOMPARE(back.option()->trigHint, QStringLiteral("every 10 ms"));
    QCOMPARE(back.option()->cursorWidth, 7);
    QCOMPARE(back.option()->csvTsDecimal, 5);
    QCOMPARE(back.getRTCVal().offset, data.getRTCVal().offset);
    QCOMPARE(back.getRTCVal().date, data.getRTCVal().date);
    QCOMPARE(back.getCurveCount(), 2);
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 8; ++i) {
            ROneVal const& want = data.curve(c)->oneval(i);
            ROneVal const& got = back.curve(c)->oneval(i);
            QCOMPARE(got.value, want.value);
            QCOMPARE(got.newval, want.newval);
            QCOMPARE(got.valid, want.valid);
            QCOMPARE(back.getAxisTimestamp(i), data.getAxisTimestamp(i));
        }
    }
    RMntdata const* b = back.curve(0);
    QCOMPARE(b->name, QStringLiteral("a"));
    QCOMPARE(b->color, QColor(1, 2, 3));
    QCOMPARE(b->drawing, false);
    QCOMPARE(b->marks.size(), 1);
    QCOMPARE(b->marks.at(0).index, 2);
    QCOMPARE(b->marks.at(0).comment, QStringLiteral("peak"));
    QCOMPARE(b->deltas.size(), 1);
    QCOMPARE(b->deltas.at(0).indexA, 1);
    QCOMPARE(b->deltas.at(0).indexB, 3);
    QCOMPARE(back.curve(1)->runningMax, 0.25);
    // b's lowest value is -5, from step 10 (-10 / 2), which is among the kept steps.
    QCOMPARE(back.curve(1)->runningMin, -5.0);

    // The same file again gives the same bytes.
    saveBin(back, path("rt2.osc"), 0, back.count());
    // Reading back and saving again must give the same bytes.
    QCOMPARE(readFile(path("rt2.osc")), readFile(path("rt.osc")));
}

void TstOscFile::observersAfterLoading()
{
    TOscData data(4, true);
    fill(data, 3);
    saveBin(data, path("o.osc"), 0, 3);
    TOscData back(1, true);
    PointsLog log;
    back.appendObserver(&log);
    loadBin(back, path("o.osc"));
    // A load sends one "points" and then one "append" per curve.
    QCOMPARE(log.log, (QStringList{"points", "append", "append"}));
    log.log.clear();
    // A file cut to its first 40 bytes is refused before any observer is told.
    writeFile(path("bad.osc"), readFile(path("o.osc")).left(40));
    TOscData other(1, true);
    other.appendObserver(&log);
    loadBin(other, path("bad.osc"));
    QVERIFY(log.log.isEmpty());
}

void TstOscFile::cutAtEveryByte()
{
    TOscData data(4, true);
    fill(data, 3);
    // A mark makes the marks part of the file non-empty, so cuts inside it are tested too.
    data.curve(0)->marks << RMark(1, 1);
    saveBin(data, path("whole.osc"), 0, 3);
    QByteArray const whole = readFile(path("whole.osc"));
    // Every proper prefix of a current file, from zero bytes up, must raise just this error and
    // leave the model empty at its old capacity.
    for (int cut = 0; cut < whole.size(); ++cut) {
        m_msgs->errors.clear();
        writeFile(path("cut.osc"), whole.left(cut));
        TOscData back(5, true);
        loadBin(back, path("cut.osc"));
        QVERIFY2(m_msgs->errors == QStringList{"File is not correct!!!" + path("cut.osc")},
                 qPrintable(QString::number(cut)));
        QCOMPARE(back.getCurveCount(), 0);
        QCOMPARE(back.count(), 0);
        QCOMPARE(back.capacity(), 5);
    }
    // For each older version, every prefix must raise exactly one error and create no curve.
    for (int version = 1; version <= 5; ++version) {
        QByteArray const old = oldFile(version);
        for (int cut = 0; cut < old.size(); ++cut) {
            m_msgs->errors.clear();
            writeFile(path("cut.osc"), old.left(cut));
            TOscData back(5, true);
            loadBin(back, path("cut.osc"));
            QVERIFY2(m_msgs->errors.size() == 1, qPrintable(QStringLiteral("%1 at %2").arg(version).arg(cut)));
            QCOMPARE(back.getCurveCount(), 0);
        }
    }
}

void TstOscFile::damagedCounts_data()
{
    QTest::addColumn<int>("offset"); // from the end of the options document
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("options"); // overwrite the options document's length instead
    QTest::newRow("steps 2^31") << 0 << 0x80000000u << false;
    QTest::newRow("steps -1") << 0 << 0xffffffffu << false;
    QTest::newRow("steps 2^31 - 1") << 0 << 0x7fffffffu << false;
    QTest::newRow("steps one more") << 0 << 4u << false;
    QTest::newRow("curves 2^31") << 4 << 0x80000000u << false;
    QTest::newRow("curves -1") << 4 << 0xffffffffu << false;
    QTest::newRow("curves 2^31 - 1") << 4 << 0x7fffffffu << false;
    QTest::newRow("curves one more") << 4 << 3u << false;
    QTest::newRow("options length beyond the file") << 0 << 0x7fffffffu << true;
    QTest::newRow("options not a document") << 0 << 0u << true;
}

void TstOscFile::damagedCounts()
{
    QFETCH(int, offset);
    QFETCH(quint32, value);
    QFETCH(bool, options);
    QByteArray bytes = oldFile(5);
    // The options document follows the 4-byte version and its own 4-byte length, so it ends at 8
    // plus its size.
    int const optionsEnd = 8 + int(optionsDocument(QStringLiteral("old")).size());
    if (options && value == 0)
        bytes[12] = '#'; // inside the XML declaration
    else if (options)
        qToBigEndian(value, bytes.data() + 4);
    else
        qToBigEndian(value, bytes.data() + optionsEnd + offset);
    writeFile(path("d.osc"), bytes);
    TOscData data(5, true);
    loadBin(data, path("d.osc"));
    QCOMPARE(m_msgs->errors, QStringList{"File is not correct!!!" + path("d.osc")});
    QCOMPARE(data.getCurveCount(), 0);
    QCOMPARE(data.capacity(), 5);

    // A sample count other than the step count.
    QByteArray samples = oldFile(5);
    // After the options document come the step count, the curve count (8 bytes), the 4-byte length
    // of p's curve document and that document; p's sample count follows.
    int const firstCount = optionsEnd + 8 + 4 + int(curveDocument(QStringLiteral("p")).size());
    QCOMPARE(qFromBigEndian<qint32>(samples.constData() + firstCount), 3);
    qToBigEndian(qint32(2), samples.data() + firstCount);
    writeFile(path("m.osc"), samples);
    m_msgs->errors.clear();
    // Loading into the same model again: one error, and still no curve.
    loadBin(data, path("m.osc"));
    QCOMPARE(m_msgs->errors.size(), 1);
    QCOMPARE(data.getCurveCount(), 0);
}

void TstOscFile::tooManyCurves_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<int>("curves"); // read, or 0 when refused
    // Files of exactly sc_nMaxFileCurves curves must load whole; one more, or far more, must be
    // refused.
    int const bound = TOscData::sc_nMaxFileCurves;
    QTest::newRow("text at the bound") << csvOfCurves(bound, false, false) << false << bound;
    QTest::newRow("text at the bound, index column and trailing comma")
        << csvOfCurves(bound, true, true) << false << bound;
    QTest::newRow("text one past the bound") << csvOfCurves(bound + 1, false, false) << false << 0;
    QTest::newRow("text one past the bound, index column") << csvOfCurves(bound + 1, true, true) << false << 0;
    QTest::newRow("text of 2 million columns") << csvOfCurves(2000000, true, false) << false << 0;
    QTest::newRow("data file at the bound") << dataFileOfCurves(bound) << true << bound;
    QTest::newRow("data file one past the bound") << dataFileOfCurves(bound + 1) << true << 0;
    QTest::newRow("data file of 200,000 curves") << dataFileOfCurves(200000) << true << 0;
}

// A file of more curves than a view can tell apart is refused with a
// message naming the bound before any curve is made; one at the bound is
// read whole.
void TstOscFile::tooManyCurves()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    QFETCH(int, curves);
    QString const file = path(binary ? "many.osc" : "many.csv");
    writeFile(file, bytes);
    TOscData data(5, true);
    PointsLog log;
    data.appendObserver(&log);
    if (binary)
        loadBin(data, file);
    else
        QCOMPARE(loadCsv(data, file), curves > 0);
    QCOMPARE(data.getCurveCount(), curves);
    if (curves > 0) {
        QVERIFY(m_msgs->all.isEmpty());
        QCOMPARE(data.count(), 1);
        // The last curve's value at its only step shows that every column was read.
        QCOMPARE(data.curve(curves - 1)->oneval(0).value, binary ? 2.5 : 1.0);
        return;
    }
    QCOMPARE(m_msgs->errors, QStringList{QStringLiteral("More curves than can be shown (at most %1):%2")
                                             .arg(TOscData::sc_nMaxFileCurves)
                                             .arg(file)});
    // A refused file leaves capacity 5 and sends no observer call.
    QCOMPARE(data.capacity(), 5);
    QVERIFY(log.log.isEmpty());
}

void TstOscFile::noSteps()
{
    TOscData data(4, true);
    fill(data, 3);
    // Saves no steps, keeping only the options and the curves.
    saveBin(data, path("z.osc"), 0, 0);
    TOscData back(9, true);
    loadBin(back, path("z.osc"));
    QVERIFY(m_msgs->all.isEmpty());
    // An empty file still gives a ring of one slot for the model and for each curve.
    QCOMPARE(back.capacity(), 1);
    QCOMPARE(back.count(), 0);
    QCOMPARE(back.getCurveCount(), 2);
    QCOMPARE(back.curve(0)->capacity(), 1);
    back.start();
    back.forward(5);
    // With one slot, each forward overwrites step 0, so the later stamp 6 is the one kept.
    back.forward(6);
    QCOMPARE(back.getAxisTimestamp(0), 6ULL);
}

void TstOscFile::fillByIndex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<double>>("values"); // curve a after the fill
    QList<double> const unchanged{0, 1, 2, 3, 4, 5};
    // The index column counts from 1: rows 3 and 4 write steps 2 and 3.
    QTest::newRow("rows 3 and 4") << QByteArray("---index---,t,a,b\n3,0,30,-30\n4,0,40,-40\n") << 2 << QString()
                                  << QList<double>{0, 1, 30, 40, 4, 5};
    // An empty field leaves that step's old value.
    QTest::newRow("an empty field writes nothing")
        << QByteArray("---index---,t,a,b\n3,0,,-30\n4,0,40,\n") << 2 << QString() << QList<double>{0, 1, 2, 40, 4, 5};
    QTest::newRow("no index column fills from 0")
        << QByteArray("t,a,b\n0,9,9\n") << 1 << QString() << QList<double>{9, 1, 2, 3, 4, 5};
    QTest::newRow("curve count") << QByteArray("t,a\n0,9\n") << 0 << "curve count must be the same!" << unchanged;
    QTest::newRow("past the end") << QByteArray("---index---,t,a,b\n6,0,1,1\n7,0,1,1\n") << 0
                                  << "load file's index exceed the fill target!" << unchanged;
    // Index 0 gives step -1, which lies outside the model, so the whole file is refused.
    QTest::newRow("index 0 reads as -1") << QByteArray("---index---,t,a,b\n0,0,1,1\n") << 0
                                         << "load file's index exceed the fill target!" << unchanged;
    QTest::newRow("first index near 2^31") << QByteArray("---index---,t,a,b\n2147483647,0,1,1\n2,0,1,1\n") << 0
                                           << "load file's index exceed the fill target!" << unchanged;
    QTest::newRow("not valid") << QByteArray("---index---\n") << 0 << "Not valid monitor file:" << unchanged;
}

void TstOscFile::fillByIndex()
{
    QFETCH(QByteArray, text);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(QList<double>, values);
    TOscData data(10, true);
    fill(data, 6);
    writeFile(path("f.csv"), text);
    int first = -7;
    QCOMPARE(data.fillByIndexAsCsv(path("f.csv"), &first), result);
    if (message.isEmpty())
        QVERIFY(m_msgs->all.isEmpty());
    else
        QCOMPARE(m_msgs->errors, QStringList{message.endsWith(':') ? message + path("f.csv") : message});
    // first is the first row's index minus 1 (3 gives 2), or 0 without an index column, and stays
    // -7 when refused.
    QCOMPARE(first, result ? (text.startsWith("---") ? 2 : 0) : -7);
    QList<double> got;
    for (int i = 0; i < data.count(); ++i)
        got << data.curve(0)->oneval(i).value;
    QCOMPARE(got, values);
}

void TstOscFile::pythonReadsOurCsv()
{
    // python() returns an empty string when the interpreter is not there; the test is then skipped
    // rather than failed.
    QString const interpreter = python();
    if (interpreter.isEmpty())
        QSKIP("Debian's python3 is not installed: the CSV interop check is skipped");
    TOscData data(10, true);
    fill(data, 4);
    // A comma in the hint and a comma plus a non-ASCII letter in a name test how the heading is
    // cleaned for another CSV reader.
    data.option()->trigHint = QStringLiteral("10,ms");
    data.curve(1)->name = QStringLiteral("b,\u00e4");
    // Saves steps 1 to 3 as rows 2 to 4. At step 1 b still holds -0 from step 0, printed as 0.0;
    // from step 2 on it holds -1.
    saveCsv(data, path("py.csv"), 1, 3);
    QProcess py;
    // The script prints the heading fields joined by '|' and each row as floats joined by ';', so
    // any quoting or field-count mismatch shows in the text.
    py.start(interpreter, {"-c",
                           "import csv,sys\n"
                           "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                           "print('|'.join(rows[0]))\n"
                           "for r in rows[1:]: print(';'.join(repr(float(x)) for x in r))\n",
                           path("py.csv")});
    // Waits up to 30 seconds for the interpreter to finish.
    QVERIFY(py.waitForFinished(30000));
    QCOMPARE(py.exitCode(), 0);
    QStringList const out = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    QCOMPARE(out, (QStringList{"---index---|10.ms|a|b\u00e4", "2.0;0.002;1.0;0.0", "3.0;0.003;2.0;-1.0",
                               "4.0;0.004;3.0;-1.0"}));
}

QTEST_GUILESS_MAIN(TstOscFile)
#include "tst_oscfile.moc"
