// Multiplexed messages through the receive path against canmatrix: every
// multiplexed message of the shared corpus's DBC files and of the fixtures
// (a scaled switch among them) is imported, its signals filed as monitored
// items in one group, and random frames (half of them with each switch set to
// a value its targets' conditions name) decoded by the group and by
// canmatrix. Each signal is present in a frame exactly when canmatrix decodes
// it, with the same value. Skipped without python3-canmatrix; without the
// corpus only the fixtures are compared.
//
// Not compared:
// - what the import warns of: a target of a multiplexed switch (the model
//   gates it by its own switch alone), a target of a scaled switch
//   whose factor is below 1 in magnitude (its raw switch values cannot be
//   compared as scaled ones), the halves of a signal longer than 32 bits;
// - a switch that is itself multiplexed (m<n>M, or M and named multiplexed
//   by SG_MUL_VAL_), and its targets: the model's switches are always there;
// - in a message with SG_MUL_VAL_ lines or with several switches, a signal
//   canmatrix decodes in none of the frames: canmatrix follows only the first
//   switch it finds and, there, only the targets SG_MUL_VAL_ names, where the
//   file also gates the other switches' targets and those marked m<n> alone;
//   they are listed;
// - the frames of a message canmatrix fails to decode (it read the message
//   wrong); they are listed and must stay few.

#include <bexwall/mntdetail.h>
#include <bexwall/poolphyval.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

#include "corpus.h"
#include "debianpython.h"
#include "msgcatcher.h"
#include "valuelog.h"

using namespace NS_CANDriver;

namespace {

constexpr int FramesEach = 60;
// What a receiver holds before a frame: an absent signal leaves it.
constexpr double Absent = -1.2345678e-300;

QStringList dbcFilesUnder(QString const& folder, QStringList const& patterns)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Signals the import kept with a warning that their switch values differ
// from the file's.
QSet<QString> notComparable(QStringList const& warnings)
{
    static QRegularExpression const re(
        QStringLiteral("signal \\[(.+?)\\] in message\\[(.*?)\\] is (multiplexed by .+?, itself multiplexed|"
                       "multiplexed by the raw values of the scaled switch)"));
    QSet<QString> names;
    for (QString const& warning : warnings) {
        QRegularExpressionMatch const m = re.match(warning);
        if (m.hasMatch())
            names.insert(m.captured(2) + QLatin1Char('.') + m.captured(1));
    }
    return names;
}

// What the file itself says of nested multiplexing, read from its text: per
// message word, the switches that are multiplexed themselves and their
// targets; and the messages with SG_MUL_VAL_ lines.
struct RFileMux
{
    QHash<quint32, QSet<QString>> nested;
    QSet<quint32> extended;
};

RFileMux fileMuxOf(QString const& path)
{
    QFile file(path);
    RFileMux mux;
    if (!file.open(QIODevice::ReadOnly))
        return mux;
    static QRegularExpression const message(QStringLiteral("^BO_\\s+(\\d+)\\s"));
    static QRegularExpression const nestedSwitch(QStringLiteral("^\\s*SG_\\s+(\\S+)\\s+m\\d+M\\s*:"));
    static QRegularExpression const muxLine(QStringLiteral("^\\s*SG_MUL_VAL_\\s+(\\d+)\\s+(\\S+)\\s+(\\S+)\\s"));
    QHash<quint32, QList<QPair<QString, QString>>> named; // (signal, its switch)
    quint32 current = 0;
    for (QString const& line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = message.match(line);
        if (m.hasMatch())
            current = m.captured(1).toUInt();
        m = nestedSwitch.match(line);
        if (m.hasMatch())
            mux.nested[current].insert(m.captured(1));
        m = muxLine.match(line);
        if (m.hasMatch()) {
            named[m.captured(1).toUInt()] << qMakePair(m.captured(2), m.captured(3));
            mux.extended.insert(m.captured(1).toUInt());
        }
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        QSet<QString> switches;
        for (auto const& pair : it.value())
            switches.insert(pair.second);
        QSet<QString>& nested = mux.nested[it.key()];
        for (auto const& pair : it.value())
            if (switches.contains(pair.first))
                nested.insert(pair.first);
        for (int size = -1; size != nested.size();) {
            size = nested.size();
            for (auto const& pair : it.value())
                if (nested.contains(pair.second))
                    nested.insert(pair.first);
        }
    }
    return mux;
}

quint32 wordOf(TCANdataID const* message)
{
    return message->getID() | (message->isExtended() ? 0x80000000u : 0u);
}

bool isMultiplexed(TCANdataID const* message)
{
    for (TCANdataDetail const* signal : message->signalList())
        if (signal->getDataDetailType() == NS_UTLib::DDT_TARGET)
            return true;
    return false;
}

// One message's items in their group, and the frames sent through it.
struct RMessageRun
{
    TCANdataID const* message = nullptr;
    bool canmatrixFollowsPart = false; // SG_MUL_VAL_ lines or several switches
    QStringList names;                 // compared signals, in item order
    std::vector<std::unique_ptr<TMntDetail_normal>> items;
    std::vector<std::unique_ptr<TValueLog>> logs;
    TMntGroupHash groups;
    TMntGroup* group = nullptr;
    QList<QHash<QString, double>> decoded; // per frame, the present signals
    ~RMessageRun() { TMntGroup::clearMntGroup(groups); }
};

// A random payload; for every other frame each switch takes the value of a
// condition bound of one of its targets, so the targets are reached.
QVector<unsigned char> payloadFor(TCANdataID const* message, int frame, QRandomGenerator& random)
{
    QVector<unsigned char> bytes(message->getByteCount());
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random.bounded(256));
    if (frame % 2 == 0)
        return bytes;
    for (TCANdataDetail const* sw : message->signalList()) {
        if (sw->getDataDetailType() != NS_UTLib::DDT_SWITCH)
            continue;
        QList<int> values;
        for (TCANdataDetail const* target : message->signalList())
            if (target->getDataDetailType() == NS_UTLib::DDT_TARGET && target->getMswID() == sw->getMswID())
                for (NS_UTLib::RMswCondition const& c : target->getMswCondition())
                    values << c.lo << c.hi;
        if (!values.isEmpty())
            sw->fill(bytes, values.at(random.bounded(values.size())));
    }
    return bytes;
}

NS_Pandrel::TBscanRawpack frameOf(TCANdataID const* message, QVector<unsigned char> const& bytes)
{
    NS_Pandrel::TBscanRawpack frame;
    frame.id = message->getID();
    frame.extended = message->isExtended();
    frame.channel = 0;
    frame.direction = NS_Pandrel::CANMSG_DRCT_RX;
    frame.timestamp = 1;
    frame.data = NS_Pandrel::TCANBytes(bytes);
    frame.dlc = bytes.size();
    return frame;
}

double canmatrixNumber(QJsonValue const& value)
{
    if (value.isString())
        return value.toString() == QLatin1String("nan") ? std::nan("") : value.toString().toDouble();
    return value.toDouble();
}

bool sameValue(double ours, double theirs)
{
    if (std::isnan(ours) || std::isnan(theirs))
        return std::isnan(ours) && std::isnan(theirs);
    if (std::isinf(ours) || std::isinf(theirs))
        return ours == theirs;
    return std::fabs(ours - theirs) <= 1e-9 * std::max(1.0, std::fabs(theirs));
}

} // namespace

class TstMntMuxInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (python().isEmpty())
            QSKIP("no python3: canmatrix cannot be asked");
        if (QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")}) != 0)
            QSKIP("python3-canmatrix is not installed");
    }

    void multiplexedDecodeAsCanmatrix()
    {
        TMsgCatcher quiet;
        QStringList const corpus = dbcFilesUnder(corpusDbcDir(), {QStringLiteral("*.dbc"), QStringLiteral("*.DBC")});
        QStringList const files =
            corpus + dbcFilesUnder(QFINDTESTDATA("dbcfixtures"),
                                   {QStringLiteral("mux_scaled_switch.dbc"), QStringLiteral("mux_cascaded.dbc")});
        QVERIFY(!files.isEmpty());
        QTemporaryDir dir;
        QRandomGenerator random(5501);
        int messages = 0;
        int scaled = 0;
        long long compared = 0;
        long long present = 0;
        QStringList differences;
        QStringList unreadable; // messages canmatrix fails to decode
        QStringList unreached;  // signals canmatrix decodes in none of the frames
        for (QString const& file : files) {
            TPoolPhyvalDetail db;
            QSet<QString> const skipped = notComparable(db.loadAsDBCFormat(file));
            RFileMux const fileMux = fileMuxOf(file);
            std::vector<std::unique_ptr<RMessageRun>> runs;
            QStringList lines;
            for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL)) {
                // canmatrix refuses a standard identifier above 0x7FF.
                if (!isMultiplexed(message) || (!message->isExtended() && message->getID() > 0x7FF))
                    continue;
                auto run = std::make_unique<RMessageRun>();
                run->message = message;
                QSet<QString> const nested = fileMux.nested.value(wordOf(message));
                int switches = 0;
                for (TCANdataDetail const* signal : message->signalList()) {
                    QString const name = signal->getName();
                    switches += signal->getDataDetailType() == NS_UTLib::DDT_SWITCH ? 1 : 0;
                    if (skipped.contains(message->getName() + QLatin1Char('.') + name) || nested.contains(name) ||
                        name.endsWith(QLatin1String("_1_2_LO")) || name.endsWith(QLatin1String("_2_2_HI")))
                        continue;
                    NS_UTLib::TMultiplexer const& switchCoding = signal->getMultiplexer();
                    if (signal->getDataDetailType() == NS_UTLib::DDT_TARGET &&
                        (switchCoding.getLsb() != 1.0 || switchCoding.getOffset() != 0.0))
                        ++scaled;
                    run->names << name;
                    run->items.emplace_back(
                        new TMntDetail_normal(signal, message, 0, NS_Pandrel::CANMSG_DRCT_RX, true));
                    run->logs.emplace_back(new TValueLog);
                    run->items.back()->setMntVal(run->logs.back().get());
                    run->group = run->items.back()->setupMntGroup(run->groups, true);
                }
                if (!run->group)
                    continue;
                run->canmatrixFollowsPart = fileMux.extended.contains(wordOf(message)) || switches > 1;
                for (int f = 0; f < FramesEach; ++f) {
                    QVector<unsigned char> const bytes = payloadFor(message, f, random);
                    for (auto const& log : run->logs)
                        log->current = Absent;
                    run->group->tryCalResult(frameOf(message, bytes), TMntGroup::DOCAL_ALL);
                    QHash<QString, double> values;
                    for (int i = 0; i < run->names.size(); ++i)
                        if (run->logs.at(i)->current != Absent)
                            values.insert(run->names.at(i), run->logs.at(i)->current);
                    run->decoded << values;
                    QByteArray hex;
                    for (unsigned char b : bytes)
                        hex += QByteArray::number(b | 0x100, 16).mid(1);
                    lines << QStringLiteral("%1 %2").arg(wordOf(message)).arg(QString::fromLatin1(hex));
                }
                ++messages;
                runs.push_back(std::move(run));
            }
            if (runs.empty())
                continue;

            QString const framesPath = dir.filePath(QStringLiteral("frames.txt"));
            QFile framesFile(framesPath);
            QVERIFY(framesFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
            framesFile.write(lines.join(QLatin1Char('\n')).toLatin1() + '\n');
            framesFile.close();
            QProcess decoder;
            decoder.start(python(),
                          {QFINDTESTDATA("../support/canmatrixdecode.py"), file, framesPath, QStringLiteral("--phys")});
            QVERIFY(decoder.waitForFinished(120000));
            QVERIFY2(decoder.exitCode() == 0,
                     qPrintable(file + QLatin1Char('\n') + QString::fromLocal8Bit(decoder.readAllStandardError())));
            QJsonArray const theirs = QJsonDocument::fromJson(decoder.readAllStandardOutput()).array();
            QCOMPARE(theirs.size(), lines.size());

            int line = 0;
            for (auto const& run : runs) {
                QString const label = QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), run->message->getName());
                int const first = line;
                line += run->decoded.size();
                QSet<QString> reached;
                bool readable = true;
                for (int f = first; f < line; ++f) {
                    readable = readable && theirs.at(f).isObject();
                    for (QString const& name : theirs.at(f).toObject().keys())
                        reached.insert(name);
                }
                if (!readable) {
                    unreadable << label;
                    continue;
                }
                QStringList names;
                for (QString const& name : qAsConst(run->names)) {
                    if (!run->canmatrixFollowsPart || reached.contains(name))
                        names << name;
                    else
                        unreached << label + QLatin1Char('.') + name;
                }
                for (int f = first; f < line; ++f) {
                    QHash<QString, double> const& ours = run->decoded.at(f - first);
                    QJsonObject const decoded = theirs.at(f).toObject();
                    QString const where = QStringLiteral("%1 [%2]").arg(label, lines.at(f));
                    for (QString const& name : qAsConst(names)) {
                        bool const oursPresent = ours.contains(name);
                        bool const theirsPresent = decoded.contains(name);
                        ++compared;
                        if (oursPresent != theirsPresent) {
                            differences << QStringLiteral("%1 %2: present %3, canmatrix %4")
                                               .arg(where, name)
                                               .arg(oursPresent)
                                               .arg(theirsPresent);
                            continue;
                        }
                        if (!oursPresent)
                            continue;
                        ++present;
                        double const value = canmatrixNumber(decoded.value(name).toArray().at(0));
                        if (!sameValue(ours.value(name), value))
                            differences << QStringLiteral("%1 %2: %3, canmatrix %4")
                                               .arg(where, name)
                                               .arg(ours.value(name), 0, 'g', 17)
                                               .arg(value, 0, 'g', 17);
                    }
                }
            }
        }
        QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 differences:\n").arg(differences.size()) +
                                                   differences.mid(0, 30).join(QLatin1Char('\n'))));
        qInfo("%d multiplexed messages, %d targets of scaled switches, %lld signal values compared, %lld present",
              messages, scaled, compared, present);
        if (!unreached.isEmpty())
            qInfo("not reached by canmatrix: %s", qPrintable(unreached.join(QStringLiteral(", "))));
        if (!unreadable.isEmpty())
            qInfo("canmatrix fails to decode: %s", qPrintable(unreadable.join(QStringLiteral(", "))));
        QVERIFY(unreadable.size() * 10 < messages);
        QVERIFY(scaled > 0);
        QVERIFY(present > 0 && present < compared);
        if (corpus.isEmpty())
            QSKIP(noSharedCorpus(QStringLiteral("dbc")).constData());
    }
};

QTEST_GUILESS_MAIN(TstMntMuxInterop)

#include "tst_mntmuxinterop.moc"
