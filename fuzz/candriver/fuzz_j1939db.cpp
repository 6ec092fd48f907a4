// Feeds arbitrary bytes to the J1939 database as its XML document and as the
// stand-alone group form. What was read must save and read back to the same
// numbers of definitions, groups and items, and every item must place a
// definition the database holds.

#include <bexwall/j1939db.h>

#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

using namespace NS_CANDriver::N_j1939;

namespace {

void fuzzQuietMessages(QtMsgType, QMessageLogContext const&, QString const&) {}

int countItems(Tj1939db const& db, QList<unsigned int> const& pgns)
{
    int items = 0;
    for (unsigned int pgn : pgns) {
        TPDUnit const* unit = db.findPDUnit(pgn);
        for (TPUitem const* item : unit->items()) {
            if (db.findSPN(item->getDefinition()->getSPN()) != item->getDefinition())
                __builtin_trap();
            ++items;
        }
    }
    return items;
}

// The PGNs a saved document lists, in order.
QList<unsigned int> pgnsOf(QByteArray const& saved)
{
    QList<unsigned int> pgns;
    NS_UTLib::TXmlLoader loader(saved);
    if (!loader.entry(QStringLiteral("pgnlist"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return pgns;
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
        if (loader.entry(QStringLiteral("pgn"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
            pgns << loader.getAttr(QStringLiteral("num"), QString()).toUInt();
            loader.exit();
        }
    });
    return pgns;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(fuzzQuietMessages);
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    Tj1939db db;
    if (!db.load(bytes))
        return 0;
    const QByteArray saved = db.save();
    Tj1939db again;
    if (!again.load(saved))
        __builtin_trap();
    const QList<unsigned int> pgns = pgnsOf(saved);
    if (again.countOfSPN() != db.countOfSPN() || again.countOfPDUnit() != db.countOfPDUnit() ||
        pgns.size() != db.countOfPDUnit() || countItems(again, pgns) != countItems(db, pgns))
        __builtin_trap();

    NS_UTLib::TXmlLoader loader(bytes);
    TPDUnit_independ unit;
    unit.load(loader, &db);
    NS_UTLib::TXmlWriter writer(QStringLiteral("root"));
    unit.save(writer);
    QByteArray unitBytes;
    writer.save(unitBytes);
    NS_UTLib::TXmlLoader back(unitBytes);
    TPDUnit_independ copy;
    copy.load(back);
    if (copy.count() != unit.count())
        __builtin_trap();
    return 0;
}
