// Feeds arbitrary text to the multiplex cell parser: every cell ends in
// success or one of its two error texts with a record that keeps its rules,
// and a cell that reads, written out again as the workbook writer writes it,
// reads to the same record.

#include <orvasco/bscanmsoexl_signal.h>

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using NS_Orvasco::RBscanMsoexlResult_signal;
    QString const cell = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    NS_Orvasco::TBscanMsoexl_signal parser;
    RBscanMsoexlResult_signal record;
    QString const error = parser.process(&record, cell);
    if (record.kind < RBscanMsoexlResult_signal::KIND_NONE || record.kind > RBscanMsoexlResult_signal::KIND_TARGET)
        __builtin_trap();
    if (!record.conditions.isEmpty() && record.kind != RBscanMsoexlResult_signal::KIND_TARGET)
        __builtin_trap();
    if (record.kind != RBscanMsoexlResult_signal::KIND_NONE && record.keyValue < 0)
        __builtin_trap();
    if (!error.isEmpty()) {
        if (error != QLatin1String("syntax error!") && error != QLatin1String("iligal word!"))
            __builtin_trap();
        return 0;
    }
    if (record.kind == RBscanMsoexlResult_signal::KIND_NONE)
        __builtin_trap();
    QString text =
        QStringLiteral("%1=%2")
            .arg(record.kind == RBscanMsoexlResult_signal::KIND_KEY ? QStringLiteral("key") : QStringLiteral("ref"))
            .arg(record.keyValue);
    for (auto const& range : record.conditions)
        text += QStringLiteral("\n[%1, %2]").arg(range.first).arg(range.second);
    RBscanMsoexlResult_signal again;
    if (!parser.process(&again, text).isEmpty() || again.kind != record.kind || again.keyValue != record.keyValue ||
        again.conditions != record.conditions)
        __builtin_trap();
    return 0;
}
