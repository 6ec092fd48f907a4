#pragma once

// What the two cell scanners share: the byte feed with look-ahead and
// position, and number tokens.

#include "cellbuild_p.h"

#include <QByteArray>

namespace NS_Orvasco {
namespace N_Cell {

// Token kinds beside the single characters, which stand for themselves.
enum ETok : int {
    TOK_END = 0,
    TOK_ILLEGAL = 256, // a character that starts no token
    TOK_NUM,
    TOK_BADNUM, // a number token that is no valid literal: no rule takes it
    TOK_TEXT,
    TOK_KEY,
    TOK_REF,
};

inline bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool isWordByte(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Blanks between tokens. A carriage return counts as one, as a line feed
// does: cells typed on Windows carry both.
inline bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Pulls the front object's bytes one at a time, keeping a few to look
// ahead. The end of the cell (or a zero byte) ends the feed for good.
template <class Front>
class TFeed
{
public:
    explicit TFeed(Front* front)
        : m_front(front)
    {
    }

    int peek(int ahead = 0)
    {
        while (m_count <= ahead) {
            int c = m_ended ? 0 : m_front->flx_next_char();
            if (c == 0)
                m_ended = true;
            m_ahead[m_count++] = c;
        }
        return m_ahead[ahead];
    }

    int get()
    {
        int const c = peek(0);
        for (int i = 1; i < m_count; ++i)
            m_ahead[i - 1] = m_ahead[i];
        --m_count;
        if (c == '\n') {
            ++m_line;
            m_col = 0;
        } else if (c != 0) {
            ++m_col;
        }
        return c;
    }

    int line() const { return m_line; }
    int col() const { return m_col; }
    Front* front() const { return m_front; }

private:
    Front* m_front;
    int m_ahead[4] = {};
    int m_count = 0;
    bool m_ended = false;
    int m_line = 1;
    int m_col = 0;
};

// At a digit: the digits with every letter, digit and '_' that follows, as
// one token, so that "12ab" or "08" is one malformed number rather than a
// number and something else. TOK_NUM with the node when the text is a valid
// literal, else TOK_BADNUM.
template <class Front>
int scanNumber(TFeed<Front>& feed, YYSTYPE* value, YYLTYPE* location)
{
    QByteArray digits;
    while (isWordByte(feed.peek()))
        digits.append(char(feed.get()));
    location->last_line = feed.line();
    location->last_column = feed.col();
    TAstNumI64* node =
        N_CellBuild::newAstNumI64(location->first_line - 1, location->first_column, digits.constData(), feed.front());
    *value = node;
    return node->valid ? TOK_NUM : TOK_BADNUM;
}

} // namespace N_Cell
} // namespace NS_Orvasco
