/*
 * Runs one parse of DBC text: the input is brought to UTF-8, the scanner and grammar read it, and
 * the result model is returned to the caller, who then owns it. Syntax nodes live in large blocks
 * that the parser allocates, registers and destroys itself; clearRun ends one run but keeps the
 * blocks for the next. With keepTree the grammar builds the whole tree, and the root fills the
 * model afterwards; otherwise the grammar fills the model statement by statement and releases each
 * statement's nodes. Errors travel as a thrown QString of the form <row,col>text.
 */
#include <nuvarix/dbcparser.h>

#include <nuvarix/dbcast.h>
#include <nuvarix/dbctotal.h>

#include "grammar_p.h"
#include "scanner_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace NS_Nuvarix {

TDBCParser::TDBCParser() = default;

TDBCParser::~TDBCParser()
{
    clearRun();
    // Blocks are raw storage from ::operator new and are freed only here; the nodes in them were
    // already destroyed by clearRun.
    for (char* block : qAsConst(nodeBlocks))
        ::operator delete(block);
}

void TDBCParser::clearRun()
{
    delete scanner;
    scanner = nullptr;
    root = nullptr;
    // Nodes are built inside the blocks, so they are destroyed in place and never deleted.
    for (TAst const* node : qAsConst(nodes))
        node->~TAst();
    nodes.clear();
    // The blocks stay for the next run, which fills them from the first.
    nodeBlock = -1;
    nodeBlockUsed = 0;
    warnings.clear();
    stringBuffer.clear();
}

TDBCTotal* TDBCParser::process(QString const& input)
{
    return processUtf8(input.toUtf8());
}

TDBCTotal* TDBCParser::processUtf8(QByteArray const& input, bool keepTree)
{
    // nsOver starts false, so NS_ words are read in NS_ mode again, and all state of the previous
    // run is cleared before the new scanner is made.
    nsOver = false;
    readPos = 0;
    root = nullptr;
    clearRun();
    try {
        scanner = new N_Dbc::TScanner(this, input);
        if (keepTree)
            nodes.reserve(text.size() / 16 + 16); // about one node per kept token
        std::unique_ptr<TDBCTotal> total(new TDBCTotal);
        N_Dbc::TGrammar grammar(this, scanner, total.get(), !keepTree);
        grammar.parse();
        // The tree fills the model only when the tree is kept and the grammar produced a root.
        if (keepTree && root)
            root->fillDBCTotal(total.get());
        // handOver runs after the fill, so the cycle times can find the messages that the tree
        // appended.
        grammar.handOver();
        // The warnings of the reading before those of the fill.
        total->warnings = warnings + total->warnings;
        // total is released only on success; any exception thrown before this point frees it
        // through the unique_ptr.
        return total.release();
    } catch (std::bad_alloc const&) {
        // Out of memory reads as an error of the text where it happened.
        fatal(scanner ? scanner->line() - 1 : 0, scanner ? scanner->column() : 0,
              QCoreApplication::translate("NS_Nuvarix::TDBCParser", "cbd file syntax error!"));
    }
}

TAst_dbctotal const* TDBCParser::getRoot() const
{
    return root;
}

void TDBCParser::setRoot(TAst_dbctotal* node)
{
    root = node;
}

void TDBCParser::appendAst(TAst const* node)
{
    nodes.append(node);
}

void* TDBCParser::allocateAst(size_t size)
{
    // Nodes come and go with the run: one allocation per block, not per
    // node, and the blocks of a run are filled again by the next one.
    // Blocks grow from 16 KiB to 1 MiB, so short texts stay small. Nodes
    // hold pointers and 64-bit numbers at most: 8-byte alignment.
    size = (size + 7) & ~size_t(7);
    // Sizes are already rounded up by this point: 13 bytes take 16. capacity(0) is 16384 bytes,
    // and capacity(6) and every later block are 1 MiB.
    auto capacity = [](int block) { return size_t(16384) << std::min(block, 6); };
    Q_ASSERT(size <= capacity(0));
    // The first call of a run (nodeBlock -1) opens block 0; a node that does not fit leaves the
    // rest of the current block unused.
    if (nodeBlock < 0 || nodeBlockUsed + size > capacity(nodeBlock)) {
        ++nodeBlock;
        // A new block is made only when no earlier run left one at this index; the list grows
        // before the block is allocated, so a failing append cannot strand the block.
        if (nodeBlock == nodeBlocks.size()) {
            nodeBlocks.reserve(nodeBlocks.size() + 1);
            nodeBlocks.append(static_cast<char*>(::operator new(capacity(nodeBlock))));
        }
        nodeBlockUsed = 0;
    }
    void* memory = nodeBlocks.at(nodeBlock) + nodeBlockUsed;
    nodeBlockUsed += size;
    return memory;
}

TDBCParser::RNodeMark TDBCParser::nodeMark() const
{
    // The mark records the current block, its fill and the count of registered nodes, all of which
    // releaseNodes restores.
    return {nodeBlock, nodeBlockUsed, nodes.size()};
}

void TDBCParser::releaseNodes(RNodeMark const& mark)
{
    // Destroys the nodes registered since the mark, newest first, and rewinds allocation to where
    // the mark stood; nodes made before the mark stay alive.
    for (int i = nodes.size() - 1; i >= mark.registered; --i)
        nodes.at(i)->~TAst();
    nodes.resize(mark.registered);
    nodeBlock = mark.block;
    nodeBlockUsed = mark.used;
}

bool TDBCParser::isNsOver() const
{
    return nsOver;
}

void TDBCParser::setNsOver()
{
    nsOver = true;
}

void TDBCParser::fatal(int row, int col, QString const& message) const
{
    // Rows and columns are zero-based inside the parser and shown from 1: row 4 and col 0 give
    // <5,1>.
    throw QStringLiteral("<%1,%2>%3").arg(row + 1).arg(col + 1).arg(message);
}

void TDBCParser::parseWarning(int row, int col, QString const& message)
{
    // Reading warnings are kept apart until processUtf8 puts them ahead of the fill's warnings.
    warnings.append(TDBCTotal::formatToWarning(row, col, message));
}

namespace {

bool isGb2312Text(QByteArray const& bytes)
{
    int const size = bytes.size();
    for (int i = 0; i < size; ++i) {
        uchar const lead = uchar(bytes.at(i));
        if (lead < 0x80)
            continue;
        if (lead < 0xA1 || lead > 0xFE || i + 1 >= size)
            return false;
        uchar const trail = uchar(bytes.at(++i));
        if (trail < 0xA1 || trail > 0xFE)
            return false;
    }
    return true;
}

} // namespace

QString decodeDbcBytes(QByteArray const& bytes, QByteArray* codecName)
{
    QByteArray name = QByteArrayLiteral("UTF-8");
    QTextCodec::ConverterState state; // drops a byte-order mark
    QString text = QTextCodec::codecForName(name)->toUnicode(bytes.constData(), bytes.size(), &state);
    // Invalid bytes, or a sequence cut off at the end, mean the text is not UTF-8.
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        // Example: the bytes C4 E3 form a pair in range and select GB18030; E9 followed by 41
        // fails the trail test and selects windows-1252.
        name = isGb2312Text(bytes) ? QByteArrayLiteral("GB18030") : QByteArrayLiteral("windows-1252");
        text = QTextCodec::codecForName(name)->toUnicode(bytes);
    }
    if (codecName)
        *codecName = name;
    return text;
}

QByteArray dbcBytesAsUtf8(QByteArray bytes, QByteArray* codecName)
{
    // Plain ASCII reads the same in every encoding here: no decoding.
    char const* const data = bytes.constData();
    int const size = bytes.size();
    quint64 high = 0;
    int i = 0;
    // Eight bytes are ORed at a time, then the tail byte by byte; a set top bit in any byte marks
    // a non-ASCII byte.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        high |= word;
    }
    for (; i < size; ++i)
        high |= uchar(data[i]);
    bool const ascii = (high & 0x8080808080808080ULL) == 0;
    QByteArray name = QByteArrayLiteral("UTF-8");
    if (!ascii) {
        QString const text = decodeDbcBytes(bytes, &name);
        // Text decoded from another encoding is written back as UTF-8; UTF-8 input keeps its
        // bytes, minus a leading byte-order mark.
        if (name != "UTF-8")
            bytes = text.toUtf8();
        else if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    if (codecName)
        *codecName = name;
    return bytes;
}

QString TAcsData::open(QString const& path)
{
    QFile file(path);
    // Text mode turns CRLF line ends into LF before decoding.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QCoreApplication::translate("NS_Nuvarix::TAcsData", "Failed to open file %1").arg(path);
    QString const text = decodeDbcBytes(file.readAll());
    TDBCParser parser;
    try {
        // The model is parsed only to find errors and is deleted at once; a null QString reports
        // success.
        delete parser.process(text);
    } catch (QString const& error) {
        return error;
    }
    return QString();
}

} // namespace NS_Nuvarix
