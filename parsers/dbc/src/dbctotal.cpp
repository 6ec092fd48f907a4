/*
 * Holds the parse result: a model that owns its messages, and messages that own their signals.
 * Messages are kept in append order and indexed by identifier, and the first message of an
 * identifier wins. Signals are found by symbol through an index that is built lazily, then by
 * their shown name. Warnings are collected as formatted lines, and node names are kept without
 * duplicates in first-seen order.
 */
#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QCoreApplication>

namespace NS_Nuvarix {

TDBCDetail::TDBCDetail() = default;

TDBCDetail::~TDBCDetail()
{
    delete textDisplay;
}

void TDBCDetail::setMswCondition(int value)
{
    // Ignored once any condition is set, so a single value from an m<n> mark never overrides
    // ranges that are already present.
    if (!mswConditions.isEmpty())
        return;
    mswConditions.append(qMakePair(value, value));
    mswSwitchName.clear();
}

void TDBCDetail::setMswCondition(QList<QPair<int, int>> const& ranges, QString const& switchName)
{
    // The ranges replace whatever conditions were set before, including one from a mark.
    mswConditions = ranges;
    mswSwitchName = switchName;
}

TDBCMessage::TDBCMessage() = default;

TDBCMessage::~TDBCMessage()
{
    qDeleteAll(details);
}

void TDBCMessage::index() const
{
    // m_indexed counts the details already indexed, so each find indexes only the details added
    // since the last call; a key met twice keeps its first detail.
    for (; m_indexed < details.size(); ++m_indexed) {
        TDBCDetail const* detail = details.at(m_indexed);
        // A signal made without a symbol goes by its name.
        QString const& key = detail->symbol.isEmpty() ? detail->name : detail->symbol;
        if (!m_byName.contains(key))
            m_byName.insert(key, detail);
    }
}

TDBCDetail const* TDBCMessage::find(QString const& name) const
{
    index();
    auto const hit = m_byName.constFind(name);
    if (hit != m_byName.cend())
        return hit.value();
    // Not a symbol of the message: a long name shown in its place, or none.
    for (TDBCDetail const* detail : details)
        if (detail->name == name)
            return detail;
    return nullptr;
}

TDBCTotal::TDBCTotal() = default;

TDBCTotal::~TDBCTotal()
{
    qDeleteAll(messages);
}

void TDBCTotal::append(TDBCMessage const* message, int row, int col)
{
    // A second message with an identifier already present is warned of and deleted here, so the
    // caller must not use the pointer after append.
    if (messageById.contains(message->id)) {
        warning(row, col,
                QCoreApplication::translate("NS_Nuvarix::TDBCTotal", "DBC File the same CAN(%1) id has been defined!")
                    .arg(message->name));
        delete message;
        return;
    }
    messageById.insert(message->id, message);
    messages.append(message);
}

TDBCMessage const* TDBCTotal::find(unsigned int id) const
{
    return messageById.value(id, nullptr);
}

void TDBCTotal::warning(int row, int col, QString const& text)
{
    warnings.append(formatToWarning(row, col, text));
}

void TDBCTotal::addNode(QString const& name)
{
    if (m_nodeNames.contains(name))
        return;
    m_nodeNames.insert(name);
    // nodes keeps first-seen order; m_nodeNames only answers whether a name is already known.
    nodes.append(name);
}

QString TDBCTotal::formatToWarning(int row, int col, QString const& text)
{
    // Example: row 4, col 0 and text T give "DBC file<5,1>:T", with the first part translated.
    return QStringLiteral("%1<%2,%3>:%4")
        .arg(QCoreApplication::translate("NS_Nuvarix::TDBCTotal", "DBC file"))
        .arg(row + 1)
        .arg(col + 1)
        .arg(text);
}

} // namespace NS_Nuvarix
