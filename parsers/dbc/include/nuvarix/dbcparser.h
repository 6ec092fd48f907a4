#pragma once

// The DBC parser: reads one whole DBC text into a new result model.
//
// On a text it cannot read, `process` throws a QString "<line,column>message"
// (both 1-based) and returns no model; a statement that fails inside an
// otherwise readable text is skipped and becomes a warning of the model.
// One parser object can run any number of texts, one after the other, on one
// thread; models returned earlier stay valid.

#include <nuvarix/nuvarix_global.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace NS_Nuvarix {

class TAst;
class TAst_dbctotal;
class TDBCTotal;

namespace N_Dbc {
class TScanner;
}

class NUVARIX_EXPORT TDBCParser
{
public:
    TDBCParser();
    ~TDBCParser();

    // A new model owned by the caller; throws the error text as above.
    TDBCTotal* process(QString const& text);
    // The same for a text already encoded as UTF-8 (dbcBytesAsUtf8), read
    // where it stands. Without the tree, each statement fills the model as
    // soon as it is read and its nodes are freed then, so the run never
    // holds the tree of the whole text: the same model and warnings, and a
    // root without statements.
    TDBCTotal* processUtf8(QByteArray const& text, bool keepTree = true);

    // The syntax tree of the last run, valid until the next run; null before
    // the first run.
    TAst_dbctotal const* getRoot() const;

    // Used while a text is read: the root of the tree; every node of the
    // run, owned from then on.
    void setRoot(TAst_dbctotal* node);
    void appendAst(TAst const* node);
    // Room for one node of the run (at most 16 KiB, aligned to 8 bytes); a
    // node placed there that owns memory is registered with appendAst and
    // destroyed with the run.
    void* allocateAst(size_t size);
    // Where the nodes of the run stand now, and the release of the nodes
    // made since (their room serves the next ones).
    struct RNodeMark
    {
        int block;
        size_t used;
        int registered;
    };
    RNodeMark nodeMark() const;
    void releaseNodes(RNodeMark const& mark);
    bool isNsOver() const;
    void setNsOver();
    // Throws "<row+1,col+1>message"; row and col are 0-based.
    [[noreturn]] void fatal(int row, int col, QString const& message) const;
    // A warning of the run, formatted as the model's warnings are; handed to
    // the model ahead of the warnings of the fill.
    void parseWarning(int row, int col, QString const& message);

private:
    Q_DISABLE_COPY(TDBCParser)
    friend class N_Dbc::TScanner;

    void clearRun();

    QByteArray text; // the input as UTF-8
    int readPos = 0;
    N_Dbc::TScanner* scanner = nullptr;
    bool nsOver = false; // the NS_ list has been read
    TAst_dbctotal* root = nullptr;
    QByteArray stringBuffer; // the last string literal that had to be rewritten
    QVector<TAst const*> nodes;
    QStringList warnings;
    QVector<char*> nodeBlocks; // the nodes' memory, in large blocks kept from run to run
    int nodeBlock = -1;        // the block being filled
    size_t nodeBlockUsed = 0;  // bytes used of it
};

// The text of a DBC file's bytes and the name of the codec that decodes
// them: "UTF-8" when they are valid UTF-8 (a byte-order mark is dropped);
// "GB18030" when every byte above 0x7F pairs with the next into a GB2312
// character (both bytes 0xA1 to 0xFE); "windows-1252" otherwise, which the
// common DBC tools write. Never fails.
NUVARIX_EXPORT QString decodeDbcBytes(QByteArray const& bytes, QByteArray* codecName = nullptr);

// The text of a DBC file's bytes as decodeDbcBytes reads it, encoded as
// UTF-8 for processUtf8: the bytes themselves (without a byte-order mark)
// when they are UTF-8 already, which costs no copy of the file.
NUVARIX_EXPORT QByteArray dbcBytesAsUtf8(QByteArray bytes, QByteArray* codecName = nullptr);

// Checks that a DBC file can be read.
class NUVARIX_EXPORT TAcsData
{
public:
    // Reads the file in its encoding (decodeDbcBytes) and parses it, discarding the model: an empty
    // text when it reads, "Failed to open file <path>" when it cannot be
    // opened, the parser's error text otherwise.
    QString open(QString const& path);
};

} // namespace NS_Nuvarix
