// Node classes of the syntax tree: positions, number values and builders.
// The model fill and the text rendering live in astfill.cpp and astdump.cpp.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>

#include "builders_p.h"
#include "numbers_p.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace NS_Nuvarix {

TAst::TAst() = default;
TAst::~TAst() = default;

// Keeps the parser the node was built for. The builders' make step calls this after the node is
// placed and registered, and TAst_dbctotal hides it so that the root also makes itself the
// parser's root.
void TAst::setDBCParser(TDBCParser* p)
{
    parser = p;
}

// A hook that the builders' done step calls once every field is set; the base does nothing.
void TAst::init() {}

int TAstAtLex::getTkRow() const
{
    return row;
}

int TAstAtLex::getTkCol() const
{
    return col;
}

// A token is its own position source, so each positioned node reaches its row and column by
// following getAstAtLex down to a token like this one.
TAstAtLex const* TAstAtLex::getAstAtLex() const
{
    return this;
}

// Tokens add nothing to the model by themselves.
void TAstAtLex::fillDBCTotal(TDBCTotal*) const {}

QString TAstCstring::getTextOnly() const
{
    return text;
}

void TAstNumVal::setText(char const* t)
{
    text = QString::fromUtf8(t);
}

// Reparses the text as an integer. Value and aboveSigned are reset first, and again when
// parseInteger reports failure, so null or unreadable text leaves 0 and false rather than a
// partial result.
void TAstNumN64::setText(char const* t)
{
    TAstNumVal::setText(t);
    value = 0;
    aboveSigned = false;
    if (t && !N_Dbc::parseInteger(t, int(std::strlen(t)), value, aboveSigned)) {
        value = 0;
        aboveSigned = false;
    }
}

double TAstNumN64::getValue_F64() const
{
    // With aboveSigned set, the stored 64 bits are read as unsigned: a stored -1 gives
    // 18446744073709551615.0 instead of -1.0.
    return aboveSigned ? double(quint64(value)) : double(value);
}

qint64 TAstNumN64::getValue_I64() const
{
    return value;
}

// Null text gives 0; otherwise parseReal reads the whole string by its length.
void TAstNumF64::setText(char const* t)
{
    TAstNumVal::setText(t);
    value = t ? N_Dbc::parseReal(t, int(std::strlen(t))) : 0;
}

double TAstNumF64::getValue_F64() const
{
    return value;
}

qint64 TAstNumF64::getValue_I64() const
{
    // Truncated toward zero; what lies outside the 64-bit range saturates.
    if (!(value == value))
        return 0;
    // The NaN test above returns 0 because NaN compares unequal to itself. This bound literal
    // rounds to 2^63 as a double, so every value from 2^63 up saturates. The checks must come
    // before the cast, since converting an out-of-range double to qint64 is undefined. Example:
    // 1e19 gives the maximum and -2.9 gives -2.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

int TAstAtBison::getTkRow() const
{
    // The position of a TAstAtBison node is that of the token its own getAstAtLex picks, such as
    // the keyword of a statement.
    return getAstAtLex()->getTkRow();
}

int TAstAtBison::getTkCol() const
{
    return getAstAtLex()->getTkCol();
}

void TAstAtBison::fillDBCTotal(TDBCTotal*) const {}

TAstAtLex const* TAstNumAll::getAstAtLex() const
{
    return number;
}

double TAstNumAll::getValue_F64() const
{
    double const v = number->getValue_F64();
    // A null sign or '+' keeps the value; any other sign character negates it, so '-' with 2.5
    // gives -2.5.
    return (sign && sign->character != '+') ? -v : v;
}

qint64 TAstNumAll::getValue_I64() const
{
    // Example for the negation below: v = 5 becomes 2^64 - 5 as quint64, which reads back as -5,
    // and the lowest qint64 maps to itself without signed overflow.
    qint64 const v = number->getValue_I64();
    // Negated in unsigned arithmetic: the lowest value stays itself.
    return (sign && sign->character != '+') ? qint64(0 - quint64(v)) : v;
}

void TAst_dbctotal::setDBCParser(TDBCParser* p)
{
    TAst::setDBCParser(p);
    // The builders call this through a TAst_dbctotal pointer, so this version runs and building
    // the root registers it as the tree that getRoot returns.
    p->setRoot(this);
}

TAstAtLex const* TAst_dbctotal::getAstAtLex() const
{
    // Needs at least one statement; the root is positioned at the first one.
    return statements.first()->getAstAtLex();
}

TAstAtLex const* TAst_version::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_node::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_unusing::getAstAtLex() const
{
    // A skipped statement is positioned at the first node kept for it.
    return first->getAstAtLex();
}

TAstAtLex const* TAst_messages::getAstAtLex() const
{
    return keyword;
}

void TAst_messages::setAstNumN64_id(TAstNumN64 const* number)
{
    // Keeps the low 32 bits of the number: 4294967297 (2^32 + 1) becomes 1, and values with bit 31
    // set pass through unchanged.
    id = quint32(quint64(number->getValue_I64()));
}

void TAst_messages::setAstNumN64_length(TAstNumN64 const* number)
{
    // Takes the low 32 bits and reads them as signed: 4294967295 becomes -1, while 8 stays 8.
    size = qint32(quint32(quint64(number->getValue_I64())));
}

TAstAtLex const* TAst_signals::getAstAtLex() const
{
    // Needs a non-empty list; the list is positioned at its first signal.
    return list.first()->getAstAtLex();
}

TAstAtLex const* TAst_multiplexer::getAstAtLex() const
{
    return marker;
}

TAstAtLex const* TAst_signal::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_later_signal::getAstAtLex() const
{
    return signal->getAstAtLex();
}

TAstAtLex const* TAst_msg_comment::getAstAtLex() const
{
    return id;
}

TAstAtLex const* TAst_sgnl_comment::getAstAtLex() const
{
    return id;
}

TAstAtLex const* TAst_signal_ex_valuetype::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_value_desc_table::getAstAtLex() const
{
    // Needs at least one pair; the table is positioned at the first pair's value.
    return pairs.first().first->getAstAtLex();
}

void TAst_value_desc_table::append(TAstNumAll const* value, TAstCstring const* text)
{
    pairs.append(qMakePair(value, text));
}

TAstAtLex const* TAst_value_desc::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_attr_value_number::getAstAtLex() const
{
    return number->getAstAtLex();
}

TAstAtLex const* TAst_attr_value_string::getAstAtLex() const
{
    return string;
}

TAstAtLex const* TAst_signal_attr::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_message_attr::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_attr_values::getAstAtLex() const
{
    return keyword;
}

TAstAtLex const* TAst_sg_mul_val_map::getAstAtLex() const
{
    return first;
}

void TAst_sg_mul_val_map::append(TAstNumN64 const* low, TAstNumN64 const* high)
{
    // The low bound of the first range becomes the position token of the whole map.
    if (!first)
        first = low;
    // Each bound keeps its low 32 bits, read as int, so 4294967295 is stored as -1 and 7 as 7.
    ranges.append(qMakePair(int(quint32(quint64(low->getValue_I64()))), int(quint32(quint64(high->getValue_I64())))));
}

TAstAtLex const* TAst_sg_mul_val::getAstAtLex() const
{
    return keyword;
}

namespace N_DbcBuild {

namespace {

// Nodes whose members own memory (texts, lists) are destroyed one by one
// with the run; the others hold numbers and pointers only and go with the
// parser's blocks, unregistered.
template <class T>
constexpr bool ownsMemory = true;
// A node type not specialized here is registered. Set it to false only for a type whose members
// free nothing, because unregistered nodes are not destroyed; their room is only reused with the
// blocks.
template <>
constexpr bool ownsMemory<TAst_value_type> = false;
template <>
constexpr bool ownsMemory<TAstNumAll> = false;
template <>
constexpr bool ownsMemory<TAst_version> = false;
template <>
constexpr bool ownsMemory<TAst_unusing> = false;
template <>
constexpr bool ownsMemory<TAst_messages> = false;
template <>
constexpr bool ownsMemory<TAst_multiplexer> = false;
template <>
constexpr bool ownsMemory<TAst_later_signal> = false;
template <>
constexpr bool ownsMemory<TAst_msg_comment> = false;
template <>
constexpr bool ownsMemory<TAst_sgnl_comment> = false;
template <>
constexpr bool ownsMemory<TAst_signal_ex_valuetype> = false;
template <>
constexpr bool ownsMemory<TAst_value_desc> = false;
template <>
constexpr bool ownsMemory<TAst_attr_values> = false;
template <>
constexpr bool ownsMemory<TAst_signal_attr> = false;
template <>
constexpr bool ownsMemory<TAst_message_attr> = false;
template <>
constexpr bool ownsMemory<TAst_attr_value_number> = false;
template <>
constexpr bool ownsMemory<TAst_attr_value_string> = false;
template <>
constexpr bool ownsMemory<TAst_sg_mul_val> = false;

// Every builder's first steps: the node in the parser's memory, its
// registration where it owns memory (from then on the parser destroys it),
// its parser.
template <class T>
T* make(TDBCParser* parser)
{
    // allocateAst hands out room aligned to 8 bytes, so a node type that needs stricter alignment
    // is rejected at compile time.
    static_assert(alignof(T) <= 8, "the parser's blocks align nodes to 8 bytes");
    // The node is constructed in place in the parser's block memory rather than with plain new, so
    // it must never be deleted. allocateAst hands out at most 16 KiB per node.
    T* node = new (parser->allocateAst(sizeof(T))) T;
    if constexpr (ownsMemory<T>) {
        // If registration throws, the parser does not own the node yet, so its destructor runs
        // here before the exception passes on; otherwise its members' memory would be lost.
        try {
            parser->appendAst(node);
        } catch (...) {
            node->~T();
            throw;
        }
    }
    // Runs last, after any throw could have happened; for the root it also makes the node the
    // parser's root.
    node->setDBCParser(parser);
    return node;
}

template <class T>
T* done(T* node)
{
    // Called after the builder has set every field, so init sees the finished node.
    node->init();
    return node;
}

} // namespace

// Token nodes carry their 0-based position and their text, which is moved in.
TAstFlag* newAstFlag(int row, int col, QString text, TDBCParser* parser)
{
    TAstFlag* node = make<TAstFlag>(parser);
    node->row = row;
    node->col = col;
    node->text = std::move(text);
    return done(node);
}

TAstCstring* newAstCstring(int row, int col, QString text, TDBCParser* parser)
{
    TAstCstring* node = make<TAstCstring>(parser);
    node->row = row;
    node->col = col;
    node->text = std::move(text);
    return done(node);
}

// Unlike TAstNumN64::setText, the caller supplies value and aboveSigned already parsed; the text
// is kept so dump can show the number as written.
TAstNumN64* newAstNumN64(int row, int col, QString text, qint64 value, bool aboveSigned, TDBCParser* parser)
{
    TAstNumN64* node = make<TAstNumN64>(parser);
    node->row = row;
    node->col = col;
    node->text = std::move(text);
    node->value = value;
    node->aboveSigned = aboveSigned;
    return done(node);
}

// The value is parsed from the raw bytes and size rather than from text, which is kept so dump
// shows the number as written.
TAstNumF64* newAstNumF64(int row, int col, QString text, char const* bytes, int size, TDBCParser* parser)
{
    TAstNumF64* node = make<TAstNumF64>(parser);
    node->row = row;
    node->col = col;
    node->text = std::move(text);
    node->value = N_Dbc::parseReal(bytes, size);
    return done(node);
}

TAst_value_type* newAst_value_type(char character, TDBCParser* parser)
{
    TAst_value_type* node = make<TAst_value_type>(parser);
    node->character = character;
    return done(node);
}

// Sign may be null for an unsigned number; getValue_F64 and getValue_I64 treat null like '+'.
TAstNumAll* newAstNumAll(TAst_value_type const* sign, TAstNumVal const* number, TDBCParser* parser)
{
    TAstNumAll* node = make<TAstNumAll>(parser);
    node->sign = sign;
    node->number = number;
    return done(node);
}

TAst_dbctotal* newAst_dbctotal(TDBCParser* parser)
{
    return done(make<TAst_dbctotal>(parser));
}

// Statements keep the order in which the parser appends them, and both dumps follow that order.
void dbctotal_append(TAstAtBison const* statement, TAst_dbctotal* root, TDBCParser*)
{
    root->statements.append(statement);
}

TAst_version* newAst_version(TAstFlag const* keyword, TAstCstring const* version, TDBCParser* parser)
{
    TAst_version* node = make<TAst_version>(parser);
    node->keyword = keyword;
    node->version = version;
    return done(node);
}

TAst_node* newAst_node(TAstFlag const* keyword, TDBCParser* parser)
{
    TAst_node* node = make<TAst_node>(parser);
    node->keyword = keyword;
    return done(node);
}

// Names keep the order of the calls, which the dumps write out as is.
void append_to_node(TAstFlag const* name, TAst_node* node, TDBCParser*)
{
    node->names.append(name);
}

TAst_unusing* newAst_unusing(TAst const* first, TDBCParser* parser)
{
    TAst_unusing* node = make<TAst_unusing>(parser);
    node->first = first;
    return done(node);
}

TAst_messages* newAst_messages(TAstFlag const* keyword, TAstNumN64 const* id, TAstFlag const* name,
                               TAstNumN64 const* size, TAstFlag const* transmitter, TAst_signals const* signalList,
                               TDBCParser* parser)
{
    // The id and size are converted while the node is built, so only their values are kept, not
    // the number nodes.
    TAst_messages* node = make<TAst_messages>(parser);
    node->keyword = keyword;
    node->setAstNumN64_id(id);
    node->name = name;
    node->setAstNumN64_length(size);
    node->transmitter = transmitter;
    node->signalList = signalList;
    return done(node);
}

TAst_signals* newAst_signals(TDBCParser* parser)
{
    return done(make<TAst_signals>(parser));
}

void appendToAst_signals(TAst_signal const* signal, TAst_signals* list, TDBCParser*)
{
    list->list.append(signal);
}

TAst_signal* newAst_signal(TAstFlag const* keyword, TAstFlag const* name, TAst_multiplexer const* multiplexer,
                           TAstNumVal const* start, TAstNumVal const* length, TAstNumVal const* byteOrder,
                           TAst_value_type const* valueType, TAstNumAll const* factor, TAstNumAll const* offset,
                           TAstNumAll const* minimum, TAstNumAll const* maximum, TAstCstring const* unit,
                           TDBCParser* parser)
{
    TAst_signal* node = make<TAst_signal>(parser);
    node->keyword = keyword;
    node->name = name;
    node->multiplexer = multiplexer;
    node->start = start;
    node->length = length;
    node->byteOrder = byteOrder;
    node->valueType = valueType;
    node->factor = factor;
    node->offset = offset;
    node->minimum = minimum;
    node->maximum = maximum;
    node->unit = unit;
    return done(node);
}

// Keeps, beside the signal, the message identifier and message position that the caller passes.
TAst_later_signal* newAst_later_signal(TAst_signal const* signal, quint32 messageId, int messageRow, int messageCol,
                                       TDBCParser* parser)
{
    TAst_later_signal* node = make<TAst_later_signal>(parser);
    node->signal = signal;
    node->messageId = messageId;
    node->messageRow = messageRow;
    node->messageCol = messageCol;
    return done(node);
}

TAst_multiplexer* newAst_multiplexer(TAstFlag const* marker, TDBCParser* parser)
{
    TAst_multiplexer* node = make<TAst_multiplexer>(parser);
    node->marker = marker;
    return done(node);
}

TAst_msg_comment* newAst_msg_comment(TAstNumVal const* id, TAstCstring const* text, TDBCParser* parser)
{
    TAst_msg_comment* node = make<TAst_msg_comment>(parser);
    node->id = id;
    node->text = text;
    return done(node);
}

TAst_sgnl_comment* newAst_sgnl_comment(TAstNumVal const* id, TAstFlag const* name, TAstCstring const* text,
                                       TDBCParser* parser)
{
    TAst_sgnl_comment* node = make<TAst_sgnl_comment>(parser);
    node->id = id;
    node->name = name;
    node->text = text;
    return done(node);
}

TAst_signal_ex_valuetype* newAst_signal_ex_valuetype(TAstFlag const* keyword, TAstNumVal const* id,
                                                     TAstFlag const* name, TAstNumVal const* type, TDBCParser* parser)
{
    TAst_signal_ex_valuetype* node = make<TAst_signal_ex_valuetype>(parser);
    node->keyword = keyword;
    node->id = id;
    node->name = name;
    node->type = type;
    return done(node);
}

TAst_value_desc* newAst_value_desc_for_signal(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* name,
                                              TAst_value_desc_table const* table, TDBCParser* parser)
{
    TAst_value_desc* node = make<TAst_value_desc>(parser);
    node->keyword = keyword;
    node->id = id;
    node->name = name;
    node->table = table;
    return done(node);
}

TAst_value_desc_table* newAst_value_desc_table(TDBCParser* parser)
{
    return done(make<TAst_value_desc_table>(parser));
}

void appendToAst_value_desc_table(TAstNumAll const* value, TAstCstring const* text, TAst_value_desc_table* table,
                                  TDBCParser*)
{
    table->append(value, text);
}

// Sets only target; newAst_message_name_attr sets only messageTarget, and both dumps choose their
// branch by whichever one is set.
TAst_attr_values* newAst_attr_values(TAstFlag const* keyword, TAstCstring const* name, TAst_signal_attr const* target,
                                     TDBCParser* parser)
{
    TAst_attr_values* node = make<TAst_attr_values>(parser);
    node->keyword = keyword;
    node->name = name;
    node->target = target;
    return done(node);
}

TAst_signal_attr* newAst_signal_attr(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* name,
                                     TAst_attr_value const* value, TDBCParser* parser)
{
    TAst_signal_attr* node = make<TAst_signal_attr>(parser);
    node->keyword = keyword;
    node->id = id;
    node->name = name;
    node->value = value;
    return done(node);
}

TAst_attr_values* newAst_message_name_attr(TAstFlag const* keyword, TAstCstring const* name,
                                           TAstFlag const* targetKeyword, TAstNumVal const* id,
                                           TAstCstring const* value, TDBCParser* parser)
{
    // Builds two nodes: the message target is finished with done before the statement node that
    // points to it is made.
    TAst_message_attr* target = make<TAst_message_attr>(parser);
    target->keyword = targetKeyword;
    target->id = id;
    target->value = value;
    done(target);
    TAst_attr_values* node = make<TAst_attr_values>(parser);
    node->keyword = keyword;
    node->name = name;
    node->messageTarget = target;
    return done(node);
}

TAst_attr_value_number* newAst_attr_value_number(TAstNumAll const* number, TDBCParser* parser)
{
    TAst_attr_value_number* node = make<TAst_attr_value_number>(parser);
    node->number = number;
    return done(node);
}

TAst_attr_value_string* newAst_attr_value_string(TAstCstring const* string, TDBCParser* parser)
{
    TAst_attr_value_string* node = make<TAst_attr_value_string>(parser);
    node->string = string;
    return done(node);
}

TAst_sg_mul_val* newAst_sg_mul_val(TAstFlag const* keyword, TAstNumVal const* id, TAstFlag const* muxedName,
                                   TAstFlag const* switchName, TAst_sg_mul_val_map const* ranges, TDBCParser* parser)
{
    TAst_sg_mul_val* node = make<TAst_sg_mul_val>(parser);
    node->keyword = keyword;
    node->id = id;
    node->switchName = switchName;
    node->muxedName = muxedName;
    node->ranges = ranges;
    return done(node);
}

TAst_sg_mul_val_map* newAst_sg_mul_val_map(TDBCParser* parser)
{
    return done(make<TAst_sg_mul_val_map>(parser));
}

void appendToAst_sg_mul_val_map(TAstNumN64 const* low, TAstNumN64 const* high, TAst_sg_mul_val_map* map, TDBCParser*)
{
    // Ranges are appended in text order, and the first call also fixes the map's position.
    map->append(low, high);
}

} // namespace N_DbcBuild
} // namespace NS_Nuvarix
