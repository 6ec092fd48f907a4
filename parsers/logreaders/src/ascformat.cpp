#include <gantrel/ascformat.h>
#include <gantrel/logast.h>

#include "logscan_p.h"

#include <utility>

#include <cstring>

namespace NS_Gantrel {
namespace N_LogScan {

namespace {

enum EAscToken {
    A_END = 0,
    A_EOL,
    A_EXT_ID,
    A_FLOAT,
    A_HEX,
    A_KEYWORD,
    A_PERCENT,
    A_EQUAL,
    A_COLON,
    A_DIRECTION,
    A_REMOTE, // the direction of a remote frame
    A_STATISTIC,
    A_ERRORFRAME,
    A_WORD,
    A_USER_TEXT, // "##" and the rest of its line, as the log savers write user texts
};

enum EAscState { Normal, SkipLine, DirectionWait, Base, TimestampsWord, TimestampsMode };

// Words that make the scanner skip the rest of their line.
char const* const skipWords[] = {"J1939TP", "FirstFrame", "Begin", "End", "date", "no", "Length", "internal"};

// Event words: the grammar skips the line from them on. CAN FD frames and
// CAN FD error frames ("CANFD") are events of this kind here.
char const* const eventWords[] = {"Start",  "G",        "TFS",       "log",     "Log",
                                  "Int_Ev", "Float_Ev", "String_Ev", "Data_Ev", "TriggerEvent",
                                  "SV",     "Comment",  "GPS",       "CAN",     "CANFD"};

bool sameWord(char const* word, char const* text, int size)
{
    return int(std::strlen(word)) == size && std::memcmp(word, text, size_t(size)) == 0;
}

template <size_t N>
bool inList(char const* const (&list)[N], char const* text, int size)
{
    for (char const* word : list)
        if (sameWord(word, text, size))
            return true;
    return false;
}

} // namespace

class TAscScanner
{
public:
    explicit TAscScanner(TASCFormat& reader, bool& hexFormat, bool& absolute)
        : reader(reader)
        , cur(reader)
        , hexFormat(hexFormat)
        , absolute(absolute)
    {
    }

    void next(RToken& tok)
    {
        for (;;) {
            int c = cur.at(0);
            if (c == ' ' || c == '\t') {
                cur.advance(cur.blankRun());
                c = cur.at(0);
            }
            if (c == EndOfInput) {
                tok.kind = A_END;
                tok.value = nullptr;
                tok.loc = last;
                return;
            }
            tok.value = nullptr;
            tok.loc = YYLTYPE{cur.line, cur.column, cur.line, cur.column};
            switch (state) {
            case Normal:
                if (normal(tok, c))
                    return;
                break;
            case SkipLine: {
                if (c == '\n') {
                    cur.newline();
                    state = Normal;
                    return give(tok, A_EOL);
                }
                int n = 1;
                for (int d = cur.at(n); d != '\n' && d >= 0 && d < BeyondLine; d = cur.at(n))
                    ++n;
                cur.advance(n);
                break;
            }
            case DirectionWait:
                if (isLetter(c)) {
                    tok.value = direction;
                    cur.advance(1);
                    state = Normal;
                    if (c == 'r') {
                        direction->setRemote(true);
                        return give(tok, A_REMOTE);
                    }
                    return give(tok, A_DIRECTION);
                }
                passOver(c);
                break;
            case Base:
                if (cur.literal(0, "dec") || cur.literal(0, "hex")) {
                    hexFormat = c == 'h'; // asc_set_hexformat
                    cur.advance(3);
                    state = TimestampsWord;
                } else {
                    passOver(c);
                }
                break;
            case TimestampsWord:
                if (cur.literal(0, "timestamps")) {
                    cur.advance(10);
                    state = TimestampsMode;
                } else {
                    passOver(c);
                }
                break;
            case TimestampsMode:
                if (cur.literal(0, "absolute") || cur.literal(0, "relative")) {
                    absolute = c == 'a'; // asc_set_tsabs
                    cur.advance(8);
                    state = Normal;
                } else {
                    passOver(c);
                }
                break;
            }
        }
    }

    int place() const { return cur.place(); }

private:
    void give(RToken& tok, int kind)
    {
        tok.kind = kind;
        last = tok.loc;
    }

    // A byte the waiting states do not use; their line feeds are not counted.
    void passOver(int c)
    {
        if (c == '\n')
            cur.newline(false);
        else
            cur.advance(1);
    }

    // Returns true with a token; false when the text was skipped.
    bool normal(RToken& tok, int c)
    {
        switch (c) {
        case '\n': cur.newline(); return false;
        case '%':
            cur.advance(1);
            give(tok, A_PERCENT);
            return true;
        case '=':
            cur.advance(1);
            give(tok, A_EQUAL);
            return true;
        case ':':
            cur.advance(1);
            give(tok, A_COLON);
            return true;
        case '#':
            if (cur.at(1) == '#') {
                userText(tok);
                return true;
            }
            cur.advance(1);
            return false;
        case '/':
            if (cur.at(1) == '/') {
                cur.advance(2);
                state = SkipLine;
            } else {
                cur.advance(1);
            }
            return false;
        default: break;
        }
        if (!isWordChar(c)) {
            cur.advance(1);
            return false;
        }
        return word(tok, c);
    }

    // "##" and the rest of the line up to its line feed, kept unchanged as
    // the own text log's reader keeps its user texts.
    void userText(RToken& tok)
    {
        TAstTextual* text = newAstTextual(cur.row(), cur.column, &reader);
        cur.advance(2);
        int n = 0;
        while (cur.at(n) != '\n' && cur.at(n) != EndOfInput)
            ++n;
        appendToAstTextual(cur.text(), n, text);
        cur.advance(n);
        tok.value = text;
        give(tok, A_USER_TEXT);
    }

    bool word(RToken& tok, int first)
    {
        TLineCursor::RRun const digits = cur.wordRunDigits();
        int const run = digits.length;
        int const hex = digits.hex;
        int const dec = digits.dec;
        char const* text = cur.text();
        bool const letterStart = isLetter(first) || first == '_';

        enum { Skip = 100, BaseWord }; // no token: the scanner changes state
        int bestLen = 0;
        int bestKind = A_END;
        auto offer = [&](int length, int kind) {
            if (length > bestLen) {
                bestLen = length;
                bestKind = kind;
            }
        };
        if (hex >= 1 && hex < run && text[hex] == 'x')
            offer(hex + 1, A_EXT_ID);
        if (dec == run && cur.at(run) == '.' && isDigit(cur.at(run + 1))) {
            int n = run + 1;
            while (isDigit(cur.at(n)))
                ++n;
            offer(n, A_FLOAT);
        }
        if (hex >= 1)
            offer(hex, A_HEX);
        if (letterStart) {
            if (inList(skipWords, text, run))
                offer(run, Skip);
            else if (sameWord("base", text, run))
                offer(run, BaseWord);
            if (inList(eventWords, text, run))
                offer(run, A_KEYWORD);
            if (sameWord("GPS", text, run) && cur.literal(run, "-Device"))
                offer(run + 7, A_KEYWORD);
            if (sameWord("Rx", text, run) || sameWord("Tx", text, run))
                offer(run, A_DIRECTION);
            if (sameWord("Statistic", text, run))
                offer(run, A_STATISTIC);
            if (sameWord("ErrorFrame", text, run))
                offer(run, A_ERRORFRAME);
        }
        if (letterStart)
            offer(run, A_WORD);

        text = cur.text();
        int const row = cur.row();
        int const col = cur.column;
        switch (bestKind) {
        case Skip:
            cur.advance(bestLen);
            state = SkipLine;
            return false;
        case BaseWord:
            cur.advance(bestLen);
            state = Base;
            return false;
        case A_DIRECTION:
            direction = newAstMsgDrct(row, col, text[0] == 'R', &reader);
            cur.advance(bestLen);
            state = DirectionWait;
            return false;
        case A_EXT_ID: {
            TAstNum_uintval_hex* number = newAstNum_uintval_hex(row, col, text, bestLen - 1, &reader);
            tok.value = newAstCANid(true, number, &reader);
            break;
        }
        case A_FLOAT: tok.value = newAstNum_fltval(row, col, text, bestLen, &reader); break;
        case A_HEX: tok.value = newAstNum_uintval_hex(row, col, text, bestLen, &reader); break;
        case A_WORD: tok.value = newAstFlag(row, col, text, bestLen, &reader); break;
        default: break; // keywords carry no value
        }
        cur.advance(bestLen);
        give(tok, bestKind);
        return true;
    }

    TASCFormat& reader;
    TLineCursor cur;
    bool& hexFormat;
    bool& absolute;
    EAscState state = Normal;
    TAstMsgDrct* direction = nullptr;
    YYLTYPE last{1, 1, 1, 1};
};

namespace {

template <class T>
T const* as(TAst const* node)
{
    return static_cast<T const*>(node);
}

} // namespace

class TAscParser : public TParserBase<TAscScanner>
{
public:
    TAscParser(TASCFormat& reader, TAscScanner& scanner)
        : TParserBase(reader, scanner, "NS_Gantrel::TASCFormat")
        , asc(reader)
    {
    }

    int run()
    {
        expect(A_EOL);
        for (;;) {
            switch (peekKind()) {
            case A_END: return 0;
            case A_EOL: take(); break;
            case A_FLOAT: entry(); break;
            case A_USER_TEXT: userText(); break;
            default: syntaxError();
            }
        }
    }

private:
    void userText()
    {
        TAstTextual const* text = as<TAstTextual>(take().value);
        asc.appendUserTextual(QString::fromUtf8(text->getBytes()));
        asc.removeCsolvedAst();
    }

    void entry()
    {
        TAst const* time = take().value;
        if (peekKind() == A_KEYWORD) {
            take();
            skiplex(&asc, scanner.place());
            asc.removeCsolvedAst();
            return;
        }
        TAst const* channel = expect(A_HEX);
        switch (peekKind()) {
        case A_STATISTIC:
            take();
            statistic(time, channel);
            break;
        case A_ERRORFRAME:
            take();
            errorFrame(channel);
            skiplex(&asc, scanner.place());
            asc.removeCsolvedAst();
            break;
        case A_HEX: {
            TAst const* number = take().value;
            frame(time, channel, newAstCANid(false, as<TAstNum_uintval>(number), &asc));
            break;
        }
        case A_EXT_ID: frame(time, channel, as<TAstCANid>(take().value)); break;
        default: syntaxError();
        }
    }

    // The channel index (0 or 1) of a line, or -1 for other channels.
    int channelIndex(TAst const* channel) const
    {
        qint64 const index = as<TAstNum_uintval>(channel)->value_AsHEX(asc.hexFormat) - 1;
        return index == 0 || index == 1 ? int(index) : -1;
    }

    qint64 timeOf(TAst const* time)
    {
        TTokText const& text = as<TAstNumVal>(time)->getText();
        qint64 micros = secondsTextToMicros(text.data(), text.size());
        if (!asc.absoluteTimestamps) {
            micros = qint64(quint64(micros) + quint64(asc.runningTimestamp));
            asc.runningTimestamp = micros;
        }
        return micros;
    }

    void frame(TAst const* time, TAst const* channel, TAstCANid const* id)
    {
        RToken const drct = take();
        if (drct.kind == A_REMOTE) {
            // A remote frame carries no data: read and left out, like
            // remote frames of binary logs.
            if (peekKind() == A_HEX)
                take();
            if (channelIndex(channel) >= 0)
                timeOf(time);
            asc.removeCsolvedAst();
            return;
        }
        if (drct.kind != A_DIRECTION)
            syntaxError();
        TAst const* length = expect(A_HEX);
        // The data bytes; a frame of length 0 has none.
        TAstByteArray* bytes = newAstByteArray(as<TAstAtLex>(length), &asc);
        while (peekKind() == A_HEX)
            appendToAstByteArray(as<TAstNum_uintval>(take().value), bytes, &asc);

        int const index = channelIndex(channel);
        if (index < 0 || id->isBeyondKind_AsHEX(asc.hexFormat)) {
            if (index >= 0)
                asc.leaveOutIdentifier(id);
            asc.removeCsolvedAst();
            return;
        }
        bool const hex = asc.hexFormat;
        TAstMsgDrct const* direction = as<TAstMsgDrct>(drct.value);
        NS_Pandrel::TBscanRawpack f;
        f.id = id->getIDVal_AsHEX(hex);
        f.channel = quint8(index);
        f.timestamp = timeOf(time);
        f.extended = id->isExtended();
        f.direction = direction->isRx() ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        qint64 const dlc = as<TAstNum_uintval>(length)->value_AsHEX(hex);
        f.dlc = dlc < 0 ? 0 : (dlc > 8 ? 8 : int(dlc));
        f.data = bytes->getByteArray_AsHHX(hex, true);
        ++asc.counts[index][(direction->isRx() ? 0 : 2) + (f.extended ? 1 : 0)];
        asc.appendRawpack(std::move(f));
        asc.removeCsolvedAst();
    }

    void statistic(TAst const* time, TAst const* channel)
    {
        expect(A_COLON);
        int const shape[] = {A_HEX, A_HEX, A_WORD, A_HEX,  A_WORD, A_HEX, A_WORD,
                             A_HEX, A_HEX, A_HEX,  A_WORD, A_HEX,  A_HEX, A_FLOAT};
        TAst const* symbols[19] = {};
        for (int i = 0; i < int(sizeof shape / sizeof shape[0]); ++i)
            symbols[5 + i] = expect(shape[i]);
        expect(A_PERCENT);

        int const index = channelIndex(channel);
        if (index < 0) {
            asc.removeCsolvedAst();
            return;
        }
        qint32* count = asc.counts[index];
        NS_Pandrel::RBscanBusinfoChannel s;
        s.channel = index;
        s.timestamp = timeOf(time);
        s.srx = count[0];
        s.erx = count[1];
        s.stx = count[2];
        s.etx = count[3];
        s.err = count[4];
        s.ep = as<TAstNum_uintval>(symbols[14])->value_AsHEX(false) != 0 ? 1 : 0;
        s.bo = as<TAstNum_uintval>(symbols[16])->value_AsHEX(false) != 0 ? 1 : 0;
        double const load = as<TAstNumVal>(symbols[18])->getValue_f64();
        s.load = load < 0 ? 0 : (load >= 100 ? 100 : int(load));
        asc.appendCstatistics(s);
        asc.removeCsolvedAst();
        std::memset(count, 0, sizeof asc.counts[index]);
    }

    void errorFrame(TAst const* channel)
    {
        int const index = channelIndex(channel);
        if (index >= 0)
            ++asc.counts[index][4];
    }

    TASCFormat& asc;
};

} // namespace N_LogScan

using namespace N_LogScan;

TASCFormat::TASCFormat()
    : scanner(nullptr)
    , hexFormat(true)
    , absoluteTimestamps(true)
    , runningTimestamp(0)
    , counts{}
{
}

TASCFormat::~TASCFormat()
{
    delete scanner;
}

int TASCFormat::process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                        TLoadNotifyForward* notify)
{
    initLogProcess(record, keepNonFrames, file, notify);
    delete scanner;
    scanner = nullptr;
    runningTimestamp = 0;
    hexFormat = true;
    absoluteTimestamps = true;
    std::memset(counts, 0, sizeof counts);
    scanner = new TAscScanner(*this, hexFormat, absoluteTimestamps);
    TAscParser parser(*this, *scanner);
    return parser.run();
}

int TASCFormat::bsn_next_token(YYSTYPE* value, YYLTYPE* location)
{
    RToken tok;
    scanner->next(tok);
    *value = tok.value;
    *location = tok.loc;
    return tok.kind;
}

} // namespace NS_Gantrel
