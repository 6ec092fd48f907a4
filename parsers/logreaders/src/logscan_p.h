#pragma once

// What the three scanners and parsers share: a cursor over the reader's
// current line, the token record, and a parser base with one token of
// look-ahead that is read only when a rule needs it.
//
// The cursor takes the current line from the reader's character feed as a
// whole and scans it in place. No token and no look-ahead reaches past a line
// end: the feed's line is the cursor's window.

#include "logbuild_p.h"

#include <gantrel/gantrel.h>

#include <QCoreApplication>

#include <cstring>

namespace NS_Gantrel {
namespace N_LogScan {

constexpr int EndOfInput = -1;
constexpr int BeyondLine = 256; // matches no character

// Character classes of the bytes (and of EndOfInput and BeyondLine: none).
enum ECharClass : unsigned char { CDigit = 1, CHexLetter = 2, CLetter = 4, CUnderscore = 8 };
struct RCharTable
{
    unsigned char cls[258];
    constexpr RCharTable()
        : cls()
    {
        for (int c = '0'; c <= '9'; ++c)
            cls[c + 1] = CDigit;
        for (int c = 'a'; c <= 'z'; ++c)
            cls[c + 1] = CLetter | (c <= 'f' ? CHexLetter : 0);
        for (int c = 'A'; c <= 'Z'; ++c)
            cls[c + 1] = CLetter | (c <= 'F' ? CHexLetter : 0);
        cls['_' + 1] = CUnderscore;
    }
    unsigned char operator()(int c) const { return cls[c + 1]; } // c from -1 to 256
};
constexpr RCharTable charClass;

inline bool isDigit(int c)
{
    return charClass(c) & CDigit;
}
inline bool isHexDigit(int c)
{
    return charClass(c) & (CDigit | CHexLetter);
}
inline bool isHexLetter(int c)
{
    return charClass(c) & CHexLetter;
}
inline bool isLetter(int c)
{
    return charClass(c) & CLetter;
}
inline bool isWordChar(int c)
{
    return charClass(c) != 0;
}

class TLineCursor
{
public:
    explicit TLineCursor(TGantrel& reader)
        : reader(reader)
    {
    }

    // The byte `i` places after the token start; EndOfInput at the end of the
    // input, BeyondLine past the current line's line feed.
    int at(int i)
    {
        int const idx = pos + i;
        if (idx < reader.fedCount())
            return static_cast<unsigned char>(reader.currentLine()[idx]);
        return fetch(i);
    }
    // The start of the current token in the line.
    char const* text() const { return reader.currentLine() + pos; }
    // Consumes n bytes of one line (no line feed among them).
    void advance(int n)
    {
        pos += n;
        column += n;
    }
    // Consumes a line feed; `count` false leaves the line number as it is.
    void newline(bool count = true)
    {
        ++pos;
        column = 0;
        if (count)
            ++line;
    }
    bool literal(int from, char const* word)
    {
        for (int i = 0; word[i]; ++i)
            if (at(from + i) != static_cast<unsigned char>(word[i]))
                return false;
        return true;
    }
    // Length of the run of word characters from the token start.
    int wordRun()
    {
        if (at(0) < 0)
            return 0;
        // Once a byte of a line is there, the whole line is.
        char const* const text = reader.currentLine() + pos;
        int n = 0;
        while (isWordChar(static_cast<unsigned char>(text[n])))
            ++n;
        return n;
    }
    // The run of word characters from the token start, with the lengths of
    // its leading hexadecimal and decimal digits.
    struct RRun
    {
        int length;
        int hex;
        int dec;
    };
    RRun wordRunDigits()
    {
        RRun run{0, 0, 0};
        if (at(0) < 0)
            return run;
        char const* const text = reader.currentLine() + pos;
        int n = 0;
        while (charClass(static_cast<unsigned char>(text[n])) & CDigit)
            ++n;
        run.dec = n;
        while (charClass(static_cast<unsigned char>(text[n])) & (CDigit | CHexLetter))
            ++n;
        run.hex = n;
        while (charClass(static_cast<unsigned char>(text[n])) != 0)
            ++n;
        run.length = n;
        return run;
    }
    // Length of the run of blanks and tabs from the token start.
    int blankRun()
    {
        if (at(0) < 0)
            return 0;
        char const* const text = reader.currentLine() + pos;
        int n = 0;
        while (text[n] == ' ' || text[n] == '\t')
            ++n;
        return n;
    }

    // Passes over the rest of the current line up to its line feed.
    void skipToLineEnd()
    {
        int const rest = reader.lineSize() - 1 - pos;
        if (rest > 0)
            advance(rest);
    }
    // From the line feed of a line read at once to the start of the next
    // line, as the scanners pass a line feed; false at the end of input.
    bool nextLine()
    {
        if (at(0) != '\n')
            return false;
        newline();
        return at(0) != EndOfInput;
    }

    int row() const { return line - 1; }
    // Where the scanner stands in the current line.
    int place() const { return pos; }
    int line = 1;
    int column = 0;

private:
    Q_NEVER_INLINE int fetch(int i)
    {
        if (ended)
            return EndOfInput;
        int const size = reader.lineSize();
        if (pos < size) {
            // Within the line: the scanner gets the rest of it at once. A
            // grammar that skips the rest of a line blanks what the scanner
            // has not consumed, so fetching early changes nothing.
            reader.feedRestOfLine();
            if (pos + i >= size)
                return BeyondLine;
            return static_cast<unsigned char>(reader.currentLine()[pos + i]);
        }
        // Everything of this line is consumed (or no line was read yet): the
        // feed starts the next one.
        if (reader.flx_next_char() < 0) {
            ended = true;
            return EndOfInput;
        }
        reader.feedRestOfLine();
        pos = 0;
        return at(i);
    }

    TGantrel& reader;
    int pos = 0;
    bool ended = false;
};

// A direct reading of one whole line in the shape the writers give it. The
// readers take their frame lines this way: each piece stands for the token
// the scanner would make of it, and any byte outside that shape makes the
// reading give up, so the line goes the scanner's and grammar's way and
// meets everything they do (warnings, errors, cut lines). The line feed
// that ends every line of the feed stops each run.
class TLineShape
{
public:
    // The line without its line feed (text[size] is the line feed).
    TLineShape(char const* text, int size)
        : p(text)
        , end(text + size)
    {
        Q_ASSERT(*end == '\n');
    }

    void optBlanks()
    {
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    // One or more blanks or tabs.
    bool blanks()
    {
        char const* const from = p;
        optBlanks();
        return p != from;
    }
    bool lit(char c)
    {
        if (*p != c)
            return false;
        ++p;
        return true;
    }
    // Two letters that stand alone (no word character follows).
    bool word2(char const* word)
    {
        if (p[0] != word[0] || p[1] != word[1] || isWordChar(uchar(p[2])))
            return false;
        p += 2;
        return true;
    }
    // A run of 1 to maxDigits digits of the base (10 or 16) that is a whole
    // token: no word character follows it. Values stay far inside 64 bits.
    bool number(int base, int maxDigits, quint64& value)
    {
        char const* const to = run(base, maxDigits, value);
        if (to == nullptr || isWordChar(uchar(*to)))
            return false;
        p = to;
        return true;
    }
    bool dec(int maxDigits, quint64& value) { return number(10, maxDigits, value); }
    bool hex(int maxDigits, quint64& value) { return number(16, maxDigits, value); }
    // A run of digits of the base ended by `suffix` (the identifier's 'x'
    // or 's').
    bool numberWith(int base, char suffix, int maxDigits, quint64& value)
    {
        char const* const to = run(base, maxDigits, value);
        if (to == nullptr || *to != suffix)
            return false;
        p = to + 1;
        return true;
    }
    bool atEnd() const { return p == end; }
    char const* at() const { return p; }

private:
    // The end of a run of 1 to maxDigits digits from p, or null.
    char const* run(int base, int maxDigits, quint64& value) const
    {
        quint64 v = 0;
        char const* q = p;
        for (unsigned digit; (digit = digitValue(*q)) < unsigned(base); ++q) {
            if (q - p == maxDigits)
                return nullptr;
            v = v * unsigned(base) + digit;
        }
        if (q == p)
            return nullptr;
        value = v;
        return q;
    }

    char const* p;
    char const* end;
};

// Up to 8 byte tokens of a line (numbers up to 255, blanks between), as
// TAstByteArray keeps them.
class TLineBytes
{
public:
    // Bytes in the base up to the first piece that is none (false when one
    // is out of range or there are more than 8); the blanks after each are
    // passed over.
    bool read(TLineShape& s, int base = 16)
    {
        quint64 value = 0;
        while (s.number(base, base == 16 ? 2 : 3, value)) {
            if (count == 8 || value > 255)
                return false;
            bytes[count++] = uchar(value);
            s.optBlanks();
        }
        return true;
    }
    int size() const { return count; }
    // Byte i; 0xFF beyond the list, as TAstByteArray::getByteArray(true).
    uchar at(int i) const { return i < count ? bytes[i] : 0xFF; }
    NS_Pandrel::TCANBytes fixed8() const
    {
        NS_Pandrel::TCANBytes out(8, 0xFF);
        std::memcpy(out.data(), bytes, size_t(count));
        return out;
    }

private:
    uchar bytes[8] = {};
    int count = 0;
};

struct RToken
{
    int kind = 0;
    TAst* value = nullptr;
    YYLTYPE loc{1, 1, 1, 1};
};

// One token of look-ahead over a scanner with next(RToken&). kind 0 is the
// end of input.
template <class Scanner>
class TParserBase
{
public:
    TParserBase(TGantrel& reader, Scanner& scanner, char const* context)
        : reader(reader)
        , scanner(scanner)
        , context(context)
    {
    }

protected:
    RToken const& peek()
    {
        if (!have) {
            scanner.next(la);
            have = true;
        }
        return la;
    }
    int peekKind() { return peek().kind; }
    RToken take()
    {
        peek();
        have = false;
        return la;
    }
    // Takes a token of the kind, or stops at the look-ahead with the error.
    TAst* expect(int kind)
    {
        if (peek().kind != kind)
            syntaxError();
        have = false;
        return la.value;
    }
    // The look-ahead is the first token of the reader's current line with
    // only blanks before it: a direct reading of the line may stand in for
    // the token way. Gives the line without its line feed.
    bool lookaheadOpensLine(char const*& text, int& size)
    {
        if (!have || la.kind == 0 || la.loc.first_line != scanner.lineNumber())
            return false;
        text = reader.currentLine();
        size = reader.lineSize() - 1;
        int i = 0;
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return la.loc.first_column == i;
    }
    // Reads lines at once while `direct(text, size)` takes them: first the
    // line the look-ahead opens, then each next one before the scanner makes
    // any token of it. The first line not taken is left to the scanner from
    // its start. False when the first line was not taken.
    template <class Direct>
    bool directLines(Direct direct)
    {
        char const* text = nullptr;
        int size = 0;
        if (!lookaheadOpensLine(text, size) || !direct(text, size))
            return false;
        have = false;
        do {
            scanner.skipToLineEnd();
            reader.removeCsolvedAst();
        } while (scanner.nextLine() && direct(reader.currentLine(), reader.lineSize() - 1));
        return true;
    }
    // Runs `parse` over the entry the look-ahead opens. Damage in it is the
    // file's cut when nothing follows the entry's line: every entry before
    // it is kept and the reader is told. Any other failure (damage with more
    // lines after it, a refused value, a file too large) goes on up.
    template <class Parse>
    void entryOrCut(Parse parse)
    {
        int const row = peek().loc.first_line;
        syntaxFault = false;
        try {
            parse();
        } catch (QString const&) {
            if (!syntaxFault || !nothingAfter(row))
                throw;
            reader.setCutShort();
        }
    }
    // After a syntax error in an entry that began on line `row`: true when
    // no token follows that line. Reads on past the line when the
    // look-ahead is still in it.
    bool nothingAfter(int row)
    {
        if (la.kind == 0)
            return true;
        if (la.loc.first_line != row)
            return false;
        scanner.skipToLineEnd();
        have = false;
        return peekKind() == 0;
    }
    [[noreturn]] void syntaxError()
    {
        syntaxFault = true;
        errorAt(la.loc.first_line - 1, la.loc.first_column);
    }
    [[noreturn]] void errorAt(int row, int column)
    {
        reader.fatal(row, column, QCoreApplication::translate(context, "qz-bscan log file syntax error!"));
    }

    TGantrel& reader;
    Scanner& scanner;
    bool syntaxFault = false; // the last failure was a syntax error

private:
    char const* context;
    RToken la;
    bool have = false;
};

} // namespace N_LogScan
} // namespace NS_Gantrel
