/*
 * Reads the scanner's tokens by recursive descent with one lookahead token, m_la, and one method
 * per statement kind. Each statement either yields a node that the parse loop appends to the root,
 * or, when a model was given for filling as it reads, a node that is filled into the model at once
 * and whose nodes are then released; BO_ fills its own message. A failing statement throws a
 * QString, which the loop turns into a warning before skipping to the next statement, and the
 * first such error is thrown only when no statement succeeds. Message block state decides where
 * SG_ lines go, and the tallies of dropped statements and attribute values, the cycle times and
 * the version gather here until handOver copies them into the model.
 */
#include "grammar_p.h"

#include "builders_p.h"
#include "numbers_p.h"

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>

#include <nuvarix/dbctotal.h>

#include <QCoreApplication>

#include <memory>

namespace NS_Nuvarix {
namespace N_Dbc {

using namespace N_DbcBuild;

namespace {

// Statements read and dropped whole: what the model has no place for.
bool isIgnoredStatement(int kind)
{
    // The statements matched here are read up to their semicolon by ignoredStatement and counted,
    // but never kept.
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
    // statementKind maps both kinds of a dual keyword to the statement kind, so the test holds
    // whether or not NS_ mode was on when the keyword was scanned.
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
    // The keywords listed here return false because some of them also stand inside statements, as
    // BU_, BO_, SG_ and EV_ do after CM_ and BA_.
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
bool isNestedMuxMark(std::string_view text)
{
    // Examples: m12M and m0M pass; mM is too short, and m1xM has a non-digit.
    if (text.size() < 3 || text.front() != 'm' || text.back() != 'M')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// The kinds of object an attribute value is given to: 0 the network, then
// by the keyword that names the object.
int objectKindOf(int tokenKind)
{
    // Applied to the target keyword after an attribute's name; any other token counts as the
    // network, kind 0.
    switch (tokenKind) {
    case TOK_BU: return 1;
    case TOK_BO: return 2;
    case TOK_SG: return 3;
    case TOK_EV: return 4;
    case TOK_BU_SG_REL: return 5;
    case TOK_BU_EV_REL: return 6;
    case TOK_BU_BO_REL: return 7;
    default: return 0;
    }
}

char const* objectKeyword(int objectKind)
{
    // objectKind must lie in 0..7, the range objectKindOf yields; kind 0 gives an empty keyword.
    static char const* const keywords[] = {"", "BU_", "BO_", "SG_", "EV_", "BU_SG_REL_", "BU_EV_REL_", "BU_BO_REL_"};
    return keywords[objectKind];
}

// The attribute that holds a message's cycle time.
char const kCycleTime[] = "GenMsgCycleTime";

} // namespace

// m_total always takes the model; m_model is set only when filling as read, so a null m_model
// means the tree is kept.
TGrammar::TGrammar(TDBCParser* parser, TScanner* scanner, TDBCTotal* model, bool fillAsRead)
    : m_parser(parser)
    , m_scanner(scanner)
    , m_total(model)
    , m_model(fillAsRead ? model : nullptr)
{
}

void TGrammar::handOver()
{
    // Must run after the model holds its messages (in tree mode, after the root's fill); a cycle
    // time whose identifier has no message is dropped.
    for (auto it = m_cycleTimes.cbegin(); it != m_cycleTimes.cend(); ++it)
        if (TDBCMessage const* message = m_total->find(it.key()))
            const_cast<TDBCMessage*>(message)->cycleTime = it.value();
    m_total->cycleTimeDefault = m_cycleTimeDefault;
    m_total->version = m_version;
    m_total->attributeValues.reserve(int(m_attributes.size()));
    for (RAttributeTally const& tally : m_attributes)
        m_total->attributeValues.append({QString::fromUtf8(tally.name.data(), int(tally.name.size())),
                                         QLatin1String(objectKeyword(tally.objectKind)), tally.count});
    m_total->statementsNotKept.reserve(int(m_statements.size()));
    for (RStatementTally const& tally : m_statements)
        m_total->statementsNotKept.append({tally.keyword, tally.count});
}

RDBCAttrValue TGrammar::writtenValue(RToken const& keyword)
{
    RDBCAttrValue value;
    value.given = true;
    // The row is the statement keyword's line made zero-based, as the parser's warnings expect.
    value.row = keyword.line - 1;
    value.col = keyword.col;
    // A string value keeps its text through dbcString and carries no number.
    if (m_la.kind == TOK_QSTRING) {
        value.written = dbcString(static_cast<TAstCstring*>(take())->text);
        return value;
    }
    // A sign stays part of the written text and negates the number afterwards.
    bool negative = false;
    if (m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS) {
        negative = m_la.kind == TOK_MINUS;
        value.written = QLatin1Char(negative ? '-' : '+');
        skip();
    }
    if (m_la.kind != TOK_INTEGER && m_la.kind != TOK_REAL)
        syntaxError();
    std::string_view const digits = m_scanner->bytes(m_la);
    value.written += QString::fromUtf8(digits.data(), int(digits.size()));
    // The numbers of attribute values are decimal: one written in
    // hexadecimal stays a text.
    bool const hex = digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // Examples: -12 gives written "-12", value -12 and number true; 0x1F gives written "0x1F" and
    // number false.
    if (!hex) {
        // An integer token above the qint64 range holds its bit pattern, so it is read back as
        // quint64 before converting to double.
        if (m_la.kind == TOK_REAL)
            value.value = parseReal(digits.data(), int(digits.size()));
        else
            value.value = m_la.above ? double(quint64(m_la.value)) : double(m_la.value);
        if (negative)
            value.value = -value.value;
        value.number = true;
    }
    skip();
    return value;
}

void TGrammar::countAttribute(RToken const& name, TAstCstring const* nameNode, int objectKind)
{
    // The name's bytes where they stand in the text, else the node's text.
    QByteArray rewritten;
    // A start below 0 marks a token whose text no longer stands in the input bytes; its node
    // carries the text instead.
    if (name.start < 0)
        rewritten = nameNode->text.toUtf8();
    std::string_view const bytes =
        name.start < 0 ? std::string_view(rewritten.constData(), size_t(rewritten.size())) : m_scanner->bytes(name);
    // There is one table per object kind, so the same name on BO_ and on SG_ gives two tallies.
    auto& places = m_attributePlaces[objectKind];
    auto const place = places.find(bytes);
    if (place != places.end()) {
        ++place->second->count;
        return;
    }
    RAttributeTally& tally = m_attributes.emplace_back(RAttributeTally{std::string(bytes), objectKind, 1});
    // The key views the tally's own name, so it stays valid only as long as the stored tally does
    // not move.
    places.emplace(std::string_view(tally.name), &tally);
}

void TGrammar::countStatement(RToken const& keyword)
{
    // Tallied by statement kind, so both kinds of a dual keyword share one count; the text shown
    // is that of the first occurrence.
    int const kind = statementKind(keyword.kind);
    auto const place = m_statementPlaces.constFind(kind);
    if (place != m_statementPlaces.cend()) {
        ++m_statements[size_t(place.value())].count;
        return;
    }
    std::string_view const text = m_scanner->bytes(keyword);
    m_statementPlaces.insert(kind, int(m_statements.size()));
    m_statements.push_back({QString::fromLatin1(text.data(), int(text.size())), 1});
}

void TGrammar::syntaxError() const
{
    // The scanner's lines are 1-based; fatal takes a zero-based row.
    m_parser->fatal(m_la.line - 1, m_la.col, errorText());
}

QString TGrammar::errorText()
{
    return QCoreApplication::translate("NS_Nuvarix::TDBCParser", "cbd file syntax error!");
}

TAst* TGrammar::take()
{
    // The node is taken from the current token before moving on; callers cast it to the type that
    // the token kind implies.
    TAst* node = m_scanner->node(m_la);
    m_la = m_scanner->next();
    return node;
}

void TGrammar::skip()
{
    m_la = m_scanner->next();
}

TAst* TGrammar::expect(int kind)
{
    // Throws at the lookahead without consuming it, so recovery sees the offending token.
    if (m_la.kind != kind)
        syntaxError();
    return take();
}

void TGrammar::need(int kind)
{
    if (m_la.kind != kind)
        syntaxError();
    skip();
}

bool TGrammar::isName() const
{
    // The type words INT, HEX, FLOAT, STRING and ENUM, and the multiplexer marks, are accepted as
    // names too.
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
    TAstFlag* flag = nameNode(m_la);
    skip();
    return flag;
}

void TGrammar::skipName()
{
    if (!isName())
        syntaxError();
    skip();
}

TAstFlag* TGrammar::nameNode(RToken const& token)
{
    // This relies on TOK_INT..TOK_ENUM being contiguous and in the same order as the words table
    // below.
    if (token.kind < TOK_INT || token.kind > TOK_ENUM)
        return static_cast<TAstFlag*>(m_scanner->node(token));
    // The type words carry no node: the name is the word itself.
    static char const* const words[] = {"INT", "HEX", "FLOAT", "STRING", "ENUM"};
    return newAstFlag(token.line - 1, token.col, QString::fromLatin1(words[token.kind - TOK_INT]), m_parser);
}

TAstNumAll* TGrammar::number(bool integerOnly)
{
    TAst_value_type* sign = nullptr;
    // Accepts an optional sign, then an integer, or also a real unless integerOnly is set.
    if (m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS)
        sign = static_cast<TAst_value_type*>(take());
    if (m_la.kind != TOK_INTEGER && (integerOnly || m_la.kind != TOK_REAL))
        syntaxError();
    return newAstNumAll(sign, static_cast<TAstNumVal*>(take()), m_parser);
}

void TGrammar::skipNumber(bool integerOnly)
{
    if (m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS)
        skip();
    if (m_la.kind != TOK_INTEGER && (integerOnly || m_la.kind != TOK_REAL))
        syntaxError();
    skip();
}

void TGrammar::parse()
{
    m_la = m_scanner->next();
    m_root = newAst_dbctotal(m_parser);
    // The nodes shared by every statement, made before the first one.
    m_scanner->makeSignNodes();
    // Like the sign nodes, the shared empty marker is made before the first statement's mark, so
    // releasing a statement's nodes never destroys it.
    m_unmarked = newAst_multiplexer(newAstFlag(0, 0, QString(), m_parser), m_parser);
    // Only the first error is kept, to be thrown if the whole text yields no statement.
    QString firstError;
    int statements = 0;
    while (m_la.kind != TOK_END) {
        RToken const start = m_la;
        TDBCParser::RNodeMark const mark = m_parser->nodeMark();
        // message() sets m_filledMessage when it has filled its own message, so the loop does not
        // fill that message a second time.
        m_filledMessage = nullptr;
        try {
            TAstAtBison* node = statement();
            // Another statement ends the message's block; SG_ lines after it
            // still join the message, with a warning once a statement other
            // than a comment stood between.
            if (start.kind != TOK_BO && start.kind != TOK_SG) {
                // A successful statement other than BO_ or SG_ ends the block; only a comment
                // leaves later SG_ lines free of the "apart" warning.
                m_message.inBlock = false;
                if (statementKind(start.kind) != TOK_CM)
                    m_message.apart = true;
            }
            // A null node, such as a dropped SG_ line or a message cycle time, counts as no
            // statement.
            if (node) {
                ++statements;
                if (!m_model)
                    dbctotal_append(node, m_root, m_parser);
                else if (node != m_filledMessage)
                    node->fillDBCTotal(m_model);
            }
        } catch (QString const& error) {
            // The warning is chosen as follows: a failed signal line in an open message names the
            // signal, an SG_ after the block has ended is an orphan, a non-statement inside the
            // block is a stray line, and anything else is a plain syntax error at the lookahead.
            if (firstError.isNull())
                firstError = error;
            if (start.kind == TOK_SG && m_message.open)
                signalLineFailed(start);
            else if (start.kind == TOK_SG && m_message.ended && m_signalName.kind != TOK_END)
                orphanSignal(start, m_scanner->bytes(m_signalName));
            else if (m_message.inBlock && !isStatementStart(start.kind))
                strayLine(start);
            else
                m_parser->parseWarning(m_la.line - 1, m_la.col, errorText());
            // After a failure, a statement keyword ends the block just as success would; a
            // non-statement token at a line start closes an open message.
            if (start.kind != TOK_BO && start.kind != TOK_SG) {
                if (isStatementStart(start.kind)) {
                    m_message.inBlock = false;
                    if (statementKind(start.kind) != TOK_CM)
                        m_message.apart = true;
                } else if (start.lineStart && m_message.open) {
                    endBlock(start);
                }
            }
            // Inside a message, or just after one, an SG_ at a line start also ends the skipping.
            recover(start, m_message.open || m_message.ended);
        }
        // In fill mode each statement's nodes are released, whether the statement succeeded or
        // failed.
        if (m_model)
            m_parser->releaseNodes(mark);
    }
    // Empty input, or text in which every statement failed, is an error: the first error if there
    // was one, else a syntax error at the end.
    if (statements == 0) {
        if (!firstError.isNull())
            throw firstError;
        syntaxError();
    }
}

void TGrammar::blockWarning(RToken const& start, QString const& text)
{
    // The lookahead is named when it is still on the failing line; otherwise the line's first
    // token is.
    RToken const& at = m_la.line == start.line ? m_la : start;
    m_parser->parseWarning(at.line - 1, at.col, text);
}

void TGrammar::signalLineFailed(RToken const& start)
{
    // No name was read before the failure, so the line cannot be named by its signal.
    if (m_signalName.kind == TOK_END) {
        strayLine(start);
        return;
    }
    std::string_view const name = m_scanner->bytes(m_signalName);
    blockWarning(start, QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                                    "signal [%1] in message[%2] cannot be read, it is skipped")
                            .arg(QString::fromUtf8(name.data(), int(name.size())), m_message.name));
}

void TGrammar::strayLine(RToken const& start)
{
    blockWarning(start, QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                                    "a line in message[%1] cannot be read, it is skipped")
                            .arg(m_message.name));
}

void TGrammar::endBlock(RToken const& start)
{
    // From here on, SG_ lines are orphans until the next BO_; endLine names the line that ended
    // the block in their warning.
    m_message.open = false;
    m_message.inBlock = false;
    m_message.ended = true;
    m_message.endLine = start.line;
}

void TGrammar::orphanSignal(RToken const& start, std::string_view name)
{
    m_parser->parseWarning(start.line - 1, start.col,
                           QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                                       "signal [%1] belongs to no message, it is left out: line %2 "
                                                       "above it is no message head and ends message[%3]")
                               .arg(QString::fromUtf8(name.data(), int(name.size())))
                               .arg(m_message.endLine)
                               .arg(m_message.name));
}

void TGrammar::restOfSignalLine(TAst_signal const* signal)
{
    // An SG_ or a statement keyword next means the line ended properly; anything else up to the
    // next line start is warned of and skipped.
    if (m_la.kind == TOK_SG || isStatementStart(m_la.kind))
        return;
    m_parser->parseWarning(
        m_la.line - 1, m_la.col,
        QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                    "the end of the line of signal [%1] in message[%2] cannot be read, it is skipped")
            .arg(signal->name->text, m_message.name));
    while (m_la.kind != TOK_END && !m_la.lineStart)
        skip();
}

void TGrammar::skipToNextLine(RToken const& start)
{
    // The failing token is dropped if it is still the line's first, so skipping moves past it,
    // then tokens are skipped up to the next line start.
    if (m_la.kind != TOK_END && m_la.line == start.line && m_la.col == start.col)
        skip();
    while (m_la.kind != TOK_END && !m_la.lineStart)
        skip();
}

void TGrammar::recover(RToken const& start, bool inMessage)
{
    // The offending token itself may open the next statement; a statement
    // that failed at its own keyword loses that keyword.
    if (m_la.kind != TOK_END && m_la.line == start.line && m_la.col == start.col)
        skip();
    while (m_la.kind != TOK_END) {
        // Only a statement keyword at a line start resumes parsing; with inMessage set, an SG_ at
        // a line start does too.
        if (m_la.lineStart && (isStatementStart(m_la.kind) || (inMessage && m_la.kind == TOK_SG)))
            return;
        skip();
    }
}

TAstAtBison* TGrammar::statement()
{
    int const kind = statementKind(m_la.kind);
    // Any statement other than VERSION closes the window in which VERSION is accepted.
    if (kind != TOK_VERSION)
        m_versionAllowed = false;
    switch (kind) {
    case TOK_VERSION: return version();
    case TOK_NS: return nsSection();
    case TOK_BS: return bsSection();
    case TOK_BU: return nodeList();
    case TOK_VAL_TABLE: return valueTable();
    case TOK_BO: return message();
    case TOK_SG:
        // An SG_ line after other statements joins the message above.
        if (m_message.ended)
            return signalOfNoMessage();
        // An SG_ with no message above it, neither open nor ended, is a syntax error.
        if (!m_message.open)
            syntaxError();
        return laterSignal();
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
    // m_version keeps the text for handOver; the node only gives the statement its place.
    m_version = text->text;
    return newAst_version(keyword, text, m_parser);
}

TAstAtBison* TGrammar::nsSection()
{
    // Only the last word listed is kept, for the statement's position.
    RToken last = m_la;
    skip();
    need(TOK_COLON);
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
        case TOK_BU_BO_REL:
            last = m_la;
            skip();
            continue;
        default: break;
        }
        // The NS_ keyword words and any name also belong to the list; the first token that is
        // neither ends it.
        if ((m_la.kind >= TOK_NS_CM && m_la.kind <= TOK_NS_SG_MUL_VAL) || isName()) {
            last = m_la;
            skip();
            continue;
        }
        break;
    }
    // The token after the list was scanned in NS_ mode; from the next one on
    // the dual keywords are statement keywords.
    m_parser->setNsOver();
    // With an empty list, last is still the NS_ keyword itself.
    return newAst_unusing(nameNode(last), m_parser);
}

TAstAtBison* TGrammar::bsSection()
{
    TAst* keyword = take();
    need(TOK_COLON);
    // The optional part reads integer, colon, integer, comma, integer; without it, only the colon
    // follows BS_.
    if (m_la.kind == TOK_INTEGER) {
        skip();
        need(TOK_COLON);
        need(TOK_INTEGER);
        need(TOK_COMMA);
        need(TOK_INTEGER);
    }
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::nodeList()
{
    TAst_node* node = newAst_node(static_cast<TAstFlag*>(take()), m_parser);
    need(TOK_COLON);
    // Names are read up to the first token that is not a name, so the list may be empty.
    while (isName())
        append_to_node(name(), node, m_parser);
    return node;
}

TAst_value_desc_table* TGrammar::valueDescList()
{
    TAst_value_desc_table* table = newAst_value_desc_table(m_parser);
    // Pairs of an integer and a string, possibly none; a real where the value belongs is a syntax
    // error.
    while (m_la.kind == TOK_INTEGER || m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS) {
        TAstNumAll* value = number(true);
        appendToAst_value_desc_table(value, static_cast<TAstCstring*>(expect(TOK_QSTRING)), table, m_parser);
    }
    return table;
}

void TGrammar::skipValueDescList()
{
    while (m_la.kind == TOK_INTEGER || m_la.kind == TOK_PLUS || m_la.kind == TOK_MINUS) {
        skipNumber(true);
        need(TOK_QSTRING);
    }
}

TAstAtBison* TGrammar::valueTable()
{
    RToken const start = m_la;
    TAst* keyword = take();
    skipName();
    skipValueDescList();
    need(TOK_SEMICOLON);
    // Counted only after the whole statement was read, so a failed statement is not tallied.
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::valueDesc()
{
    RToken const start = m_la;
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    // An integer after VAL_ is a message identifier, and the signal's value texts are kept.
    if (m_la.kind == TOK_INTEGER) {
        TAstNumVal* id = static_cast<TAstNumVal*>(take());
        TAstFlag* signalName = name();
        TAst_value_desc_table* table = valueDescList();
        need(TOK_SEMICOLON);
        return newAst_value_desc_for_signal(keyword, id, signalName, table, m_parser);
    }
    // An environment variable's.
    skipName();
    skipValueDescList();
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::message()
{
    // Until its BO_ line has been read, SG_ lines have no message to join.
    m_message.open = false;
    m_message.inBlock = false;
    m_message.apart = false;
    m_message.ended = false;
    // If the head fails before it is complete, open stays false, so the SG_ lines that follow are
    // syntax errors.
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumN64* id = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* messageName = name();
    need(TOK_COLON);
    TAstNumN64* size = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
    TAstFlag* transmitter = sender(messageName);
    TAst_signals* signalList = newAst_signals(m_parser);
    TAst_messages* node = newAst_messages(keyword, id, messageName, size, transmitter, signalList, m_parser);
    // The block opens only once the head is read; later SG_ statements refer to it by identifier
    // and head position.
    m_message.open = true;
    m_message.inBlock = true;
    m_message.id = node->id;
    m_message.row = keyword->getTkRow();
    m_message.col = keyword->getTkCol();
    m_message.name = messageName->text;
    // Without the tree each signal fills the message as soon as it is read.
    std::unique_ptr<TDBCMessage> filled(m_model ? node->newDBCMessage(m_model) : nullptr);
    for (;;) {
        RToken const start = m_la;
        // The block runs until the end or a statement keyword other than SG_; any other token is
        // handled by the catch.
        if (start.kind == TOK_END || (start.kind != TOK_SG && isStatementStart(start.kind)))
            break;
        TDBCParser::RNodeMark const mark = m_parser->nodeMark();
        try {
            // A token here that is neither SG_ nor a statement keyword, such as the rest of the
            // BO_ line, is a syntax error of this line.
            if (start.kind != TOK_SG)
                syntaxError();
            TAst_signal* signalNode = signal();
            endOfSignalLine(signalNode);
            if (filled)
                signalNode->fillDBCTotal(m_model, filled.get());
            else
                appendToAst_signals(signalNode, signalList, m_parser);
        } catch (QString const&) {
            // A bad SG_ line, or a bad end of the BO_ line, costs that line
            // only; a line that opens no signal ends the message.
            bool const ends = start.kind != TOK_SG && start.lineStart;
            if (start.kind == TOK_SG)
                signalLineFailed(start);
            else
                strayLine(start);
            if (ends) {
                endBlock(start);
                recover(start, true);
            } else {
                skipToNextLine(start);
            }
            if (filled)
                m_parser->releaseNodes(mark);
            if (ends)
                break;
            continue;
        }
        if (filled)
            m_parser->releaseNodes(mark);
    }
    if (filled) {
        // append may delete the message on a duplicate identifier; ownership passes either way, so
        // the pointer is released.
        m_model->append(filled.get(), filled->row, filled->col);
        filled.release();
        // The node is still returned and counted as a statement, but the parse loop does not fill
        // it again.
        m_filledMessage = node;
    }
    return node;
}

TAstFlag* TGrammar::sender(TAstFlag const* messageName)
{
    // Any name is taken as it is; an integer, a real or a malformed number is kept as its text,
    // with a warning.
    if (m_la.kind != TOK_INTEGER && m_la.kind != TOK_REAL && m_la.kind != TOK_BAD_NUMBER)
        return name();
    // A number where the sender's name belongs: kept as written, with a word.
    std::string_view const text = m_scanner->bytes(m_la);
    TAstFlag* flag = newAstFlag(m_la.line - 1, m_la.col, QString::fromUtf8(text.data(), int(text.size())), m_parser);
    m_parser->parseWarning(m_la.line - 1, m_la.col,
                           QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                                       "message [%1] has the number %2 for its sender, where a node "
                                                       "name belongs")
                               .arg(messageName->text, flag->text));
    skip();
    return flag;
}

TAstAtBison* TGrammar::laterSignal()
{
    // A later SG_ reopens the block, so lines after it count as inside the message again.
    m_message.inBlock = true;
    RToken const start = m_la;
    TAst_signal* signalNode = signal();
    if (m_message.apart)
        m_parser->parseWarning(start.line - 1, start.col,
                               QCoreApplication::translate("NS_Nuvarix::TDBCParser",
                                                           "signal [%1] stands below other statements, apart from "
                                                           "message[%2]: it is read as a signal of message[%2]")
                                   .arg(signalNode->name->text, m_message.name));
    endOfSignalLine(signalNode);
    // The node records the message identifier and the head position, and the fill checks both.
    return newAst_later_signal(signalNode, m_message.id, m_message.row, m_message.col, m_parser);
}

TAstAtBison* TGrammar::signalOfNoMessage()
{
    RToken const start = m_la;
    // The signal is parsed in full, so a malformed one fails like any other line; it is then
    // dropped, and the null result keeps it out of the statement count.
    signal();
    // The rest of its line goes with it, unless a statement stands there.
    if (!m_la.lineStart && m_la.kind != TOK_SG && !isStatementStart(m_la.kind))
        while (m_la.kind != TOK_END && !m_la.lineStart)
            skip();
    std::string_view const name = m_scanner->bytes(m_signalName);
    orphanSignal(start, name);
    return nullptr;
}

TAst_signal* TGrammar::signal()
{
    // Reset to an empty token; the failure paths take kind TOK_END to mean that no name was read.
    m_signalName = RToken();
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    if (isName())
        m_signalName = m_la;
    TAstFlag* signalName = name();
    TAst_multiplexer* multiplexer = nullptr;
    // A mark is M, m<n>, or m<n>M; the last is scanned as an identifier and recognized by its
    // text.
    if (m_la.kind == TOK_MUX_M || m_la.kind == TOK_MUX_VAL ||
        (m_la.kind == TOK_IDENT && isNestedMuxMark(m_scanner->bytes(m_la)))) {
        multiplexer = newAst_multiplexer(static_cast<TAstFlag*>(take()), m_parser);
    } else {
        // No mark: an empty one at row 0, column 0, the same for every signal.
        multiplexer = m_unmarked;
    }
    need(TOK_COLON);
    TAstNumVal* start = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    need(TOK_BAR);
    TAstNumVal* length = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    need(TOK_AT);
    TAstNumVal* byteOrder = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    // The value type is the sign token itself, + or -.
    if (m_la.kind != TOK_PLUS && m_la.kind != TOK_MINUS)
        syntaxError();
    TAst_value_type* valueType = static_cast<TAst_value_type*>(take());
    need(TOK_LPAREN);
    TAstNumAll* factor = number(false);
    need(TOK_COMMA);
    TAstNumAll* offset = number(false);
    need(TOK_RPAREN);
    need(TOK_LBRACKET);
    TAstNumAll* minimum = number(false);
    need(TOK_BAR);
    TAstNumAll* maximum = number(false);
    need(TOK_RBRACKET);
    TAstCstring* unit = static_cast<TAstCstring*>(expect(TOK_QSTRING));
    TAst_signal* node = newAst_signal(keyword, signalName, multiplexer, start, length, byteOrder, valueType, factor,
                                      offset, minimum, maximum, unit, m_parser);
    // Receivers are optional. They are separated by commas; some files
    // separate them by blanks on the line instead.
    if (isName()) {
        node->receivers.append(name());
        // After the first receiver, a comma or a name on the same line continues the list; a name
        // at a line start ends it.
        while (m_la.kind == TOK_COMMA || (!m_la.lineStart && isName())) {
            if (m_la.kind == TOK_COMMA)
                skip();
            node->receivers.append(name());
        }
    }
    return node;
}

TAstAtBison* TGrammar::messageTransmitters()
{
    RToken const start = m_la;
    TAst* keyword = take();
    // Read only to check its form: an identifier, a colon, at least one name separated by commas,
    // and a semicolon.
    need(TOK_INTEGER);
    need(TOK_COLON);
    skipName();
    while (m_la.kind == TOK_COMMA) {
        skip();
        skipName();
    }
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::envVar()
{
    RToken const start = m_la;
    TAst* keyword = take();
    // Read only to check its form: a name, a colon, an integer, a bracketed range, a string, a
    // number, an integer, two names, and more names after commas.
    skipName();
    need(TOK_COLON);
    need(TOK_INTEGER);
    need(TOK_LBRACKET);
    skipNumber(false);
    need(TOK_BAR);
    skipNumber(false);
    need(TOK_RBRACKET);
    need(TOK_QSTRING);
    skipNumber(false);
    need(TOK_INTEGER);
    skipName();
    skipName();
    while (m_la.kind == TOK_COMMA) {
        skip();
        skipName();
    }
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::envVarData()
{
    RToken const start = m_la;
    TAst* keyword = take();
    skipName();
    need(TOK_COLON);
    need(TOK_INTEGER);
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::signalType()
{
    RToken const start = m_la;
    TAst* keyword = take();
    // With an integer this is the short form; without one, the definition form laid out like a
    // signal line.
    if (m_la.kind == TOK_INTEGER) {
        skip();
        skipName();
        need(TOK_COLON);
        skipName();
        need(TOK_SEMICOLON);
        countStatement(start);
        return newAst_unusing(keyword, m_parser);
    }
    skipName();
    need(TOK_COLON);
    need(TOK_INTEGER);
    need(TOK_AT);
    need(TOK_INTEGER);
    if (m_la.kind != TOK_PLUS && m_la.kind != TOK_MINUS)
        syntaxError();
    skip();
    need(TOK_LPAREN);
    skipNumber(false);
    need(TOK_COMMA);
    skipNumber(false);
    need(TOK_RPAREN);
    need(TOK_LBRACKET);
    skipNumber(false);
    need(TOK_BAR);
    skipNumber(false);
    need(TOK_RBRACKET);
    need(TOK_QSTRING);
    skipNumber(false);
    need(TOK_COMMA);
    skipName();
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::signalGroup()
{
    RToken const start = m_la;
    TAst* keyword = take();
    need(TOK_INTEGER);
    skipName();
    need(TOK_INTEGER);
    need(TOK_COLON);
    // The list of names may be empty.
    while (isName())
        skip();
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::comment()
{
    RToken const start = m_la;
    TAst* keyword = take();
    // Only message and signal comments are kept; the network, node and environment variable forms
    // are checked and counted.
    switch (m_la.kind) {
    case TOK_QSTRING: skip(); break;
    case TOK_BU:
    case TOK_EV:
        skip();
        skipName();
        need(TOK_QSTRING);
        break;
    case TOK_BO: {
        skip();
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstCstring* text = static_cast<TAstCstring*>(expect(TOK_QSTRING));
        need(TOK_SEMICOLON);
        return newAst_msg_comment(id, text, m_parser);
    }
    case TOK_SG: {
        skip();
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstFlag* signalName = name();
        TAstCstring* text = static_cast<TAstCstring*>(expect(TOK_QSTRING));
        need(TOK_SEMICOLON);
        return newAst_sgnl_comment(id, signalName, text, m_parser);
    }
    default: syntaxError();
    }
    // On the network, a node or an environment variable.
    need(TOK_SEMICOLON);
    countStatement(start);
    return newAst_unusing(keyword, m_parser);
}

void TGrammar::attrValueType()
{
    // INT, HEX and FLOAT take a minimum and a maximum; ENUM may have no values at all.
    switch (m_la.kind) {
    case TOK_INT:
    case TOK_HEX:
    case TOK_FLOAT:
        skip();
        skipNumber(false);
        skipNumber(false);
        return;
    case TOK_STRING: skip(); return;
    case TOK_ENUM:
        skip();
        if (m_la.kind == TOK_QSTRING) {
            skip();
            while (m_la.kind == TOK_COMMA) {
                skip();
                need(TOK_QSTRING);
            }
        }
        return;
    default: syntaxError();
    }
}

TAstAtBison* TGrammar::attrDef()
{
    TAst* keyword = take();
    // The object keyword is optional; without it the attribute is defined for the network.
    if (m_la.kind == TOK_BU || m_la.kind == TOK_BO || m_la.kind == TOK_SG || m_la.kind == TOK_EV)
        skip();
    need(TOK_QSTRING);
    attrValueType();
    need(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::attrDefRel()
{
    TAst* keyword = take();
    if (m_la.kind != TOK_BU_EV_REL && m_la.kind != TOK_BU_BO_REL && m_la.kind != TOK_BU_SG_REL)
        syntaxError();
    skip();
    need(TOK_QSTRING);
    attrValueType();
    need(TOK_SEMICOLON);
    return newAst_unusing(keyword, m_parser);
}

TAst_attr_value* TGrammar::attrValue()
{
    if (m_la.kind == TOK_QSTRING)
        return newAst_attr_value_string(static_cast<TAstCstring*>(take()), m_parser);
    return newAst_attr_value_number(number(false), m_parser);
}

void TGrammar::skipAttrValue()
{
    if (m_la.kind == TOK_QSTRING)
        skip();
    else
        skipNumber(false);
}

TAstAtBison* TGrammar::attrDefDef()
{
    RToken const start = m_la;
    TAst* keyword = take();
    if (m_la.kind != TOK_QSTRING)
        syntaxError();
    // The default of the messages' cycle times is kept beside the tree.
    bool const cycleTime =
        statementKind(start.kind) == TOK_BA_DEF_DEF &&
        (m_la.start < 0 ? static_cast<TAstCstring*>(m_scanner->node(m_la))->text == QLatin1String(kCycleTime)
                        : m_scanner->bytes(m_la) == kCycleTime);
    // Only the BA_DEF_DEF_ of the cycle time is kept, matched by node text for a rewritten token
    // or by its bytes otherwise; BA_DEF_DEF_REL_ is read and dropped.
    skip();
    if (cycleTime) {
        RDBCAttrValue const value = writtenValue(start);
        need(TOK_SEMICOLON);
        // A later default replaces an earlier one.
        m_cycleTimeDefault = value;
    } else {
        skipAttrValue();
        need(TOK_SEMICOLON);
    }
    return newAst_unusing(keyword, m_parser);
}

TAstAtBison* TGrammar::attrAssign()
{
    // Only a signal target and a message's long name are kept in the tree:
    // the keyword and the attribute's name become nodes once the target is
    // known (a rewritten name at once, as the next string literal takes its
    // place). A message's cycle time is kept beside the tree; every other
    // value is counted.
    RToken const keyword = m_la;
    skip();
    if (m_la.kind != TOK_QSTRING)
        syntaxError();
    RToken const attribute = m_la;
    // A rewritten name must be taken now, because its node is replaced by the next string literal;
    // a name read from the bytes can wait.
    TAstCstring* attributeNode = attribute.start < 0 ? static_cast<TAstCstring*>(take()) : nullptr;
    if (!attributeNode)
        skip();
    auto named = [&](char const* name) {
        return attributeNode ? attributeNode->text == QLatin1String(name) : m_scanner->bytes(attribute) == name;
    };
    // The object kind is read from the target keyword before that keyword is consumed.
    int const objectKind = objectKindOf(m_la.kind);
    TAst_attr_values* node = nullptr;
    switch (m_la.kind) {
    case TOK_BU:
    case TOK_EV:
        skip();
        skipName();
        skipAttrValue();
        break;
    case TOK_BO: {
        if (named(kCycleTime)) {
            skip();
            RToken const id = m_la;
            // A message's cycle time is stored by identifier and returns null, so it counts
            // neither as a statement nor as an attribute; a later value for the same identifier
            // replaces it.
            need(TOK_INTEGER);
            RDBCAttrValue const value = writtenValue(keyword);
            need(TOK_SEMICOLON);
            // The identifier word as the message's: its low 32 bits.
            m_cycleTimes.insert(quint32(quint64(id.value)), value);
            return nullptr;
        }
        // Of a message's other attributes only its long name is kept.
        if (!named("SystemMessageLongSymbol")) {
            skip();
            need(TOK_INTEGER);
            skipAttrValue();
            break;
        }
        TAstFlag* targetKeyword = static_cast<TAstFlag*>(take());
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        // A long name given as a number is skipped and only counted.
        if (m_la.kind != TOK_QSTRING) {
            skipAttrValue();
            break;
        }
        TAstCstring* value = static_cast<TAstCstring*>(take());
        if (!attributeNode)
            attributeNode = static_cast<TAstCstring*>(m_scanner->node(attribute));
        // The keyword's and name's nodes are fetched only now that the target is known.
        node = newAst_message_name_attr(static_cast<TAstFlag*>(m_scanner->node(keyword)), attributeNode, targetKeyword,
                                        id, value, m_parser);
        break;
    }
    case TOK_SG: {
        TAstFlag* targetKeyword = static_cast<TAstFlag*>(take());
        TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
        TAstFlag* signalName = name();
        // Every signal attribute is kept in the tree with its value; the fill picks the names it
        // uses.
        TAst_signal_attr* target = newAst_signal_attr(targetKeyword, id, signalName, attrValue(), m_parser);
        if (!attributeNode)
            attributeNode = static_cast<TAstCstring*>(m_scanner->node(attribute));
        node = newAst_attr_values(static_cast<TAstFlag*>(m_scanner->node(keyword)), attributeNode, target, m_parser);
        break;
    }
    // No target keyword: the value belongs to the network.
    default: skipAttrValue(); break;
    }
    need(TOK_SEMICOLON);
    // Counted after the semicolon, kept values included; a message's cycle time has already
    // returned before this point.
    countAttribute(attribute, attributeNode, objectKind);
    return node;
}

TAstAtBison* TGrammar::signalValueType()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    TAstFlag* signalName = name();
    need(TOK_COLON);
    TAstNumVal* type = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    need(TOK_SEMICOLON);
    return newAst_signal_ex_valuetype(keyword, id, signalName, type, m_parser);
}

TAstAtBison* TGrammar::signalMuxValue()
{
    TAstFlag* keyword = static_cast<TAstFlag*>(take());
    TAstNumVal* id = static_cast<TAstNumVal*>(expect(TOK_INTEGER));
    TAstFlag* muxedName = name();
    TAstFlag* switchName = name();
    TAst_sg_mul_val_map* map = newAst_sg_mul_val_map(m_parser);
    // At least one range is needed; ranges are separated by commas.
    for (;;) {
        TAstNumN64* low = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
        need(TOK_MINUS);
        TAstNumN64* high = static_cast<TAstNumN64*>(expect(TOK_INTEGER));
        appendToAst_sg_mul_val_map(low, high, map, m_parser);
        if (m_la.kind != TOK_COMMA)
            break;
        skip();
    }
    need(TOK_SEMICOLON);
    return newAst_sg_mul_val(keyword, id, muxedName, switchName, map, m_parser);
}

TAstAtBison* TGrammar::ignoredStatement()
{
    RToken const start = m_la;
    TAst* keyword = take();
    // A relation's attribute value: its name and the kind of its object.
    RToken attribute;
    TAstCstring* attributeNode = nullptr;
    int objectKind = 0;
    // For BA_REL_ the attribute name is taken as in attrAssign, and the object kind comes from the
    // keyword after it.
    if (start.kind == TOK_BA_REL && m_la.kind == TOK_QSTRING) {
        attribute = m_la;
        if (attribute.start < 0)
            attributeNode = static_cast<TAstCstring*>(take());
        else
            skip();
        objectKind = objectKindOf(m_la.kind);
    }
    while (m_la.kind != TOK_SEMICOLON) {
        // Skipping stops with a syntax error at the end, at a keyword that only opens statements,
        // or at any statement keyword that starts a line, so a missing semicolon costs only this
        // statement.
        if (m_la.kind == TOK_END || isOnlyStatementStart(m_la.kind) || (m_la.lineStart && isStatementStart(m_la.kind)))
            syntaxError();
        skip();
    }
    skip();
    // BA_REL_ is tallied by attribute and the other dropped statements by keyword; a BA_REL_
    // without a string name is not tallied.
    if (start.kind != TOK_BA_REL)
        countStatement(start);
    else if (attribute.kind == TOK_QSTRING)
        countAttribute(attribute, attributeNode, objectKind);
    return newAst_unusing(keyword, m_parser);
}

} // namespace N_Dbc
} // namespace NS_Nuvarix
