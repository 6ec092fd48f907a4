#pragma once

// The multiplex cell of a signal: statements separated by blanks, tabs and
// line ends, for example
//     ref=2
//     [0, 3]
//     [7, 7]
// "key=N": the signal is multiplexor number N; "ref=N": the signal depends
// on multiplexor N; "[low, high]": a range of multiplexor values for which
// it is present. N is an unsigned C integer literal, low and high may carry
// a sign; all of them must fit 32 signed bits. key and ref are lower case.
//
// `process` empties the record, then fills it as statements are read, and
// returns "iligal word!" for a character that starts no token where a
// statement may begin, "syntax error!" for any other fault: an empty cell, a
// sign before N, an unclosed range, a malformed or too large number, a
// second key or ref, a range before a ref or after a key.

#include <orvasco/cellast.h>

#include <QList>
#include <QPair>
#include <QString>

namespace NS_Orvasco {

namespace N_CellSignal {
class TScanner;
}

struct ORVASCO_EXPORT RBscanMsoexlResult_signal
{
    enum EKind : int {
        KIND_NONE = 0,
        KIND_KEY = 1,    // the signal is a multiplexor
        KIND_TARGET = 2, // the signal is multiplexed
    };

    // Kind and number 0, no ranges.
    void initial();

    int kind = KIND_NONE;
    int keyValue = 0;                  // the multiplexor's number, of either kind
    QList<QPair<int, int>> conditions; // inclusive (low, high), as written
};

class ORVASCO_EXPORT TBscanMsoexl_signal : public TUnifyControl
{
public:
    TBscanMsoexl_signal();
    ~TBscanMsoexl_signal() override;

    // Empty on success, else the error text.
    QString process(RBscanMsoexlResult_signal* record, QString const& cell);

    // ---- used while a cell is read ----

    // The next byte of the cell (0 to 255), or 0 at its end.
    int flx_next_char();
    // The next token of this parser's scanner.
    int bsn_next_token(YYSTYPE* value, YYLTYPE* location);
    // Throws the message alone; the position is not part of it.
    [[noreturn]] void fatal(int row, int col, QString const& message) const;
    // Each ends the cell with "syntax error!" where the record's rules
    // forbid the statement.
    void foundAsKey(int number);
    void foundAsTarget(int number);
    void foundCondition(int low, int high);

private:
    Q_DISABLE_COPY(TBscanMsoexl_signal)

    QByteArray text; // the cell as UTF-8
    int readPos = 0;
    N_CellSignal::TScanner* scanner = nullptr;
    RBscanMsoexlResult_signal* result = nullptr; // the caller's
};

} // namespace NS_Orvasco
