#pragma once

// Compares a CAN database with what canmatrix read of the same messages (one
// JSON object per file: "messages" as [identifier word, name, size, signals]
// with each signal as [name, start bit (LSB, Intel numbering), size, little
// endian, signed, float, factor, offset, minimum, maximum, unit, values,
// multiplexer] and, where the reader gives it, the cycle time), or its
// "error". Shared by the DBC and the workbook interop tests.

#include <bexwall/poolphyval.h>

#include <quillon/textdisplay.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace canmatrixcheck {

using namespace NS_CANDriver;

inline bool isSplit(QString const& name)
{
    return name.endsWith(QLatin1String("_1_2_LO")) || name.endsWith(QLatin1String("_2_2_HI"));
}

// A signal's name, and for the second and later signals of one name in a
// message their place among those of the name: a file may repeat a name
// under different multiplexer values.
inline QString placedName(QString const& name, QHash<QString, int>& seen)
{
    int const place = seen[name]++;
    return place > 0 ? name + QStringLiteral("#%1").arg(place) : name;
}

// A target's switch value as a DBC file writes it: the switch's raw value.
// The database holds the scaled value of a switch scaled by a factor of 1 or
// more in magnitude (which maps raw values one to one), the raw value of any
// other.
inline int rawSwitchValue(TCANdataID const* message, TCANdataDetail const* target, int value)
{
    for (TCANdataDetail const* signal : message->signalList()) {
        if (signal->getDataDetailType() != NS_UTLib::DDT_SWITCH || signal->getMswID() != target->getMswID())
            continue;
        double const factor = signal->getLsb();
        double const offset = signal->getOffset();
        if ((factor == 1.0 && offset == 0.0) || !(std::abs(factor) >= 1.0))
            return value;
        return qRound((value - offset) / factor);
    }
    return value;
}

// Where our document and canmatrix's reading differ; empty when they agree.
inline QStringList differences(TPoolPhyvalDetail const& db, QJsonObject const& read, QString const& label,
                               bool canmatrixWrote = false)
{
    QStringList out;
    if (read.contains(QLatin1String("error")))
        return {label + QStringLiteral(": canmatrix: ") + read.value(QLatin1String("error")).toString()};
    QHash<qint64, QJsonArray> theirs;
    for (QJsonValue const& m : read.value(QLatin1String("messages")).toArray())
        theirs.insert(qint64(m.toArray().at(0).toDouble()), m.toArray());
    if (canmatrixWrote && theirs.isEmpty())
        return out;
    bool refused = false;
    for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL))
        refused = refused || (!message->isExtended() && message->getID() > 0x7FF);
    int compared = 0;
    for (TCANdataID const* message : db.values(TPoolPhyvalDetail::FND_ALL)) {
        if (!message->isExtended() && message->getID() > 0x7FF)
            continue;
        ++compared;
        qint64 const word = message->getID() + (message->isExtended() ? 0x80000000ll : 0);
        QString const where = QStringLiteral("%1: %2").arg(label, message->getName());
        if (!theirs.contains(word)) {
            out << where + QStringLiteral(": missing in canmatrix");
            continue;
        }
        QJsonArray const m = theirs.value(word);
        bool const cutName =
            canmatrixWrote && message->getName().size() == 32 && m.at(1).toString().startsWith(message->getName());
        if ((m.at(1).toString() != message->getName() && !cutName) || m.at(2).toInt() != message->getByteCount())
            out << where + QStringLiteral(": name or size differs");
        // A file canmatrix wrote keeps the default cycle time of the file it
        // read, which canmatrix gives no message.
        if (m.size() > 4 && !canmatrixWrote && m.at(4).toInt() != message->getPeriod())
            out << where + QStringLiteral(": cycle time %1, period %2").arg(m.at(4).toInt()).arg(message->getPeriod());
        QHash<QString, QJsonArray> sigs;
        QHash<QString, int> seenThere;
        for (QJsonValue const& s : m.at(3).toArray())
            sigs.insert(placedName(s.toArray().at(0).toString(), seenThere), s.toArray());
        bool nested = false;
        for (TCANdataDetail const* signal : message->signalList())
            nested = nested || (canmatrixWrote && signal->getDataDetailType() == NS_UTLib::DDT_TARGET &&
                                sigs.value(signal->getName()).at(12) == QJsonValue(QStringLiteral("M")));
        int ours = 0;
        QHash<QString, int> seenHere;
        for (TCANdataDetail const* signal : message->signalList()) {
            QString const name = placedName(signal->getName(), seenHere);
            QString const at = where + QLatin1Char('.') + name;
            if (!sigs.contains(name)) {
                if (!isSplit(name))
                    out << at + QStringLiteral(": missing in canmatrix");
                continue;
            }
            ++ours;
            QJsonArray const s = sigs.value(name);
            bool const isFloat = signal->getBsNumType() == BS_FLOAT32 || signal->getBsNumType() == BS_FLOAT64;
            bool const intel = signal->getByteOrder() == NS_UTLib::EBO_LSB;
            QStringList bad;
            if (s.at(1).toInt() != signal->getBytePos() * 8 + signal->getBitPos())
                bad << QStringLiteral("start %1").arg(s.at(1).toInt());
            if (s.at(2).toInt() != signal->getLen())
                bad << QStringLiteral("length %1").arg(s.at(2).toInt());
            if (s.at(3).toBool() != intel)
                bad << QStringLiteral("byte order");
            if (s.at(5).toBool() != isFloat || (!isFloat && s.at(4).toBool() != (signal->getBsNumType() == BS_SINT)))
                bad << QStringLiteral("type");
            double const mine[] = {signal->getLsb(), signal->getOffset(), signal->getMinActivity(),
                                   signal->getMaxActivity()};
            for (int i = 0; i < 4; ++i)
                if (s.at(6 + i).toDouble() != mine[i])
                    bad << QStringLiteral("double %1: %2 vs %3")
                               .arg(i)
                               .arg(s.at(6 + i).toDouble(), 0, 'g', 17)
                               .arg(mine[i], 0, 'g', 17);
            static QRegularExpression const nonAscii(QStringLiteral("[^\\x00-\\x7F]"));
            bool const foreignUnit = canmatrixWrote && signal->getUnit().contains(nonAscii);
            if (s.at(10).toString() != signal->getUnit() && !foreignUnit)
                bad << QStringLiteral("unit");
            QJsonArray values;
            if (signal->getDispType() == 3) {
                auto const& entries = static_cast<NS_UTLib::TTextDisplay_enum const*>(signal->getTextDisplay())
                                          ->getEnumProperty()
                                          .entries;
                QList<long long> keys = entries.keys();
                std::sort(keys.begin(), keys.end());
                for (long long key : keys)
                    values.append(QJsonArray{double(key), entries.value(key)->text});
            }
            if (s.at(11).toArray() != values)
                bad << QStringLiteral("values");
            QJsonValue mux;
            if (signal->getDataDetailType() == NS_UTLib::DDT_SWITCH)
                mux = QStringLiteral("M");
            else if (signal->getDataDetailType() == NS_UTLib::DDT_TARGET && !signal->getMswCondition().isEmpty())
                mux = rawSwitchValue(message, signal, signal->getMswCondition().first().lo);
            if (s.at(12) != mux && !nested)
                bad << QStringLiteral("multiplexer");
            if (!bad.isEmpty())
                out << at + QStringLiteral(": ") + bad.join(QStringLiteral(", "));
        }
        int theirsCount = 0;
        for (QJsonArray const& s : sigs)
            if (!(s.at(2).toInt() > 32 && !(s.at(5).toBool() && s.at(2).toInt() == 64)))
                ++theirsCount;
        if (theirsCount != ours && !refused)
            out << where + QStringLiteral(": %1 signals in canmatrix, %2 compared").arg(sigs.size()).arg(ours);
    }
    int theirsCount = 0;
    for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it)
        if (it.value().at(1).toString() != QLatin1String("VECTOR__INDEPENDENT_SIG_MSG"))
            ++theirsCount;
    if (theirsCount != compared)
        out << label + QStringLiteral(": %1 messages in canmatrix, %2 of ours").arg(theirsCount).arg(compared);
    return out;
}

} // namespace canmatrixcheck
