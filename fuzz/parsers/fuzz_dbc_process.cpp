// Feeds arbitrary text to the DBC parser: every run either throws its
// "<line,column>" text or returns a model that keeps the model's invariants,
// the tree of a successful run renders, and the same text read statement by
// statement without the tree (as the database's import reads it) gives the
// same model and the same warnings.

#include <nuvarix/dbcast.h>
#include <nuvarix/dbcparser.h>
#include <nuvarix/dbctotal.h>

#include "dbcmodeltext.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    NS_Nuvarix::TDBCParser parser;
    std::unique_ptr<NS_Nuvarix::TDBCTotal> total;
    QString error;
    try {
        total.reset(parser.process(text));
    } catch (QString const& thrown) {
        if (!thrown.startsWith(QLatin1Char('<')) || !thrown.contains(QLatin1Char('>')))
            __builtin_trap();
        error = thrown;
    }
    NS_Nuvarix::TDBCParser streaming;
    std::unique_ptr<NS_Nuvarix::TDBCTotal> streamed;
    try {
        streamed.reset(streaming.processUtf8(text.toUtf8(), false));
    } catch (QString const& thrown) {
        if (thrown != error)
            __builtin_trap();
    }
    if (!total)
        return 0;
    if (!streamed || streamed->warnings != total->warnings || dbcModelText(*streamed) != dbcModelText(*total))
        __builtin_trap();
    if (total->messages.size() != total->messageById.size())
        __builtin_trap();
    for (NS_Nuvarix::TDBCMessage const* message : total->messages)
        if (total->find(message->id) != message)
            __builtin_trap();
    parser.getRoot()->dump();
    parser.getRoot()->dumpDbc();
    return 0;
}
