// What each statement of the syntax tree contributes to the result model.
// Statements take effect in text order; a statement whose message or signal
// is not found (yet) has no effect, and a long name that finds nothing is
// warned of.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QCoreApplication>
#include <QHash>

namespace NS_Nuvarix {

namespace {

// The fill's warnings are translated under the context NS_Nuvarix::TAst, the same context the
// nested-switch warning below uses.
QString trAst(char const* text)
{
    return QCoreApplication::translate("NS_Nuvarix::TAst", text);
}

// Keeps the low 32 bits of the 64-bit pattern: -1 gives 0xFFFFFFFF, and 0x100000005 gives 5.
quint32 low32(qint64 value)
{
    return quint32(quint64(value));
}

// The model's parts are handed out const; the fill owns the model it fills.
TDBCMessage* findMessage(TDBCTotal* total, TAstNumVal const* id)
{
    // A null result means no message with this identifier was appended before the statement is
    // filled.
    return const_cast<TDBCMessage*>(total->find(low32(id->getValue_I64())));
}

TDBCDetail* findDetail(TDBCTotal* total, TAstNumVal const* id, TAstFlag const* name)
{
    TDBCMessage const* message = findMessage(total, id);
    // The signal is looked up by symbol first, then by shown name; a missing message gives null
    // without any search.
    return message ? const_cast<TDBCDetail*>(message->find(name->text)) : nullptr;
}

// "m<digits>" and the value, or false.
bool muxValue(QString const& marker, int& value)
{
    // At least one character must follow the m; "m" alone, or text that does not start with a
    // lower-case m, is not a multiplexed mark.
    if (marker.size() < 2 || marker.at(0) != QLatin1Char('m'))
        return false;
    bool ok = false;
    // A rest that is not a decimal number still counts as a mark, with the value 0: "m7" gives 7,
    // "mx" gives 0.
    int const v = marker.midRef(1).toInt(&ok, 10);
    value = ok ? v : 0;
    return true;
}

} // namespace

void TAst_dbctotal::fillDBCTotal(TDBCTotal* total) const
{
    // Each statement is filled against the model as the earlier statements left it.
    for (TAstAtBison const* statement : statements)
        statement->fillDBCTotal(total);
}

void TAst_node::fillDBCTotal(TDBCTotal* total) const
{
    // A name already known, from here or from a sender or receiver met earlier, is not added
    // twice.
    for (TAstFlag const* node : names)
        total->addNode(node->text);
}

TDBCMessage* TAst_messages::newDBCMessage(TDBCTotal* total) const
{
    // The sender becomes a node before the message exists; a number kept in the sender's place is
    // registered as written.
    if (transmitter)
        total->addNode(transmitter->text);
    auto* message = new TDBCMessage;
    message->row = getTkRow();
    message->col = getTkCol();
    // Name and symbol start out equal; a long-name attribute later replaces only the name, so the
    // symbol stays the key for lookups.
    message->name = name->text;
    message->symbol = name->text;
    message->id = id;
    message->dlc = quint32(size);
    return message;
}

void TAst_messages::fillDBCTotal(TDBCTotal* total) const
{
    TDBCMessage* message = newDBCMessage(total);
    // Signals are filled before the message is appended; on an exception the message, not yet
    // owned by the model, is deleted here.
    try {
        signalList->fillDBCTotal(total, message);
    } catch (...) {
        delete message;
        throw;
    }
    // From here the model owns the message and deletes it itself if the identifier is a duplicate.
    total->append(message, message->row, message->col);
}

void TAst_signals::fillDBCTotal(TDBCTotal* total, TDBCMessage* message) const
{
    for (TAst_signal const* signal : list)
        signal->fillDBCTotal(total, message);
}

void TAst_signal::fillDBCTotal(TDBCTotal* total, TDBCMessage* message) const
{
    auto* detail = new TDBCDetail;
    // The detail joins the message before its fields are set, so the message owns and deletes it
    // even if a later step throws.
    message->details.append(detail);
    detail->row = getTkRow();
    detail->col = getTkCol();
    detail->name = name->text;
    detail->symbol = name->text;
    // Start and length keep their low 32 bits read as int: 4294967295 becomes -1.
    detail->startBit = int(low32(start->getValue_I64()));
    detail->bitLength = int(low32(length->getValue_I64()));

    QString const& marker = multiplexer->marker->text;
    int value = 0;
    // mswType is 0 with no mark, 1 for the switch mark M, and 2 for a multiplexed signal with a
    // value; a marker matching none of the branches leaves the detail's default.
    if (marker.isEmpty()) {
        detail->mswType = 0;
    } else if (marker == QLatin1String("M")) {
        detail->mswType = 1;
    } else if (marker.endsWith(QLatin1Char('M')) && muxValue(marker.left(marker.size() - 1), value)) {
        // m<n>M: multiplexed by n and itself the switch of further signals,
        // which the model cannot hold.
        detail->mswType = 2;
        // The value is set only if the detail has no condition yet; a later SG_MUL_VAL_ for this
        // signal replaces it.
        detail->setMswCondition(value);
        total->warning(getTkRow(), getTkCol(),
                       QCoreApplication::translate(
                           "NS_Nuvarix::TAst", "the signal %1 is kept as multiplexed by %2, its nested switch is lost")
                           .arg(detail->name)
                           .arg(value));
    } else if (muxValue(marker, value)) {
        // Example: "m3" gives mswType 2 with the single range 3..3.
        detail->mswType = 2;
        detail->setMswCondition(value);
    }

    qint64 const order = byteOrder->getValue_I64();
    // Byte order 0 gives motorola 1; 1 and any other value give 0, and the other values also raise
    // a warning at the number's own position.
    detail->motorola = order == 0 ? 1 : 0;
    if (order != 0 && order != 1)
        total->warning(byteOrder->getTkRow(), byteOrder->getTkCol(),
                       trAst("signal [%1] in message[%2] has the byte order %3, which is neither 0 (Motorola) nor 1 "
                             "(Intel): it is read as Intel")
                           .arg(detail->name, message->name, byteOrder->text));
    // '+' gives 1 and '-' gives 0; a later SIG_VALTYPE_ may turn this into 2 or 3.
    detail->valueType = valueType->character == '+' ? 1 : 0;
    detail->factor = factor->getValue_F64();
    detail->offset = offset->getValue_F64();
    detail->minimum = minimum->getValue_F64();
    detail->maximum = maximum->getValue_F64();
    detail->unit = unit->text;
    for (TAstFlag const* receiver : receivers)
        total->addNode(receiver->text);
}

void TAst_later_signal::fillDBCTotal(TDBCTotal* total) const
{
    // The message of its BO_ line, not an earlier one of the same identifier.
    TDBCMessage const* message = total->find(messageId);
    // If a duplicate identifier made append drop this statement's message, find returns the
    // earlier message, whose position differs, so the signal is left out.
    if (message && message->row == messageRow && message->col == messageCol)
        signal->fillDBCTotal(total, const_cast<TDBCMessage*>(message));
}

void TAst_msg_comment::fillDBCTotal(TDBCTotal* total) const
{
    // A later comment on the same message replaces this one.
    if (TDBCMessage* message = findMessage(total, id))
        message->comment = text->text;
}

void TAst_sgnl_comment::fillDBCTotal(TDBCTotal* total) const
{
    if (TDBCDetail* detail = findDetail(total, id, name))
        detail->comment = text->text;
}

void TAst_signal_ex_valuetype::fillDBCTotal(TDBCTotal* total) const
{
    TDBCDetail* detail = findDetail(total, id, name);
    if (!detail)
        return;
    qint64 const kind = type->getValue_I64();
    // Kind 1 forces a length of 32 bits and kind 2 one of 64, each with a warning if the written
    // length differed; other kinds leave the detail unchanged.
    if (kind == 1) {
        detail->valueType = 2;
        if (detail->bitLength != 32) {
            total->warning(getTkRow(), getTkCol(), trAst("for F32 type,the len must be 32 bit"));
            detail->bitLength = 32;
        }
    } else if (kind == 2) {
        // A double starts at the first bit of a byte: bit 0 of it for Intel
        // order, bit 7 for Motorola order, as the start bit is written.
        int const inByte = ((detail->startBit % 8) + 8) % 8;
        // A misplaced start bit only raises a warning; the start bit is kept.
        if (inByte != (detail->motorola ? 7 : 0))
            total->warning(getTkRow(), getTkCol(), trAst("for F64 type,the start bit must be byte's first bit"));
        if (detail->bitLength != 64) {
            total->warning(getTkRow(), getTkCol(), trAst("for F64 type,the len must be 64 bit"));
            detail->bitLength = 64;
        }
        detail->valueType = 3;
    }
}

void TAst_value_desc_table::fillDBCTotal(TDBCTotal*, TDBCDetail* detail) const
{
    // Any earlier table of the signal is dropped first, so the last VAL_ statement for a signal
    // wins, and an empty one leaves it without texts.
    delete detail->textDisplay;
    detail->textDisplay = nullptr;
    if (pairs.isEmpty())
        return;
    QHash<long long, NS_UTLib::N_TextDisplay::RValData*> table;
    table.reserve(pairs.size());
    try {
        for (auto const& pair : pairs) {
            long long const value = pair.first->getValue_I64();
            // A value written twice keeps one entry with the later text: 1 "On" 1 "Set" maps 1 to
            // Set.
            auto it = table.find(value);
            if (it != table.end())
                it.value()->text = pair.second->text;
            else
                table.insert(value, new NS_UTLib::N_TextDisplay::RValData(value, pair.second->text));
        }
        // The display takes the entries as they are.
        detail->textDisplay = new NS_UTLib::TTextDisplay_enum(std::move(table), false, false, QString());
    } catch (...) {
        // The entries made so far are freed before the exception passes on.
        qDeleteAll(table);
        throw;
    }
    qDeleteAll(table);
}

void TAst_value_desc::fillDBCTotal(TDBCTotal* total) const
{
    // The table is applied only to a signal whose message and signal lines stand above this
    // statement.
    if (TDBCDetail* detail = findDetail(total, id, name))
        table->fillDBCTotal(total, detail);
}

void TAst_attr_value_number::fillDBCTotal(TDBCDetail* detail, TDBCTotal*) const
{
    // The number keeps its low 32 bits as an int.
    detail->spn = int(low32(number->getValue_I64()));
}

void TAst_attr_value_string::fillDBCTotal(TDBCDetail* detail, TDBCTotal*) const
{
    // An empty long name is none: the signal goes by its symbol.
    detail->name = string->text.isEmpty() ? detail->symbol : string->text;
}

void TAst_signal_attr::fillDBCTotal(TDBCTotal* total) const
{
    TDBCMessage const* message = findMessage(total, id);
    // A signal found by symbol or by long name takes the value, whatever its kind.
    if (TDBCDetail const* detail = message ? message->find(name->text) : nullptr) {
        value->fillDBCTotal(const_cast<TDBCDetail*>(detail), total);
        return;
    }
    // Only a non-empty string value is worth a warning; numbers and empty long names for a missing
    // signal pass silently.
    auto const* longName = dynamic_cast<TAst_attr_value_string const*>(value);
    if (!longName || longName->string->text.isEmpty())
        return;
    // The message's shown name is used when the message exists; otherwise the identifier as
    // written.
    if (message)
        total->warning(getTkRow(), getTkCol(),
                       trAst("the long name \"%1\" names signal %2 of message [%3], which is not defined before it; "
                             "it is left out")
                           .arg(longName->string->text, name->text, message->name));
    else
        total->warning(getTkRow(), getTkCol(),
                       trAst("the long name \"%1\" names signal %2 of message %3, which is not defined before it; "
                             "it is left out")
                           .arg(longName->string->text, name->text, id->text));
}

void TAst_message_attr::fillDBCTotal(TDBCTotal* total) const
{
    // A message that is found takes the long name at once.
    if (TDBCMessage* message = findMessage(total, id))
        // An empty long name is none: the message goes by its symbol.
        message->name = value->text.isEmpty() ? message->symbol : value->text;
    else if (!value->text.isEmpty())
        total->warning(getTkRow(), getTkCol(),
                       trAst("the long name \"%1\" names message %2, which is not defined before it; it is left out")
                           .arg(value->text, id->text));
}

void TAst_attr_values::fillDBCTotal(TDBCTotal* total) const
{
    // A message long-name statement carries messageTarget; the grammar already checked the
    // attribute's name.
    if (messageTarget) {
        messageTarget->fillDBCTotal(total);
        return;
    }
    QString const& attribute = name->text;
    // Of the signal attributes kept in the tree, only these two names reach the model; all others
    // are ignored here.
    if (attribute == QLatin1String("SPN") || attribute == QLatin1String("SystemSignalLongSymbol"))
        target->fillDBCTotal(total);
}

void TAst_sg_mul_val::fillDBCTotal(TDBCTotal* total) const
{
    // The listed ranges replace any condition from an m<n> mark, and the switch's name is
    // recorded.
    if (TDBCDetail* detail = findDetail(total, id, muxedName))
        detail->setMswCondition(ranges->ranges, switchName->text);
}

} // namespace NS_Nuvarix
