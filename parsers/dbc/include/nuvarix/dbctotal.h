#pragma once

// The result of parsing one DBC text: its messages in text order, each with
// its signals, and the warnings issued while the text was read. The DBC
// import reads the fields directly and deletes the whole model when done;
// deleting a part deletes everything it owns. Nothing here fails: problems
// found while filling become entries of `warnings`.

#include <nuvarix/nuvarix_global.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

namespace NS_UTLib {
class TTextDisplay;
}

namespace NS_Nuvarix {

// A value the file gives an attribute, as written: a decimal number (with
// its sign), or else a text (a string, or a number written in hexadecimal,
// which DBC values are not). Empty until the file gives one.
struct NUVARIX_EXPORT RDBCAttrValue
{
    bool given = false;
    bool number = false; // `value` holds it
    double value = 0;
    QString written; // as the file writes it: a string between its double quotes, with its escapes
    int row = 0;     // 0-based position of the statement's keyword
    int col = 0;
};

// How many values the file gives one attribute on one kind of object.
struct NUVARIX_EXPORT RDBCAttrCount
{
    QString name;
    QString object; // "BU_", "BO_", "SG_", "EV_", a relation's keyword, or empty: the network
    int count = 0;
};

// How many statements of one kind the file holds.
struct NUVARIX_EXPORT RDBCStatementCount
{
    QString keyword;
    int count = 0;
};

// One SG_ line.
class NUVARIX_EXPORT TDBCDetail
{
public:
    TDBCDetail();
    ~TDBCDetail();

    // Only while no condition is set: the single range (value, value), read
    // against the message's own M signal.
    void setMswCondition(int value);
    // Replaces the ranges and names the switch signal.
    void setMswCondition(QList<QPair<int, int>> const& ranges, QString const& switchName);

    QString name;
    int startBit = 0; // as written, for either byte order
    int bitLength = 0;
    int motorola = 0;  // 1: byte-order digit 0 (big-endian)
    int valueType = 0; // 0 signed, 1 unsigned, 2 float, 3 double
    double factor = 0;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    QString unit;
    QString comment;
    NS_UTLib::TTextDisplay* textDisplay = nullptr; // owned; from VAL_
    int mswType = 0;                               // 0 plain, 1 the M switch, 2 multiplexed
    QList<QPair<int, int>> mswConditions;          // inclusive switch-value ranges
    QString mswSwitchName;                         // empty: the message's M signal
    int spn = -1;
    int row = 0; // 0-based position of the SG_ keyword
    int col = 0;
    // The name as the SG_ line writes it, by which every later statement
    // names the signal; `name` shows a long name given by attribute instead.
    QString symbol;

private:
    Q_DISABLE_COPY(TDBCDetail)
};

// One BO_ statement.
class NUVARIX_EXPORT TDBCMessage
{
public:
    TDBCMessage();
    ~TDBCMessage();

    // The first signal the SG_ lines write under that name (its symbol), or
    // else the first whose shown name is that, or null. Looked up by hash:
    // the index follows signals appended since.
    TDBCDetail const* find(QString const& name) const;

    QList<TDBCDetail const*> details; // owned, in SG_ order
    QString name;
    QString comment;
    quint32 id = 0; // bit 31 marks a 29-bit identifier
    quint32 dlc = 0;
    int row = 0; // 0-based position of the BO_ keyword
    int col = 0;
    // The name as the BO_ line writes it; `name` shows a long name given by
    // the attribute "SystemMessageLongSymbol" instead.
    QString symbol;
    // The last value of the attribute "GenMsgCycleTime" (BA_ ... BO_) for
    // the message's identifier, wherever it stands in the file.
    RDBCAttrValue cycleTime;

private:
    Q_DISABLE_COPY(TDBCMessage)
    void index() const;

    mutable QHash<QString, TDBCDetail const*> m_byName; // first of each symbol
    mutable int m_indexed = 0;                          // details indexed
};

class NUVARIX_EXPORT TDBCTotal
{
public:
    TDBCTotal();
    ~TDBCTotal();

    // Takes the message in every case: keeps it, or, when its identifier
    // word is already taken, warns at (row, col) and deletes it.
    void append(TDBCMessage const* message, int row, int col);
    TDBCMessage const* find(unsigned int id) const;
    void warning(int row, int col, QString const& text);
    // Lists a node name in `nodes` unless it is there already.
    void addNode(QString const& name);

    // "DBC file<line,column>:text" from a 0-based row and column.
    static QString formatToWarning(int row, int col, QString const& text);

    QList<TDBCMessage const*> messages;             // owned, in BO_ order
    QHash<quint32, TDBCMessage const*> messageById; // the same, by id word
    QStringList warnings;
    // The text of the VERSION statement; empty without one.
    QString version;
    // Every node the file names, in its BU_ list, as a message's sender or
    // as a signal's receiver: each once, in the order first named.
    QStringList nodes;
    // The last default of "GenMsgCycleTime" (BA_DEF_DEF_).
    RDBCAttrValue cycleTimeDefault;
    // Every value the file gives an attribute (BA_, BA_REL_) but the
    // messages' cycle times: by attribute and kind of object, in the order
    // first met. The long names and SPN are among them, though they fill the
    // model too.
    QList<RDBCAttrCount> attributeValues;
    // The statements the model keeps nothing of, by keyword, in the order
    // first met: value tables, signal types and groups, further senders,
    // environment variables and their data and value descriptions (VAL_),
    // comments on the network, nodes or environment variables (CM_), and
    // the statements the grammar passes over whole. Definitions of
    // attributes and their defaults are not among them.
    QList<RDBCStatementCount> statementsNotKept;

private:
    Q_DISABLE_COPY(TDBCTotal)

    QSet<QString> m_nodeNames; // those of `nodes`
};

} // namespace NS_Nuvarix
