/*
 * Turns a text CAN log into raw-record entries. TQztScanner cuts the input into tokens, each with
 * a location and, for numbers, words, directions and user text, an AST node. TQztParser reads
 * those tokens line by line into frames, error frames, bus statistics and head settings, and hands
 * each to TQZTFormat. process resets the per-file timestamp state, builds a new scanner and runs
 * the parser over it, while bsn_next_token returns the same scanner's tokens as a callback. Lines
 * starting with a number are first tried whole by frameLine, and only go through tokens when it
 * refuses them.
 */
#include <gantrel/logast.h>
#include <gantrel/qztformat.h>

#include "logscan_p.h"

#include <utility>

#include <cstring>

namespace NS_Gantrel {
namespace N_LogScan {

namespace {

// Token kinds shared by scanner and parser; Q_END is zero, the value bsn_next_token returns at the
// input's end and the kind run() stops on.
enum EQztToken {
    Q_END = 0,
    Q_HEAD,
    Q_HASH,
    Q_MINUS,
    Q_COLON,
    Q_COMMA,
    Q_EQUAL,
    Q_BRVAL,
    Q_VERSION,
    Q_APP,
    Q_DATE,
    Q_BSTS,
    Q_ERROR,
    Q_TEC,
    Q_REC,
    Q_EP,
    Q_BO,
    Q_STATISTICS,
    Q_SRX,
    Q_STX,
    Q_ERX,
    Q_ETX,
    Q_ERR,
    Q_ERROR_KIND,
    Q_DIRECTION,
    Q_PERCENT,
    Q_STD_ID,
    Q_EXT_ID,
    Q_NUMBER,
    Q_BYTE,
    Q_FLOAT,
    Q_WORD,
    Q_USER_TEXT,
};

// One keyword of the table below: its spelling, the token kind it scans as and, only for
// Q_ERROR_KIND entries, the one-digit decimal text that becomes the token's number.
struct RWord
{
    char const* text;
    int token;
    char const* value; // the number an error kind stands for
};

// In the order the scanner tries them.
RWord const qztWords[] = {
    {"brval", Q_BRVAL, nullptr},
    {"version", Q_VERSION, nullptr},
    {"app", Q_APP, nullptr},
    {"date", Q_DATE, nullptr},
    {"bsts", Q_BSTS, nullptr},
    {"error", Q_ERROR, nullptr},
    {"tec", Q_TEC, nullptr},
    {"rec", Q_REC, nullptr},
    {"ep", Q_EP, nullptr},
    {"bo", Q_BO, nullptr},
    {"statistics", Q_STATISTICS, nullptr},
    {"srx", Q_SRX, nullptr},
    {"stx", Q_STX, nullptr},
    {"erx", Q_ERX, nullptr},
    {"etx", Q_ETX, nullptr},
    {"err", Q_ERR, nullptr},
    {"stuff", Q_ERROR_KIND, "1"},
    {"format", Q_ERROR_KIND, "2"},
    {"noack", Q_ERROR_KIND, "3"},
    {"bit0", Q_ERROR_KIND, "4"},
    {"bit1", Q_ERROR_KIND, "5"},
    {"crc", Q_ERROR_KIND, "6"},
    // What the suite's writer prints for the codes it has no name for.
    {"invalid", Q_ERROR_KIND, "0"},
    {"rx", Q_DIRECTION, nullptr},
    {"tx", Q_DIRECTION, nullptr},
};

// Linear search of qztWords for an exact match of size bytes; the first entry found wins, and
// since no spelling is listed twice, the table's order only changes how soon a word is found.
RWord const* findWord(char const* text, int size)
{
    // Two and ten are the shortest (rx, tx, ep, bo) and longest (statistics) spellings in the
    // table, so a run outside that range is refused without a scan.
    if (size < 2 || size > 10)
        return nullptr;
    // Comparing the first byte before strlen passes over most entries cheaply; text need only hold
    // size bytes, as memcmp reads no further.
    for (RWord const& word : qztWords)
        if (word.text[0] == text[0] && int(std::strlen(word.text)) == size &&
            std::memcmp(word.text, text, size_t(size)) == 0)
            return &word;
    return nullptr;
}

} // namespace

// Scanner over the reader's input through a TLineCursor; besides the cursor it keeps only the
// location of the last token given, for the end token.
class TQztScanner
{
public:
    explicit TQztScanner(TQZTFormat& reader)
        : reader(reader)
        , cur(reader)
    {
    }

    // Loops past blanks, line feeds and bytes no token starts with until it has a token to return;
    // tok.value is cleared before each token so keywords and punctuation carry null.
    void next(RToken& tok)
    {
        for (;;) {
            int c = cur.at(0);
            if (c == ' ' || c == '\t') {
                cur.advance(cur.blankRun());
                c = cur.at(0);
            }
            // The end token takes the location of the last real token, so an error reported at the
            // end points into the text rather than past it.
            if (c == EndOfInput) {
                tok.kind = Q_END;
                tok.value = nullptr;
                tok.loc = last;
                return;
            }
            // Each line feed clears the byte-area state that an identifier token sets (see word),
            // so numbers on the next line scan as Q_NUMBER again.
            if (c == '\n') {
                cur.newline();
                byteAreaDispose(&reader);
                continue;
            }
            tok.value = nullptr;
            // A token's location is the single point where it starts; word() builds its nodes at
            // the cursor before advancing, which is the same point.
            tok.loc = YYLTYPE{cur.line, cur.column, cur.line, cur.column};
            // A '#' starts one of three tokens: the head marker when literal(1, "##PELWIN")
            // matches, consuming nine bytes; user text when a second '#' follows; otherwise a lone
            // Q_HASH that opens a head line.
            if (c == '#') {
                if (cur.literal(1, "##PELWIN")) {
                    cur.advance(9);
                    return give(tok, Q_HEAD);
                }
                if (cur.at(1) == '#')
                    return userText(tok);
                cur.advance(1);
                return give(tok, Q_HASH);
            }
            switch (c) {
            case '-': cur.advance(1); return give(tok, Q_MINUS);
            case ':': cur.advance(1); return give(tok, Q_COLON);
            case ',': cur.advance(1); return give(tok, Q_COMMA);
            case '=': cur.advance(1); return give(tok, Q_EQUAL);
            default: break;
            }
            if (isWordChar(c))
                return word(tok, c);
            // Bytes that start no token are dropped one at a time; no error token is ever made for
            // them.
            cur.advance(1); // blanks and every other byte
        }
    }

    int lineNumber() const { return cur.line; }
    void skipToLineEnd() { cur.skipToLineEnd(); }
    // Used with skipToLineEnd to move on without tokens; the byte area is cleared first, as at a
    // line feed in next().
    bool nextLine()
    {
        byteAreaDispose(&reader);
        return cur.nextLine();
    }

private:
    // Every token except Q_END passes through here, which keeps last current for the end token.
    void give(RToken& tok, int kind)
    {
        tok.kind = kind;
        last = tok.loc;
    }

    // "##" and the rest of the line up to its line feed, kept unchanged.
    void userText(RToken& tok)
    {
        // The node is placed at the first '#', but the bytes it keeps are those after the two '#'
        // up to the line feed or end of input, without the line feed.
        TAstTextual* text = newAstTextual(cur.row(), cur.column, &reader);
        cur.advance(2);
        int n = 0;
        while (cur.at(n) != '\n' && cur.at(n) != EndOfInput)
            ++n;
        appendToAstTextual(cur.text(), n, text);
        cur.advance(n);
        // Unlike other tokens, this one is located at the end of its text.
        tok.loc = YYLTYPE{cur.line, cur.column, cur.line, cur.column};
        tok.value = text;
        // The line feed is consumed here with the same byte-area reset as in next(), so the
        // following token starts on the next line.
        if (cur.at(0) == '\n') {
            cur.newline();
            byteAreaDispose(&reader);
        }
        give(tok, Q_USER_TEXT);
    }

    // A token starting with a letter, digit or underscore: the longest of
    // the candidates wins, on equal length the earlier kind.
    void word(RToken& tok, int first)
    {
        // run is the length of the word run, hex and dec the counts of hex and decimal digits it
        // starts with; each reading below offers a length and the longest wins, ties going to the
        // earlier offer. Example: "1A3s" gives run 4, hex 3, dec 1, so Q_STD_ID of length 4 beats
        // Q_NUMBER of length 3.
        TLineCursor::RRun const digits = cur.wordRunDigits();
        int const run = digits.length;
        int const hex = digits.hex;
        int const dec = digits.dec;
        char const* text = cur.text();
        bool const letterStart = isLetter(first) || first == '_';

        int bestLen = 0;
        int bestKind = Q_END;
        auto offer = [&](int length, int kind) {
            if (length > bestLen) {
                bestLen = length;
                bestKind = kind;
            }
        };
        // Only the whole run can be a keyword, and keywords are offered first, so "rx" becomes
        // Q_DIRECTION rather than an equal-length Q_WORD.
        RWord const* keyword = letterStart ? findWord(text, run) : nullptr;
        if (keyword)
            offer(run, keyword->token);
        // "45%" has dec 2 equal to run 2 and a '%' after it, so Q_PERCENT of length 3 beats
        // Q_NUMBER of length 2.
        if (dec == run && cur.at(run) == '%')
            offer(run + 1, Q_PERCENT);
        // Because ties keep the earlier offer, a two-letter run such as "as" or "dx" scans as an
        // identifier ahead of Q_WORD; "bsts" stays a keyword since its run of 4 beats the length 2
        // of "bs".
        if (hex >= 1 && hex < run && text[hex] == 's')
            offer(hex + 1, Q_STD_ID);
        if (hex >= 1 && hex < run && text[hex] == 'x')
            offer(hex + 1, Q_EXT_ID);
        if (hex >= 1)
            offer(hex, Q_NUMBER);
        // The '.' ends the run, so "1.25" has run and dec 1; the digits after the point are
        // counted here, giving Q_FLOAT of length 4 over Q_NUMBER of length 1.
        if (dec == run && cur.at(run) == '.' && isDigit(cur.at(run + 1))) {
            int n = run + 1;
            while (isDigit(cur.at(n)))
                ++n;
            offer(n, Q_FLOAT);
        }
        // Offered last, so a letter or underscore run that fits no other reading becomes a word.
        if (letterStart)
            offer(run, Q_WORD);

        text = cur.text();
        int const row = cur.row();
        int const col = cur.column;
        switch (bestKind) {
        // keyword is non-null here, since only table entries scan as Q_ERROR_KIND, and each of
        // their values is one digit long, e.g. "crc" gives 6.
        case Q_ERROR_KIND: tok.value = newAstNum_uintval_dec(row, col, keyword->value, 1, &reader); break;
        case Q_DIRECTION: tok.value = newAstMsgDrct(row, col, text[0] == 'r', &reader); break;
        // The length leaves out the '%' sign.
        case Q_PERCENT: tok.value = newAstNum_uintval_dec(row, col, text, bestLen - 1, &reader); break;
        case Q_STD_ID:
        case Q_EXT_ID:
            // The 's' or 'x' suffix is left out; the identifier then opens a byte area, so later
            // numbers on its line scan as bytes.
            tok.value = newAstNum_uintval_hex(row, col, text, bestLen - 1, &reader);
            byteAreaInitial(&reader);
            break;
        case Q_NUMBER:
            // Inside a byte area every number is read as hex, "10" being 16; outside it a number
            // of decimal digits only is read as decimal and one with hex letters as hex.
            if (isByteArea(&reader)) {
                bestKind = Q_BYTE;
                tok.value = newAstNum_uintval_hex(row, col, text, bestLen, &reader);
            } else if (dec == hex) {
                tok.value = newAstNum_uintval_dec(row, col, text, bestLen, &reader);
            } else {
                tok.value = newAstNum_uintval_hex(row, col, text, bestLen, &reader);
            }
            break;
        case Q_FLOAT: tok.value = newAstNum_fltval(row, col, text, bestLen, &reader); break;
        case Q_WORD: tok.value = newAstFlag(row, col, text, bestLen, &reader); break;
        default: break; // keywords carry no value
        }
        cur.advance(bestLen);
        give(tok, bestKind);
    }

    // reader owns every node and the byte-area state; cur holds the read position.
    TQZTFormat& reader;
    TLineCursor cur;
    YYLTYPE last{1, 1, 1, 1};
};

namespace {

template <class T>
T const* as(TAst const* node)
{
    // Unchecked cast: callers choose T from the token kind they expected.
    return static_cast<T const*>(node);
}

qint64 i64(TAst const* node)
{
    return as<TAstNumVal>(node)->getValue_i64();
}

// Recursive descent over the scanner's tokens; each line handler reads all its tokens first, then
// checks channels and passes the values on to the reader.
class TQztParser : public TParserBase<TQztScanner>
{
public:
    TQztParser(TQZTFormat& reader, TQztScanner& scanner)
        : TParserBase(reader, scanner, "NS_Gantrel::TQZTFormat")
        , qzt(reader)
    {
    }

    int run()
    {
        // The head token is required before any line is read.
        expect(Q_HEAD); // qzf_initial: nothing to do
        for (;;) {
            switch (peekKind()) {
            case Q_END: return 0;
            case Q_USER_TEXT: userText(); break;
            case Q_HASH:
                entryOrCut([this] {
                    take();
                    header();
                });
                break;
            // A line starting with a number is first read whole as a frame line; only when
            // frameLine refuses it is it parsed from tokens by entry().
            case Q_NUMBER:
                if (!directLines([this](char const* text, int size) { return frameLine(text, size); }))
                    entryOrCut([this] { entry(); });
                break;
            default: entryOrCut([this] { syntaxError(); });
            }
        }
    }

private:
    // A frame line as the writer gives it, read at once (TLineShape); false
    // leaves the line to entry().
    bool frameLine(char const* text, int size)
    {
        // Fields in order: a decimal time, a decimal channel in 1..256, a hex identifier ending in
        // 's' or 'x', rx or tx, a hex length, a comma, data bytes or nothing, a comma and option
        // bytes up to the line's end. Any departure returns false so the token path can read the
        // line.
        TLineShape s(text, size);
        quint64 time = 0;
        quint64 channel = 0;
        quint64 id = 0;
        quint64 dlc = 0;
        s.optBlanks();
        if (!s.dec(18, time) || !s.blanks() || !s.dec(3, channel) || !s.blanks() || channel < 1 || channel > 256)
            return false;
        // 's' is tried first; when it fails the same digits must end in 'x', which marks the
        // 29-bit range.
        bool const extended = !s.numberWith(16, 's', 8, id);
        if (extended && !s.numberWith(16, 'x', 8, id))
            return false;
        // An identifier over 0x7FF for 's' or 0x1FFFFFFF for 'x' is not refused outright but left
        // to entry().
        if (id > (extended ? 0x1FFFFFFFu : 0x7FFu) || !s.blanks())
            return false;
        bool const rx = s.word2("rx");
        if ((!rx && !s.word2("tx")) || !s.blanks() || !s.hex(2, dlc))
            return false;
        s.optBlanks();
        if (!s.lit(','))
            return false;
        s.optBlanks();
        TLineBytes data;
        // A second comma right after the first means no data bytes; otherwise at least one byte
        // and a closing comma are needed.
        if (!s.lit(',') && (!data.read(s) || data.size() == 0 || !s.lit(',')))
            return false;
        s.optBlanks();
        TLineBytes options;
        if (!options.read(s) || options.size() == 0 || !s.atEnd())
            return false;

        NS_Pandrel::TBscanRawpack f;
        f.timestamp = qzt.getFinalTimestamp(qint64(time));
        // Channels are one-based in the text and zero-based in the record: 1 becomes 0.
        f.channel = quint8(channel - 1);
        f.id = quint32(id);
        f.extended = extended;
        f.direction = rx ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        // The length is kept at most 8, so "0F" stores 8.
        f.dlc = dlc > 8 ? 8 : int(dlc);
        f.data = data.fixed8();
        f.opt1 = options.at(0);
        f.opt2 = options.at(1);
        qzt.appendRawpack(std::move(f));
        return true;
    }

    void userText()
    {
        TAstTextual const* text = as<TAstTextual>(take().value);
        qzt.appendUserTextual(userTextOf(text->getBytes()));
        qzt.removeCsolvedAst();
    }

    // Reads what follows '#': brval,channel=rate, version=float, app=word,float, date=seven
    // numbers, bsts=number; any other keyword is a syntax error.
    void header()
    {
        switch (peekKind()) {
        case Q_BRVAL: {
            take();
            expect(Q_COMMA);
            // The channel is taken without expect so a non-number is reported at that token; its
            // range is checked only after the whole line has been read.
            RToken const channel = take();
            if (channel.kind != Q_NUMBER)
                syntaxError();
            expect(Q_EQUAL);
            TAst const* rate = expect(Q_NUMBER);
            checkChannel(channel.value);
            // The rate goes through quint64 to quint32, so only its low 32 bits are kept.
            qzt.appendBrVal(int(i64(channel.value) - 1), quint32(quint64(i64(rate))));
            break;
        }
        case Q_VERSION: {
            take();
            expect(Q_EQUAL);
            TAst const* version = expect(Q_FLOAT);
            qzt.appendFormatVersion(as<TAstNumVal>(version)->getValue_f64());
            break;
        }
        case Q_APP: {
            take();
            expect(Q_EQUAL);
            TAst const* name = expect(Q_WORD);
            expect(Q_COMMA);
            TAst const* version = expect(Q_FLOAT);
            qzt.appendAppinfo(as<TAstFlag>(name)->getText(), as<TAstNumVal>(version)->getValue_f64());
            break;
        }
        case Q_DATE: {
            take();
            expect(Q_EQUAL);
            int v[7];
            // Separator i-1 stands between numbers i-1 and i, so the field reads as n-n-n,n:n:n-n.
            int const separators[6] = {Q_MINUS, Q_MINUS, Q_COMMA, Q_COLON, Q_COLON, Q_MINUS};
            for (int i = 0; i < 7; ++i) {
                if (i > 0)
                    expect(separators[i - 1]);
                v[i] = int(i64(expect(Q_NUMBER)));
            }
            qzt.appendDateTime(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
            break;
        }
        case Q_BSTS: {
            take();
            expect(Q_EQUAL);
            // From here on each entry's time is added to this base by getFinalTimestamp.
            qzt.setBasicTimestamp(i64(expect(Q_NUMBER)));
            break;
        }
        default: syntaxError();
        }
        qzt.removeCsolvedAst();
    }

    // A line of time, channel and a frame, an error frame or statistics.
    void entry()
    {
        // run() only calls this on a Q_NUMBER, so time is a number node; the token after the
        // channel decides the kind of line.
        TAst const* time = take().value;
        RToken const channel = take();
        if (channel.kind != Q_NUMBER)
            syntaxError();
        switch (peekKind()) {
        case Q_STD_ID:
        case Q_EXT_ID: frame(time, channel.value); break;
        case Q_ERROR:
            take();
            errorFrame(time, channel.value);
            break;
        case Q_STATISTICS:
            take();
            statistics(time, channel.value);
            break;
        default: syntaxError();
        }
    }

    void frame(TAst const* time, TAst const* channel)
    {
        RToken const id = take();
        TAstCANid const* canId = newAstCANid(id.kind == Q_EXT_ID, as<TAstNum_uintval>(id.value), &qzt);
        TAstMsgDrct const* direction = as<TAstMsgDrct>(expect(Q_DIRECTION));
        // The length scans as Q_BYTE, not Q_NUMBER, because the identifier before it opened a byte
        // area.
        TAst const* length = expect(Q_BYTE);
        expect(Q_COMMA);
        TAstByteArray const* data;
        // A comma right after the length's comma means no data; the array then starts at the
        // length's node with no bytes in it.
        if (peekKind() == Q_COMMA) {
            take();
            data = newAstByteArray(as<TAstAtLex>(length), &qzt);
        } else {
            data = byteList();
            expect(Q_COMMA);
        }
        TAstByteArray const* options = byteList();

        checkChannel(channel);
        // The line's time counts also when the line is left out: the base
        // moves on by it, and a file's first entry is where its head is.
        qint64 const stamp = qzt.getFinalTimestamp(i64(time));
        if (canId->isBeyondKind()) {
            qzt.leaveOutIdentifier(canId);
            qzt.removeCsolvedAst();
            return;
        }
        NS_Pandrel::TBscanRawpack f;
        f.timestamp = stamp;
        f.channel = quint8(i64(channel) - 1);
        f.id = canId->getIDVal();
        f.extended = canId->isExtended();
        f.direction = direction->isRx() ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        qint64 const dlc = i64(length);
        // Negative lengths store 0 and anything above 8 stores 8.
        f.dlc = dlc < 0 ? 0 : (dlc > 8 ? 8 : int(dlc));
        f.data = data->getByteArray(true);
        NS_Pandrel::TCANBytes const opt = options->getByteArray(true);
        // Only the first two option bytes are stored.
        f.opt1 = opt[0];
        f.opt2 = opt[1];
        qzt.appendRawpack(std::move(f));
        qzt.removeCsolvedAst();
    }

    // Reads one or more Q_BYTE tokens into an array placed at the first; it stops at the first
    // token of another kind, which it leaves unread.
    TAstByteArray* byteList()
    {
        TAst const* first = expect(Q_BYTE);
        TAstByteArray* list = newAstByteArray(as<TAstAtLex>(first), &qzt);
        appendToAstByteArray(as<TAstNum_uintval>(first), list, &qzt);
        while (peekKind() == Q_BYTE)
            appendToAstByteArray(as<TAstNum_uintval>(take().value), list, &qzt);
        return list;
    }

    TAst const* keyValue(int key)
    {
        expect(key);
        expect(Q_EQUAL);
        return expect(Q_NUMBER);
    }

    void errorFrame(TAst const* time, TAst const* channel)
    {
        TAstMsgDrct const* direction = as<TAstMsgDrct>(expect(Q_DIRECTION));
        // The error kind's value is the table's digit, so "crc" stores lec 6 and "invalid" 0.
        TAst const* kind = expect(Q_ERROR_KIND);
        TAst const* rec = keyValue(Q_REC);
        TAst const* tec = keyValue(Q_TEC);
        TAst const* ep = keyValue(Q_EP);
        TAst const* bo = keyValue(Q_BO);

        checkChannel(channel);
        NS_Pandrel::RBscanErrpack e;
        e.timestamp = qzt.getFinalTimestamp(i64(time));
        e.channel = qint32(i64(channel) - 1);
        // rx stores 0 and tx 1.
        e.direction = direction->isRx() ? 0 : 1;
        e.lec = quint8(i64(kind));
        e.rec = quint8(i64(rec));
        e.tec = quint8(i64(tec));
        // Any positive value sets the flag; zero or a negative value clears it.
        e.ep = i64(ep) > 0 ? 1 : 0;
        e.bo = i64(bo) > 0 ? 1 : 0;
        qzt.appendErrpack(e);
        qzt.removeCsolvedAst();
    }

    void statistics(TAst const* time, TAst const* channel)
    {
        TAst const* srx = keyValue(Q_SRX);
        TAst const* stx = keyValue(Q_STX);
        TAst const* erx = keyValue(Q_ERX);
        TAst const* etx = keyValue(Q_ETX);
        TAst const* err = keyValue(Q_ERR);
        qint64 rec = 0;
        qint64 tec = 0;
        // rec and tec come as a pair and only when rec follows err; without them both stay 0.
        if (peekKind() == Q_REC) {
            rec = i64(keyValue(Q_REC));
            tec = i64(keyValue(Q_TEC));
        }
        TAst const* ep = keyValue(Q_EP);
        TAst const* bo = keyValue(Q_BO);
        TAst const* percent = expect(Q_PERCENT);

        checkChannel(channel);
        NS_Pandrel::RBscanBusinfoChannel s;
        s.timestamp = qzt.getFinalTimestamp(i64(time));
        s.channel = qint32(i64(channel) - 1);
        s.srx = qint32(i64(srx));
        s.stx = qint32(i64(stx));
        s.erx = qint32(i64(erx));
        s.etx = qint32(i64(etx));
        s.err = qint32(i64(err));
        s.rec = quint8(rec);
        s.tec = quint8(tec);
        // Unlike errorFrame, any non-zero value sets the flag here, a negative one included.
        s.ep = i64(ep) != 0 ? 1 : 0;
        s.bo = i64(bo) != 0 ? 1 : 0;
        qint64 const load = i64(percent);
        // The load is kept in 0..100, so "130%" stores 100.
        s.load = load < 0 ? 0 : (load > 100 ? 100 : int(load));
        qzt.appendCstatistics(s);
        qzt.removeCsolvedAst();
    }

    // Channels are written from 1; what does not name one of the 256 a
    // record can carry is refused at its token.
    void checkChannel(TAst const* channel)
    {
        // Examples: 0 and 257 are refused, 1 and 256 kept; records store the value less one.
        qint64 const value = i64(channel);
        if (value < 1 || value > 256)
            errorAt(channel->getTkRow(), channel->getTkCol());
    }

    TQZTFormat& qzt;
};

} // namespace
} // namespace N_LogScan

using namespace N_LogScan;

// basicTimestamp -1 means no bsts line has been seen, so each entry's time is used as it stands.
TQZTFormat::TQZTFormat()
    : scanner(nullptr)
    , basicTimestamp(-1)
    , firstRead(false)
    , firstStamp(0)
{
}

TQZTFormat::~TQZTFormat()
{
    delete scanner;
}

// State from a previous file is reset and a new scanner made on each call, so one reader can
// process several files in turn; the result is that of run(), 0 when the input ends.
int TQZTFormat::process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                        TLoadNotifyForward* notify)
{
    basicTimestamp = -1;
    firstRead = false;
    firstStamp = 0;
    initLogProcess(record, keepNonFrames, file, notify);
    delete scanner;
    scanner = new TQztScanner(*this);
    TQztParser parser(*this, *scanner);
    RTextModeGuard const textMode(*this);
    return parser.run();
}

// Needs the scanner that process() makes; before the first process() it is null.
int TQZTFormat::bsn_next_token(YYSTYPE* value, YYLTYPE* location)
{
    RToken tok;
    scanner->next(tok);
    *value = tok.value;
    *location = tok.loc;
    return tok.kind;
}

// Without a base, the entry's own time is the stamp; with a base of 1000, times 5 then 7 give 1005
// then 1012. Each call moves the base, so each entry calls it once. The first stamp given is kept
// as firstStamp.
qint64 TQZTFormat::getFinalTimestamp(qint64 delta)
{
    qint64 stamp = delta;
    if (basicTimestamp >= 0) {
        // Adding as unsigned makes an overflow wrap rather than be signed overflow.
        basicTimestamp = qint64(quint64(basicTimestamp) + quint64(delta)); // wraps, never traps
        stamp = basicTimestamp;
    }
    if (!firstRead) {
        firstRead = true;
        firstStamp = stamp;
    }
    return stamp;
}

} // namespace NS_Gantrel
