// Every ASC file beside this test (logs of other tools, one fault each), of
// the shared corpus and of the folder named by the environment variable
// EXTRA_CORPUS_DIR, when set, is read by our reader and by python-can's
// independent ASCReader; both must agree on the classic data frames. Skips
// cleanly without python-can.
//
// python-can takes the lines up to the first one that is not a "date",
// "base" or "//" line as its header and drops that first other line too (the
// "internal events logged" line of a whole log). A fragment cut from a longer
// log has no such line, and python-can would drop its first frame: where the
// file's text shows an entry there, python-can reads a copy with that line
// put before the entry, so that it judges every frame of the file.
//
// python-can gives each frame the time its line gives; we keep a log's
// stamps from running backwards (a stamp below the one before it becomes
// that one's plus 10 µs). Their times are compared after that same rule.

#include <gantrel/ascformat.h>

#include "corpus.h"
#include "logreadertest.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace NS_Gantrel;
using namespace NS_Pandrel;

namespace {

// Debian's interpreter: python3-can installs its module there.
QString const python = QStringLiteral("/usr/bin/python3");

char const readerScript[] = R"(
import sys
import can
for m in can.ASCReader(sys.argv[1]):
    if m.is_error_frame or m.is_remote_frame or m.is_fd:
        continue
    n = min(m.dlc, 8)
    print("%X %d %d %d %d %d %s" % (m.arbitration_id, int(m.is_extended_id), m.channel,
          round(m.timestamp * 1000000), int(m.is_rx), n, bytes(m.data[:n]).hex().upper() or "-"))
)";

bool pythonCanPresent()
{
    if (!QFileInfo(python).isExecutable())
        return false;
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import can")});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// The file python-can is to read: `path` itself, or, where python-can would
// take an entry line of the file for the end of its header, a copy in `dir`
// with the header's end put before that line.
QString forPythonCan(QString const& path, QTemporaryDir const& dir)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path;
    QByteArray const text = file.readAll();
    int at = 0;
    while (at < text.size()) {
        int const end = text.indexOf('\n', at);
        QByteArray const line = text.mid(at, end < 0 ? -1 : end - at).trimmed();
        if (!line.startsWith("date") && !line.startsWith("base") && !line.startsWith("//"))
            break;
        at = end < 0 ? text.size() : end + 1;
    }
    QByteArray const first = text.mid(at, 40).trimmed();
    if (first.isEmpty() || first[0] < '0' || first[0] > '9')
        return path;
    QString const copy = dir.filePath(QFileInfo(path).fileName());
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.left(at) + "internal events logged\n" + text.mid(at)) != text.size() + 23)
        return path;
    return copy;
}

// Our reading in the script's line form.
QStringList ourReading(QString const& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open");
        return {};
    }
    RBscanRawrecord record;
    TASCFormat reader;
    try {
        reader.process(&record, true, &file, nullptr);
    } catch (QString const& text) {
        *error = text;
    }
    QStringList lines;
    for (TBscanRawpack const& f : record.frames) {
        if (f.kind() != RAWPACK_DATA)
            continue;
        QByteArray const bytes = f.data.left(f.dlc).toByteArray().toHex().toUpper();
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(QString::number(f.id, 16).toUpper())
                     .arg(f.extended ? 1 : 0)
                     .arg(f.channel)
                     .arg(f.timestamp)
                     .arg(f.direction == CANMSG_DRCT_RX ? 1 : 0)
                     .arg(f.dlc)
                     .arg(bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes));
    }
    return lines;
}

// python-can's lines with the stamps (the fourth field) kept from running
// backwards as our reader keeps them.
QStringList withStampsKeptRising(QStringList lines)
{
    quint64 last = 0;
    for (QString& line : lines) {
        QStringList fields = line.split(' ');
        quint64 stamp = fields.value(3).toULongLong();
        if (stamp < last)
            stamp = last + 10;
        last = stamp;
        fields[3] = QString::number(stamp);
        line = fields.join(' ');
    }
    return lines;
}

} // namespace

class TestAscPythonCan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!pythonCanPresent())
            QSKIP("python3-can is not installed for /usr/bin/python3");
    }

    void agreesWithPythonCan_data()
    {
        QTest::addColumn<QString>("path");
        QStringList files = logFilesUnder(qEnvironmentVariable("CANSUITE_SOURCE_DIR") + "/tests/parsers/ascfixtures",
                                          QStringLiteral(".asc"));
        QString const corpus = corpusLogsDir();
        if (!corpus.isEmpty())
            files += logFilesUnder(corpus, QStringLiteral(".asc"));
        QString const extra = qEnvironmentVariable("EXTRA_CORPUS_DIR");
        if (!extra.isEmpty())
            files += logFilesUnder(extra, QStringLiteral(".asc"));
        if (files.isEmpty())
            QSKIP("no ASC files found");
        for (QString const& path : files)
            QTest::newRow(qPrintable(path)) << path;
    }
    void agreesWithPythonCan()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"), QString::fromLatin1(readerScript), forPythonCan(path, dir)});
        QVERIFY(reader.waitForFinished(600000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        QStringList const theirs =
            withStampsKeptRising(QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));

        QString error;
        QStringList const ours = ourReading(path, &error);
        QCOMPARE(error, QString());
        QCOMPARE(ours.size(), theirs.size());
        for (int i = 0; i < ours.size(); ++i)
            QCOMPARE(ours[i], theirs[i]);
    }

    // Logs of only CAN FD or only remote frames have no frame for us.
    void fdAndRemoteOnlyLogsLoadEmpty_data()
    {
        QTest::addColumn<QString>("name");
        for (char const* name : {"test_CanFdMessage.asc", "test_CanFdMessage64.asc", "test_CanFdRemoteMessage.asc",
                                 "test_CanRemoteMessage.asc"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void fdAndRemoteOnlyLogsLoadEmpty()
    {
        QFETCH(QString, name);
        QString const corpus = corpusLogsDir();
        QString const path = corpus + "/python-can/" + name;
        if (corpus.isEmpty())
            QSKIP(noSharedCorpus("logs").constData());
        QVERIFY2(QFileInfo::exists(path), qPrintable("the corpus lacks " + path));
        QString error;
        QCOMPARE(ourReading(path, &error), QStringList());
        QCOMPARE(error, QString());
    }
};

QTEST_GUILESS_MAIN(TestAscPythonCan)
#include "tst_asc_pythoncan.moc"
