// Reads arbitrary bytes as a log file with one of the readers (LOG_READER):
// every input either fills the record or throws the error text; nothing may
// crash, read out of bounds, loop for ever or keep more than a handful of
// syntax-tree nodes alive.

#include <gantrel/ascformat.h>
#include <gantrel/csvformat.h>
#include <gantrel/logast.h>
#include <gantrel/qztformat.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString const& logPath()
{
    static QTemporaryDir dir;
    static QString const path = dir.filePath(QStringLiteral("fuzz.log"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size)
{
    {
        QFile out(logPath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<char const*>(bytes), qint64(size));
    }
    QFile in(logPath());
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    NS_Pandrel::RBscanRawrecord record;
    LOG_READER reader;
    QString error;
    try {
        reader.process(&record, true, &in, nullptr);
    } catch (QString const& text) {
        error = text;
    }
    // A byte list never keeps more than its limit, and every line frees what
    // the line before it built.
    if (reader.peakAstCount() > 2 * NS_Gantrel::TAstByteArray::MaxItems + 64)
        std::abort();
    for (NS_Pandrel::TBscanRawpack const& f : record.frames)
        if (f.dlc < 0 || f.dlc > 8 || f.data.size() != 8)
            std::abort();
    return 0;
}
