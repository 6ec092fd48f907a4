/*
 * Reads a CSV log of CAN traffic into raw frame records. TCsvScanner turns the text into tokens,
 * and TCsvParser (built on TParserBase) checks the fixed header and then handles one row at a
 * time. Bit-rate rows add per-channel rates, and frame rows become TBscanRawpack records appended
 * to the reader. process() creates a fresh scanner, then runs the parser; bsn_next_token hands out
 * tokens from that scanner, so it needs process() to have run first. The parser keeps frame
 * timestamps rising through lastFrameTimestamp, which it holds by reference and which process()
 * resets to 0.
 */
#include <gantrel/csvformat.h>
#include <gantrel/logast.h>

#include "logscan_p.h"

#include <utility>

namespace NS_Gantrel {
namespace N_LogScan {

namespace {

// C_END is 0; it is both the end-of-input kind and word()'s "nothing matched" kind.
enum ECsvToken {
    C_END = 0,
    C_ID,
    C_TYPE,
    C_TIMESTAMP,
    C_CH,
    C_TXRX,
    C_DLC,
    C_OPT1,
    C_OPT2,
    C_HEX0X,
    C_FRAME_TYPE,
    C_DIRECTION,
    C_NUMBER,
    C_BYTE,
    C_COMMA,
};

struct RHeaderWord
{
    char const* text;
    int token;
};

// Matched as exact, case-sensitive literals at the start of a word, so "TIMESTAMP(0.001ms)" must
// appear whole.
RHeaderWord const headerWords[] = {
    {"ID", C_ID},     {"TYPE", C_TYPE}, {"TIMESTAMP(0.001ms)", C_TIMESTAMP},
    {"CH", C_CH},     {"TxRx", C_TXRX}, {"DLC", C_DLC},
    {"OPT1", C_OPT1}, {"OPT2", C_OPT2},
};

} // namespace

// Keeps the location of the last token it gave, so the end token can point at the final real
// token.
class TCsvScanner
{
public:
    explicit TCsvScanner(TCSVFormat& reader)
        : reader(reader)
        , cur(reader)
    {
    }

    // The loop ends only when a token is given. A line end also disposes the byte area, so
    // byte-cell mode never lasts past one row.
    void next(RToken& tok)
    {
        for (;;) {
            int c = cur.at(0);
            if (c == ' ' || c == '\t') {
                cur.advance(cur.blankRun());
                c = cur.at(0);
            }
            if (c == EndOfInput) {
                tok.kind = C_END;
                tok.value = nullptr;
                tok.loc = last;
                return;
            }
            if (c == '\n') {
                cur.newline();
                byteAreaDispose(&reader);
                continue;
            }
            tok.value = nullptr;
            tok.loc = YYLTYPE{cur.line, cur.column, cur.line, cur.column};
            if (c == ',') {
                cur.advance(1);
                return give(tok, C_COMMA);
            }
            if (isWordChar(c))
                return word(tok);
            // Any byte that is neither a comma nor a word character is dropped, so scanning never
            // fails.
            cur.advance(1); // blanks and every other byte
        }
    }

    int lineNumber() const { return cur.line; }
    void skipToLineEnd() { cur.skipToLineEnd(); }
    // Disposes the byte area before moving on, just as a line end does inside next().
    bool nextLine()
    {
        byteAreaDispose(&reader);
        return cur.nextLine();
    }

private:
    // Only given tokens update last; skipped blanks and line ends never do.
    void give(RToken& tok, int kind)
    {
        tok.kind = kind;
        last = tok.loc;
    }

    // Every rule here is a fixed text or a run of digits: the longest
    // match wins, on equal length the earlier rule.
    void word(RToken& tok)
    {
        int bestLen = 0;
        int bestKind = C_END;
        auto offer = [&](int length, int kind) {
            if (length > bestLen) {
                bestLen = length;
                bestKind = kind;
            }
        };
        int const first = cur.at(0);
        // Example: for "DLC" the hex run below is only "D" (length 1), so the header word (length
        // 3) wins; for "ex" the hex run is "e", so the frame type (length 2) wins.
        if (isLetter(first)) { // every fixed text starts with a letter
            for (RHeaderWord const& word : headerWords)
                if (word.text[0] == first && cur.literal(0, word.text))
                    offer(int(std::strlen(word.text)), word.token);
            if (cur.literal(0, "st") || cur.literal(0, "ex"))
                offer(2, C_FRAME_TYPE);
            if (cur.literal(0, "Rx") || cur.literal(0, "Tx"))
                offer(2, C_DIRECTION);
        } else if (first == '0' && cur.at(1) == 'x' && isHexDigit(cur.at(2))) {
            int n = 3;
            while (isHexDigit(cur.at(n)))
                ++n;
            offer(n, C_HEX0X);
        }
        int hex = 0;
        bool letter = false;
        // letter records whether any hex letter occurs, which later picks a hex reading over a
        // decimal one.
        while (isHexDigit(cur.at(hex))) {
            letter = letter || isHexLetter(cur.at(hex));
            ++hex;
        }
        if (hex > 0)
            offer(hex, C_NUMBER);

        // Read before advance() below, which moves the cursor past the text.
        char const* text = cur.text();
        int const row = cur.row();
        int const col = cur.column;
        switch (bestKind) {
        // The value skips the "0x" prefix, so it covers bestLen - 2 digits.
        case C_HEX0X: tok.value = newAstNum_uintval_hex(row, col, text + 2, bestLen - 2, &reader); break;
        // st gives 0 and ex gives 1, read as a one-digit decimal.
        case C_FRAME_TYPE: tok.value = newAstNum_uintval_dec(row, col, text[0] == 's' ? "0" : "1", 1, &reader); break;
        case C_DIRECTION:
            // Rx gives 0 and Tx gives 1. After the direction, byteAreaInitial makes later numbers
            // in the row into C_BYTE until the line end.
            tok.value = newAstNum_uintval_dec(row, col, text[0] == 'R' ? "0" : "1", 1, &reader);
            byteAreaInitial(&reader);
            break;
        case C_NUMBER:
            // In the byte area every cell is hex ("10" is 16). Elsewhere "10" is decimal 10 and
            // "1A" is hex 26.
            if (isByteArea(&reader)) {
                bestKind = C_BYTE;
                tok.value = newAstNum_uintval_hex(row, col, text, bestLen, &reader);
            } else if (letter) {
                tok.value = newAstNum_uintval_hex(row, col, text, bestLen, &reader);
            } else {
                tok.value = newAstNum_uintval_dec(row, col, text, bestLen, &reader);
            }
            break;
        // Reached only for a word character that is not a hex digit and starts no fixed text, such
        // as "g". One byte is skipped and scanning restarts.
        case C_END: // a word character that starts no token
            cur.advance(1);
            return next(tok);
        default: break; // header words carry no value
        }
        cur.advance(bestLen);
        give(tok, bestKind);
    }

    TCSVFormat& reader;
    TLineCursor cur;
    YYLTYPE last{1, 1, 1, 1};
};

namespace {

// Unchecked downcast: the caller must know the node's type from its token kind.
template <class T>
T const* as(TAst const* node)
{
    return static_cast<T const*>(node);
}

qint64 i64(TAst const* node)
{
    return as<TAstNumVal>(node)->getValue_i64();
}

class TCsvParser : public TParserBase<TCsvScanner>
{
public:
    TCsvParser(TCSVFormat& reader, TCsvScanner& scanner, quint64& lastFrameTimestamp)
        : TParserBase(reader, scanner, "NS_Gantrel::TCSVFormat")
        , csv(reader)
        , lastStamp(lastFrameTimestamp)
    {
    }

    // Each header cell must be followed by exactly one comma. Only after OPT2 may extra commas
    // follow. End of input returns 0.
    int run()
    {
        int const head[] = {C_ID, C_TYPE, C_TIMESTAMP, C_CH, C_TXRX, C_DLC};
        for (int token : head) {
            expect(token);
            expect(C_COMMA);
        }
        for (int i = 0; i < 8; ++i) {
            expect(C_NUMBER);
            expect(C_COMMA);
        }
        expect(C_OPT1);
        expect(C_COMMA);
        expect(C_OPT2);
        trailing(); // csv_initial: nothing to do
        for (;;) {
            switch (peekKind()) {
            case C_END: return 0;
            // The first token of a row chooses the row kind: a plain number starts a bit-rate row,
            // and a 0x identifier starts a frame row.
            case C_NUMBER: entryOrCut([this] { bitRates(); }); break;
            case C_HEX0X:
                // The raw-text reading is tried first; when it gives false, the row is read token
                // by token in frame().
                if (!directLines([this](char const* text, int size) { return frameLine(text, size); }))
                    entryOrCut([this] { frame(); });
                break;
            default: entryOrCut([this] { syntaxError(); });
            }
        }
    }

private:
    // Swallows any run of commas, including none.
    void trailing()
    {
        while (peekKind() == C_COMMA)
            take();
    }

    void bitRates()
    {
        TAst const* first = take().value;
        expect(C_COMMA);
        TAst const* second = expect(C_NUMBER);
        trailing();
        // The writer puts 0 for a channel without a bit rate.
        quint32 const rates[2] = {quint32(quint64(i64(first))), quint32(quint64(i64(second)))};
        for (int channel = 0; channel < 2; ++channel)
            if (rates[channel] != 0)
                csv.appendBrVal(channel, rates[channel]);
        // Frees the nodes this row built.
        csv.removeCsolvedAst();
    }

    // A frame row as the writer gives it, read at once (TLineShape); false
    // leaves the row to frame().
    bool frameLine(char const* text, int size)
    {
        TLineShape s(text, size);
        quint64 id = 0;
        quint64 time = 0;
        quint64 channel = 0;
        s.optBlanks();
        if (!s.lit('0') || !s.lit('x') || !s.hex(8, id) || !s.lit(','))
            return false;
        bool const extended = s.word2("ex");
        // Channels must lie in 1..256. An identifier may be at most 0x7FF for st and at most
        // 0x1FFFFFFF for ex; otherwise the row goes to frame(), which deals with it.
        if ((!extended && !s.word2("st")) || !s.lit(',') || !s.dec(18, time) || !s.lit(',') || !s.dec(3, channel) ||
            !s.lit(',') || channel < 1 || channel > 256 || id > (extended ? 0x1FFFFFFFu : 0x7FFu))
            return false;
        bool const rx = s.word2("Rx");
        if ((!rx && !s.word2("Tx")) || !s.lit(','))
            return false;
        // The length and the data bytes; empty cells add nothing.
        quint64 cell = 0;
        // Holds the length cell plus up to 15 data cells; a 17th cell rejects the fast path.
        uchar cells[16];
        int count = 0;
        if (!s.hex(2, cell))
            return false;
        cells[count++] = uchar(cell);
        while (s.lit(',')) {
            if (s.hex(2, cell)) {
                if (count == int(sizeof cells))
                    return false;
                cells[count++] = uchar(cell);
            }
        }
        // The writer gives every data byte of the length.
        if (!s.atEnd() || count < 1 + qMin(int(cells[0]), 8))
            return false;

        NS_Pandrel::TBscanRawpack f;
        // Timestamps only rise. If the last stamp is 500 and the row says 480, the record gets
        // 510. The first row of a run with time 0 gets 10, because lastStamp starts at 0.
        f.timestamp = qint64(time > lastStamp ? time : lastStamp + 10);
        // Channels are 1-based in the file and 0-based in the record.
        f.channel = quint8(channel - 1);
        f.id = quint32(id);
        f.extended = extended;
        f.direction = rx ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        f.dlc = cells[0] > 8 ? 8 : cells[0];
        for (int i = 0; i < f.dlc && i + 1 < count; ++i)
            f.data[i] = cells[i + 1];
        lastStamp = quint64(f.timestamp);
        csv.appendRawpack(std::move(f));
        return true;
    }

    // Token-by-token form of a frame row. Unlike frameLine, it also detects a file cut mid-row and
    // leaves out identifiers that exceed their kind.
    void frame()
    {
        TAst const* id = take().value;
        expect(C_COMMA);
        TAst const* type = expect(C_FRAME_TYPE);
        expect(C_COMMA);
        TAst const* time = expect(C_NUMBER);
        expect(C_COMMA);
        TAst const* channel = expect(C_NUMBER);
        expect(C_COMMA);
        TAst const* direction = expect(C_DIRECTION);
        expect(C_COMMA);
        TAst const* first = expect(C_BYTE);
        TAstByteArray* cells = newAstByteArray(as<TAstAtLex>(first), &csv);
        appendToAstByteArray(as<TAstNum_uintval>(first), cells, &csv);
        while (peekKind() == C_COMMA) {
            take();
            if (peekKind() == C_BYTE) // an empty cell adds nothing
                appendToAstByteArray(as<TAstNum_uintval>(take().value), cells, &csv);
        }

        NS_Pandrel::TCANBytes const bytes = cells->getByteArray(false);
        if (bytes.size() < 1 + qMin(int(bytes[0]), 8) && peekKind() == C_END &&
            csv.unendedLine() == id->getTkRow() + 1) {
            // The last row, without its line end and short of data bytes:
            // the file was cut inside it.
            csv.setCutShort();
            csv.removeCsolvedAst();
            return;
        }
        qint64 const ch = i64(channel);
        // The channel is still checked here, because this path also receives rows that frameLine
        // rejected.
        if (ch < 1 || ch > 256) // channels are written from 1
            errorAt(channel->getTkRow(), channel->getTkCol());
        // An identifier beyond its kind is left out as in every other
        // reader: never moved onto another frame's identifier.
        TAstCANid const* canId = newAstCANid(i64(type) != 0, as<TAstNum_uintval>(id), &csv);
        if (canId->isBeyondKind()) {
            csv.leaveOutIdentifier(canId);
            csv.removeCsolvedAst();
            return;
        }
        NS_Pandrel::TBscanRawpack f;
        quint64 const t = quint64(i64(time));
        f.timestamp = qint64(t > lastStamp ? t : lastStamp + 10);
        f.channel = quint8(ch - 1);
        f.id = canId->getIDVal();
        f.extended = canId->isExtended();
        // The scanner maps Rx to 0, so any nonzero value means transmit.
        f.direction = i64(direction) != 0 ? NS_Pandrel::CANMSG_DRCT_TX : NS_Pandrel::CANMSG_DRCT_RX;
        // Lengths above 8 are clamped, so at most 8 data bytes are copied.
        f.dlc = bytes[0] > 8 ? 8 : bytes[0];
        // Data bytes without a cell keep the record's 0.
        for (int i = 0; i < f.dlc && i + 1 < bytes.size(); ++i)
            f.data[i] = bytes[i + 1];
        lastStamp = quint64(f.timestamp);
        csv.appendRawpack(std::move(f));
        csv.removeCsolvedAst();
    }

    TCSVFormat& csv;
    quint64& lastStamp;
};

} // namespace
} // namespace N_LogScan

using namespace N_LogScan;

// No scanner exists until process() creates one.
TCSVFormat::TCSVFormat()
    : scanner(nullptr)
    , lastFrameTimestamp(0)
{
}

TCSVFormat::~TCSVFormat()
{
    delete scanner;
}

// Each call starts again from timestamp 0 with a new scanner. The text-mode guard is held while
// the parser runs.
int TCSVFormat::process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                        TLoadNotifyForward* notify)
{
    lastFrameTimestamp = 0;
    initLogProcess(record, keepNonFrames, file, notify);
    delete scanner;
    scanner = new TCsvScanner(*this);
    TCsvParser parser(*this, *scanner, lastFrameTimestamp);
    RTextModeGuard const textMode(*this);
    return parser.run();
}

// Bridge from the parser base to the scanner; it dereferences scanner, so process() must have been
// called first.
int TCSVFormat::bsn_next_token(YYSTYPE* value, YYLTYPE* location)
{
    RToken tok;
    scanner->next(tok);
    *value = tok.value;
    *location = tok.loc;
    return tok.kind;
}

} // namespace NS_Gantrel
