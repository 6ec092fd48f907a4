// Feeds arbitrary text to the DBC parser: every run either throws its
// "<line,column>" text or returns a model that keeps the model's invariants,
// and the tree of a successful run renders.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    NS_Nuvarix::TDBCParser parser;
    NS_Nuvarix::TDBCTotal* total = nullptr;
    try {
        total = parser.process(text);
    } catch (QString const& error) {
        if (!error.startsWith(QLatin1Char('<')) || !error.contains(QLatin1Char('>')))
            __builtin_trap();
        return 0;
    }
    if (total->messages.size() != total->messageById.size())
        __builtin_trap();
    for (NS_Nuvarix::TDBCMessage const* message : total->messages)
        if (total->find(message->id) != message)
            __builtin_trap();
    parser.getRoot()->dump();
    delete total;
    return 0;
}
