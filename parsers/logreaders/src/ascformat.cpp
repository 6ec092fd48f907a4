#include <gantrel/ascformat.h>
#include <gantrel/logast.h>

#include "logscan_p.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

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

// ---- the log's start: "date" and "Begin Triggerblock" lines

struct RHeadDate
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// The words of a line up to its line feed.
QList<QByteArray> wordsOf(char const* text, int size)
{
    QList<QByteArray> words;
    int i = 0;
    while (i < size) {
        while (i < size && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        int const from = i;
        while (i < size && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > from)
            words.append(QByteArray(text + from, i - from));
    }
    return words;
}

// Month names as logs write them: English, and German as German
// installations of the other tools write them, March with its "ä" in UTF-8
// or in Latin-1 (a line that is no UTF-8 reaches the reader with each such
// byte as U+FFFD). Only ASCII letters are lowered: the bytes of the "ä"
// stay as they are.
int monthOf(QByteArray const& word)
{
    static char const* const names[][4] = {
        {"jan", "jan", "jan", "jan"}, {"feb", "feb", "feb", "feb"}, {"mar", "m\xc3\xa4r", "m\xef\xbf\xbdr", "mrz"},
        {"apr", "apr", "apr", "apr"}, {"may", "mai", "mai", "mai"}, {"jun", "jun", "jun", "jun"},
        {"jul", "jul", "jul", "jul"}, {"aug", "aug", "aug", "aug"}, {"sep", "sep", "sep", "sep"},
        {"oct", "okt", "okt", "okt"}, {"nov", "nov", "nov", "nov"}, {"dec", "dez", "dez", "dez"},
    };
    QByteArray lower = word;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (int m = 0; m < 12; ++m)
        for (char const* name : names[m])
            if (lower == name)
                return m + 1;
    return 0;
}

bool numberOf(QByteArray const& word, int low, int high, int& out)
{
    bool ok = false;
    int const value = word.toInt(&ok, 10);
    if (!ok || value < low || value > high || word.startsWith('+') || word.startsWith('-'))
        return false;
    out = value;
    return true;
}

// "[weekday] month day h:m:s[.fraction] [am|pm] year", the weekday in any
// language; the fraction is a decimal fraction of the second.
bool parseHeadDate(QList<QByteArray> const& words, RHeadDate& date)
{
    int i = 0;
    if (i < words.size() && monthOf(words.at(i)) == 0)
        ++i; // the weekday
    if (words.size() - i < 4 || (date.month = monthOf(words.at(i))) == 0 || !numberOf(words.at(i + 1), 1, 31, date.day))
        return false;
    QList<QByteArray> const clock = words.at(i + 2).split(':');
    if (clock.size() != 3)
        return false;
    QList<QByteArray> const seconds = clock.at(2).split('.');
    if (seconds.size() > 2 || !numberOf(clock.at(0), 0, 23, date.hour) || !numberOf(clock.at(1), 0, 59, date.minute) ||
        !numberOf(seconds.at(0), 0, 59, date.second))
        return false;
    if (seconds.size() == 2) {
        QByteArray const fraction = (seconds.at(1) + "00").left(3);
        if (seconds.at(1).isEmpty() ||
            !std::all_of(seconds.at(1).cbegin(), seconds.at(1).cend(), [](char c) { return isDigit(uchar(c)); }))
            return false;
        date.msec = fraction.toInt();
    }
    int next = i + 3;
    QByteArray const half = words.at(next).toLower();
    if (half == "am" || half == "pm") {
        if (date.hour < 1 || date.hour > 12)
            return false;
        date.hour = date.hour % 12 + (half == "pm" ? 12 : 0);
        ++next;
    }
    return next == words.size() - 1 && numberOf(words.at(next), 1, 9999, date.year) &&
           QDate(date.year, date.month, date.day).isValid();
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
            case Base:
            case TimestampsWord:
            case TimestampsMode:
                // A header or frame word that the line does not hold: the
                // line ends the wait (hexadecimal and absolute stay).
                if (c == '\n') {
                    state = Normal;
                    break;
                }
                if (waiting(tok, c))
                    return;
                break;
            }
        }
    }

    int place() const { return cur.place(); }
    int lineNumber() const { return cur.line; }
    void skipToLineEnd() { cur.skipToLineEnd(); }
    bool nextLine() { return cur.nextLine(); }

private:
    // The waiting states; true with a token.
    bool waiting(RToken& tok, int c)
    {
        switch (state) {
        case DirectionWait:
            if (isLetter(c)) {
                tok.value = direction;
                cur.advance(1);
                state = Normal;
                if (c == 'r') {
                    direction->setRemote(true);
                    give(tok, A_REMOTE);
                    return true;
                }
                give(tok, A_DIRECTION);
                return true;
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
        default: break;
        }
        return false;
    }

    void give(RToken& tok, int kind)
    {
        tok.kind = kind;
        last = tok.loc;
    }

    // A byte of its line the waiting states do not use.
    void passOver(int) { cur.advance(1); }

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

    // "##" and the rest of the line up to its line feed.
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
            if ((sameWord("date", text, bestLen) || sameWord("Begin", text, bestLen)) && firstOnLine(text))
                headDate(row, text[0] == 'd', text + bestLen);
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

    // The log's start, from a "date" line (the measurement's start, the
    // moment of time 0) or, in its place, from the first "Begin
    // Triggerblock" line, as loggers that write the date line when the file
    // is made give the start there. The rest of the line is whole in the
    // line buffer. A date line the reader cannot read leaves the start as
    // it was, with a warning.
    void headDate(int row, bool dateLine, char const* rest)
    {
        char const* const line = reader.currentLine();
        int size = 0;
        int const end = reader.lineSize();
        while (rest + size < line + end && rest[size] != '\n')
            ++size;
        QList<QByteArray> words = wordsOf(rest, size);
        if (!dateLine) {
            if (words.isEmpty() || words.first().toLower() != "triggerblock" || triggerDate)
                return;
            words.removeFirst();
        }
        RHeadDate d;
        if (!parseHeadDate(words, d)) {
            if (dateLine)
                reader.warnOnce(QStringLiteral("date"),
                                QCoreApplication::translate("NS_Gantrel::TASCFormat",
                                                            "line %1: the date \"%2\" is not read: the log's start "
                                                            "is the time of loading")
                                    .arg(row + 1)
                                    .arg(QString::fromUtf8(QByteArray(rest, size).trimmed().left(60))));
            return;
        }
        if (dateLine && triggerDate)
            return;
        triggerDate = !dateLine;
        reader.appendDateTime(d.year, d.month, d.day, d.hour, d.minute, d.second, d.msec);
    }

    bool firstOnLine(char const* text) const
    {
        for (char const* c = reader.currentLine(); c < text; ++c)
            if (*c != ' ' && *c != '\t')
                return false;
        return true;
    }

    TASCFormat& reader;
    TLineCursor cur;
    bool& hexFormat;
    bool& absolute;
    bool triggerDate = false; // the start came from a "Begin Triggerblock" line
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
        // The end of the "date" line; a fragment cut from a longer log has
        // no header and starts with its entries.
        if (peekKind() == A_EOL)
            take();
        for (;;) {
            switch (peekKind()) {
            case A_END: finish(); return 0;
            case A_EOL: take(); break;
            case A_USER_TEXT: userText(); break;
            default:
                if (peekKind() != A_FLOAT ||
                    !directLines([this](char const* text, int size) { return frameLine(text, size); }))
                    line();
                break;
            }
        }
    }

private:
    static QString tr(char const* text) { return QCoreApplication::translate("NS_Gantrel::TASCFormat", text); }

    // A data frame line as the writers give it, read at once (TLineShape);
    // false leaves the line to line().
    bool frameLine(char const* text, int size)
    {
        TLineShape s(text, size);
        int const base = asc.hexFormat ? 16 : 10;
        quint64 value = 0;
        quint64 channel = 0;
        quint64 id = 0;
        quint64 dlc = 0;
        s.optBlanks();
        char const* const time = s.at();
        if (!s.dec(18, value) || !s.lit('.') || !s.dec(40, value))
            return false;
        int const timeSize = int(s.at() - time);
        if (!s.blanks() || !s.dec(3, channel) || !s.blanks() || channel < 1 || channel > 256)
            return false;
        bool const extended = s.numberWith(base, 'x', 8, id);
        if ((!extended && !s.number(base, base == 16 ? 8 : 10, id)) || id > (extended ? 0x1FFFFFFFu : 0x7FFu) ||
            !s.blanks())
            return false;
        bool const rx = s.word2("Rx");
        if ((!rx && !s.word2("Tx")) || !s.blanks() || !s.lit('d') || !s.blanks() || !s.number(base, 2, dlc))
            return false;
        int const wanted = dlc > 8 ? 8 : int(dlc);
        s.optBlanks();
        TLineBytes data;
        if (!data.read(s, base) || !s.atEnd() || data.size() < wanted)
            return false;

        NS_Pandrel::TBscanRawpack f;
        f.id = quint32(id);
        f.channel = quint8(channel - 1);
        f.timestamp = timeOf(time, timeSize);
        f.extended = extended;
        f.direction = rx ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        f.dlc = wanted;
        f.data = data.fixed8();
        asc.appendRawpack(std::move(f));
        return true;
    }

    // One entry; a line the reader does not know is skipped with one
    // warning per kind, and reading goes on with the next line. The last
    // line, when it has no line end, is where the file was cut.
    void line()
    {
        int const row = peek().loc.first_line;
        syntaxFault = false;
        try {
            if (peekKind() != A_FLOAT)
                syntaxError();
            entry();
        } catch (QString const&) {
            if (!syntaxFault)
                throw; // a file too large
            skipLine(row, kindOfLine(row));
        }
    }

    void skipLine(int row, QString const& kind)
    {
        skipRest(row); // unless the failure showed at the next line
        if (isCutAt(row))
            asc.setCutShort();
        else
            asc.warnOnce(kind,
                         tr("line %1: lines of the kind \"%2\" are not read, they are skipped").arg(row).arg(kind));
        asc.removeCsolvedAst();
    }

    // The line, whose rest is passed over, is the input's last and has no
    // line end: a line cut there.
    bool isCutAt(int row) { return peekKind() == A_END && asc.unendedLine() == row; }

    // The word that names what a line holds: the first one after its time
    // and channel; "incomplete line" when the line ended before it.
    QString kindOfLine(int row)
    {
        if (peekKind() == A_END || peek().loc.first_line != row)
            return QStringLiteral("incomplete line");
        char const* text = asc.currentLine();
        int const size = asc.lineSize();
        int i = 0;
        auto blanks = [&] {
            while (i < size && (text[i] == ' ' || text[i] == '\t'))
                ++i;
        };
        auto word = [&] {
            int const from = i;
            while (i < size && text[i] != ' ' && text[i] != '\t' && text[i] != '\n')
                ++i;
            return QByteArray(text + from, i - from);
        };
        auto isNumber = [](QByteArray const& w) {
            return !w.isEmpty() &&
                   std::all_of(w.cbegin(), w.cend(), [](char c) { return isDigit(uchar(c)) || c == '.'; });
        };
        blanks();
        QByteArray kind = word();
        for (int k = 0; k < 3 && isNumber(kind); ++k) { // time, channel, identifier
            blanks();
            kind = word();
        }
        return kind.isEmpty() ? QStringLiteral("incomplete line") : QString::fromUtf8(kind.left(40));
    }

    void finish()
    {
        if (remoteFrames > 0)
            asc.warnOnce(QStringLiteral("remote"),
                         tr("%1 remote frames are not read: the log record holds no remote frames").arg(remoteFrames));
    }

    void userText()
    {
        TAstTextual const* text = as<TAstTextual>(take().value);
        asc.appendUserTextual(userTextOf(text->getBytes()));
        asc.removeCsolvedAst();
    }

    void entry()
    {
        int const row = peek().loc.first_line;
        TAst const* time = take().value;
        if (peekKind() == A_KEYWORD) {
            // CAN FD frames have no place in the record.
            int const end = scanner.place();
            if (end >= 5 && std::memcmp(asc.currentLine() + end - 5, "CANFD", 5) == 0)
                asc.warnOnce(QStringLiteral("CANFD"),
                             tr("line %1: CAN FD frames are not read, they are skipped").arg(row));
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
            errorFrame(row, time, channel);
            break;
        case A_HEX: {
            TAst const* number = take().value;
            frame(row, time, channel, newAstCANid(false, as<TAstNum_uintval>(number), &asc));
            break;
        }
        case A_EXT_ID: frame(row, time, channel, as<TAstCANid>(take().value)); break;
        default: syntaxError();
        }
    }

    // The channel index of a line (channels are written from 1, in decimal
    // whatever the base), or -1 for one the record cannot carry.
    int channelIndex(TAst const* channel) const
    {
        qint64 const index = as<TAstNum_uintval>(channel)->value_AsHEX(false) - 1;
        return index >= 0 && index <= 255 ? int(index) : -1;
    }

    qint64 timeOf(TAst const* time)
    {
        TTokText const& text = as<TAstNumVal>(time)->getText();
        return timeOf(text.data(), text.size());
    }

    qint64 timeOf(char const* text, int size)
    {
        qint64 micros = secondsTextToMicros(text, size);
        if (!asc.absoluteTimestamps) {
            micros = qint64(quint64(micros) + quint64(asc.runningTimestamp));
            asc.runningTimestamp = micros;
        }
        return micros;
    }

    void frame(int row, TAst const* time, TAst const* channel, TAstCANid const* id)
    {
        if (peekKind() != A_DIRECTION && peekKind() != A_REMOTE)
            syntaxError(); // the look-ahead may open the next line
        RToken const drct = take();
        if (drct.kind == A_REMOTE) {
            // A remote frame carries no data, and the record has no place
            // for one: counted and left out.
            if (peekKind() == A_HEX)
                take();
            ++remoteFrames;
            timeOf(time);
            asc.removeCsolvedAst();
            return;
        }
        TAst const* length = expect(A_HEX);
        // The data bytes; a frame of length 0 has none.
        TAstByteArray* bytes = newAstByteArray(as<TAstAtLex>(length), &asc);
        while (peekKind() == A_HEX)
            appendToAstByteArray(as<TAstNum_uintval>(take().value), bytes, &asc);

        bool const hex = asc.hexFormat;
        qint64 const dlc = as<TAstNum_uintval>(length)->value_AsHEX(hex);
        int const wanted = dlc < 0 ? 0 : (dlc > 8 ? 8 : int(dlc));
        qint64 const stamp = timeOf(time);
        if (bytes->count() < wanted) {
            // Never made up: a line short of its data is left out; the last
            // line without a line end was cut there.
            if (isCutAt(row))
                asc.setCutShort();
            else
                asc.warnOnce(QStringLiteral("short frame"),
                             tr("line %1: a frame with fewer data bytes than its length is skipped").arg(row));
            asc.removeCsolvedAst();
            return;
        }
        if (bytes->count() > 8)
            asc.warnOnce(
                QStringLiteral("long frame"),
                tr("line %1: a frame lists more than 8 data bytes; those after the eighth are dropped").arg(row));
        int const index = channelIndex(channel);
        if (index < 0 || id->isBeyondKind_AsHEX(hex)) {
            if (index < 0)
                asc.warnOnce(QStringLiteral("channel"),
                             tr("line %1: frames of channels above 256 are skipped").arg(row));
            else
                asc.leaveOutIdentifier(id);
            asc.removeCsolvedAst();
            return;
        }
        TAstMsgDrct const* direction = as<TAstMsgDrct>(drct.value);
        NS_Pandrel::TBscanRawpack f;
        f.id = id->getIDVal_AsHEX(hex);
        f.channel = quint8(index);
        f.timestamp = stamp;
        f.extended = id->isExtended();
        f.direction = direction->isRx() ? NS_Pandrel::CANMSG_DRCT_RX : NS_Pandrel::CANMSG_DRCT_TX;
        f.dlc = wanted;
        f.data = bytes->getByteArray_AsHHX(hex, true);
        asc.appendRawpack(std::move(f));
        asc.removeCsolvedAst();
    }

    // "Statistic: D n R n XD n XR n E n O n B n%": the figures the record
    // holds are the data frames (standard, extended), the error frames and
    // the load; remote and overload frames have no place there.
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
        qint64 const stamp = timeOf(time);
        if (index < 0) {
            asc.removeCsolvedAst();
            return;
        }
        auto figure = [&symbols](int at) {
            qint64 const v = as<TAstNum_uintval>(symbols[at])->value_AsHEX(false);
            return qint32(qBound<qint64>(0, v, INT_MAX));
        };
        NS_Pandrel::RBscanBusinfoChannel s;
        s.channel = index;
        s.timestamp = stamp;
        s.srx = figure(6);
        s.erx = figure(10);
        s.err = figure(14);
        double const load = as<TAstNumVal>(symbols[18])->getValue_f64();
        s.load = load < 0 ? 0 : (load >= 100 ? 100 : int(load));
        asc.appendCstatistics(s);
        asc.removeCsolvedAst();
    }

    // "ErrorFrame", optionally followed by "ECC:" and the error capture
    // byte in binary digits, as the suite's ASC save writes it.
    void errorFrame(int row, TAst const* time, TAst const* channel)
    {
        NS_Pandrel::RBscanErrpack e;
        e.timestamp = timeOf(time);
        if (onRow(row, A_HEX) && isText(as<TAstNumVal>(peek().value)->getText(), "ECC")) {
            take();
            if (onRow(row, A_COLON)) {
                take();
                qint64 ecc = 0;
                if (onRow(row, A_HEX)) {
                    TTokText const& bits = as<TAstNumVal>(take().value)->getText();
                    if (parseInteger(bits.data(), bits.size(), 2, ecc) && ecc >= 0 && ecc <= 0xFF) {
                        static quint8 const lecOfCode[] = {4, 2, 1, 0}; // bit, form, stuff, other
                        e.lec = lecOfCode[ecc >> 6];
                        e.direction = (ecc & 0x20) ? 1 : 0;
                    }
                }
            }
        }
        skipRest(row);
        int const index = channelIndex(channel);
        if (index >= 0) {
            e.channel = index;
            asc.appendErrpack(e);
        }
        asc.removeCsolvedAst();
    }

    // The look-ahead is of the kind and still in the line.
    bool onRow(int row, int kind) { return peekKind() == kind && peek().loc.first_line == row; }

    // Passes over the rest of the line, unless the look-ahead has already
    // left it.
    void skipRest(int row)
    {
        if (peekKind() != A_END && peek().loc.first_line == row) {
            skiplex(&asc, scanner.place());
            take();
        }
    }

    static bool isText(TTokText const& text, char const* word)
    {
        return text.size() == int(std::strlen(word)) && std::memcmp(text.data(), word, size_t(text.size())) == 0;
    }

    TASCFormat& asc;
    qint64 remoteFrames = 0;
};

} // namespace N_LogScan

using namespace N_LogScan;

TASCFormat::TASCFormat()
    : scanner(nullptr)
    , hexFormat(true)
    , absoluteTimestamps(true)
    , runningTimestamp(0)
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
    scanner = new TAscScanner(*this, hexFormat, absoluteTimestamps);
    TAscParser parser(*this, *scanner);
    RTextModeGuard const textMode(*this);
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
