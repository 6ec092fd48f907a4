/*
 * Splits an in-memory UTF-8 buffer into start tags, end tags and text without copying anything.
 * Names, attributes and text are RSpans that point into the caller's QByteArray, so that array
 * must outlive the scanner and every span taken from it. next() moves one cursor through the bytes
 * and skips processing instructions, comments and whitespace outside the root. It keeps a stack of
 * open qualified names, so each end tag must close the innermost start tag. Later calls to next()
 * overwrite the attributes and the current text. Any structural problem ends the scan with T_ERROR
 * and a reason in error.
 */
#pragma once

// A small XML tokenizer over bytes in memory, for the sheet parts, where
// Qt's stream reader spends most of a large workbook's load time. It checks
// what the reader relies on (tags nest and close, attributes are quoted,
// entities are known) and refuses document type definitions; it reads
// UTF-8 only, which is what Excel's parts are written in. Element and
// attribute names are compared without their namespace prefix.

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <cstring>
#include <vector>

namespace NS_Sheet {

// A piece of the input.
struct RSpan
{
    // b points into the scanned buffer and is not owned; the bytes are not null-terminated, so n
    // is the only bound.
    char const* b = nullptr;
    int n = 0;

    bool is(char const* text) const
    {
        // Compares by exact length, so "row" matches neither "rows" nor "ro".
        int const size = int(std::strlen(text));
        return n == size && std::memcmp(b, text, size_t(size)) == 0;
    }
    // Used to match end tags against the open stack, so prefixes must agree too: "</x:row>" closes
    // only "<x:row>".
    bool operator==(RSpan const& o) const { return n == o.n && std::memcmp(b, o.b, size_t(n)) == 0; }
    // A decimal integer (with an optional sign) and nothing else.
    int toInt(bool* ok) const
    {
        // Cleared first so that every early return reports failure.
        if (ok)
            *ok = false;
        int i = 0;
        bool negative = false;
        if (i < n && (b[i] == '-' || b[i] == '+'))
            negative = b[i++] == '-';
        // An empty span or a lone sign fails here. At most ten digits pass, and 9999999999 still
        // fits the qint64 accumulator, so the loop cannot overflow.
        if (i == n || n - i > 10)
            return 0;
        qint64 value = 0;
        for (; i < n; ++i) {
            if (b[i] < '0' || b[i] > '9')
                return 0;
            value = value * 10 + (b[i] - '0');
        }
        // Ten digits can still exceed int: "2147483648" passes the length test and is refused
        // here.
        if (value > 2147483647)
            return 0;
        if (ok)
            *ok = true;
        return int(negative ? -value : value);
    }
    // fromRawData wraps the bytes without copying them for the conversion.
    double toDouble(bool* ok) const { return QByteArray::fromRawData(b, n).toDouble(ok); }
};

class TScanner
{
public:
    enum EToken { T_START, T_END, T_TEXT, T_EOF, T_ERROR };

    explicit TScanner(QByteArray const& data)
        : m_p(data.constData())
        , m_end(data.constData() + data.size())
    {
    }

    // The next token. After T_START: name, empty (an empty-element tag is
    // followed by no T_END) and the attributes; after T_END: name; after
    // T_TEXT: the text, read with appendText.
    EToken next();

    // The attribute's raw value (entities are not expected in the names and
    // numbers the reader takes from attributes); empty when absent.
    RSpan attr(char const* name) const
    {
        // A linear search in tag order, so the first attribute with that local name wins; "r:id"
        // and "id" both answer to "id".
        for (auto const& a : m_attrs) {
            if (a.first.is(name))
                return a.second;
        }
        return RSpan();
    }
    // The current text when it needs no decoding (no entity, not character
    // data); false otherwise.
    bool plainText(RSpan* out) const
    {
        // Any '&' means an entity may need resolving, so the caller must go through appendText.
        if (m_cdata || std::memchr(m_text.b, '&', size_t(m_text.n)))
            return false;
        *out = m_text;
        return true;
    }
    // Appends the current text, entities resolved; false on a bad entity.
    bool appendText(QString* out);

    RSpan name;
    bool empty = false;
    QString error;

private:
    // Records the reason and leaves m_p where the problem was found.
    EToken fail(char const* why)
    {
        error = QString::fromLatin1(why);
        return T_ERROR;
    }
    // Keeps what follows the last colon: "a:b:c" gives "c", a name without a colon is returned
    // whole, and "x:" gives an empty span.
    static RSpan local(RSpan qualified)
    {
        for (int i = qualified.n - 1; i >= 0; --i) {
            if (qualified.b[i] == ':')
                return RSpan{qualified.b + i + 1, qualified.n - i - 1};
        }
        return qualified;
    }
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    // '=' ends a name so that "id=" splits into a name and its value; '<' ends it so that "<a<b"
    // does not read on into the next tag.
    static bool isNameEnd(char c) { return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<'; }
    // memchr jumps from one candidate first byte to the next, and memcmp confirms the match. For
    // "-->" in "a-b-->", the '-' at offset 1 fails, and the one at offset 3 matches.
    char const* find(char const* from, char const* what) const
    {
        size_t const size = std::strlen(what);
        for (char const* p = from; p + size <= m_end; ++p) {
            p = static_cast<char const*>(std::memchr(p, what[0], size_t(m_end - p)));
            if (!p || p + size > m_end)
                return nullptr;
            if (std::memcmp(p, what, size) == 0)
                return p;
        }
        return nullptr;
    }

    // The read cursor; m_end is one past the last byte.
    char const* m_p;
    char const* m_end;
    std::vector<RSpan> m_open; // qualified names of the open elements
    // Holds at most 64 pairs of local name and raw value; it is cleared at each start tag.
    QVarLengthArray<std::pair<RSpan, RSpan>, 8> m_attrs;
    RSpan m_text;
    bool m_cdata = false;
    // Set by the first start tag; it refuses a second root and makes an input without elements
    // fail at the end.
    bool m_sawRoot = false;
};

inline TScanner::EToken TScanner::next()
{
    // Loops only past constructs that yield no token.
    for (;;) {
        // The input may end only when every element is closed and a root has been seen.
        if (m_p >= m_end) {
            if (!m_open.empty())
                return fail("the part ends inside an element");
            if (!m_sawRoot)
                return fail("the part holds no element");
            return T_EOF;
        }
        if (*m_p != '<') {
            char const* const lt = static_cast<char const*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
            char const* const stop = lt ? lt : m_end;
            m_text = RSpan{m_p, int(stop - m_p)};
            m_cdata = false;
            m_p = stop;
            // Outside the root, only whitespace is allowed, and it is skipped rather than
            // returned.
            if (m_open.empty()) {
                for (int i = 0; i < m_text.n; ++i) {
                    if (!isSpace(m_text.b[i]))
                        return fail("text outside the root element");
                }
                continue;
            }
            return T_TEXT;
        }
        // Skips every "<?...?>", wherever it appears, including the XML declaration.
        if (m_end - m_p >= 2 && m_p[1] == '?') {
            char const* const close = find(m_p + 2, "?>");
            if (!close)
                return fail("an unclosed processing instruction");
            m_p = close + 2;
            continue;
        }
        if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
            char const* const close = find(m_p + 4, "-->");
            if (!close)
                return fail("an unclosed comment");
            m_p = close + 3;
            continue;
        }
        // Character data is allowed only inside an element. Its text is the raw bytes between the
        // markers.
        if (m_end - m_p >= 9 && std::memcmp(m_p, "<![CDATA[", 9) == 0) {
            char const* const close = find(m_p + 9, "]]>");
            if (!close || m_open.empty())
                return fail("a misplaced character data section");
            m_text = RSpan{m_p + 9, int(close - m_p - 9)};
            m_cdata = true;
            m_p = close + 3;
            return T_TEXT;
        }
        // Checked after comments and CDATA, which also begin with "<!"; anything else of that
        // form, such as a DOCTYPE, is refused.
        if (m_end - m_p >= 2 && m_p[1] == '!')
            return fail("document type definitions are not read");
        if (m_end - m_p >= 2 && m_p[1] == '/') {
            char const* q = m_p + 2;
            char const* const start = q;
            while (q < m_end && !isNameEnd(*q))
                ++q;
            RSpan const qualified{start, int(q - start)};
            while (q < m_end && isSpace(*q))
                ++q;
            if (q >= m_end || *q != '>')
                return fail("a damaged end tag");
            // The end tag must repeat the innermost open qualified name byte for byte.
            if (m_open.empty() || !(m_open.back() == qualified))
                return fail("an end tag that closes no open element");
            m_open.pop_back();
            m_p = q + 1;
            name = local(qualified);
            return T_END;
        }
        // A start tag.
        char const* q = m_p + 1;
        char const* const start = q;
        while (q < m_end && !isNameEnd(*q))
            ++q;
        RSpan const qualified{start, int(q - start)};
        // "<>" and "< a" both give an empty name.
        if (qualified.n == 0)
            return fail("a tag without a name");
        // A start tag after the root has closed.
        if (m_open.empty() && m_sawRoot)
            return fail("a second root element");
        // Forgets the previous tag's attributes.
        m_attrs.clear();
        empty = false;
        for (;;) {
            while (q < m_end && isSpace(*q))
                ++q;
            if (q >= m_end)
                return fail("the part ends inside a tag");
            if (*q == '>') {
                ++q;
                break;
            }
            // "/>" marks an empty element, which yields T_START only.
            if (*q == '/') {
                if (q + 1 >= m_end || q[1] != '>')
                    return fail("a damaged tag");
                empty = true;
                q += 2;
                break;
            }
            char const* const attrStart = q;
            while (q < m_end && !isNameEnd(*q))
                ++q;
            RSpan const attrName{attrStart, int(q - attrStart)};
            while (q < m_end && isSpace(*q))
                ++q;
            if (attrName.n == 0 || q >= m_end || *q != '=')
                return fail("a damaged attribute");
            ++q;
            while (q < m_end && isSpace(*q))
                ++q;
            if (q >= m_end || (*q != '"' && *q != '\''))
                return fail("an attribute value without quotes");
            char const quote = *q++;
            char const* const close = static_cast<char const*>(std::memchr(q, quote, size_t(m_end - q)));
            // The value runs to the matching quote and must not contain '<'; '>' is accepted
            // inside it.
            if (!close || std::memchr(q, '<', size_t(close - q)))
                return fail("a damaged attribute value");
            // Past 64 attributes, the rest are still checked but dropped, so attr() cannot find
            // them.
            if (m_attrs.size() < 64)
                m_attrs.append({local(attrName), RSpan{q, int(close - q)}});
            q = close + 1;
        }
        m_p = q;
        m_sawRoot = true;
        // Empty elements are never pushed, since no end tag will pop them; nesting is limited to
        // 256 open elements.
        if (!empty) {
            if (m_open.size() >= 256)
                return fail("elements nest too deep");
            m_open.push_back(qualified);
        }
        name = local(qualified);
        return T_START;
    }
}

inline bool TScanner::appendText(QString* out)
{
    // For character data, or text without '&', the bytes convert to a QString unchanged.
    if (m_cdata || !std::memchr(m_text.b, '&', size_t(m_text.n))) {
        out->append(QString::fromUtf8(m_text.b, m_text.n));
        return true;
    }
    // Decoding goes into UTF-8 bytes and converts once at the end, so a multi-byte character next
    // to an entity stays whole.
    QByteArray bytes;
    bytes.reserve(m_text.n);
    char const* p = m_text.b;
    char const* const end = m_text.b + m_text.n;
    while (p < end) {
        if (*p != '&') {
            bytes.append(*p++);
            continue;
        }
        char const* const semi = static_cast<char const*>(std::memchr(p, ';', size_t(end - p)));
        // The ';' must come within 12 bytes of the '&'; "&#x10FFFF;" has its ';' 9 bytes on.
        if (!semi || semi - p > 12) {
            error = QStringLiteral("a damaged entity");
            return false;
        }
        RSpan const entity{p + 1, int(semi - p - 1)};
        if (entity.is("lt")) {
            bytes.append('<');
        } else if (entity.is("gt")) {
            bytes.append('>');
        } else if (entity.is("amp")) {
            bytes.append('&');
        } else if (entity.is("quot")) {
            bytes.append('"');
        } else if (entity.is("apos")) {
            bytes.append('\'');
        } else if (entity.n > 1 && entity.b[0] == '#') {
            bool ok = false;
            QByteArray const digits(entity.b + 1, entity.n - 1);
            // "#x41" takes "41" in base 16, which gives 65, the letter 'A'. Only a lowercase 'x'
            // selects hex, so "#X41" fails the decimal parse.
            uint const code = digits.startsWith('x') ? digits.mid(1).toUInt(&ok, 16) : digits.toUInt(&ok, 10);
            // Zero, values beyond the Unicode range and surrogate code points are refused.
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                error = QStringLiteral("a damaged character reference");
                return false;
            }
            char32_t const c = code;
            // Converts the code point to its UTF-8 bytes through QString.
            bytes.append(QString::fromUcs4(&c, 1).toUtf8());
        } else {
            error = QStringLiteral("an unknown entity");
            return false;
        }
        p = semi + 1;
    }
    out->append(QString::fromUtf8(bytes));
    return true;
}

} // namespace NS_Sheet
