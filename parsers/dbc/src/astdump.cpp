// The syntax tree as text, two ways: `dump` shows each statement on a line
// of its own behind its position, ignored statements as a marker and signal
// receivers left out; `dumpDbc` writes DBC text of what fills the model.

#include <nuvarix/dbcast.h>

#include "numbers_p.h"

namespace NS_Nuvarix {

namespace {

using N_Dbc::dbcString;

// Shared pieces of every rendering: the space separator and the double quote around strings.
QString const space = QStringLiteral(" ");
QChar const quote = QLatin1Char('"');

// Repeats the sign and digits as written, so '+5' stays '+5' and '1E3' is not normalized.
QString dbcNumber(TAstNumAll const* number)
{
    return number->dump();
}

} // namespace

// Nodes without their own version write nothing, and TAst_dbctotal::dumpDbc then drops the
// statement.
QString TAst::dumpDbc() const
{
    return QString();
}

QString TAstFlag::dump() const
{
    return text;
}

QString TAstCstring::dump() const
{
    // Adds quotes around the stored text as it is.
    return quote + text + quote;
}

QString TAstNumVal::dump() const
{
    return text;
}

QString TAst_value_type::dump() const
{
    return QString(QLatin1Char(character));
}

QString TAstNumAll::dump() const
{
    return (sign ? sign->dump() : QString()) + number->dump();
}

QString TAst_dbctotal::dump() const
{
    QString out;
    // Positions are shown 1-based: a statement at row 0, column 4 starts with '<1,5> '.
    for (TAstAtBison const* statement : statements)
        out += QStringLiteral("<%1,%2> ").arg(statement->getTkRow() + 1).arg(statement->getTkCol() + 1) +
               statement->dump() + QLatin1Char('\n');
    return out;
}

QString TAst_version::dump() const
{
    return keyword->dump() + space + version->dump();
}

QString TAst_node::dump() const
{
    QString out = keyword->dump() + QStringLiteral(" :");
    for (TAstFlag const* name : names)
        out += space + name->dump();
    return out;
}

QString TAst_unusing::dump() const
{
    // Skipped statements show only this marker, not their text.
    return QStringLiteral("<-- unusing -->");
}

QString TAst_messages::dump() const
{
    // The message line is followed by its signals, each on its own tab-indented line from
    // TAst_signals::dump.
    return keyword->dump() + space + QString::number(id) + space + name->dump() + QStringLiteral(" : ") +
           QString::number(size) + space + transmitter->dump() + QLatin1Char('\n') + signalList->dump();
}

// Each signal ends in a newline, so a message dump ends in one too, and TAst_dbctotal::dump adds a
// second.
QString TAst_signals::dump() const
{
    QString out;
    for (TAst_signal const* signal : list)
        out += QLatin1Char('\t') + signal->dump() + QLatin1Char('\n');
    return out;
}

QString TAst_multiplexer::dump() const
{
    return marker->dump();
}

QString TAst_signal::dump() const
{
    // Receivers are left out here; only dumpDbc writes them, after the unit.
    return keyword->dump() + space + name->dump() + space + multiplexer->dump() + QStringLiteral(" : ") +
           start->dump() + QStringLiteral(" | ") + length->dump() + QStringLiteral(" @ ") + byteOrder->dump() + space +
           valueType->dump() + QLatin1Char('(') + factor->dump() + QLatin1Char(',') + offset->dump() +
           QStringLiteral(") [") + minimum->dump() + QStringLiteral(" | ") + maximum->dump() + QStringLiteral("] ") +
           unit->dump();
}

QString TAst_later_signal::dump() const
{
    return signal->dump();
}

QString TAst_msg_comment::dump() const
{
    return QStringLiteral("CM_ BO_ ") + id->dump() + space + text->dump() + QLatin1Char(';');
}

QString TAst_sgnl_comment::dump() const
{
    return QStringLiteral("CM_ SG_ ") + id->dump() + space + name->dump() + space + text->dump() + QLatin1Char(';');
}

QString TAst_signal_ex_valuetype::dump() const
{
    return keyword->dump() + space + id->dump() + space + name->dump() + space + type->dump() + QLatin1Char(';');
}

QString TAst_value_desc_table::dump() const
{
    QString out;
    // Each pair is framed by spaces, so two pairs are separated by two spaces.
    for (auto const& pair : pairs)
        out += space + pair.first->dump() + space + pair.second->dump() + space;
    return out;
}

QString TAst_value_desc::dump() const
{
    return keyword->dump() + space + id->dump() + space + name->dump() + space + table->dump() + QLatin1Char(';');
}

QString TAst_attr_value_number::dump() const
{
    return number->dump();
}

QString TAst_attr_value_string::dump() const
{
    return string->dump();
}

QString TAst_signal_attr::dump() const
{
    return keyword->dump() + space + id->dump() + space + name->dump() + space + value->dump();
}

QString TAst_message_attr::dump() const
{
    return keyword->dump() + space + id->dump() + space + value->dump();
}

QString TAst_attr_values::dump() const
{
    // Picks messageTarget when target is null, as newAst_message_name_attr builds it.
    QString const what = target ? target->dump() : messageTarget->dump();
    // Both attribute forms end with ';' after the target's own rendering.
    return keyword->dump() + space + name->dump() + space + what + QLatin1Char(';');
}

QString TAst_sg_mul_val_map::do_dump(int index) const
{
    // One range as low-high: the pair (3, 5) gives '3-5'.
    return QString::number(ranges.at(index).first) + QLatin1Char('-') + QString::number(ranges.at(index).second);
}

QString TAst_sg_mul_val_map::dump() const
{
    QString out;
    // Ranges are joined by commas with none leading: '0-0,3-5'.
    for (int i = 0; i < ranges.size(); ++i)
        out += (i ? QStringLiteral(",") : QString()) + do_dump(i);
    return out;
}

QString TAst_sg_mul_val::dump() const
{
    return keyword->dump() + space + id->dump() + space + muxedName->dump() + space + switchName->dump() + space +
           ranges->dump() + QLatin1Char(';');
}

QString TAst_dbctotal::dumpDbc() const
{
    QString out;
    // Statements that render empty are skipped, and the others each get a newline. The VERSION,
    // BU_ and BO_ renderings already end in a newline, so each of them is followed by a blank
    // line.
    for (TAstAtBison const* statement : statements) {
        QString const text = statement->dumpDbc();
        if (!text.isEmpty())
            out += text + QLatin1Char('\n');
    }
    return out;
}

QString TAst_version::dumpDbc() const
{
    return QStringLiteral("VERSION ") + dbcString(version->text) + QLatin1Char('\n');
}

QString TAst_node::dumpDbc() const
{
    // Node names follow one space each; an empty list gives 'BU_:'.
    QString out = QStringLiteral("BU_:");
    for (TAstFlag const* name : names)
        out += space + name->text;
    return out + QLatin1Char('\n');
}

QString TAst_messages::dumpDbc() const
{
    // Each signal follows on its own line, indented by one space.
    QString out = QStringLiteral("BO_ ") + QString::number(id) + space + name->text + QStringLiteral(": ") +
                  QString::number(size) + space + transmitter->text + QLatin1Char('\n');
    for (TAst_signal const* signal : signalList->list)
        out += space + signal->dumpDbc() + QLatin1Char('\n');
    return out;
}

QString TAst_signal::dumpDbc() const
{
    QString out = QStringLiteral("SG_ ") + name->text + space;
    // A signal without a multiplexer marker gets no extra space before the colon.
    if (!multiplexer->marker->text.isEmpty())
        out += multiplexer->marker->text + space;
    // Byte order and value type are written together with no space, as in '@1+'.
    out += QStringLiteral(": ") + start->text + QLatin1Char('|') + length->text + QLatin1Char('@') + byteOrder->text +
           valueType->dump() + QStringLiteral(" (") + dbcNumber(factor) + QLatin1Char(',') + dbcNumber(offset) +
           QStringLiteral(") [") + dbcNumber(minimum) + QLatin1Char('|') + dbcNumber(maximum) + QStringLiteral("] ") +
           dbcString(unit->text);
    // Receivers follow the unit: the first after a space and the rest joined by commas, as in '
    // A,B'.
    for (int i = 0; i < receivers.size(); ++i)
        out += (i ? QStringLiteral(",") : space) + receivers.at(i)->text;
    return out;
}

QString TAst_later_signal::dumpDbc() const
{
    // Where the file has it: DBC readers give it to the message above.
    return space + signal->dumpDbc();
}

QString TAst_msg_comment::dumpDbc() const
{
    // The comment text goes through dbcString, while the identifier keeps the text written in the
    // file.
    return QStringLiteral("CM_ BO_ ") + id->text + space + dbcString(text->text) + QLatin1Char(';');
}

QString TAst_sgnl_comment::dumpDbc() const
{
    return QStringLiteral("CM_ SG_ ") + id->text + space + name->text + space + dbcString(text->text) +
           QLatin1Char(';');
}

QString TAst_signal_ex_valuetype::dumpDbc() const
{
    // The identifier, name and type keep the text written in the file, with ' : ' before the type.
    return QStringLiteral("SIG_VALTYPE_ ") + id->text + space + name->text + QStringLiteral(" : ") + type->text +
           QLatin1Char(';');
}

QString TAst_value_desc::dumpDbc() const
{
    // The value pairs follow in table order, and the statement closes with ' ;'.
    QString out = QStringLiteral("VAL_ ") + id->text + space + name->text;
    for (auto const& pair : table->pairs)
        out += space + dbcNumber(pair.first) + space + dbcString(pair.second->text);
    return out + QStringLiteral(" ;");
}

QString TAst_attr_value_number::dumpDbc() const
{
    return dbcNumber(number);
}

QString TAst_attr_value_string::dumpDbc() const
{
    return dbcString(string->text);
}

QString TAst_signal_attr::dumpDbc() const
{
    return QStringLiteral("SG_ ") + id->text + space + name->text + space + value->dumpDbc();
}

QString TAst_message_attr::dumpDbc() const
{
    // The message attribute's value is always written as a DBC string.
    return QStringLiteral("BO_ ") + id->text + space + dbcString(value->text);
}

QString TAst_attr_values::dumpDbc() const
{
    // Only the attributes the model takes.
    if (messageTarget)
        return QStringLiteral("BA_ ") + dbcString(name->text) + space + messageTarget->dumpDbc() + QLatin1Char(';');
    // Other signal attributes render empty and so drop out of dumpDbc, while the message-name
    // attributes above are always written.
    if (name->text != QLatin1String("SPN") && name->text != QLatin1String("SystemSignalLongSymbol"))
        return QString();
    return QStringLiteral("BA_ ") + dbcString(name->text) + space + target->dumpDbc() + QLatin1Char(';');
}

QString TAst_sg_mul_val::dumpDbc() const
{
    // Ranges are written with the same 'low-high' list as dump uses.
    return QStringLiteral("SG_MUL_VAL_ ") + id->text + space + muxedName->text + space + switchName->text + space +
           ranges->dump() + QLatin1Char(';');
}

} // namespace NS_Nuvarix
