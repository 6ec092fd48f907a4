#pragma once

// The DBC grammar: reads the scanner's tokens with one token of lookahead
// and builds the syntax tree under the parser's root. A syntax error is
// reported at the lookahead token. A statement that fails is skipped up to
// the next line that opens a statement and becomes a warning; a text in
// which no statement reads throws its first error.
//
// A message's block is its BO_ line and the SG_ lines after it. An SG_ line
// of the block that fails costs that line only, with a warning that names
// the message. Other statements may stand between the SG_ lines: they are
// read as statements, and the SG_ lines after them still join the message;
// after statements other than comments, each such SG_ line is warned of.
// A line that opens neither a signal nor a statement ends the block: the
// SG_ lines after it, up to the next BO_ line, belong to no message and are
// left out, each with a warning.

#include "scanner_p.h"

#include <nuvarix/dbctotal.h>

#include <QHash>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace NS_Nuvarix {

class TAstAtBison;
class TAstCstring;
class TAstFlag;
class TAstNumAll;
class TAstNumN64;
class TAst_attr_value;
class TAst_dbctotal;
class TAst_messages;
class TAst_multiplexer;
class TAst_signal;
class TAst_value_desc_table;
class TDBCTotal;

namespace N_Dbc {

class TGrammar
{
public:
    // With `fillAsRead`, each statement fills the model as soon as it is
    // read and its nodes are released then: the root keeps no statements.
    TGrammar(TDBCParser* parser, TScanner* scanner, TDBCTotal* model, bool fillAsRead);

    // Throws the parser's error text when no statement reads.
    void parse();
    // Hands the model what the statements read do not fill: the VERSION
    // text, the messages' cycle times and their default, the attribute
    // values and the statements the model keeps nothing of. Once the model
    // is filled.
    void handOver();

private:
    static QString errorText();
    [[noreturn]] void syntaxError() const;
    // Skips to the next line that opens a statement (in a message, an SG_
    // line too).
    void recover(RToken const& start, bool inMessage);
    // Skips to the next line, whatever opens it.
    void skipToNextLine(RToken const& start);
    // Warnings of a message's block, for the line that began at `start`:
    // at the offending token when it stands on that line, else at `start`.
    void blockWarning(RToken const& start, QString const& text);
    void signalLineFailed(RToken const& start);
    void strayLine(RToken const& start);
    // A line that opens neither a signal nor a statement, at `start`, ends
    // the message's block.
    void endBlock(RToken const& start);
    void orphanSignal(RToken const& start, std::string_view name);
    // After a signal's receivers: the rest of its line when something
    // stands there that opens neither a signal nor a statement.
    void endOfSignalLine(TAst_signal const* signal)
    {
        if (!m_la.lineStart && m_la.kind != TOK_END)
            restOfSignalLine(signal);
    }
    void restOfSignalLine(TAst_signal const* signal);
    // The lookahead's node, then the next token; the skipping forms make no
    // node, for tokens the tree does not keep.
    TAst* take();
    void skip();
    TAst* expect(int kind);
    void need(int kind);
    bool isName() const;
    TAstFlag* name();
    void skipName();
    // The node of a name token read earlier (the type words get one too).
    TAstFlag* nameNode(RToken const& token);
    TAstNumAll* number(bool integerOnly);
    void skipNumber(bool integerOnly);

    TAstAtBison* statement(); // null: read, but nothing for the root
    TAstAtBison* version();
    TAstAtBison* nsSection();
    TAstAtBison* bsSection();
    TAstAtBison* nodeList();
    TAst_value_desc_table* valueDescList();
    void skipValueDescList();
    TAstAtBison* valueTable();
    TAstAtBison* valueDesc();
    TAstAtBison* message();
    TAst_signal* signal();
    TAstAtBison* laterSignal();
    TAstAtBison* signalOfNoMessage();
    TAstFlag* sender(TAstFlag const* messageName);
    TAstAtBison* messageTransmitters();
    TAstAtBison* envVar();
    TAstAtBison* envVarData();
    TAstAtBison* signalType();
    TAstAtBison* signalGroup();
    TAstAtBison* comment();
    void attrValueType();
    TAstAtBison* attrDef();
    TAstAtBison* attrDefRel();
    TAst_attr_value* attrValue();
    void skipAttrValue();
    TAstAtBison* attrDefDef();
    TAstAtBison* attrAssign();
    TAstAtBison* signalValueType();
    TAstAtBison* signalMuxValue();
    TAstAtBison* ignoredStatement();

    // The value that comes next, as written, for the statement at `keyword`.
    RDBCAttrValue writtenValue(RToken const& keyword);
    // Counts a value given to the attribute named by the string token (by
    // its node when the literal was rewritten) on an object of the kind (0:
    // the network).
    void countAttribute(RToken const& name, TAstCstring const* nameNode, int objectKind);
    // Counts a statement the model keeps nothing of, by its keyword.
    void countStatement(RToken const& keyword);

    TDBCParser* m_parser;
    TScanner* m_scanner;
    TDBCTotal* m_total;
    TDBCTotal* m_model; // the model filled as read, or null
    TAst_dbctotal* m_root = nullptr;
    RToken m_la;
    bool m_versionAllowed = true;
    TAst_multiplexer* m_unmarked = nullptr;         // shared by the signals without a mark
    TAst_messages const* m_filledMessage = nullptr; // the statement just read, filled as it was read
    // The message of the last BO_ line that read: SG_ lines join it, also
    // after other statements.
    struct RMessageBlock
    {
        bool open = false;
        bool inBlock = false; // no other statement since its last line
        bool apart = false;   // a statement other than a comment since its block
        // A line that opens neither a signal nor a statement ended the
        // block (then not open): SG_ lines join no message up to the next
        // BO_ line.
        bool ended = false;
        int endLine = 0; // of that line, 1-based
        quint32 id = 0;
        int row = 0; // of its BO_ keyword
        int col = 0;
        QString name;
    };
    RMessageBlock m_message;
    RToken m_signalName; // of the SG_ line being read; the end token before its name

    // Beside the statements' fill.
    QString m_version;
    QHash<quint32, RDBCAttrValue> m_cycleTimes; // by identifier word, the last one given
    RDBCAttrValue m_cycleTimeDefault;
    struct RAttributeTally
    {
        std::string name; // as UTF-8
        int objectKind;
        int count;
    };
    std::deque<RAttributeTally> m_attributes; // first met first; they stay where they are
    // The tallies by name (a view of the tally's own), one table per kind
    // of object: looked up by the name's bytes, without a copy.
    static constexpr int kObjectKinds = 8;
    std::unordered_map<std::string_view, RAttributeTally*> m_attributePlaces[kObjectKinds];
    struct RStatementTally
    {
        QString keyword;
        int count;
    };
    std::vector<RStatementTally> m_statements; // first met first
    QHash<int, int> m_statementPlaces;         // by token kind
};

} // namespace N_Dbc
} // namespace NS_Nuvarix
