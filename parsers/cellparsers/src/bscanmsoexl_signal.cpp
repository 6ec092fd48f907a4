/*
 * Reads one cell of signal settings into a result record: either key=N, or ref=N followed by any
 * number of [low,high] ranges. process resets the record and the node store, hands the cell's
 * UTF-8 bytes through flx_next_char to a new TScanner, and runs a TGrammar that pulls tokens
 * through bsn_next_token. Each whole statement calls a found method, which checks the record's
 * kind before writing to it. Every error goes through fatal, which throws the message as a
 * QString; process catches it and returns it, and returns an empty string on success.
 */
#include <orvasco/bscanmsoexl_signal.h>

#include "cellscan_p.h"

#include <QCoreApplication>

#include <new>

namespace NS_Orvasco {

// The record is reused from run to run, so every field is reset before parsing; on failure it
// keeps whatever the statements before the error wrote.
void RBscanMsoexlResult_signal::initial()
{
    kind = KIND_NONE;
    keyValue = 0;
    conditions.clear();
}

namespace N_CellSignal {

using namespace N_Cell;

QString syntaxErrorText()
{
    return QCoreApplication::translate("NS_Orvasco::TBscanMsoexl_signal", "syntax error!");
}

QString illegalWordText()
{
    return QCoreApplication::translate("NS_Orvasco::TBscanMsoexl_signal", "iligal word!");
}

// Tokens of the cell: numbers, the words key and ref wherever they stand,
// and the characters [ ] , + - =.
class TScanner
{
public:
    explicit TScanner(TBscanMsoexl_signal* front)
        : m_feed(front)
    {
    }

    int next(YYSTYPE* value, YYLTYPE* location)
    {
        *value = nullptr;
        while (isSpace(m_feed.peek()))
            m_feed.get();
        // The start is taken after the blanks, so a token's position is that of its first byte.
        location->first_line = m_feed.line();
        location->first_column = m_feed.col();
        int const c = m_feed.peek();
        int kind = TOK_ILLEGAL;
        // A zero comes from the feed both at the end of the text and at a zero byte in it.
        if (c == 0) {
            kind = TOK_END;
        } else if (isDigit(c)) {
            // scanNumber sets the end position itself, so it returns at once.
            return scanNumber(m_feed, value, location);
        } else if (isWord("key")) {
            kind = TOK_KEY;
        } else if (isWord("ref")) {
            kind = TOK_REF;
        } else if (c == '[' || c == ']' || c == ',' || c == '+' || c == '-' || c == '=') {
            m_feed.get();
            kind = c;
        } else {
            // The unknown byte is consumed so that the next call moves on; the kind stays
            // TOK_ILLEGAL.
            m_feed.get();
        }
        location->last_line = m_feed.line();
        location->last_column = m_feed.col();
        return kind;
    }

private:
    // Takes the three letters when they come next.
    bool isWord(char const* word)
    {
        for (int i = 0; i < 3; ++i)
            if (m_feed.peek(i) != word[i])
                return false;
        for (int i = 0; i < 3; ++i)
            m_feed.get();
        return true;
    }

    TFeed<TBscanMsoexl_signal> m_feed;
};

// The grammar's actions. Numbers reach the record only when they fit its
// 32-bit fields; a larger one ends the cell rather than being cut.
int int32Of(TAstNumI64 const* number, TBscanMsoexl_signal* front)
{
    int value = 0;
    // The failure branch throws, so the returned 0 is never used for an out-of-range number.
    if (!number->getValue_I32(&value))
        front->fatal(number->getTkRow(), number->getTkCol(), syntaxErrorText());
    return value;
}

[[noreturn]] void bscanmsoexl_signal_illigal_word(TBscanMsoexl_signal* front, YYLTYPE const& at)
{
    // Feed lines start at 1 while node rows start at 0, hence the minus one.
    front->fatal(at.first_line - 1, at.first_column, illegalWordText());
}

void bscanmsoexl_signal_found_key(TAstNumI64 const* number, TBscanMsoexl_signal* front)
{
    front->foundAsKey(int32Of(number, front));
}

void bscanmsoexl_signal_found_target(TAstNumI64 const* number, TBscanMsoexl_signal* front)
{
    front->foundAsTarget(int32Of(number, front));
}

void bscanmsoexl_signal_found_condition(TAstNumI64 const* low, TAstNumI64 const* high, TBscanMsoexl_signal* front)
{
    // The low bound is converted in its own step so that, when both are out of range, the low one
    // is reported.
    int const lo = int32Of(low, front);
    front->foundCondition(lo, int32Of(high, front));
}

// signal_cell: signal_stmt, or signal_cell signal_stmt
// signal_stmt: key "=" NUM | ref "=" NUM | "[" cell_number "," cell_number "]" | ILLEGAL
// cell_number: NUM | "+" NUM | "-" NUM
// Read with one token of look-ahead; each statement is applied when read
// whole, and the record's rules are checked there.
class TGrammar
{
public:
    explicit TGrammar(TBscanMsoexl_signal* front)
        : m_front(front)
    {
    }

    void parse()
    {
        // An empty or all-blank cell gives TOK_END as its first token, and statement reports it as
        // a syntax error.
        advance();
        do
            statement();
        while (m_kind != TOK_END);
    }

private:
    // m_value holds a node only for number tokens; for the others the scanner sets it to null.
    void advance() { m_kind = m_front->bsn_next_token(&m_value, &m_location); }

    [[noreturn]] void syntaxError() const
    {
        m_front->fatal(m_location.first_line - 1, m_location.first_column, syntaxErrorText());
    }

    // Returns the matched token's node before advance replaces it.
    TAst* expect(int kind)
    {
        if (m_kind != kind)
            syntaxError();
        TAst* const node = m_value;
        advance();
        return node;
    }

    // The sign only marks the node; for "-5" the node keeps 5 with sign -1, and getValue_I32 then
    // gives -5.
    TAstNumI64* cellNumber()
    {
        bool minus = false;
        if (m_kind == '+' || m_kind == '-') {
            minus = m_kind == '-';
            advance();
        }
        auto* number = static_cast<TAstNumI64*>(expect(TOK_NUM));
        if (minus)
            N_CellBuild::setAstNumMinus(number, m_front);
        return number;
    }

    void statement()
    {
        switch (m_kind) {
        case TOK_KEY:
        case TOK_REF: {
            // The keyword is remembered before advance overwrites m_kind.
            bool const key = m_kind == TOK_KEY;
            advance();
            expect('=');
            auto const* number = static_cast<TAstNumI64*>(expect(TOK_NUM));
            if (key)
                bscanmsoexl_signal_found_key(number, m_front);
            else
                bscanmsoexl_signal_found_target(number, m_front);
            return;
        }
        case '[': {
            advance();
            TAstNumI64 const* low = cellNumber();
            expect(',');
            TAstNumI64 const* high = cellNumber();
            expect(']');
            bscanmsoexl_signal_found_condition(low, high, m_front);
            return;
        }
        // Reported at the illegal byte and never returns, so control does not reach the default
        // case; a TOK_BADNUM or a misplaced token lands there.
        case TOK_ILLEGAL: bscanmsoexl_signal_illigal_word(m_front, m_location);
        default: syntaxError();
        }
    }

    TBscanMsoexl_signal* m_front;
    int m_kind = TOK_END;
    YYSTYPE m_value = nullptr;
    YYLTYPE m_location;
};

} // namespace N_CellSignal

TBscanMsoexl_signal::TBscanMsoexl_signal() = default;

TBscanMsoexl_signal::~TBscanMsoexl_signal()
{
    delete scanner;
}

QString TBscanMsoexl_signal::process(RBscanMsoexlResult_signal* record, QString const& cell)
{
    try {
        // Frees the nodes of the previous run before new ones are made.
        initialNewWorking();
        result = record;
        result->initial();
        readPos = 0;
        text = cell.toUtf8();
        // The pointer is cleared before the new allocation, so a bad_alloc from new leaves no
        // freed pointer for the destructor to delete again.
        delete scanner;
        scanner = nullptr;
        // A fresh scanner per run, because its feed keeps the look-ahead bytes, the end flag and
        // the position.
        scanner = new N_CellSignal::TScanner(this);
        N_CellSignal::TGrammar(this).parse();
    } catch (QString const& error) {
        return error;
    } catch (std::bad_alloc const&) {
        return N_CellSignal::syntaxErrorText();
    }
    return QString();
}

int TBscanMsoexl_signal::flx_next_char()
{
    if (readPos >= text.size())
        return 0;
    // The byte is read as unsigned so that bytes from 0x80 up stay positive and only a real zero
    // byte reads as the end.
    return static_cast<unsigned char>(text.at(readPos++));
}

int TBscanMsoexl_signal::bsn_next_token(YYSTYPE* value, YYLTYPE* location)
{
    return scanner->next(value, location);
}

void TBscanMsoexl_signal::fatal(int, int, QString const& message) const
{
    // The position is not used: the thrown message is all that process returns.
    throw message;
}

void TBscanMsoexl_signal::foundAsKey(int number)
{
    // Any earlier key or ref makes a second one an error.
    if (result->kind != RBscanMsoexlResult_signal::KIND_NONE)
        fatal(0, 0, N_CellSignal::syntaxErrorText());
    result->kind = RBscanMsoexlResult_signal::KIND_KEY;
    result->keyValue = number;
}

void TBscanMsoexl_signal::foundAsTarget(int number)
{
    if (result->kind != RBscanMsoexlResult_signal::KIND_NONE)
        fatal(0, 0, N_CellSignal::syntaxErrorText());
    result->kind = RBscanMsoexlResult_signal::KIND_TARGET;
    result->keyValue = number;
}

void TBscanMsoexl_signal::foundCondition(int low, int high)
{
    // Ranges are accepted only after ref: "ref=5 [1,2] [-3,+4]" yields target 5 with (1,2) and
    // (-3,4), while "[1,2] ref=5" fails at the range.
    if (result->kind != RBscanMsoexlResult_signal::KIND_TARGET)
        fatal(0, 0, N_CellSignal::syntaxErrorText());
    result->conditions.append(qMakePair(low, high));
}

} // namespace NS_Orvasco
