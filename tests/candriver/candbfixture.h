/*
 * Builds a CAN database for tests with five messages: an extended engine message, a multiplexed
 * message, a message of two float signals, a 64-byte message and an empty extended one. signal()
 * makes one field from its position, length, number type and byte order, enumDisplay() wraps value
 * and text pairs in an enumeration display, and fill() sets the database's edit options, units and
 * an enumeration group before adding the messages. Each message's signals are inserted and
 * syncMultiplexerRelationship is called before the message goes into the database.
 */
#pragma once

// A database with every field set: both identifier formats, the three
// identifier types, Motorola and Intel, signed, unsigned and float signals,
// an enumeration display, a switch with two switched signals, a user value,
// units and enumeration groups.

#include <bexwall/poolphyval.h>

#include <gvxclass/enumgrouping.h>

#include <quillon/textdisplay.h>

#include <memory>

namespace candbfixture {

using namespace NS_CANDriver;

// A field's start bit is byte times 8 plus bit, so speed below, at byte 1 and bit 0, starts at bit
// 8; the byte order defaults to EBO_LSB.
inline TCANdataDetail* signal(QString const& name, int byte, int bit, int len, EBsNumType type,
                              NS_UTLib::EByteOrder order = NS_UTLib::EBO_LSB)
{
    auto* s = new TCANdataDetail;
    s->setBsNumType(type);
    s->setName(name);
    s->setBytePos(byte);
    s->setBitPos(bit);
    s->setLen(len);
    s->setByteOrder(order);
    return s;
}

inline NS_UTLib::TTextDisplay_enum* enumDisplay(QList<QPair<long long, QString>> const& pairs, QString const& def)
{
    using NS_UTLib::N_TextDisplay::RValData;
    // keep deletes every RValData when the function returns, so the raw pointers in entries are
    // valid only during the TTextDisplay_enum constructor call.
    QHash<long long, RValData*> entries;
    std::vector<std::unique_ptr<RValData>> keep;
    for (auto const& pair : pairs) {
        keep.emplace_back(new RValData(pair.first, pair.second));
        entries.insert(pair.first, keep.back().get());
    }
    return new NS_UTLib::TTextDisplay_enum(entries, false, false, def);
}

inline void fill(TPoolPhyvalDetail& db)
{
    using namespace NS_UTLib;
    db.editAssist()->zerobase = false;
    db.editAssist()->lsbDefault = false;
    db.unitControl()->units = QStringList{"A", "V", "km/h"};
    // A named enumeration group, gear with park and drive, held by the database apart from any
    // signal.
    auto* group = new N_TextDisplay::REnumProperty;
    group->name = QStringLiteral("gear");
    group->defaultText = QStringLiteral("?");
    group->entries.insert(0, new N_TextDisplay::RValData(0, QStringLiteral("park")));
    group->entries.insert(1, new N_TextDisplay::RValData(1, QStringLiteral("drive")));
    db.enumGrouping()->insert(group);

    auto* engine = new TCANdataID(0x18FEF100, true, QStringLiteral("engine"));
    engine->setIDType(CANID_J1939);
    // The comment holds double quotes and two non-ASCII characters.
    engine->setComment(QStringLiteral("engine \"data\" \u00e9\u4e2d"));
    engine->setChannel(1);
    engine->setPeriod(100);
    TCANdataDetail* speed = signal(QStringLiteral("speed"), 1, 0, 16, BS_UINT);
    // Factor 1/65536 with offset -40.5; the range starts at the offset, and the user data is the
    // largest 64-bit value.
    speed->setLsb(1.0 / 65536);
    speed->setOffset(-40.5);
    speed->setMinActivity(-40.5);
    speed->setMaxActivity(250.25);
    speed->setUnit(QStringLiteral("km/h"));
    speed->setComment(QStringLiteral("vehicle \"speed\""));
    speed->setCANUserData(0xFFFFFFFFFFFFFFFFull);
    engine->insert(speed);
    // A signed 12-bit field has raw values -2048 to 2047, which the factor 0.1 turns into the
    // range -204.8 to 204.7.
    TCANdataDetail* temp = signal(QStringLiteral("temp"), 3, 0, 12, BS_SINT, EBO_MSB);
    temp->setLsb(0.1);
    temp->setMinActivity(-204.8);
    temp->setMaxActivity(204.7);
    engine->insert(temp);
    // The pairs are given as 2, 0, 1 rather than sorted, and one text holds quotes.
    TCANdataDetail* gear = signal(QStringLiteral("gear"), 5, 0, 2, BS_UINT);
    gear->setTextDisplay(
        enumDisplay({{2, QStringLiteral("sport")}, {0, QStringLiteral("park")}, {1, QStringLiteral("drive \"d\"")}},
                    QStringLiteral("?")));
    engine->insert(gear);
    engine->setByteCount(8);
    engine->syncMultiplexerRelationship();
    db.insert(engine);

    // sel is the switch with ID 1; a is used when sel is 1 and b when sel is 2 to 4 or 7, so both
    // can sit on byte 1.
    auto* mux = new TCANdataID(0x123, false, QStringLiteral("mux"));
    mux->setByteCount(8);
    TCANdataDetail* sw = signal(QStringLiteral("sel"), 0, 0, 4, BS_UINT);
    sw->setDataDetailType(DDT_SWITCH);
    sw->setMswID(1);
    mux->insert(sw);
    TCANdataDetail* a = signal(QStringLiteral("a"), 1, 0, 8, BS_UINT);
    a->setDataDetailType(DDT_TARGET);
    a->setMswID(1);
    a->setMswCondition(QList<QPair<int, int>>{{1, 1}});
    mux->insert(a);
    TCANdataDetail* b = signal(QStringLiteral("b"), 1, 0, 8, BS_SINT);
    b->setDataDetailType(DDT_TARGET);
    b->setMswID(1);
    b->setMswCondition(QList<QPair<int, int>>{{2, 4}, {7, 7}});
    mux->insert(b);
    mux->syncMultiplexerRelationship();
    db.insert(mux);

    // f32 and f64 both start at bit 0; f64 gets factor 0.001 and a range of plus or minus 1e9.
    auto* floats = new TCANdataID(0x7FF, false, QStringLiteral("floats"));
    floats->insert(signal(QStringLiteral("f32"), 0, 0, 32, BS_FLOAT32));
    floats->insert(signal(QStringLiteral("f64"), 0, 0, 64, BS_FLOAT64));
    floats->at(1)->setLsb(0.001);
    floats->at(1)->setMinActivity(-1e9);
    floats->at(1)->setMaxActivity(1e9);
    db.insert(floats);

    auto* wide = new TCANdataID(0x300, false, QStringLiteral("wide"));
    wide->setByteCount(64); // type 2
    db.insert(wide);
    // The largest 29-bit identifier, with no signals.
    db.insert(new TCANdataID(0x1FFFFFFF, true, QStringLiteral("empty")));
}

} // namespace candbfixture
