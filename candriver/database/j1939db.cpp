/*
 * Keeps the J1939 database's SPN definitions and its parameter groups. Definitions are held by raw
 * pointer and keyed by SPN; groups are held by shared pointer and keyed by PGN, and their items
 * point at those definitions. Inserting, renumbering or removing a definition keeps the groups in
 * step, redirecting or detaching their items before the old definition is deleted. Lookups turn a
 * PGN or a received CAN identifier into a group. The PGN display writes a number with its
 * hexadecimal form, and adds the group's name when the provider's database knows it.
 */
#include <bexwall/j1939db.h>

#include <QCoreApplication>

#include <cmath>

namespace NS_CANDriver {

TUnifyCANdbControl::~TUnifyCANdbControl() = default;

namespace N_j1939 {

Tj1939db::Tj1939db() = default;

Tj1939db::~Tj1939db()
{
    clear();
}

void Tj1939db::clear()
{
    // Groups first: their items point at the definitions. A group still
    // held by a reader lives on, but its items must not be read after this.
    m_units.clear();
    qDeleteAll(m_spns);
    m_spns.clear();
}

// The second argument is not used; the result is the group for the PGN, or an empty pointer when
// there is none.
std::shared_ptr<TPDUnit> Tj1939db::unifyFindPDUnitByPGNAndMulpackID(unsigned int pgn, unsigned int) const
{
    return m_units.value(pgn);
}

// The raw pointer stays owned by the shared pointer in the table, and it is valid while the table
// or a reader still holds the group.
TPDUnit* Tj1939db::findPDUnit(unsigned int pgn) const
{
    auto const it = m_units.constFind(pgn);
    return it == m_units.constEnd() ? nullptr : it->get();
}

void Tj1939db::insert(TDataDetail* definition)
{
    // When the SPN already maps to another definition, that one is replaced: every group's items
    // are redirected to the new definition before the old one is deleted. Inserting a definition
    // already held under its own SPN changes nothing.
    TDataDetail* const old = m_spns.value(definition->getSPN());
    m_spns.insert(definition->getSPN(), definition);
    if (!old || old == definition)
        return;
    for (auto const& unit : qAsConst(m_units))
        unit->replaceDefinition(old, definition);
    delete old;
}

void Tj1939db::reset(unsigned int spn, TDataDetail* definition)
{
    // The definition leaves the table only if it is the one held under its current number;
    // inserting it under the new number then displaces whatever held that number.
    if (m_spns.value(definition->getSPN()) == definition)
        m_spns.remove(definition->getSPN());
    definition->setSPN(spn);
    insert(definition);
}

void Tj1939db::remove(TDataDetail* definition)
{
    // Every group drops its items for the definition before it is deleted, so no item is left
    // pointing at it.
    if (m_spns.value(definition->getSPN()) == definition)
        m_spns.remove(definition->getSPN());
    for (auto const& unit : qAsConst(m_units))
        unit->remove(definition);
    delete definition;
}

void Tj1939db::insertPDUnit(TPDUnit* unit)
{
    // A group whose PGN is already held replaces that entry; from here the table owns the new
    // group.
    m_units.insert(unit->getID(), std::shared_ptr<TPDUnit>(unit));
}

TPDUnit* Tj1939db::findPDUnitByCANid(unsigned int id, QVector<unsigned char> const& data) const
{
    unsigned int key = TPDUnit::getPGNByCANid(id);
    if (key == TPDUnit::PGN_TP_CM) {
        if (!TPDUnit::numOfMulPDUnit(data, key))
            return nullptr;
        // When byte 6 of the data is below 240, the key loses its low byte, so a key of 0xEF05
        // would be looked up as 0xEF00.
        if (data.at(6) < 240)
            key &= ~0xFFu;
    } else if (key == TPDUnit::PGN_TP_DT) {
        // Data-transfer frames map to no group.
        return nullptr;
    }
    return findPDUnit(key);
}

QString Tj1939db::getFMIDesc(int fmi)
{
    static char const* const texts[] = {
        "Data Valid But Above Normal Operational Range - Most Severe Level",
        "Data Valid But Below Normal Operational Range - Most Severe Level",
        "Data Erratic, Intermittent Or Incorrect",
        "Voltage Above Normal, Or Shorted To High Source",
        "Voltage Below Normal, Or Shorted To Low Source",
        "Current Below Normal Or Open Circuit",
        "Current Above Normal Or Grounded Circuit",
        "Mechanical System Not Responding Or Out Of Adjustment",
        "Abnormal Frequency Or Pulse Width Or Period",
        "Abnormal Update Rate",
        "Abnormal Rate Of Change",
        "Root Cause Not Known",
        "Bad Intelligent Device Or Component",
        "Out Of Calibration",
        "Special Instructions",
        "Data Valid But Above Normal Operating Range - Least Severe Level",
        "Data Valid But Above Normal Operating Range - Moderately Severe Level",
        "Data Valid But Below Normal Operating Range - Least Severe Level",
        "Data Valid But Below Normal Operating Range - Moderately Severe Level",
        "Received Network Data In Error",
        "Data Drifted High",
        "Data Drifted Low",
    };
    // The table has 22 texts, for FMI 0 to 21; any other number, such as -1 or 22, gives N/A.
    if (fmi < 0 || fmi >= int(sizeof texts / sizeof *texts))
        return QCoreApplication::translate("NS_CANDriver::N_j1939::Tj1939db", "N/A");
    return QCoreApplication::translate("NS_CANDriver::N_j1939::Tj1939db", texts[fmi]);
}

Tj1939dbProvider::~Tj1939dbProvider() = default;

// ---------------------------------------------------------------- PGN display

T_PGN_Display::T_PGN_Display(Tj1939dbProvider const* provider)
    : m_provider(provider)
{
}

T_PGN_Display::~T_PGN_Display() = default;

QStringList T_PGN_Display::getDispOption() const
{
    return QStringList();
}

int T_PGN_Display::getDispType() const
{
    return 1001;
}

void T_PGN_Display::save(NS_UTLib::TXmlWriter&) const {}

void T_PGN_Display::load(NS_UTLib::TXmlLoader&) {}

QString T_PGN_Display::getDesc() const
{
    return QStringLiteral("j1939 0xEA00 display");
}

QString T_PGN_Display::textOf(unsigned int pgn) const
{
    // PGN 61444 gives "61444 [ 0x0F004 ]", padded to five hex digits, with " ( name )" added when
    // the database holds that group.
    QString const text = QStringLiteral("%1 [ 0x%2 ]")
                             .arg(pgn)
                             .arg(QString::number(pgn, 16).toUpper().rightJustified(5, QLatin1Char('0')));
    Tj1939db const* db = m_provider ? m_provider->getJ1939db() : nullptr;
    TPDUnit const* unit = db ? db->findPDUnit(pgn) : nullptr;
    return unit ? QStringLiteral("%1 ( %2 )").arg(text, unit->getName()) : text;
}

QString T_PGN_Display::dispText(QVector<unsigned char> const& payload, NS_UTLib::IDataDetail const* detail) const
{
    return textOf(static_cast<unsigned int>(static_cast<long long>(detail->value(payload))));
}

QString T_PGN_Display::dispText(QByteArray const& payload, NS_UTLib::IDataDetail const* detail) const
{
    return textOf(static_cast<unsigned int>(static_cast<long long>(detail->value(payload))));
}

QString T_PGN_Display::dispText(double value, NS_GvxClass::ENumType) const
{
    // The value is rounded to the nearest whole number first, so 61443.6 shows as PGN 61444.
    return textOf(static_cast<unsigned int>(static_cast<long long>(std::round(value))));
}

NS_UTLib::TTextDisplay* T_PGN_Display::clone() const
{
    // The copy shares the provider pointer with this display.
    return new T_PGN_Display(m_provider);
}

} // namespace N_j1939
} // namespace NS_CANDriver
