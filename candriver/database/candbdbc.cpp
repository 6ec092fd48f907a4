// DBC text: the export writes one fixed node, multiplexing, comments, value
// descriptions and float types; the import maps the DBC parser's model onto
// messages and signals.

#include <bexwall/poolphyval.h>

#include "candbfiles_p.h"

#include <gvxclass/stddialogs.h>

#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <quillon/msgbox.h>
#include <quillon/safesave.h>
#include <quillon/textdisplay.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>

namespace NS_CANDriver {

namespace {

QString const kNode = QStringLiteral("ZELTR");
// The word a DBC file writes where a message has no sender or a signal no
// receiver.
QString const kNoNode = QStringLiteral("Vector__XXX");

QString tr(char const* text, int n = -1)
{
    return QCoreApplication::translate("NS_CANDriver::TPoolPhyvalDetail", text, nullptr, n);
}

// What an imported database may hold: far beyond the largest real files,
// and well below what would exhaust the machine on the way to a save.
constexpr int kMaxDbcMessages = 65536;
constexpr int kMaxDbcSignals = 262144;
// The most bytes a frame carries (CAN FD), and so the last start bit.
constexpr quint32 kMaxDbcBytes = 64;

// Why the parsed file is refused whole, or empty.
QString beyondLimits(NS_Nuvarix::TDBCTotal const* total)
{
    if (total->messages.size() > kMaxDbcMessages)
        return tr("the file holds %1 messages, more than %2 that a database may hold; nothing is imported")
            .arg(total->messages.size())
            .arg(kMaxDbcMessages);
    qint64 signalCount = 0;
    for (NS_Nuvarix::TDBCMessage const* message : total->messages)
        signalCount += message->details.size();
    if (signalCount > kMaxDbcSignals)
        return tr("the file holds %1 signals, more than %2 that a database may hold; nothing is imported")
            .arg(signalCount)
            .arg(kMaxDbcSignals);
    return QString();
}

// The first few items of a list, and a mark when there are more.
QString listed(QStringList const& items)
{
    constexpr int kNamed = 8;
    QString text = QStringList(items.mid(0, kNamed)).join(QStringLiteral(", "));
    if (items.size() > kNamed)
        text += QStringLiteral(", ...");
    return text;
}

// The file's nodes that the database does not keep: all but its own and
// the placeholder, which an export writes.
QStringList lostNodes(NS_Nuvarix::TDBCTotal const* total)
{
    QStringList lost;
    for (QString const& node : total->nodes)
        if (node != kNode && node != kNoNode)
            lost << node;
    return lost;
}

// The database keeps no nodes, and an export writes its one node for every
// sender and receiver: what that loses of the file's nodes, said once, or
// empty.
QString nodesNotKept(NS_Nuvarix::TDBCTotal const* total)
{
    QStringList const lost = lostNodes(total);
    if (lost.isEmpty())
        return QString();
    return tr("the file names %n node(s) (%1), which the database does not keep:\na DBC export names %2 as the "
              "sender of every message and the receiver of every signal",
              int(lost.size()))
        .arg(listed(lost), kNode);
}

// The attribute that holds a message's cycle time in milliseconds, which
// the database keeps as the message's period.
char const kCycleTime[] = "GenMsgCycleTime";

// A cycle time the database keeps as a period: a number of milliseconds
// from 0 to INT_MAX.
bool isPeriod(NS_Nuvarix::RDBCAttrValue const& value)
{
    return value.number && value.value >= 0 && value.value <= double(INT_MAX);
}

// The statements the database keeps nothing of, by keyword, with what they
// hold; CM_ and VAL_ are those that describe no message or signal.
struct RDroppedKind
{
    char const* keyword;
    char const* holds; // null: the keyword says it
};
RDroppedKind const kDropped[] = {
    {"VAL_TABLE_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "value tables")},
    {"SGTYPE_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "signal types")},
    {"SIG_GROUP_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "signal groups")},
    {"BO_TX_BU_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "further senders")},
    {"EV_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "environment variables")},
    {"ENVVAR_DATA_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "environment variable data")},
    {"VAL_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "value descriptions of environment variables")},
    {"CM_", QT_TRANSLATE_NOOP("NS_CANDriver::TPoolPhyvalDetail", "comments on the network, nodes or environment "
                                                                 "variables")},
};

// The period of an imported message: its cycle time, else the file's
// default; a cycle time that is no such number is said and gives 0.
int periodOf(NS_Nuvarix::TDBCTotal const* total, NS_Nuvarix::TDBCMessage const* message, QStringList& warnings)
{
    bool const own = message->cycleTime.given;
    NS_Nuvarix::RDBCAttrValue const& value = own ? message->cycleTime : total->cycleTimeDefault;
    if (!value.given)
        return 0;
    if (isPeriod(value))
        return int(value.value);
    if (own)
        warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
            value.row, value.col,
            tr("message [%1] has the cycle time %2, which is no number of milliseconds from 0 to %3; its period is 0")
                .arg(message->name, value.written)
                .arg(INT_MAX));
    return 0;
}

// What the import keeps of the attributes: the long names, the messages'
// cycle times (apart in the model), and the SPN of a signal when the caller
// takes the numbers.
bool isKeptAttribute(NS_Nuvarix::RDBCAttrCount const& attribute, bool spnKept)
{
    if (attribute.object == QLatin1String("BO_"))
        return attribute.name == QLatin1String("SystemMessageLongSymbol");
    if (attribute.object == QLatin1String("SG_"))
        return attribute.name == QLatin1String("SystemSignalLongSymbol") ||
               (spnKept && attribute.name == QLatin1String("SPN"));
    return false;
}

// The attributes whose values the database does not keep, by name in the
// order first met, each with its number of values.
QVector<QPair<QString, int>> droppedAttributes(NS_Nuvarix::TDBCTotal const* total, bool spnKept)
{
    QVector<QPair<QString, int>> attributes;
    QHash<QString, int> places;
    for (NS_Nuvarix::RDBCAttrCount const& attribute : total->attributeValues) {
        if (isKeptAttribute(attribute, spnKept))
            continue;
        auto const place = places.constFind(attribute.name);
        if (place != places.cend()) {
            attributes[place.value()].second += attribute.count;
        } else {
            places.insert(attribute.name, attributes.size());
            attributes.append(qMakePair(attribute.name, attribute.count));
        }
    }
    return attributes;
}

// The attributes and statements the database does not keep, said once, or
// empty: each attribute by name, each kind of statement by keyword, with
// how many, in the order first met.
QString droppedNote(NS_Nuvarix::TDBCTotal const* total, bool spnKept)
{
    QVector<QPair<QString, int>> const attributes = droppedAttributes(total, spnKept);
    QStringList lines;
    if (!attributes.isEmpty()) {
        QStringList items;
        for (auto const& one : attributes)
            items << QStringLiteral("%1 (%2)").arg(one.first).arg(one.second);
        lines << tr("the file gives values of %n attribute(s) that the database does not keep: %1",
                    int(attributes.size()))
                     .arg(listed(items));
    }
    if (!total->statementsNotKept.isEmpty()) {
        QStringList items;
        for (NS_Nuvarix::RDBCStatementCount const& one : total->statementsNotKept) {
            auto const kind = std::find_if(std::begin(kDropped), std::end(kDropped), [&](RDroppedKind const& k) {
                return one.keyword == QLatin1String(k.keyword);
            });
            QString const holds = kind != std::end(kDropped) ? tr(kind->holds) : QString();
            items << QStringLiteral("%1 (%2)")
                         .arg(holds.isEmpty() ? one.keyword : holds + QLatin1Char(' ') + one.keyword)
                         .arg(one.count);
        }
        lines << tr("the file holds %n kind(s) of statement that the database does not keep: %1",
                    int(total->statementsNotKept.size()))
                     .arg(listed(items));
    }
    if (lines.isEmpty())
        return QString();
    lines << tr("a DBC export writes none of them");
    return lines.join(QLatin1Char('\n'));
}

// What an export over the file loses of it, in one line, or empty: its
// VERSION text, nodes, attribute values and statements the database does
// not keep, with how many.
QString notKeptLine(NS_Nuvarix::TDBCTotal const* total, bool spnKept)
{
    QStringList items;
    if (!total->version.isEmpty())
        items << tr("the VERSION text \"%1\"").arg(total->version);
    QStringList const nodes = lostNodes(total);
    if (!nodes.isEmpty())
        items << tr("%n node(s) (%1)", int(nodes.size())).arg(listed(nodes));
    int values = 0;
    for (auto const& attribute : droppedAttributes(total, spnKept))
        values += attribute.second;
    if (values > 0)
        items << tr("%n attribute value(s)", values);
    int statements = 0;
    QStringList keywords;
    for (NS_Nuvarix::RDBCStatementCount const& one : total->statementsNotKept) {
        statements += one.count;
        keywords << one.keyword;
    }
    if (statements > 0)
        items << tr("%n other statement(s) (%1)", statements).arg(listed(keywords));
    return items.join(QStringLiteral(", "));
}

// Why a signal cannot be imported as written, or empty: its bits must lie
// in a frame and its numbers must be finite (they are written out again).
QString unusableSignal(NS_Nuvarix::TDBCDetail const* detail)
{
    if (detail->startBit < 0 || quint32(detail->startBit) >= kMaxDbcBytes * 8 || detail->bitLength < 1 ||
        detail->bitLength > 64)
        return tr("start bit %1 and length %2 do not lie in a frame").arg(detail->startBit).arg(detail->bitLength);
    for (double const value : {detail->factor, detail->offset, detail->minimum, detail->maximum})
        if (!std::isfinite(value))
            return tr("its factor, offset, minimum or maximum is no finite number");
    return QString();
}

// The shortest text that reads back to the same double.
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A text between double quotes (comment, value description, unit, long
// name) as the reader reads it back: a double quote escaped by a backslash.
// A backslash just before the closing quote would escape that quote and
// take the lines after it into the text: a text that ends with one is
// written with a blank after it.
QString quoted(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    if (text.endsWith(QLatin1Char('\\')))
        text += QLatin1Char(' ');
    return text;
}

unsigned int writtenId(TCANdataID const* message)
{
    return message->getID() + (message->isExtended() ? 0x80000000u : 0u);
}

// The DBC start bit: the least significant bit for Intel, the most
// significant one (in the DBC's byte-wise numbering) for Motorola.
int dbcStartBit(TCANdataDetail const* signal)
{
    int const position = signal->getBytePos() * 8 + signal->getBitPos();
    int const length = signal->getLen();
    if (signal->getByteOrder() == NS_UTLib::EBO_LSB)
        return position;
    int const room = 8 - position % 8;
    if (length <= room)
        return position + length - 1;
    int const rest = length - room;
    int const q = rest / 8;
    int const r = rest % 8;
    return r != 0 ? (position / 8 - q - 1) * 8 + r - 1 : (position / 8 - q) * 8 + 7;
}

// The least significant bit of a Motorola signal from its DBC start bit.
void setMotorolaStart(TCANdataDetail* signal, int start, int length)
{
    int const b = start % 8;
    if (b - length + 1 >= 0) {
        signal->setBytePos(start / 8);
        signal->setBitPos(b - length + 1);
        return;
    }
    int const spill = length - (b + 1);
    signal->setBytePos(start / 8 + spill / 8 + (spill % 8 != 0 ? 1 : 0));
    signal->setBitPos(spill % 8 != 0 ? 8 - spill % 8 : 0);
}

// A DBC switch value is the switch's raw value; the database compares the
// switch's scaled value, rounded. A factor of magnitude 1 or more maps raw
// values one to one and in order onto rounded scaled values, so ranges
// convert exactly both ways; a smaller factor does not.
bool isScaledSwitch(double factor, double offset)
{
    return factor != 1.0 || offset != 0.0;
}

bool convertsExactly(double factor)
{
    return std::abs(factor) >= 1.0 && std::isfinite(factor);
}

// Raw DBC ranges as scaled ranges; false when one falls outside int.
bool toScaledRanges(QList<QPair<int, int>>& ranges, double factor, double offset)
{
    for (QPair<int, int>& range : ranges) {
        double a = std::floor(range.first * factor + offset + 0.5);
        double b = std::floor(range.second * factor + offset + 0.5);
        if (a > b)
            std::swap(a, b);
        if (!(a >= double(INT_MIN) && b <= double(INT_MAX)))
            return false;
        range = qMakePair(int(a), int(b));
    }
    return true;
}

// The raw DBC range of a scaled range written by toScaledRanges.
NS_UTLib::RMswCondition toRawRange(NS_UTLib::RMswCondition const& condition, TCANdataDetail const* switchSignal)
{
    if (!switchSignal || !isScaledSwitch(switchSignal->getLsb(), switchSignal->getOffset()) ||
        !convertsExactly(switchSignal->getLsb()))
        return condition;
    auto raw = [switchSignal](int value) {
        return qRound((value - switchSignal->getOffset()) / switchSignal->getLsb());
    };
    return NS_UTLib::RMswCondition(raw(condition.lo), raw(condition.hi));
}

// The signal's bits lie inside `bytes` bytes.
bool fitsIn(TCANdataDetail const* signal, int bytes)
{
    long long const position = signal->getBytePos() * 8LL + signal->getBitPos();
    if (signal->getByteOrder() == NS_UTLib::EBO_LSB)
        return position >= 0 && position + signal->getLen() <= bytes * 8LL;
    // Motorola: the least significant bit is the lowest of the last byte,
    // the field runs upward and into the bytes before.
    long long const first = signal->getBytePos() - (signal->getBitPos() + signal->getLen() - 1) / 8;
    return first >= 0 && signal->getBytePos() < bytes;
}

// The words the DBC reader takes as keywords, which no symbol may be.
bool isDbcKeyword(QString const& word)
{
    static QSet<QString> const keywords{
        QStringLiteral("VERSION"),      QStringLiteral("NS_"),
        QStringLiteral("NS_DESC_"),     QStringLiteral("CM_"),
        QStringLiteral("BA_DEF_"),      QStringLiteral("BA_"),
        QStringLiteral("VAL_"),         QStringLiteral("CAT_DEF_"),
        QStringLiteral("CAT_"),         QStringLiteral("FILTER"),
        QStringLiteral("BA_DEF_DEF_"),  QStringLiteral("EV_DATA_"),
        QStringLiteral("ENVVAR_DATA_"), QStringLiteral("SGTYPE_"),
        QStringLiteral("SGTYPE_VAL_"),  QStringLiteral("BA_DEF_SGTYPE_"),
        QStringLiteral("BA_SGTYPE_"),   QStringLiteral("SIG_TYPE_REF_"),
        QStringLiteral("VAL_TABLE_"),   QStringLiteral("SIG_GROUP_"),
        QStringLiteral("SIG_VALTYPE_"), QStringLiteral("SIGTYPE_VALTYPE_"),
        QStringLiteral("BO_TX_BU_"),    QStringLiteral("BA_DEF_REL_"),
        QStringLiteral("BA_REL_"),      QStringLiteral("BA_DEF_DEF_REL_"),
        QStringLiteral("BU_SG_REL_"),   QStringLiteral("BU_EV_REL_"),
        QStringLiteral("BU_BO_REL_"),   QStringLiteral("SG_MUL_VAL_"),
        QStringLiteral("BS_"),          QStringLiteral("BU_"),
        QStringLiteral("BO_"),          QStringLiteral("SG_"),
        QStringLiteral("EV_"),
    };
    return keywords.contains(word);
}

constexpr int kMaxDbcSymbol = 32;

// A name a BO_ or SG_ line can carry as it stands: letters, digits and
// underscores, at most 32 of them, not a keyword, and led by a letter or an
// underscore (a name led by a digit, such as 0x100 or 1e3, reads as a
// number).
bool isDbcSymbol(QString const& name)
{
    if (name.isEmpty() || name.size() > kMaxDbcSymbol || isDbcKeyword(name))
        return false;
    ushort const first = name.at(0).unicode();
    if (first >= '0' && first <= '9')
        return false;
    for (QChar const c : name) {
        ushort const u = c.unicode();
        if (!(u >= '0' && u <= '9') && !(u >= 'A' && u <= 'Z') && !(u >= 'a' && u <= 'z') && u != '_')
            return false;
    }
    return true;
}

// A symbol made from a name that cannot be one: every other character an
// underscore, cut to 32 characters, and not one of `taken`.
QString symbolFrom(QString const& name, QSet<QString> const& taken)
{
    QString base;
    base.reserve(name.size() + 1);
    for (QChar const c : name) {
        ushort const u = c.unicode();
        bool const kept = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
        base += kept ? c : QLatin1Char('_');
    }
    if (!isDbcSymbol(base.left(kMaxDbcSymbol)))
        base.prepend(QLatin1Char('_'));
    QString symbol = base.left(kMaxDbcSymbol);
    for (int n = 2; taken.contains(symbol); ++n) {
        QString const suffix = QStringLiteral("_%1").arg(n);
        symbol = base.left(kMaxDbcSymbol - suffix.size()) + suffix;
    }
    return symbol;
}

// The symbol a message's BO_ line writes: the file's own, the name, or one
// made from the name; the name then goes into the long-name attribute.
QString messageSymbol(TCANdataID const* message)
{
    if (!message->getDbcSymbol().isEmpty())
        return message->getDbcSymbol();
    if (isDbcSymbol(message->getName()))
        return message->getName();
    return symbolFrom(message->getName(), {});
}

// The symbols of the message's SG_ lines, in the order of its signals, by
// the same rule. Every other line names a signal by its symbol, so each is
// the message's only one: a signal whose symbol an earlier one has (a name
// repeated under different multiplexer values) gets one made from its name.
QVector<QString> signalSymbols(TCANdataID const* message)
{
    QList<TCANdataDetail*> const& list = message->signalList();
    QVector<QString> symbols(list.size());
    QSet<QString> taken;
    for (int i = 0; i < list.size(); ++i) {
        TCANdataDetail const* signal = list.at(i);
        QString symbol = signal->getDbcSymbol();
        if (symbol.isEmpty() && isDbcSymbol(signal->getName()))
            symbol = signal->getName();
        if (!symbol.isEmpty() && !taken.contains(symbol)) {
            symbols[i] = symbol;
            taken.insert(symbol);
        }
    }
    for (int i = 0; i < list.size(); ++i)
        if (symbols.at(i).isEmpty()) {
            symbols[i] = symbolFrom(list.at(i)->getName(), taken);
            taken.insert(symbols.at(i));
        }
    return symbols;
}

} // namespace

QString TPoolPhyvalDetail::dbcText(QList<TCANdataID*> const& messages)
{
    QString out;
    out += QStringLiteral("VERSION \"\"\n\nNS_ :\n");
    static char const* const keywords[] = {
        "NS_DESC_",     "CM_",
        "BA_DEF_",      "BA_",
        "VAL_",         "CAT_DEF_",
        "CAT_",         "FILTER",
        "BA_DEF_DEF_",  "EV_DATA_",
        "ENVVAR_DATA_", "SGTYPE_",
        "SGTYPE_VAL_",  "BA_DEF_SGTYPE_",
        "BA_SGTYPE_",   "SIG_TYPE_REF_",
        "VAL_TABLE_",   "SIG_GROUP_",
        "SIG_VALTYPE_", "SIGTYPE_VALTYPE_",
        "BO_TX_BU_",    "BA_DEF_REL_",
        "BA_REL_",      "BA_DEF_DEF_REL_",
        "BU_SG_REL_",   "BU_EV_REL_",
        "BU_BO_REL_",   "SG_MUL_VAL_",
    };
    for (char const* keyword : keywords)
        out += QLatin1Char('\t') + QLatin1String(keyword) + QLatin1Char('\n');
    out += QStringLiteral("\nBS_:\n\nBU_:%1\n").arg(kNode);

    QString messageComments, signalComments, values, valueTypes, multiplexing, longNames, cycleTimes;
    bool messageLongNames = false, signalLongNames = false;
    for (TCANdataID const* message : messages) {
        unsigned int const id = writtenId(message);
        // Every BO_ and SG_ line carries a valid symbol, by which every
        // other line names it; a name that is not the symbol goes into the
        // long-name attribute.
        QString const symbol = messageSymbol(message);
        out += QStringLiteral("\nBO_ %1 %2: %3 %4\n")
                   .arg(QString::number(id), symbol, QString::number(message->getByteCount()), kNode);
        if (symbol != message->getName()) {
            messageLongNames = true;
            longNames += QStringLiteral("BA_ \"SystemMessageLongSymbol\" BO_ %1 \"%2\";\n")
                             .arg(id)
                             .arg(quoted(message->getName()));
        }
        // The period is the message's cycle time; 0 (none) is the default.
        if (message->getPeriod() > 0)
            cycleTimes += QStringLiteral("BA_ \"%1\" BO_ %2 %3;\n")
                              .arg(QLatin1String(kCycleTime))
                              .arg(id)
                              .arg(message->getPeriod());
        if (!message->getComment().isEmpty())
            messageComments += QStringLiteral("CM_ BO_ %1 \"%2\";\n").arg(id).arg(quoted(message->getComment()));
        QList<TCANdataDetail*> const& list = message->signalList();
        QVector<QString> const symbols = signalSymbols(message);
        QHash<int, int> switches; // switch number to the switch's place
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i)->getDataDetailType() == NS_UTLib::DDT_SWITCH)
                switches.insert(list.at(i)->getMswID(), i);
        for (int i = 0; i < list.size(); ++i) {
            TCANdataDetail const* signal = list.at(i);
            QString const& name = symbols.at(i);
            if (name != signal->getName()) {
                signalLongNames = true;
                longNames += QStringLiteral("BA_ \"SystemSignalLongSymbol\" SG_ %1 %2 \"%3\";\n")
                                 .arg(id)
                                 .arg(name, quoted(signal->getName()));
            }
            QString indicator;
            if (signal->getDataDetailType() == NS_UTLib::DDT_SWITCH) {
                indicator = QStringLiteral("M");
            } else if (signal->getDataDetailType() == NS_UTLib::DDT_TARGET && !signal->getMswCondition().isEmpty()) {
                int const switchPlace = switches.value(signal->getMswID(), -1);
                TCANdataDetail const* switchSignal = switchPlace >= 0 ? list.at(switchPlace) : nullptr;
                QList<NS_UTLib::RMswCondition> conditions;
                for (NS_UTLib::RMswCondition const& condition : signal->getMswCondition())
                    conditions << toRawRange(condition, switchSignal);
                indicator = QStringLiteral("m%1").arg(conditions.first().lo);
                // Without a switch name the line would not read back.
                if (switchSignal) {
                    QString const& switchName = symbols.at(switchPlace);
                    QStringList ranges;
                    for (NS_UTLib::RMswCondition const& condition : conditions)
                        ranges << QStringLiteral("%1-%2").arg(condition.lo).arg(condition.hi);
                    multiplexing += QStringLiteral("SG_MUL_VAL_ %1 %2 %3 %4;\n")
                                        .arg(id)
                                        .arg(name, switchName, ranges.join(QLatin1Char(',')));
                }
            }
            bool const intel = signal->getByteOrder() == NS_UTLib::EBO_LSB;
            // Pieced together: names and units may hold '%'.
            out += QStringLiteral(" SG_ ") + name + QLatin1Char(' ') + indicator + QStringLiteral(": ") +
                   QString::number(dbcStartBit(signal)) + QLatin1Char('|') + QString::number(signal->getLen()) +
                   QLatin1Char('@') + QLatin1Char(intel ? '1' : '0') +
                   QLatin1Char(signal->getBsNumType() == BS_SINT ? '-' : '+') + QStringLiteral(" (") +
                   number(signal->getLsb()) + QLatin1Char(',') + number(signal->getOffset()) + QStringLiteral(") [") +
                   number(signal->getMinActivity()) + QLatin1Char('|') + number(signal->getMaxActivity()) +
                   QStringLiteral("] \"") + quoted(signal->getUnit()) + QStringLiteral("\" ") + kNode +
                   QLatin1Char('\n');
            if (!signal->getComment().isEmpty())
                signalComments +=
                    QStringLiteral("CM_ SG_ %1 %2 \"%3\";\n").arg(id).arg(name, quoted(signal->getComment()));
            if (signal->getDispType() == 3) {
                auto const* display = static_cast<NS_UTLib::TTextDisplay_enum const*>(signal->getTextDisplay());
                auto const& entries = display->getEnumProperty().entries;
                QList<long long> keys = entries.keys();
                std::sort(keys.begin(), keys.end());
                QString pairs;
                for (long long key : keys)
                    pairs += QStringLiteral("%1 \"%2\" ").arg(key).arg(quoted(entries.value(key)->text));
                values += QStringLiteral("VAL_ %1 %2 %3;\n").arg(id).arg(name, pairs);
            }
            if (signal->getBsNumType() == BS_FLOAT32)
                valueTypes += QStringLiteral("SIG_VALTYPE_ %1 %2: 1;\n").arg(id).arg(name);
            else if (signal->getBsNumType() == BS_FLOAT64)
                valueTypes += QStringLiteral("SIG_VALTYPE_ %1 %2: 2;\n").arg(id).arg(name);
        }
    }
    out += QLatin1Char('\n') + messageComments + QLatin1Char('\n') + signalComments;
    out += QStringLiteral("\nBA_DEF_  \"BusType\" STRING;\nBA_DEF_  \"ProtocolType\" STRING;\n"
                          "BA_DEF_DEF_  \"BusType\" \"CAN\";\nBA_DEF_DEF_  \"ProtocolType\" \"J1939\";\n");
    // The long names, with their definitions, only where there are any.
    if (messageLongNames)
        out += QStringLiteral("BA_DEF_ BO_  \"SystemMessageLongSymbol\" STRING;\n"
                              "BA_DEF_DEF_  \"SystemMessageLongSymbol\" \"\";\n");
    if (signalLongNames)
        out += QStringLiteral("BA_DEF_ SG_  \"SystemSignalLongSymbol\" STRING;\n"
                              "BA_DEF_DEF_  \"SystemSignalLongSymbol\" \"\";\n");
    if (!cycleTimes.isEmpty())
        out += QStringLiteral("BA_DEF_ BO_  \"%1\" INT 0 %2;\nBA_DEF_DEF_  \"%1\" 0;\n")
                   .arg(QLatin1String(kCycleTime))
                   .arg(INT_MAX);
    out += longNames + cycleTimes;
    out += QLatin1Char('\n') + values + QLatin1Char('\n') + valueTypes + QLatin1Char('\n') + multiplexing;
    return out;
}

bool TPoolPhyvalDetail::saveAsDBCFormat(QString const& path, QWidget* parent) const
{
    QList<TCANdataID*> const ordered = getCANdataIDOfUserOrdered(m_list, parent);
    QString const text = dbcText(ordered);
    // Text the file's own encoding cannot hold (typed in since) goes out as
    // UTF-8 rather than as question marks.
    QTextCodec* codec = QTextCodec::codecForName(m_dbcCodec);
    if (!codec->canEncode(text))
        codec = QTextCodec::codecForName("UTF-8");
    QByteArray const bytes = codec->fromUnicode(text);
    if (NS_UTLib::saveFileSafely(path, bytes))
        return true;
    N_Candb::showError(path, parent, NS_UTLib::TMsgBox::MSG_SAVE_FAILED);
    return false;
}

QStringList TPoolPhyvalDetail::loadAsDBCFormat(QString const& path, QHash<TCANdataDetail const*, int>* spns)
{
    QStringList warnings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warnings << tr("CAN NOT OPEN DBCFILE:%1").arg(path);
    } else {
        NS_Nuvarix::TDBCTotal* total = nullptr;
        int imported = 0;
        try {
            {
                // The model alone, read statement by statement; the text
                // goes before the mapping.
                QByteArray const text = NS_Nuvarix::dbcBytesAsUtf8(file.readAll(), &m_dbcCodec);
                file.close();
                total = NS_Nuvarix::TDBCParser().processUtf8(text, false);
            }
            if (total)
                warnings = loadAsDBCFormat(total, spns, &imported);
        } catch (QString const& error) {
            warnings << error;
        } catch (std::bad_alloc const&) {
            total = nullptr;
            warnings << tr("not enough memory to import %1").arg(path);
        }
        if (total && (imported > 0 || warnings.isEmpty())) {
            // What came in and what did not, in one message.
            if (!warnings.isEmpty()) {
                N_Candb::showInformation(
                    tr("%n message(s) imported from %1; these lines were skipped or changed:", imported)
                            .arg(QDir::toNativeSeparators(path)) +
                        QLatin1Char('\n') + warnings.join(QLatin1Char('\n')),
                    N_Candb::mainFrame());
            }
            return warnings;
        }
    }
    N_Candb::showError(warnings.first(), N_Candb::mainFrame(), NS_UTLib::TMsgBox::MSG_PLAIN);
    return warnings;
}

void TPoolPhyvalDetail::handleCANdataDetailInsertToCANdataIDFrmDBCFormat(TCANdataDetail* signal, TCANdataID* message,
                                                                         NS_Nuvarix::TDBCDetail const* detail,
                                                                         NS_Nuvarix::TDBCMessage const*,
                                                                         QHash<TCANdataDetail const*, int>* spns,
                                                                         QStringList&)
{
    message->insert(signal);
    if (spns)
        spns->insert(signal, detail->spn);
}

QStringList TPoolPhyvalDetail::loadAsDBCFormat(NS_Nuvarix::TDBCTotal const* total,
                                               QHash<TCANdataDetail const*, int>* spns, int* imported)
{
    if (imported)
        *imported = 0;
    m_dbcNotKept.clear();
    using NS_GvxClass::TOverWriteDialog;
    std::unique_ptr<NS_Nuvarix::TDBCTotal const> owned(total);
    QStringList warnings = total->warnings;
    QString const refused = beyondLimits(total);
    if (!refused.isEmpty())
        return QStringList{refused} + warnings;
    NS_Nuvarix::RDBCAttrValue const& cycleTimeDefault = total->cycleTimeDefault;
    if (cycleTimeDefault.given && !isPeriod(cycleTimeDefault))
        warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
            cycleTimeDefault.row, cycleTimeDefault.col,
            tr("the default cycle time %1 is no number of milliseconds from 0 to %2; messages without a cycle time "
               "of their own have period 0")
                .arg(cycleTimeDefault.written)
                .arg(INT_MAX));
    TOverWriteDialog::EResult answer = TOverWriteDialog::RESULT_YES;
    int kept = 0;
    for (NS_Nuvarix::TDBCMessage const* dbcMessage : total->messages) {
        // Bits 29 and 30 mark no CAN identifier (tools keep signals that
        // belong to no message under such a word).
        if (dbcMessage->id & 0x60000000u) {
            warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                dbcMessage->row, dbcMessage->col,
                tr("message [%1] has no valid CAN identifier (%2), it is skipped")
                    .arg(dbcMessage->name)
                    .arg(dbcMessage->id));
            continue;
        }
        bool const extended = (dbcMessage->id >> 31) != 0;
        if (!extended && dbcMessage->id > 0x7FFu)
            warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                dbcMessage->row, dbcMessage->col,
                tr("message [%1] has the identifier %2 above 0x7FF without the extended mark, it is kept as a "
                   "standard identifier that no frame matches")
                    .arg(dbcMessage->name)
                    .arg(dbcMessage->id));
        auto message = std::make_unique<TCANdataID>(dbcMessage->id & 0x1FFFFFFFu, extended, dbcMessage->name);
        if (!dbcMessage->symbol.isEmpty() && dbcMessage->symbol != dbcMessage->name)
            message->setDbcSymbol(dbcMessage->symbol);
        message->setComment(dbcMessage->comment);
        message->setPeriod(periodOf(total, dbcMessage, warnings));
        if (dbcMessage->dlc > kMaxDbcBytes)
            warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                dbcMessage->row, dbcMessage->col,
                tr("message [%1] has %2 bytes, more than a frame carries; %3 are kept")
                    .arg(dbcMessage->name)
                    .arg(dbcMessage->dlc)
                    .arg(kMaxDbcBytes));
        message->setByteCount(int(std::min(dbcMessage->dlc, kMaxDbcBytes)));

        // Kept only for a caller that asks for the numbers.
        QHash<TCANdataDetail const*, int> parameterNumbers;
        QHash<TCANdataDetail const*, int>* const numbers = spns ? &parameterNumbers : nullptr;
        if (numbers)
            parameterNumbers.reserve(dbcMessage->details.size());
        // Every statement of the file names a signal by its symbol, also
        // one that shows a long name.
        auto symbolOf = [](NS_Nuvarix::TDBCDetail const* detail) -> QString const& {
            return detail->symbol.isEmpty() ? detail->name : detail->symbol;
        };
        QHash<QString, NS_Nuvarix::TDBCDetail const*> bySymbol;
        bySymbol.reserve(dbcMessage->details.size());
        for (NS_Nuvarix::TDBCDetail const* detail : dbcMessage->details)
            if (!bySymbol.contains(symbolOf(detail)))
                bySymbol.insert(symbolOf(detail), detail);
        // An M signal that an SG_MUL_VAL_ names as multiplexed by another
        // signal is a nested switch, as is one marked m<n>M.
        auto nestedSwitch = [&](NS_Nuvarix::TDBCDetail const* detail) {
            return detail->mswType == 1 && !detail->mswConditions.isEmpty() &&
                   detail->mswSwitchName != symbolOf(detail) && bySymbol.contains(detail->mswSwitchName);
        };
        auto multiplexed = [&](NS_Nuvarix::TDBCDetail const* detail) {
            return detail->mswType == 2 || nestedSwitch(detail);
        };
        // Without a name a target belongs to the message's own switch: its
        // first M signal that is not multiplexed itself.
        QString ownSwitch;
        for (NS_Nuvarix::TDBCDetail const* detail : dbcMessage->details)
            if (detail->mswType == 1 && !nestedSwitch(detail)) {
                ownSwitch = symbolOf(detail);
                break;
            }
        auto switchOf = [&](NS_Nuvarix::TDBCDetail const* detail) -> QString const& {
            return detail->mswSwitchName.isEmpty() ? ownSwitch : detail->mswSwitchName;
        };
        // The database's switches: the M signals that are not multiplexed
        // themselves, then every other signal that gates a target. A signal
        // both multiplexed and gating targets can only be one of the two in
        // the database: it is a switch, so that what it gates is gated by it.
        QHash<QString, int> switchNumbers;
        auto addSwitch = [&](QString const& symbol) {
            if (!switchNumbers.contains(symbol))
                switchNumbers.insert(symbol, switchNumbers.size() + 1);
        };
        for (NS_Nuvarix::TDBCDetail const* detail : dbcMessage->details)
            if (detail->mswType == 1 && !nestedSwitch(detail))
                addSwitch(symbolOf(detail));
        bool switchMissing = false;
        for (NS_Nuvarix::TDBCDetail const* detail : dbcMessage->details) {
            if (!multiplexed(detail))
                continue;
            NS_Nuvarix::TDBCDetail const* named = bySymbol.value(switchOf(detail));
            if (named && named != detail)
                addSwitch(symbolOf(named));
            else if (!named)
                switchMissing = true;
        }
        if (switchMissing)
            warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                dbcMessage->row, dbcMessage->col,
                tr("message [%1] has multiplexed signals without their switch: they are kept as plain signals, "
                   "present in every frame")
                    .arg(dbcMessage->name));

        for (NS_Nuvarix::TDBCDetail const* detail : dbcMessage->details) {
            QString const unusable = unusableSignal(detail);
            if (!unusable.isEmpty()) {
                warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                    detail->row, detail->col,
                    tr("signal [%1] in message[%2] is skipped: %3").arg(detail->name, dbcMessage->name, unusable));
                continue;
            }
            auto* signal = new TCANdataDetail;
            signal->setBsNumType(static_cast<EBsNumType>(std::clamp(detail->valueType, 0, 3)));
            signal->setName(detail->name);
            if (detail->name != symbolOf(detail))
                signal->setDbcSymbol(symbolOf(detail));
            signal->setUnit(detail->unit);
            signal->setLsb(detail->factor);
            signal->setOffset(detail->offset);
            signal->setMinActivity(detail->minimum);
            signal->setMaxActivity(detail->maximum);
            signal->setComment(detail->comment);
            signal->setByteOrder(detail->motorola ? NS_UTLib::EBO_MSB : NS_UTLib::EBO_LSB);
            signal->setLen(detail->bitLength);
            if (switchNumbers.contains(symbolOf(detail))) {
                signal->setDataDetailType(NS_UTLib::DDT_SWITCH);
                signal->setMswID(switchNumbers.value(symbolOf(detail)));
                if (multiplexed(detail)) {
                    NS_Nuvarix::TDBCDetail const* outer = bySymbol.value(switchOf(detail));
                    warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                        detail->row, detail->col,
                        tr("signal [%1] in message[%2] is a switch multiplexed by %3: it is kept as a switch, "
                           "present in every frame, and gates its own targets")
                            .arg(detail->name, dbcMessage->name, outer ? outer->name : switchOf(detail)));
                }
            } else if (multiplexed(detail)) {
                QList<QPair<int, int>> conditions = detail->mswConditions;
                QString const& switchName = switchOf(detail);
                if (nestedSwitch(detail))
                    warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                        detail->row, detail->col,
                        tr("signal [%1] in message[%2] is a switch multiplexed by %3 that gates no signal: it is "
                           "kept as multiplexed by %3")
                            .arg(detail->name, dbcMessage->name, bySymbol.value(switchName)->name));
                NS_Nuvarix::TDBCDetail const* switchDetail = bySymbol.value(switchName);
                if (switchDetail && multiplexed(switchDetail)) {
                    // Its switch is present only in some frames, which the
                    // database cannot hold: gated by its own switch alone.
                    NS_Nuvarix::TDBCDetail const* outer = bySymbol.value(switchOf(switchDetail));
                    warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                        detail->row, detail->col,
                        tr("signal [%1] in message[%2] is multiplexed by %3, itself multiplexed by %4: it is gated "
                           "by %3 alone")
                            .arg(detail->name, dbcMessage->name, switchDetail->name,
                                 outer ? outer->name : switchOf(switchDetail)));
                }
                if (switchDetail && isScaledSwitch(switchDetail->factor, switchDetail->offset)) {
                    QList<QPair<int, int>> scaled = conditions;
                    if (convertsExactly(switchDetail->factor) &&
                        toScaledRanges(scaled, switchDetail->factor, switchDetail->offset))
                        conditions = scaled;
                    else
                        warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                            detail->row, detail->col,
                            tr("signal [%1] in message[%2] is multiplexed by the raw values of the scaled switch %3, "
                               "which the database cannot compare: its switch values are kept as written")
                                .arg(detail->name, dbcMessage->name, switchDetail->name));
                }
                signal->setDataDetailType(NS_UTLib::DDT_TARGET);
                signal->setMswCondition(conditions);
                signal->setMswID(switchNumbers.value(switchName, 0));
            } else {
                signal->setDataDetailType(NS_UTLib::DDT_NORMAL);
            }
            // The model is the import's own: its value table moves over.
            signal->setTextDisplay(detail->textDisplay);
            const_cast<NS_Nuvarix::TDBCDetail*>(detail)->textDisplay = nullptr;
            if (detail->motorola) {
                setMotorolaStart(signal, detail->startBit, detail->bitLength);
            } else {
                signal->setBytePos(detail->startBit / 8);
                signal->setBitPos(detail->startBit % 8);
            }
            if (!fitsIn(signal, int(std::min(dbcMessage->dlc, kMaxDbcBytes))))
                warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                    detail->row, detail->col,
                    tr("signal [%1] in message[%2] reaches past the message's %3 bytes, it decodes no value there")
                        .arg(detail->name, dbcMessage->name)
                        .arg(std::min(dbcMessage->dlc, kMaxDbcBytes)));

            if (detail->valueType != BS_FLOAT64 && detail->bitLength > 32) {
                warnings << NS_Nuvarix::TDBCTotal::formatToWarning(
                    detail->row, detail->col,
                    tr("signal [%1] in message[%2] is a int type,which excced 32bit,so it is split to two "
                       "part,and display the row hex value only")
                        .arg(detail->name, dbcMessage->name));
                signal->setName(detail->name + QStringLiteral("_1_2_LO"));
                if (!signal->getDbcSymbol().isEmpty())
                    signal->setDbcSymbol(signal->getDbcSymbol() + QStringLiteral("_1_2_LO"));
                signal->setLen(32);
                signal->setLsb(1.0);
                signal->setOffset(0.0);
                signal->setTextDisplay(new NS_UTLib::TTextDisplay_hex_val);
                auto* high = new TCANdataDetail(*signal);
                high->setName(detail->name + QStringLiteral("_2_2_HI"));
                if (!high->getDbcSymbol().isEmpty())
                    high->setDbcSymbol(symbolOf(detail) + QStringLiteral("_2_2_HI"));
                high->setLen(detail->bitLength - 32);
                int const position = signal->getBytePos() * 8 + signal->getBitPos();
                int const moved = detail->motorola ? position - 32 : position + 32;
                high->setBytePos(moved / 8);
                high->setBitPos(moved % 8);
                handleCANdataDetailInsertToCANdataIDFrmDBCFormat(high, message.get(), detail, dbcMessage, numbers,
                                                                 warnings);
            }
            handleCANdataDetailInsertToCANdataIDFrmDBCFormat(signal, message.get(), detail, dbcMessage, numbers,
                                                             warnings);
        }
        message->syncMultiplexerRelationship();
        message->sort();

        TCANdataID* target = nullptr;
        TCANdataID* const held = m_index.value(message->getIdentifier());
        if (!held) {
            target = message.get();
        } else {
            answer = TOverWriteDialog::result(answer, TOverWriteDialog::TYPE_ID, message->getIDOfTxtFormat());
            if (answer == TOverWriteDialog::RESULT_CANCEL) {
                warnings << QCoreApplication::translate("NS_CANDriver::TCANdataID", "operate is cancelled by user");
                break;
            }
            if (answer == TOverWriteDialog::RESULT_YES || answer == TOverWriteDialog::RESULT_YES_TO_ALL) {
                *held = *message;
                target = held;
            }
        }
        // The map names the signals the document keeps (an overwritten
        // message holds copies, in the same order).
        if (target)
            ++kept;
        if (target && spns)
            for (int i = 0; i < message->count(); ++i)
                spns->insert(target->at(i), parameterNumbers.value(message->at(i)));
        if (target == message.get())
            insert(message.release());
    }
    if (imported)
        *imported = kept;
    // Said before the lines, once something came in: the nodes, then the
    // attributes and statements.
    if (kept > 0) {
        QStringList notes{nodesNotKept(total), droppedNote(total, spns != nullptr)};
        notes.removeAll(QString());
        warnings = notes + warnings;
        m_dbcNotKept = notKeptLine(total, spns != nullptr);
    }
    return warnings;
}

} // namespace NS_CANDriver
