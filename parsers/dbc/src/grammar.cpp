#include "grammar_p.h"

#include "builders_p.h"

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>

#include <QCoreApplication>

namespace NS_Nuvarix {
namespace N_Dbc {

using namespace N_DbcBuild;

namespace {

// Statements read and dropped whole: what the model has no place for.
bool isIgnoredStatement(int kind)
{
    switch (kind) {
    case TOK_BA_REL:
    case TOK_BU_SG_REL:
    case TOK_BU_EV_REL:
    case TOK_BU_BO_REL:
    case TOK_CAT_DEF:
    case TOK_CAT:
    case TOK_FILTER:
    case TOK_EV_DATA:
    case TOK_SGTYPE_VAL:
    case TOK_BA_DEF_SGTYPE:
    case TOK_BA_SGTYPE:
    case TOK_SIGTYPE_VALTYPE: return true;
    default: return false;
    }
}

// The keyword of a statement, in either kind of a dual keyword.
bool isStatementStart(int kind)
{
    switch (statementKind(kind)) {
    case TOK_VERSION:
    case TOK_NS:
    case TOK_BS:
    case TOK_BU:
    case TOK_VAL_TABLE:
    case TOK_BO:
    case TOK_BO_TX_BU:
    case TOK_EV:
    case TOK_ENVVAR_DATA:
    case TOK_SGTYPE:
    case TOK_SIG_GROUP:
    case TOK_CM:
    case TOK_BA_DEF:
    case TOK_BA_DEF_REL:
    case TOK_BA_DEF_DEF:
    case TOK_BA_DEF_DEF_REL:
    case TOK_BA:
    case TOK_VAL:
    case TOK_SIG_VALTYPE:
    case TOK_SG_MUL_VAL: return true;
    default: return isIgnoredStatement(statementKind(kind));
    }
}

// Keywords that only ever open a statement: an ignored statement ends
// before one of them at the latest.
bool isOnlyStatementStart(int kind)
{
    switch (statementKind(kind)) {
    case TOK_SGTYPE:
    case TOK_BU:
    case TOK_BO:
    case TOK_SG:
    case TOK_EV:
    case TOK_BU_SG_REL:
    case TOK_BU_EV_REL:
    case TOK_BU_BO_REL: return false;
    default: return isStatementStart(kind);
    }
}

// "m<digits>M": multiplexed and itself a switch.
bool isNestedMuxMark(TAst const* node)
{
    auto const* flag = static_cast<TAstFlag const*>(node);
    QString const& text = flag->text;
    if (text.size() < 3 || text.at(0) != QLatin1Char('m') || text.at(text.size() - 1) != QLatin1Char('M'))
        return false;
    for (int i = 1; i < text.size() - 1; ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TGrammar::TGrammar(TDBCParser* parser, TScanner* scanner)
    : m_parser(parser)
    , m_scanner(scanner)
{
}

void TGrammar::syntaxError() const
{
    m_parser->fatal(m_la.line - 1, m_la.col, errorText());
}

QString TGrammar::errorText()
{
    return QCoreApplication::translate("NS_Nuvarix::TDBCParser", "cbd file syntax error!");
}

TAst* TGrammar::take()
{
    TAst* node = m_la.node;
    m_la = m_scanner->next();
    return node;
}

TAst* TGrammar::expect(int kind)
{
    if (m_la.kind != kind)
        syntaxError();
    return take();
}

bool TGrammar::isName() const
{
    switch (m_la.kind) {
    case TOK_IDENT:
    case TOK_MUX_M:
    case TOK_MUX_VAL:
    case TOK_INT:
    case TOK_HEX:
    case TOK_FLOAT:
    case TOK_STRING:
    case TOK_ENUM: return true;
    default: return false;
    }
}

TAstFlag* TGrammar::name()
{
    if (!isName())
        syntaxError();
    if (m_la.node)
        return static_cast<TAstFlag*>(take());
    // The type words carry no node: the name is the word itself.
    static char const* const words[] = {"INT", "HEX", "FLOAT", "STRING", "ENUM"};
    TAstFlag* flag = newAstFlag(m_la.line - 1, m_la.col, QString::fromLatin1(words[m_la.kind - TOK_INT]), m_parser);
    take();
    return flag;
}

TAstNumAll* TGrammar::number(bool integerOnly)
{
    TAst_value_type* sign = nullptr;
    if (m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS)
        sign = static_cast<TAst_value_type*>(take());
    if (m_la.kind != TOK_INTEGER && (integerOnly || m_la.kind != TOK_REAL))
        syntaxError();
    return newAstNumAll(sign, static_cast<TAstNumVal*>(take()), m_parser);
}

void TGrammar::parse()
{
    m_la = m_scanner->next();
    m_root = newAst_dbctotal(m_parser);
    QString firstError;
    while (m_la.kind != TOK_END) {
        RToken const start = m_la;
        try {
            if (TAstAtBison* node = statement())
                dbctotal_append(node, m_root, m_parser);
        } catch (QString const& error) {
            if (firstError.isNull())
                firstError = error;
            m_parser->parseWarning(m_la.line - 1, m_la.col, errorText());
            recover(start, false);
        }
    }
    if (m_root->statements.isEmpty()) {
        if (!firstError.isNull())
            throw firstError;
        syntaxError();
    }
}

void TGrammar::recover(RToken const& start, bool inMessage)
{
    // The offending token itself may open the next statement; a statement
    // that failed at its own keyword loses that keyword.
    if (m_la.kind != TOK_END && m_la.line == start.line && m_la.col == start.col)
        take();
    while (m_la.kind != TOK_END) {
        if (m_la.lineStart && (isStatementStart(m_la.kind) || (inMessage && m_la.kind == TOK_SG)))
            return;
        take();
    }
}

TAstAtBison* TGrammar::statement()
{
    int const kind = statementKind(m_la.kind);
    if (kind != TOK_VERSION)
        m_versionAllowed = false;
    switch (kind) {
    case TOK_VERSION: return version();
    case TOK_NS: return nsSection();
    case TOK_BS: return bsSection();
    case TOK_BU: return nodeList();
    case TOK_VAL_TABLE: return valueTable();
    case TOK_BO: return message();
    case TOK_BO_TX_BU: return messageTransmitters();
    case TOK_EV: return envVar();
    case TOK_ENVVAR_DATA: return envVarData();
    case TOK_SGTYPE: return signalType();
    case TOK_SIG_GROUP: return signalGroup();
    case TOK_CM: return comment();
    case TOK_BA_DEF: return attrDef();
    case TOK_BA_DEF_REL: return attrDefRel();
    case TOK_BA_DEF_DEF:
    case TOK_BA_DEF_DEF_REL: return attrDefDef();
    case TOK_BA: return attrAssign();
    case TOK_VAL: return valueDesc();
    case TOK_SIG_VALTYPE: return signalValueType();
    case TOK_SG_MUL_VAL: return signalMuxValue();
    default:
        if (isIgnoredStatement(kind))
            return ignoredStatement();
        syntaxError();
    }
}

TAstAtBison* TGrammar::version()
{
    // Only the first statement may be VERSION.
    if (!m_versionAllowed)
        syntaxError();
    m_versionAllowed = false;
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstCstring* text = static_cast<TAstCstring*>(expect(TOK_QSTRING));
    return newAst_version(keyword, text, m_parser);
}

TAstAtBison* TGrammar::nsSection()
{
    TAst* last = take();
    expect(TOK_COLON);
    for (;;) {
        switch (m_la.kind) {
        case TOK_NS_DESC:
        case TOK_CAT_DEF:
        case TOK_CAT:
        case TOK_FILTER:
        case TOK_EV_DATA:
        case TOK_SGTYPE_VAL:
        case TOK_BA_DEF_SGTYPE:
        case TOK_BA_SGTYPE:
        case TOK_SIG_TYPE_REF:
        case TOK_SIGTYPE_VALTYPE:
        case TOK_BA_REL:
        case TOK_BU_SG_REL:
        case TOK_BU_EV_REL:
        case TOK_BU_BO_REL: last = take(); continue;
        default: break;
        }
        if (m_la.kind >= TOK_NS_CM && m_la.kind <= TOK_NS_SG_MUL_VAL) {
            last = take();
            continue;
        }
        if (isName()) {
            last = name();
            continue;
        }
        break;
    }
    // The token after the list was scanned in NS_ mode; from the next one on
    // the dual keywords are statement keywords.
    m_parser->setNsOver();
    return newAst_unusing(last, m_parser);
}

TAstAtBison* TGrammar::bsSection()
{
    TAst* keyword = take();
    expect(TOK_COLON);
    if (m_la.kind == TOK_INTEGER) {
        take();
        expect(TOK_COLON);
        expect(TOK_INTEGER);
        expect(TOK_COMMA);
        expect(TOK_INTEGER);
    }
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::nodeList()
{
    TAst_node* node = newAst_node(static_cast<TAstFlag*>(take()), m_parser);
    expect(TOK_COLON);
    while (isName())
        append_to_node(name(), node, m_parser);
    return node;
}

TAst_value_desc_table* TGrammar::valueDescList()
{
    TAst_value_desc_table* table = newAst_value_desc_table(m_parser);
    while (m_la.kind == TOK_INTEGER || m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS) {
        TAstNumAll* value = number(true);
        appendToAst_value_desc_table(value, static_cast<TAstCstring*>(expect(TOK_QSTRING)), table, m_parser);
    }
    return table;
}

TAstAtBison* TGrammar::valueTable()
{
    TAst* keyword = take();
    name();
    valueDescList();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::valueDesc()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    if (m_la.kind == TOK_INTEGER) {
        TAstNumVal* id = static_cast<TAstNumVal*>(take());
        TAstFlag* signalName = name();
        TAst_value_desc_table* table = valueDescList();
        expect(TOK_SEMICOLON);
        return newAst_value_desc_for_signal(keyword, id, signalName, table, m_parser);
    }
    name();
    valueDescList();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::message()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumN64* id = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* messageName = name();
    expect(TOK_COLON);
    TAstNumN64* size = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* transmitter = name();
    TAst_signals* signalList = newAst_signals(m_parser);
    while (m_la.kind == TOK_SG) {
        RToken const start = m_la;
        try {
            appendToAst_signals(signal(), signalList, m_parser);
        } catch (QString const&) {
            // One bad SG_ line costs that signal only.
            m_parser->parseWarning(m_la.line - 1, m_la.col, errorText());
            recover(start, true);
        }
    }
    return newAst_messages(keyword, id, messageName, size, transmitter, signalList, m_parser);
}

TAst_signal* TGrammar::signal()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstFlag* signalName = name();
    TAstFlag* marker = nullptr;
    if (m_la.kind == TOK_MUX_M || m_la.kind == TOK_MUX_VAL || (m_la.kind == TOK_IDENT && isNestedMuxMark(m_la.node)))
        marker = static_cast<TAstFlag*>(take());
    else
        marker = newAstFlag(0, 0, QString(), m_parser);
    TAst_multiplexer* multiplexer = newAst_multiplexer(marker, m_parser);
    expect(TOK_COLON);
    TAstNumVal* start = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    expect(TOK_BAR);
    TAstNumVal* length = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    expect(TOK_AT);
    TAstNumVal* byteOrder = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    if (m_la.kind != TOK_PLUS && m_la.kind != TOK_MINUS)
        syntaxError();
    TAst_value_type* valueType = static_cast<TAst_value_type*>(take());
    expect(TOK_LPAREN);
    TAstNumAll* factor = number(false);
    expect(TOK_COMMA);
    TAstNumAll* offset = number(false);
    expect(TOK_RPAREN);
    expect(TOK_LBRACKET);
    TAstNumAll* minimum = number(false);
    expect(TOK_BAR);
    TAstNumAll* maximum = number(false);
    expect(TOK_RBRACKET);
    TAstCstring* unit = static_cast<TAstCstring*>(expect(TOK_QSTRING));
    TAst_signal* node = newAst_signal(keyword, signalName, multiplexer, start, length, byteOrder, valueType, factor,
                                      offset, minimum, maximum, unit, m_parser);
    // Receivers are optional.
    if (isName()) {
        node->receivers.append(name());
        while (m_la.kind == TOK_COMMA) {
            take();
            node->receivers.append(name());
        }
    }
    return node;
}

TAstAtBison* TGrammar::messageTransmitters()
{
    TAst* keyword = take();
    expect(TOK_INTEGER);
    expect(TOK_COLON);
    name();
    while (m_la.kind == TOK_COMMA) {
        take();
        name();
    }
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::envVar()
{
    TAst* keyword = take();
    name();
    expect(TOK_COLON);
    expect(TOK_INTEGER);
    expect(TOK_LBRACKET);
    number(false);
    expect(TOK_BAR);
    number(false);
    expect(TOK_RBRACKET);
    expect(TOK_QSTRING);
    number(false);
    expect(TOK_INTEGER);
    name();
    name();
    while (m_la.kind == TOK_COMMA) {
        take();
        name();
    }
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::envVarData()
{
    TAst* keyword = take();
    name();
    expect(TOK_COLON);
    expect(TOK_INTEGER);
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::signalType()
{
    TAst* keyword = take();
    if (m_la.kind == TOK_INTEGER) {
        take();
        name();
        expect(TOK_COLON);
        name();
        expect(TOK_SEMICOLON);
        return newAst_unusing(keyword, m_parser);
    }
    name();
    expect(TOK_COLON);
    expect(TOK_INTEGER);
    expect(TOK_AT);
    expect(TOK_INTEGER);
    if (m_la.kind != TOK_PLUS && m_la.kind != TOK_MINUS)
        syntaxError();
    take();
    expect(TOK_LPAREN);
    number(false);
    expect(TOK_COMMA);
    number(false);
    expect(TOK_RPAREN);
    expect(TOK_LBRACKET);
    number(false);
    expect(TOK_BAR);
    number(false);
    expect(TOK_RBRACKET);
    expect(TOK_QSTRING);
    number(false);
    expect(TOK_COMMA);
    name();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::signalGroup()
{
    TAst* keyword = take();
    expect(TOK_INTEGER);
    name();
    expect(TOK_INTEGER);
    expect(TOK_COLON);
    while (isName())
        name();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::comment()
{
    TAst* keyword = take();
    switch (m_la.kind) {
    case TOK_QSTRING: take(); break;
    case TOK_BU:
    case TOK_EV:
        take();
        name();
        expect(TOK_QSTRING);
        break;
    case TOK_BO: {
        take();
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstCstring* text = static_cast<TAstCstring*>(expect(TOK_QSTRING));
        expect(TOK_SEMICOLON);
        return newAst_msg_comment(id, text, m_parser);
    }
    case TOK_SG: {
        take();
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstFlag* signalName = name();
        TAstCstring* text = static_cast<TAstCstring*>(expect(TOK_QSTRING));
        expect(TOK_SEMICOLON);
        return newAst_sgnl_comment(id, signalName, text, m_parser);
    }
    default: syntaxError();
    }
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

void TGrammar::attrValueType()
{
    switch (m_la.kind) {
    case TOK_INT:
    case TOK_HEX:
    case TOK_FLOAT:
        take();
        number(false);
        number(false);
        return;
    case TOK_STRING: take(); return;
    case TOK_ENUM:
        take();
        if (m_la.kind == TOK_QSTRING) {
            take();
            while (m_la.kind == TOK_COMMA) {
                take();
                expect(TOK_QSTRING);
            }
        }
        return;
    default: syntaxError();
    }
}

TAstAtBison* TGrammar::attrDef()
{
    TAst* keyword = take();
    if (m_la.kind == TOK_BU || m_la.kind == TOK_BO || m_la.kind == TOK_SG || m_la.kind == TOK_EV)
        take();
    expect(TOK_QSTRING);
    attrValueType();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::attrDefRel()
{
    TAst* keyword = take();
    if (m_la.kind != TOK_BU_EV_REL && m_la.kind != TOK_BU_BO_REL && m_la.kind != TOK_BU_SG_REL)
        syntaxError();
    take();
    expect(TOK_QSTRING);
    attrValueType();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAst_attr_value* TGrammar::attrValue()
{
    if (m_la.kind == TOK_QSTRING)
        return newAst_attr_value_string(static_cast<TAstCstring*>(take()), m_parser);
    return newAst_attr_value_number(number(false), m_parser);
}

TAstAtBison* TGrammar::attrDefDef()
{
    TAst* keyword = take();
    expect(TOK_QSTRING);
    attrValue();
    expect(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::attrAssign()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstCstring* attribute = static_cast<TAstCstring*>(expect(TOK_QSTRING));
    TAst_signal_attr* target = nullptr;
    switch (m_la.kind) {
    case TOK_BU:
    case TOK_EV:
        take();
        name();
        attrValue();
        break;
    case TOK_BO:
        take();
        expect(TOK_INTEGER);
        attrValue();
        break;
    case TOK_SG: {
        TAstFlag* targetKeyword = static_cast<TAstFlag*>(take());
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstFlag* signalName = name();
        target = newAst_signal_attr(targetKeyword, id, signalName, attrValue(), m_parser);
        break;
    }
    default: attrValue(); break;
    }
    expect(TOK_SEMICOLON);
    // Only signal attributes reach the model.
    return target ? newAst_attr_values(keyword, attribute, target, m_parser) : nullptr;
}

TAstAtBison* TGrammar::signalValueType()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    TAstFlag* signalName = name();
    expect(TOK_COLON);
    TAstNumVal* type = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    expect(TOK_SEMICOLON);
    return newAst_signal_ex_valuetype(keyword, id, signalName, type, m_parser);
}

TAstAtBison* TGrammar::signalMuxValue()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    TAstFlag* muxedName = name();
    TAstFlag* switchName = name();
    TAst_sg_mul_val_map* map = newAst_sg_mul_val_map(m_parser);
    for (;;) {
        TAstNumN64* low = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
        expect(TOK_MINUS);
        TAstNumN64* high = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
        appendToAst_sg_mul_val_map(low, high, map, m_parser);
        if (m_la.kind != TOK_COMMA)
            break;
        take();
    }
    expect(TOK_SEMICOLON);
    return newAst_sg_mul_val(keyword, id, muxedName, switchName, map, m_parser);
}

TAstAtBison* TGrammar::ignoredStatement()
{
    TAst* keyword = take();
    while (m_la.kind != TOK_SEMICOLON) {
        if (m_la.kind == TOK_END || isOnlyStatementStart(m_la.kind) || (m_la.lineStart && isStatementStart(m_la.kind)))
            syntaxError();
        take();
    }
    take();
    return newAst_unusing(keyword, m_parser);
}

} // namespace N_Dbc
} // namespace NS_Nuvarix
