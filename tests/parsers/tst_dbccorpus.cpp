// Every DBC file of the shared corpus, of tests/candriver/dbcfixtures and of
// the folder named by EXTRA_CORPUS_DIR loads (a corpus file with the warnings
// stored beside this test), and an
// independent reader, canmatrix, reads the same messages and signals from
// the file and from our DBC rendering of it.
//
// Compared: messages (identifier word, name, size) and signals (name, start
// bit as written, length, byte order, sign, float type, factor, offset,
// minimum, maximum, unit, comment, value table, multiplexer value).
// Allowed differences, each with its reason:
// - a float or double signal: length and sign are not compared, the fill
//   forces the length to 32 or 64 and the value type replaces the sign;
// - a signal marked m<n>M: canmatrix makes it a switch, the model keeps it
//   multiplexed by n and warns; its multiplexer value is not compared;
// - comments are compared without blanks: the scanner drops a line break
//   inside a string, canmatrix keeps it and strips the lines around it;
// - a standard identifier above 0x7FF: canmatrix refuses the message and
//   reads its SG_ lines into the message before it; such messages, and
//   those stray signals, are not compared;
// - Vector's pseudo message of unplaced signals (VECTOR__INDEPENDENT_SIG_MSG,
//   0xC0000000 or 0x40000000): canmatrix renumbers it; not compared;
// - an extended identifier word with bit 29 or 30 set: canmatrix keeps 29
//   bits, so words are compared that way;
// - a standard identifier word with bit 29 or 30 set: no CAN identifier,
//   which the database's import skips with a warning, canmatrix keeps the
//   message with those bits cleared; not compared, as the model's other
//   standard words above 0x7FF;
// - what canmatrix loses where our reading follows the file's text: a BO_
//   line with two blanks before its name (canmatrix drops the message and
//   reads its SG_ lines into the message before it) and a CM_ line with
//   two blanks after its keyword (canmatrix drops the comment); each is
//   checked against the line of the text instead;
// - a repeated identifier: the model keeps the first message and warns of
//   the others, canmatrix keeps all; the warned ones are skipped;
// - a signal marked m<n> whose SG_MUL_VAL_ gives other ranges: canmatrix
//   keeps n, the model the ranges; the marker in the text is compared;
// - a signal name repeated in one message (under different multiplexer
//   values): such signals are compared by their place among those of the
//   name;
// - a line that is not UTF-8: canmatrix drops it or keeps part of it; its
//   signal is not compared;
// - a file with syntax warnings, or lines of a message skipped with a
//   warning: what the skipped lines said is lost on our side, canmatrix
//   reads some of them; there only our messages and signals are checked
//   against canmatrix's, and a signal whose comment or value table differs
//   is passed over;
// - a byte-order digit other than 0 or 1: the model reads it as Intel and
//   warns, canmatrix as Motorola; that signal's byte order is not compared;
// - an empty long name (files that write every attribute have them): the
//   model keeps the symbol as the name, canmatrix takes the empty text; that
//   message or signal is compared under the empty name on our side.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "corpus.h"
#include "dbcmodeltext.h"

#include "debianpython.h"
#include <memory>

using namespace NS_Nuvarix;

namespace {

// Debian's interpreter first: python3-canmatrix installs its module there.

// What canmatrix read, one JSON line per file.
char const readerScript[] = R"(
import sys, json, logging, contextlib
logging.disable(logging.CRITICAL)
import canmatrix.formats

def num(x):
    return None if x is None else repr(float(x))

for arg in sys.argv[1:]:
    encoding, path = arg.split("\x1f", 1)
    out = {"path": path}
    try:
        with contextlib.redirect_stdout(sys.stderr):
            db = canmatrix.formats.loadp_flat(path, import_type="dbc", dbcImportEncoding=encoding)
        messages = []
        for f in db.frames:
            signals = []
            for s in f.signals:
                if s.multiplex is None:
                    mux = None
                elif s.multiplex == "Multiplexor":
                    mux = "M"
                else:
                    mux = int(s.multiplex)
                signals.append([s.name, s.get_startbit(bit_numbering=1), int(s.size), bool(s.is_little_endian),
                                bool(s.is_signed), bool(s.is_float), num(s.factor), num(s.offset), num(s.min),
                                num(s.max), s.unit or "", s.comment or "",
                                [[int(k), v] for k, v in sorted(s.values.items(), key=lambda kv: int(kv[0]))],
                                mux])
            messages.append([f.arbitration_id.to_compound_integer(), f.name, int(f.size), signals])
        out["messages"] = messages
    except Exception as e:
        out["error"] = repr(e)
    print(json.dumps(out))
)";

QStringList dbcFiles(QString const& dir)
{
    QStringList files;
    QDirIterator it(dir, {QStringLiteral("*.dbc"), QStringLiteral("*.DBC")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Comments may span lines: the scanner drops the line breaks inside a
// string, canmatrix keeps them and strips the blanks around them.
QString flat(QString text)
{
    static QRegularExpression const blanks(QStringLiteral("\\s"));
    text.remove(blanks);
    return text;
}

// canmatrix refuses a message whose standard identifier is above 0x7FF and
// renumbers Vector's pseudo message of unplaced signals: neither side's such
// messages are compared.
bool isComparedMessage(quint32 id, QString const& name)
{
    return name != QLatin1String("VECTOR__INDEPENDENT_SIG_MSG") && ((id & 0x80000000u) || id <= 0x7FFu);
}

// canmatrix keeps 29 bits of an extended identifier word.
quint32 messageKey(quint32 id)
{
    return (id & 0x80000000u) ? (0x80000000u | (id & 0x1FFFFFFFu)) : id;
}

QString signalText(int start, int length, QString const& little, QString const& sign, QString const& factor,
                   QString const& offset, QString const& minimum, QString const& maximum, QString const& unit,
                   QString const& comment, QString const& values, QString const& mux)
{
    return QStringLiteral("start=%1 len=%2 le=%3 %4 f=%5 o=%6 min=%7 max=%8 unit=%9")
               .arg(start)
               .arg(length)
               .arg(little, sign, factor, offset, minimum, maximum, unit) +
           QStringLiteral(" comment=%1 values=%2 mux=%3").arg(flat(comment), values, mux);
}

// Our model as message lines and signal lines. Allowed differences, each
// made the same on both sides:
// - a float or double signal: its length is not compared (the fill forces
//   32 or 64) and neither is its sign (the value type replaces it);
// - a signal marked m<n>M: canmatrix makes it the switch, we keep it
//   multiplexed by n (its nested switch is lost, with a warning), so its
//   mux field is not compared.
struct RMessage
{
    QString name;
    int size = 0;
};

struct RView
{
    QMap<quint32, RMessage> messages;
    QHash<QString, QString> signalsByKey;
    // Ours only: the signal's text without its comment, and the signals
    // whose comment a CM_ line of the file gives.
    QHash<QString, QString> withoutComment;
    QSet<QString> commentInText;
};

// The key of a signal: message word and name, and for the second and later
// signals of one name in a message their place among those of the name.
QString signalKey(quint32 id, QString const& name, QHash<QString, int>& seen)
{
    int const place = seen[name]++;
    QString key = QStringLiteral("%1 %2").arg(id).arg(name);
    if (place > 0)
        key += QStringLiteral("#%1").arg(place);
    return key;
}

// The signal's name in a key.
QString nameOfKey(QString const& key)
{
    return key.section(QLatin1Char(' '), 1).section(QLatin1Char('#'), 0, 0);
}

// What the file's text says, line by line.
struct RText
{
    QStringList lines;
    QSet<QString> signalComments; // "<id as written> <symbol>" of each CM_ SG_ statement
    // Messages ("<id as written>") and signals ("<id as written> <symbol>")
    // whose last long name is empty.
    QSet<QString> emptyLongNames;

    explicit RText(QString const& text)
        : lines(text.split(QLatin1Char('\n')))
    {
        static QRegularExpression const comment(QStringLiteral("CM_\\s+SG_\\s+(\\d+)\\s+(\\S+)\\s+\""));
        for (auto it = comment.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch const m = it.next();
            signalComments.insert(m.captured(1) + QLatin1Char(' ') + m.captured(2));
        }
        static QRegularExpression const longName(
            QStringLiteral("BA_\\s+\"System(?:Message|Signal)LongSymbol\"\\s+(?:BO_\\s+(\\d+)|SG_\\s+(\\d+\\s+\\S+))"
                           "\\s+\"([^\"]*)\"\\s*;"));
        for (auto it = longName.globalMatch(text); it.hasNext();) {
            QRegularExpressionMatch const m = it.next();
            QString const target = m.captured(1).isEmpty() ? m.captured(2).simplified() : m.captured(1);
            if (m.captured(3).isEmpty())
                emptyLongNames.insert(target);
            else
                emptyLongNames.remove(target);
        }
    }

    // The value of the m<n> marker on the SG_ line at `row`, or -1.
    int muxMark(int row) const
    {
        static QRegularExpression const marker(QStringLiteral("^\\s*SG_\\s+\\S+\\s+m(\\d+)M?\\s*:"));
        QRegularExpressionMatch const m = marker.match(lines.value(row));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // The line at `row` is the BO_ line of that identifier word and symbol.
    bool hasMessageLine(int row, quint32 id, QString const& symbol) const
    {
        QRegularExpression const line(
            QStringLiteral("^\\s*BO_\\s+%1\\s+%2\\s*:").arg(id).arg(QRegularExpression::escape(symbol)));
        return line.match(lines.value(row)).hasMatch();
    }
};

RView viewOf(TDBCTotal const& total, QSet<QString> const& nestedMux, QSet<QString> const& oddOrder, RText const& text)
{
    RView view;
    for (TDBCMessage const* message : total.messages) {
        if (!isComparedMessage(message->id, message->name))
            continue;
        bool const emptyName = text.emptyLongNames.contains(QString::number(message->id));
        view.messages.insert(messageKey(message->id),
                             RMessage{emptyName ? QString() : message->name, int(message->dlc)});
        QHash<QString, int> seen;
        for (TDBCDetail const* d : message->details) {
            bool const isFloat = d->valueType >= 2;
            QString values;
            if (auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(d->textDisplay)) {
                QList<long long> keys = display->getEnumProperty().entries.keys();
                std::sort(keys.begin(), keys.end());
                for (long long k : keys)
                    values += QStringLiteral("%1=%2;").arg(k).arg(display->getEnumProperty().entries.value(k)->text);
            }
            QString mux = QStringLiteral("-");
            if (nestedMux.contains(d->name))
                mux = QStringLiteral("?");
            else if (d->mswType == 1)
                mux = QStringLiteral("M");
            else if (d->mswType == 2) {
                // The value the marker writes; ranges an SG_MUL_VAL_ gives
                // replace it in the model.
                int const mark = text.muxMark(d->row);
                mux = QString::number(mark >= 0 ? mark : d->mswConditions.value(0).first);
            }
            bool const emptySignalName =
                text.emptyLongNames.contains(QStringLiteral("%1 %2").arg(message->id).arg(d->symbol));
            QString const key = signalKey(messageKey(message->id), emptySignalName ? QString() : d->name, seen);
            // canmatrix drops a line that is not UTF-8, or keeps it in part.
            QChar const bad(QChar::ReplacementCharacter);
            if (values.contains(bad) || d->unit.contains(bad) || d->comment.contains(bad) || d->name.contains(bad))
                continue;
            auto textWith = [&](QString const& comment) {
                return signalText(d->startBit, isFloat ? 0 : d->bitLength,
                                  oddOrder.contains(d->name) ? QStringLiteral("?")
                                  : d->motorola == 0         ? QStringLiteral("1")
                                                             : QStringLiteral("0"),
                                  isFloat ? QStringLiteral("float")
                                          : (d->valueType == 0 ? QStringLiteral("signed") : QStringLiteral("unsigned")),
                                  number(d->factor), number(d->offset), number(d->minimum), number(d->maximum), d->unit,
                                  comment, values, mux);
            };
            view.signalsByKey.insert(key, textWith(d->comment));
            view.withoutComment.insert(key, textWith(QString()));
            if (text.signalComments.contains(QStringLiteral("%1 %2").arg(message->id).arg(d->symbol)))
                view.commentInText.insert(key);
        }
    }
    return view;
}

RView viewOf(QJsonArray const& messages, QSet<QString> const& nestedMux, QSet<QString> const& oddOrder,
             QSet<QString> const& notUtf8, QSet<QString> const& repeatedIds, QSet<QString> const& bitsCleared)
{
    RView view;
    for (QJsonValue const& m : messages) {
        QJsonArray const message = m.toArray();
        quint32 const id = quint32(message.at(0).toDouble());
        if (!isComparedMessage(id, message.at(1).toString()))
            continue;
        // A later message of an identifier already taken, which the model
        // skipped with a warning.
        if (view.messages.contains(id) && repeatedIds.contains(message.at(1).toString()))
            continue;
        // A message of no CAN identifier, its bits 29 and 30 cleared.
        if (bitsCleared.contains(QStringLiteral("%1 %2").arg(id).arg(message.at(1).toString())))
            continue;
        view.messages.insert(id, RMessage{message.at(1).toString(), message.at(2).toInt()});
        QHash<QString, int> seen;
        for (QJsonValue const& s : message.at(3).toArray()) {
            QJsonArray const signal = s.toArray();
            QString const name = signal.at(0).toString();
            bool const isFloat = signal.at(5).toBool();
            QString values;
            for (QJsonValue const& v : signal.at(12).toArray())
                values += QStringLiteral("%1=%2;")
                              .arg(qint64(v.toArray().at(0).toDouble()))
                              .arg(v.toArray().at(1).toString());
            QString const key = signalKey(id, name, seen);
            if (notUtf8.contains(QStringLiteral("%1 %2").arg(id).arg(name)))
                continue;
            QJsonValue const muxValue = signal.at(13);
            QString mux = muxValue.isNull()     ? QStringLiteral("-")
                          : muxValue.isString() ? muxValue.toString()
                                                : QString::number(muxValue.toInt());
            if (nestedMux.contains(name))
                mux = QStringLiteral("?");
            auto num = [&](int i) { return number(signal.at(i).toString().toDouble()); };
            view.signalsByKey.insert(key, signalText(signal.at(1).toInt(), isFloat ? 0 : signal.at(2).toInt(),
                                                     oddOrder.contains(name) ? QStringLiteral("?")
                                                     : signal.at(3).toBool() ? QStringLiteral("1")
                                                                             : QStringLiteral("0"),
                                                     isFloat ? QStringLiteral("float")
                                                             : (signal.at(4).toBool() ? QStringLiteral("signed")
                                                                                      : QStringLiteral("unsigned")),
                                                     num(6), num(7), num(8), num(9), signal.at(10).toString(),
                                                     signal.at(11).toString(), values, mux));
        }
    }
    return view;
}

struct RResult
{
    QString error; // thrown text
    std::unique_ptr<TDBCTotal> total;
    QString rendering; // our DBC rendering of the tree
    QString text;      // the file's text as read
};

} // namespace

class TestDbcCorpus : public QObject
{
    Q_OBJECT

    QString m_corpus;
    QStringList m_files; // corpus files, then the extra ones
    QSet<QString> m_extra;
    QHash<QString, QStringList> m_storedWarnings; // by path relative to the corpus
    QHash<QString, std::shared_ptr<RResult>> m_results;
    QHash<QString, QJsonObject> m_canmatrix; // by path read
    QTemporaryDir m_renderings;
    QString m_canmatrixMissing; // why canmatrix did not run

    QString relative(QString const& path) const
    {
        return m_extra.contains(path) ? path : QDir(m_corpus).relativeFilePath(path);
    }

    QString renderingPath(QString const& path) const
    {
        return m_renderings.filePath(QString::number(m_files.indexOf(path)) + QStringLiteral(".dbc"));
    }

    // Names of signals whose m<n>M mark the model keeps as m<n>.
    static QSet<QString> nestedMuxNames(TDBCTotal const& total)
    {
        QSet<QString> names;
        static QRegularExpression const re(QStringLiteral("the signal (\\S+) is kept as multiplexed by"));
        for (QString const& w : total.warnings) {
            QRegularExpressionMatch const m = re.match(w);
            if (m.hasMatch())
                names.insert(m.captured(1));
        }
        return names;
    }

    static QSet<QString> notUtf8Signals(TDBCTotal const& total)
    {
        QSet<QString> keys;
        QChar const bad(QChar::ReplacementCharacter);
        for (TDBCMessage const* message : total.messages)
            for (TDBCDetail const* d : message->details) {
                bool badValues = false;
                if (auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(d->textDisplay))
                    for (auto const* entry : display->getEnumProperty().entries)
                        badValues = badValues || entry->text.contains(bad);
                if (badValues || d->unit.contains(bad) || d->comment.contains(bad) || d->name.contains(bad))
                    keys.insert(QStringLiteral("%1 %2").arg(messageKey(message->id)).arg(d->name));
            }
        return keys;
    }

    static bool hasSyntaxWarnings(TDBCTotal const& total)
    {
        for (QString const& w : total.warnings)
            if (w.endsWith(QLatin1String("cbd file syntax error!")) ||
                w.endsWith(QLatin1String("cannot be read, it is skipped")))
                return true;
        return false;
    }

    // Names of the signals whose byte-order digit is neither 0 nor 1.
    static QSet<QString> oddByteOrderNames(TDBCTotal const& total)
    {
        QSet<QString> names;
        static QRegularExpression const re(
            QStringLiteral("signal \\[(.*)\\] in message\\[.*\\] has the byte order \\S+, which is neither"));
        for (QString const& w : total.warnings) {
            QRegularExpressionMatch const m = re.match(w);
            if (m.hasMatch())
                names.insert(m.captured(1));
        }
        return names;
    }

    // Names of the messages the model skipped as repeating an identifier.
    static QSet<QString> repeatedIdNames(TDBCTotal const& total)
    {
        QSet<QString> names;
        static QRegularExpression const re(QStringLiteral("DBC File the same CAN\\((.*)\\) id has been defined!$"));
        for (QString const& w : total.warnings) {
            QRegularExpressionMatch const m = re.match(w);
            if (m.hasMatch())
                names.insert(m.captured(1));
        }
        return names;
    }

    // The messages whose standard identifier word sets bit 29 or 30, as
    // "<word> <name>" with the word as canmatrix gives it: those bits
    // cleared.
    static QSet<QString> noCanIdentifier(TDBCTotal const& total)
    {
        QSet<QString> keys;
        for (TDBCMessage const* message : total.messages)
            if (!(message->id & 0x80000000u) && (message->id & 0x60000000u))
                keys.insert(QStringLiteral("%1 %2").arg(message->id & 0x1FFFFFFFu).arg(message->name));
        return keys;
    }

    void compareWithCanmatrix(QString const& file, QString const& readPath, bool rendering)
    {
        if (!m_canmatrixMissing.isEmpty())
            QSKIP(qPrintable(m_canmatrixMissing));
        RResult const& result = *m_results.value(file);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QJsonObject const read = m_canmatrix.value(readPath);
        QVERIFY2(!read.isEmpty(), "canmatrix gave nothing");
        QVERIFY2(!read.contains(QStringLiteral("error")), qPrintable(read.value(QStringLiteral("error")).toString()));

        RText const text(result.text);
        QSet<QString> const nested = nestedMuxNames(*result.total);
        QSet<QString> const oddOrder = oddByteOrderNames(*result.total);
        RView const ours = viewOf(*result.total, nested, oddOrder, text);
        QSet<QString> const notUtf8 = notUtf8Signals(*result.total);
        RView const theirs = viewOf(read.value(QStringLiteral("messages")).toArray(), nested, oddOrder, notUtf8,
                                    repeatedIdNames(*result.total), noCanIdentifier(*result.total));

        // Messages canmatrix lost whose BO_ line the text has where we
        // read it: their signals are not compared, and canmatrix's reading
        // of them into the message before is no fault of ours.
        QSet<quint32> lost;
        QSet<QString> stray;
        for (TDBCMessage const* message : result.total->messages) {
            quint32 const key = messageKey(message->id);
            bool const notCompared = !isComparedMessage(message->id, message->name);
            bool const lostThere = !notCompared && !theirs.messages.contains(key) &&
                                   text.hasMessageLine(message->row, message->id, message->symbol);
            if (lostThere)
                lost.insert(key);
            if (notCompared || lostThere)
                for (TDBCDetail const* d : message->details)
                    stray.insert(d->name);
        }

        // A statement skipped with a warning loses what it says, and
        // canmatrix reads some such lines: on the original file, signals
        // and messages we do not have are not compared. Our rendering holds
        // only what we read.
        bool const lenient = !rendering && hasSyntaxWarnings(*result.total);
        for (auto it = ours.messages.cbegin(); it != ours.messages.cend(); ++it) {
            if (lost.contains(it.key()))
                continue;
            QVERIFY2(theirs.messages.contains(it.key()), qPrintable(it.value().name));
            RMessage const& t = theirs.messages.value(it.key());
            QCOMPARE(t.size, it.value().size);
            QCOMPARE(t.name, it.value().name);
        }
        if (!lenient)
            QCOMPARE(ours.messages.size() - lost.size(), theirs.messages.size());
        for (auto it = ours.signalsByKey.cbegin(); it != ours.signalsByKey.cend(); ++it) {
            if (lost.contains(it.key().section(QLatin1Char(' '), 0, 0).toUInt()))
                continue;
            QVERIFY2(theirs.signalsByKey.contains(it.key()), qPrintable(it.key()));
            QString const t = theirs.signalsByKey.value(it.key());
            if (lenient && t != it.value())
                continue; // a lost comment or value table
            // A comment canmatrix dropped that a CM_ line of the text gives.
            if (t != it.value() && t == ours.withoutComment.value(it.key()) && ours.commentInText.contains(it.key()))
                continue;
            QCOMPARE(it.key() + QLatin1Char(' ') + it.value(), it.key() + QLatin1Char(' ') + t);
        }
        if (!lenient) {
            // canmatrix reads the SG_ lines of a message it refuses into the
            // message before it.
            for (auto it = theirs.signalsByKey.cbegin(); it != theirs.signalsByKey.cend(); ++it)
                QVERIFY2(ours.signalsByKey.contains(it.key()) || stray.contains(nameOfKey(it.key())),
                         qPrintable(it.key()));
        }
    }

private slots:
    void initTestCase()
    {
        m_corpus = corpusDbcDir();
        if (!m_corpus.isEmpty())
            m_files = dbcFiles(m_corpus);
        // The files of other tools kept with the tests, one fault each, and
        // those of EXTRA_CORPUS_DIR.
        QStringList extraDirs{qEnvironmentVariable("CANSUITE_SOURCE_DIR") + "/tests/candriver/dbcfixtures"};
        if (!qEnvironmentVariableIsEmpty("EXTRA_CORPUS_DIR"))
            extraDirs << qEnvironmentVariable("EXTRA_CORPUS_DIR");
        for (QString const& extra : extraDirs) {
            QStringList const more = dbcFiles(extra);
            for (QString const& f : more)
                m_extra.insert(f);
            m_files += more;
        }
        if (m_files.isEmpty())
            QSKIP("no DBC files found");

        QFile stored(QFINDTESTDATA("dbc_corpus_warnings.txt"));
        QVERIFY(stored.open(QIODevice::ReadOnly | QIODevice::Text));
        QString current;
        for (QString const& line : QString::fromUtf8(stored.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("# ")))
                current = line.mid(2);
            else if (!line.isEmpty() && !current.isEmpty())
                m_storedWarnings[current] << line;
        }

        QVERIFY(m_renderings.isValid());
        QStringList toRead;
        for (QString const& path : m_files) {
            auto result = std::make_shared<RResult>();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray const bytes = file.readAll();
            TDBCParser parser;
            QByteArray codec;
            QString const text = decodeDbcBytes(bytes, &codec);
            result->text = text;
            try {
                result->total.reset(parser.process(text));
                result->rendering = parser.getRoot()->dumpDbc();
                QFile out(renderingPath(path));
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(result->rendering.toUtf8());
                // canmatrix reads each file in the encoding we found.
                toRead << QString::fromLatin1(codec) + QChar(0x1f) + path
                       << QStringLiteral("UTF-8") + QChar(0x1f) + renderingPath(path);
            } catch (QString const& error) {
                result->error = error;
            }
            m_results.insert(path, result);
        }

        QString const interpreter = python();
        if (interpreter.isEmpty()) {
            m_canmatrixMissing = QStringLiteral("python3 is not installed");
            return;
        }
        QProcess probe;
        probe.start(interpreter, {QStringLiteral("-c"), QStringLiteral("import canmatrix.formats")});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            m_canmatrixMissing = QStringLiteral("python3-canmatrix is not installed");
            return;
        }
        QProcess reader;
        reader.start(interpreter, QStringList{QStringLiteral("-c"), QString::fromLatin1(readerScript)} + toRead);
        QVERIFY(reader.waitForFinished(240000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        for (QByteArray const& line : reader.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            QJsonObject const object = QJsonDocument::fromJson(line).object();
            m_canmatrix.insert(object.value(QStringLiteral("path")).toString(), object);
        }
    }

    void storedWarningsNameCorpusFiles()
    {
        if (m_corpus.isEmpty())
            QSKIP(noSharedCorpus("dbc").constData());
        for (auto it = m_storedWarnings.cbegin(); it != m_storedWarnings.cend(); ++it)
            QVERIFY2(QFileInfo(QDir(m_corpus).filePath(it.key())).isFile(), qPrintable(it.key()));
    }

    void loads_data()
    {
        QTest::addColumn<QString>("file");
        for (QString const& f : m_files)
            QTest::newRow(qPrintable(relative(f))) << f;
    }

    // Every file loads; the warnings of a corpus file are the stored ones,
    // so a new warning shows up here.
    void loads()
    {
        QFETCH(QString, file);
        RResult const& result = *m_results.value(file);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        if (m_extra.contains(file)) {
            for (QString const& w : result.total->warnings)
                qInfo("%s", qPrintable(w));
            return;
        }
        QCOMPARE(result.total->warnings, m_storedWarnings.value(relative(file)));
    }

    // The model read statement by statement without the tree, from the
    // file's bytes as they stand, is the model of the whole tree: every
    // field, every warning.
    void modelWithoutTree_data() { loads_data(); }

    void modelWithoutTree()
    {
        QFETCH(QString, file);
        RResult const& result = *m_results.value(file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        TDBCParser parser;
        std::unique_ptr<TDBCTotal> total;
        QString error;
        try {
            total.reset(parser.processUtf8(dbcBytesAsUtf8(in.readAll()), false));
        } catch (QString const& thrown) {
            error = thrown;
        }
        QCOMPARE(error, result.error);
        if (!total)
            return;
        QVERIFY(parser.getRoot()->statements.isEmpty());
        QCOMPARE(total->warnings, result.total->warnings);
        QCOMPARE(dbcModelText(*total), dbcModelText(*result.total));
    }

    void canmatrixAgrees_data() { loads_data(); }

    void canmatrixAgrees()
    {
        QFETCH(QString, file);
        compareWithCanmatrix(file, file, false);
    }

    void canmatrixReadsRendering_data() { loads_data(); }

    void canmatrixReadsRendering()
    {
        QFETCH(QString, file);
        compareWithCanmatrix(file, renderingPath(file), true);
    }
};

QTEST_GUILESS_MAIN(TestDbcCorpus)
#include "tst_dbccorpus.moc"
