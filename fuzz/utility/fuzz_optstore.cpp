// Opens arbitrary bytes as an option file, the way every program starts:
// the store must open (a damaged file as an empty store kept aside), read
// back what it holds, and save a file that opens again without damage and
// with the same values.

#include <quillon/optassembly.h>

#include "fuzz_quiet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace NS_UTLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.opt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    TOptAssembly store;
    if (!store.open(path))
        __builtin_trap(); // the file exists: open must not fail
    const auto probe = [](TOptAssembly const& options) {
        QVariantList values;
        for (const char* group : {"PROGRAM", "TEST", "g", "a"}) {
            for (const char* key : {"PATH", "WND", "GEOMERY", "STYLE", "k", "VALUE", "a"})
                values << options.value(QString::fromLatin1(group), QString::fromLatin1(key), QVariant(1));
        }
        return values;
    };

    store.setVal(QStringLiteral("PROGRAM"), QStringLiteral("PATH"), QStringLiteral("/data"));
    const QString again = dir.filePath(QStringLiteral("again.opt"));
    if (!store.save(again))
        __builtin_trap();
    TOptAssembly reread;
    if (!reread.open(again) || reread.wasDamaged() ||
        reread.value(QStringLiteral("PROGRAM"), QStringLiteral("PATH")).toString() != QLatin1String("/data") ||
        probe(reread) != probe(store))
        __builtin_trap(); // what the store writes it must read back

    QFile::remove(path + QStringLiteral(".damaged"));
    return 0;
}
