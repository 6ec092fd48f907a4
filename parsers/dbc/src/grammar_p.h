#pragma once

// The DBC grammar: reads the scanner's tokens with one token of lookahead
// and builds the syntax tree under the parser's root. A syntax error is
// reported at the lookahead token. A statement that fails is skipped up to
// the next line that opens a statement and becomes a warning; a text in
// which no statement reads throws its first error.

#include "scanner_p.h"

#include <QString>

namespace NS_Nuvarix {

class TAstAtBison;
class TAstCstring;
class TAstFlag;
class TAstNumAll;
class TAstNumN64;
class TAst_attr_value;
class TAst_dbctotal;
class TAst_messages;
class TAst_multiplexer;
class TAst_signal;
class TAst_value_desc_table;
class TDBCTotal;

namespace N_Dbc {

class TGrammar
{
public:
    // With a model, each statement fills it as soon as it is read and its
    // nodes are released then: the root keeps no statements.
    TGrammar(TDBCParser* parser, TScanner* scanner, TDBCTotal* model = nullptr);

    // Throws the parser's error text when no statement reads.
    void parse();

private:
    static QString errorText();
    [[noreturn]] void syntaxError() const;
    // Skips to the next line that opens a statement (in a message, an SG_
    // line too).
    void recover(RToken const& start, bool inMessage);
    // The lookahead's node, then the next token; the skipping forms make no
    // node, for tokens the tree does not keep.
    TAst* take();
    void skip();
    TAst* expect(int kind);
    void need(int kind);
    bool isName() const;
    TAstFlag* name();
    void skipName();
    // The node of a name token read earlier (the type words get one too).
    TAstFlag* nameNode(RToken const& token);
    TAstNumAll* number(bool integerOnly);
    void skipNumber(bool integerOnly);

    TAstAtBison* statement(); // null: read, but nothing for the root
    TAstAtBison* version();
    TAstAtBison* nsSection();
    TAstAtBison* bsSection();
    TAstAtBison* nodeList();
    TAst_value_desc_table* valueDescList();
    void skipValueDescList();
    TAstAtBison* valueTable();
    TAstAtBison* valueDesc();
    TAstAtBison* message();
    TAst_signal* signal();
    TAstAtBison* messageTransmitters();
    TAstAtBison* envVar();
    TAstAtBison* envVarData();
    TAstAtBison* signalType();
    TAstAtBison* signalGroup();
    TAstAtBison* comment();
    void attrValueType();
    TAstAtBison* attrDef();
    TAstAtBison* attrDefRel();
    TAst_attr_value* attrValue();
    void skipAttrValue();
    TAstAtBison* attrDefDef();
    TAstAtBison* attrAssign();
    TAstAtBison* signalValueType();
    TAstAtBison* signalMuxValue();
    TAstAtBison* ignoredStatement();

    TDBCParser* m_parser;
    TScanner* m_scanner;
    TDBCTotal* m_model;
    TAst_dbctotal* m_root = nullptr;
    RToken m_la;
    bool m_versionAllowed = true;
    TAst_multiplexer* m_unmarked = nullptr;         // shared by the signals without a mark
    TAst_messages const* m_filledMessage = nullptr; // the statement just read, filled as it was read
};

} // namespace N_Dbc
} // namespace NS_Nuvarix
