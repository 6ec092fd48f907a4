/*
 * Flattens a parsed DBC model into a list of lines, in the model's own order: the node list, the
 * default cycle time, the attribute and not-kept statement counts, then each message followed by
 * one line per signal. Two models compare equal exactly when their lists do. Numbers print with 17
 * significant digits so that any difference in a double shows. Enumeration entries are sorted by
 * key, so the order in which their container yields them does not matter.
 */
#pragma once

// Every field of a DBC parser's model as text, a line per message and per
// signal, for the tests that compare two models.

#include <nuvarix/dbctotal.h>

#include <quillon/textdisplay.h>

#include <QStringList>

#include <algorithm>

// Seventeen significant digits round-trip any double: 0.1 prints as 0.10000000000000001, so a
// value that is one bit off prints differently.
inline QString dbcModelNumber(double value)
{
    return QString::number(value, 'g', 17);
}

// An attribute value as written: "-" when none is given.
inline QString dbcAttrValueText(NS_Nuvarix::RDBCAttrValue const& value)
{
    // When no value was given, nothing else in the record is printed.
    if (!value.given)
        return QStringLiteral("-");
    // A numeric value of 100 read at row 5, column 10 becomes "100 <5,10> " followed by its
    // written form. A text value shows "text" in place of the number.
    return QStringLiteral("%1 <%2,%3>")
               .arg(value.number ? dbcModelNumber(value.value) : QStringLiteral("text"))
               .arg(value.row)
               .arg(value.col) +
           QLatin1Char(' ') + value.written;
}

inline QStringList dbcModelText(NS_Nuvarix::TDBCTotal const& total)
{
    QStringList out{QStringLiteral("BU %1").arg(total.nodes.join(QLatin1Char(' ')))};
    out << QStringLiteral("cycle time default %1").arg(dbcAttrValueText(total.cycleTimeDefault));
    for (NS_Nuvarix::RDBCAttrCount const& a : total.attributeValues)
        out << QStringLiteral("BA %1 %2 %3").arg(a.name, a.object).arg(a.count);
    for (NS_Nuvarix::RDBCStatementCount const& s : total.statementsNotKept)
        out << QStringLiteral("not kept %1 %2").arg(s.keyword).arg(s.count);
    for (NS_Nuvarix::TDBCMessage const* m : total.messages) {
        // The placeholders are numbered out of order, but arg() always fills the lowest remaining
        // number first. The calls therefore put id, name, dlc, row, col and comment in %1 to %6,
        // and the symbol in %7 right after the name.
        out << QStringLiteral("BO %1 %2 (%7) %3 <%4,%5> %6")
                       .arg(m->id)
                       .arg(m->name)
                       .arg(m->dlc)
                       .arg(m->row)
                       .arg(m->col)
                       .arg(m->comment)
                       .arg(m->symbol) +
                   QStringLiteral(" cycle time %1").arg(dbcAttrValueText(m->cycleTime));
        for (NS_Nuvarix::TDBCDetail const* d : m->details) {
            QString values = QStringLiteral("none");
            // dynamic_cast yields null both for another display kind and for a null display, so
            // only enumeration displays list their values; all others keep "none".
            if (auto const* display = dynamic_cast<NS_UTLib::TTextDisplay_enum const*>(d->textDisplay)) {
                values.clear();
                QList<long long> keys = display->getEnumProperty().entries.keys();
                // Sorting makes the line independent of the container's order. For example,
                // entries 2, 0 and 1 always print as "0=off;1=on;2=error;".
                std::sort(keys.begin(), keys.end());
                for (long long k : keys)
                    values += QStringLiteral("%1=%2;").arg(k).arg(display->getEnumProperty().entries.value(k)->text);
            }
            QStringList ranges;
            // Each multiplexer range prints as "first-second", so a single switch value of 3 gives
            // "3-3".
            for (auto const& range : d->mswConditions)
                ranges << QStringLiteral("%1-%2").arg(range.first).arg(range.second);
            // The signal line is built in three parts. The multi-argument arg() calls substitute
            // all their strings in one pass, so a unit or comment containing "%1" is not replaced
            // again.
            out << QStringLiteral(" SG %1 (%8) <%2,%3> %4|%5 mot=%6 type=%7")
                           .arg(d->name)
                           .arg(d->row)
                           .arg(d->col)
                           .arg(d->startBit)
                           .arg(d->bitLength)
                           .arg(d->motorola)
                           .arg(d->valueType)
                           .arg(d->symbol) +
                       QStringLiteral(" (%1,%2) [%3|%4] %5")
                           .arg(dbcModelNumber(d->factor), dbcModelNumber(d->offset), dbcModelNumber(d->minimum),
                                dbcModelNumber(d->maximum), d->unit) +
                       QStringLiteral(" mux=%1 %2 by %3 spn=%4 values=%5 comment=%6")
                           .arg(d->mswType)
                           .arg(ranges.join(QLatin1Char(',')), d->mswSwitchName)
                           .arg(d->spn)
                           .arg(values, d->comment);
        }
    }
    return out;
}
