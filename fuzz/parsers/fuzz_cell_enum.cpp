// Feeds arbitrary text to the value-description cell parser: every cell
// ends in success or one of its two error texts, and a cell that reads,
// written out again as the workbook writer writes it, reads to the same
// table.

#include <orvasco/bscanmsoexl_enum.h>

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const cell = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    NS_Orvasco::TBscanMsoexl_enum parser;
    NS_Orvasco::RBscanMsoexlResult_enum record;
    QString const error = parser.process(&record, cell);
    if (!error.isEmpty()) {
        if (error != QLatin1String("syntax error!") && error != QLatin1String("iligal word!"))
            __builtin_trap();
        return 0;
    }
    // A text holding ">>" (line ends dropped from between its '>'s) or
    // ending in '>' cannot be written back: the cell has no escape.
    auto unwritable = [](QString const& text) {
        return text.contains(QLatin1String(">>")) || text.endsWith(QLatin1Char('>'));
    };
    QString text;
    for (auto it = record.valueTexts.cbegin(); it != record.valueTexts.cend(); ++it) {
        if (unwritable(it.value()))
            return 0;
        text += QStringLiteral("\n<%1>=<<%2>>").arg(it.key()).arg(it.value());
    }
    if (unwritable(record.defaultText))
        return 0;
    text += QStringLiteral("\n<?>=<<%1>>").arg(record.defaultText);
    NS_Orvasco::RBscanMsoexlResult_enum again;
    if (!parser.process(&again, text).isEmpty() || again.valueTexts != record.valueTexts ||
        again.defaultText != record.defaultText)
        __builtin_trap();
    return 0;
}
