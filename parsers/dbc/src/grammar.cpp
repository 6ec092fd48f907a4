#include "grammar_p.h"

#include "builders_p.h"

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>

#include <QCoreApplication>

namespace NS_Nuvarix {
namespace N_Dbc {

using namespace N_DbcBuild;

TGrammar::TGrammar(TDBCParser* parser, TScanner* scanner)
    : m_parser(parser)
    , m_scanner(scanner)
{
}

void TGrammar::syntaxError() const
{
    m_parser->fatal(m_la.line - 1, m_la.col,
                    QCoreApplication::translate("NS_Nuvarix::TDBCParser", "cbd file syntax error!"));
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
    if (m_la.node) {
        return static_cast<TAstFlag*>(take());
    }
    // The type words carry no node: the name is the word itself.
    static char const* const words[] = {"INT", "HEX", "FLOAT", "STRING", "ENUM"};
    TAstFlag* flag =
        newAstFlag(m_la.line - 1, m_la.col, QString::fromLatin1(words[m_la.kind - TOK_INT]), m_parser);
    take();
    return flag;
}

void TGrammar::parse()
{
    m_la = m_scanner->next();
    if (m_la.kind != TOK_VERSION)
        syntaxError();
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstCstring* version = static_cast<TAstCstring*>(expect(TOK_QSTRING));
    m_root = newAst_dbctotal(m_parser);
    dbctotal_append(newAst_version(keyword, version, m_parser), m_root, m_parser);

    while (m_la.kind != TOK_END) {
        switch (m_la.kind) {
        case TOK_NS: dbctotal_append(nsSection(), m_root, m_parser); break;
        case TOK_BO: dbctotal_append(message(), m_root, m_parser); break;
        default: syntaxError();
        }
    }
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

TAstAtBison* TGrammar::message()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumN64* id = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* messageName = name();
    expect(TOK_COLON);
    TAstNumN64* size = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* transmitter = name();
    TAst_signals* signalList = newAst_signals(m_parser);
    while (m_la.kind == TOK_SG)
        appendToAst_signals(signal(), signalList, m_parser);
    return newAst_messages(keyword, id, messageName, size, transmitter, signalList, m_parser);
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

TAst_signal* TGrammar::signal()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstFlag* signalName = name();
    TAstFlag* marker = nullptr;
    if (m_la.kind == TOK_MUX_M || m_la.kind == TOK_MUX_VAL)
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
    // Receivers: read, not kept.
    name();
    while (m_la.kind == TOK_COMMA) {
        take();
        name();
    }
    return newAst_signal(keyword, signalName, multiplexer, start, length, byteOrder, valueType, factor, offset,
                         minimum, maximum, unit, m_parser);
}

} // namespace N_Dbc
} // namespace NS_Nuvarix
