#pragma once

// The value-description cell: items "<value>=<<text>>" and at most one
// default item "<?>=<<text>>", separated by blanks, tabs and line ends, for
// example
//     <0>=<<off>>
//     <1>=<<on>>
//     <?>=<<invalid>>
// A value is a C integer literal (see TAstNumI64), optionally signed.
// Inside a text everything up to the first ">>" belongs to it except line
// feeds and carriage returns, which are dropped.
//
// `process` adds each item to the record as soon as it is read (a later item
// for the same value, or a later default, replaces the earlier one) and
// returns "iligal word!" for a character that starts no token where an item
// may begin, "syntax error!" for any other fault (an empty cell, a missing
// part, a text not closed, a malformed number). It does not empty the record
// first.

#include <orvasco/cellast.h>

#include <QMap>
#include <QString>

namespace NS_Orvasco {

namespace N_CellEnum {
class TScanner;
}

struct ORVASCO_EXPORT RBscanMsoexlResult_enum
{
    QMap<qint64, QString> valueTexts;
    QString defaultText; // empty when the cell has no default item
};

class ORVASCO_EXPORT TBscanMsoexl_enum : public TUnifyControl
{
public:
    TBscanMsoexl_enum();
    ~TBscanMsoexl_enum() override;

    // Empty on success, else the error text.
    QString process(RBscanMsoexlResult_enum* record, QString const& cell);

    // ---- used while a cell is read ----

    // The next byte of the cell (0 to 255), or 0 at its end.
    int flx_next_char();
    // The next token of this parser's scanner.
    int bsn_next_token(YYSTYPE* value, YYLTYPE* location);
    // Throws the message alone; the position is not part of it.
    [[noreturn]] void fatal(int row, int col, QString const& message) const;
    void foundItemNormal(TAstNumI64 const* number, TAstCstring const* text);
    void foundItemDefault(TAstCstring const* text);

private:
    Q_DISABLE_COPY(TBscanMsoexl_enum)

    QByteArray text; // the cell as UTF-8
    int readPos = 0;
    N_CellEnum::TScanner* scanner = nullptr;
    RBscanMsoexlResult_enum* result = nullptr; // the caller's
};

} // namespace NS_Orvasco
