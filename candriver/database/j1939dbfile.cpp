// The J1939 database's files: its own XML document (root "j1939spn") and the
// import of CAN database files into parameter groups and SPN definitions.

#include <bexwall/j1939db.h>

#include <bexwall/poolphyval.h>

#include "candbfiles_p.h"

#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace NS_CANDriver {
namespace N_j1939 {

namespace {

char const* const kContext = "NS_CANDriver::N_j1939::Tj1939db";
QString const kRoot = QStringLiteral("j1939spn");

template <class Key, class Value>
QList<Key> sortedKeys(QHash<Key, Value> const& table)
{
    QList<Key> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

QByteArray Tj1939db::save() const
{
    NS_UTLib::TXmlWriter writer(kRoot);
    save(writer);
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

bool Tj1939db::load(QByteArray const& bytes)
{
    NS_UTLib::TXmlLoader loader(bytes);
    if (!loader.isValid())
        return false;
    load(loader);
    return true;
}

// Definitions and groups in ascending number order, so that a database saved
// twice gives the same file.
void Tj1939db::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("spnlist"));
    writer.setAttr(QStringLiteral("count"), int(m_spns.size()));
    QList<unsigned int> const spns = sortedKeys(m_spns);
    for (int i = 0; i < spns.size(); ++i) {
        writer.entry(QStringLiteral("d_%1").arg(i));
        m_spns.value(spns.at(i))->save(writer);
        writer.exit();
    }
    writer.exit();

    writer.entry(QStringLiteral("pgnlist"));
    writer.setAttr(QStringLiteral("count"), int(m_units.size()));
    QList<unsigned int> const pgns = sortedKeys(m_units);
    for (int i = 0; i < pgns.size(); ++i) {
        TPDUnit const* unit = m_units.value(pgns.at(i)).get();
        writer.entry(QStringLiteral("d_%1").arg(i));
        unit->save(writer);
        writer.setAttr(QStringLiteral("count"), unit->count());
        for (int j = 0; j < unit->count(); ++j) {
            TPUitem const* item = unit->at(j);
            writer.entry(j);
            writer.setAttr(QStringLiteral("spn"), item->getDefinition()->getSPN());
            item->save(writer);
            writer.exit();
        }
        writer.exit();
    }
    writer.exit();
}

// Merges into what the database holds: of two definitions or groups with one
// number the first stays. Lists are read by the elements present, whatever
// their counts say. References to SPNs the database lacks are skipped and
// reported together once the load is through.
void Tj1939db::load(NS_UTLib::TXmlLoader& loader)
{
    using NS_UTLib::TXmlLoader;
    if (loader.entry(QStringLiteral("spnlist"), TXmlLoader::HINT_SILENT)) {
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
            auto definition = std::make_unique<TDataDetail>(0u);
            definition->load(loader, this);
            unsigned int const spn = definition->getSPN();
            if (!m_spns.contains(spn))
                m_spns.insert(spn, definition.release());
        });
        loader.exit();
    }

    if (!loader.entry(QStringLiteral("pgnlist"), TXmlLoader::HINT_SILENT))
        return;
    QStringList missing;
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("d_"), [&](int) {
        auto unit = std::make_unique<TPDUnit>(0u, QString());
        unit->load(loader);
        if (m_units.contains(unit->getID()))
            return;
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
            unsigned int const spn = loader.getAttr(QStringLiteral("spn"), QString()).toUInt();
            TDataDetail const* definition = m_spns.value(spn);
            if (!definition) {
                missing << QCoreApplication::translate(kContext, "spn (%1) do not existed!").arg(spn);
                return;
            }
            unit->insert(definition, -1)->load(loader);
        });
        TPDUnit* const stored = unit.release();
        insertPDUnit(stored);
        stored->sort();
        stored->syncMultiplexerRelationship();
    });
    loader.exit();
    if (!missing.isEmpty())
        N_Candb::showError(missing.join(QLatin1Char('\n')), N_Candb::mainFrame(), NS_UTLib::TMsgBox::MSG_PLAIN);
}

QStringList Tj1939db::loadAutoFormat(QString const& path)
{
    // A file in any form of the CAN database is imported.
    if (N_Candb::formOf(path) != N_Candb::EForm::None)
        return loadAsThirdpartFormat(path);
    // Anything else is read as a J1939 document.
    if (!NS_UTLib::TDOCContent::load(path))
        return {NS_UTLib::TMsgBox::errMsgText(path, NS_UTLib::TMsgBox::MSG_OPEN_FAILED)};
    return {};
}

QStringList Tj1939db::loadAsThirdpartFormat(QString const& path)
{
    TPoolPhyvalDetail document;
    QHash<TCANdataDetail const*, int> spns;
    QStringList warnings = document.loadAutoFormat(path, &spns);
    // Standard identifiers carry no parameter group.
    for (TCANdataID const* message : document.values(TPoolPhyvalDetail::FND_ALL))
        if (message->isExtended())
            warnings << loadFrmCANdataID(message, spns);
    return warnings;
}

QStringList Tj1939db::loadFrmCANdataID(TCANdataID const* message, QHash<TCANdataDetail const*, int> const& spns)
{
    unsigned int const pgn = TPDUnit::getPGNByCANid(message->getID());
    if (TPDUnit const* held = findPDUnit(pgn))
        return {QCoreApplication::translate(kContext, "PGN[%1,%2] has existed,skip import the same PGN.")
                    .arg(held->getName())
                    .arg(pgn)};

    QStringList warnings;
    auto* unit = new TPDUnit(pgn, message->getName());
    unit->setByteCount(message->getByteCount());
    insertPDUnit(unit);
    unsigned int nextFree = 0;
    for (TCANdataDetail const* signal : message->signalList()) {
        int const number = spns.value(signal, -1);
        unsigned int spn = static_cast<unsigned int>(number);
        if (number < 0 || m_spns.contains(spn)) {
            warnings << QCoreApplication::translate(
                            kContext, "spn[%1:%2] has exists or invalid,it will be replace by default val!")
                            .arg(signal->getName())
                            .arg(number);
            // Numbers only grow taken during an import, so the search goes on
            // from the last free number.
            while (m_spns.contains(nextFree))
                ++nextFree;
            spn = nextFree;
        }
        auto* definition = new TDataDetail(spn, *signal);
        m_spns.insert(spn, definition);
        TPUitem* item = unit->insert(definition, -1);
        item->retvMultiplexerFrom(*signal);
        item->setBytePos(signal->getBytePos());
        item->setBitPos(signal->getBitPos());
    }
    unit->syncMultiplexerRelationship();
    return warnings;
}

} // namespace N_j1939
} // namespace NS_CANDriver
