#pragma once

// The DBC grammar: reads the scanner's tokens with one token of lookahead
// and builds the syntax tree under the parser's root. A syntax error is
// reported at the lookahead token.

#include "scanner_p.h"

namespace NS_Nuvarix {

class TAstCstring;
class TAstFlag;
class TAstNumAll;
class TAstNumN64;
class TAst_dbctotal;
class TAst_signal;
class TAstAtBison;

namespace N_Dbc {

class TGrammar
{
public:
    TGrammar(TDBCParser* parser, TScanner* scanner);

    // Throws the parser's error text on a syntax error.
    void parse();

private:
    [[noreturn]] void syntaxError() const;
    TAst* take(); // the lookahead's node, then the next token
    TAst* expect(int kind);
    bool isName() const;
    TAstFlag* name();

    TAstNumAll* number(bool integerOnly);
    TAstAtBison* nsSection();
    TAstAtBison* message();
    TAst_signal* signal();

    TDBCParser* m_parser;
    TScanner* m_scanner;
    TAst_dbctotal* m_root = nullptr;
    RToken m_la;
};

} // namespace N_Dbc
} // namespace NS_Nuvarix
