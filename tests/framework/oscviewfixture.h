#pragma once

// Data for the oscilloscope view's tests: a model whose curves take given
// values one millisecond apart, recorded and stopped.

#include <gvxclass/oscdata.h>

#include <QList>
#include <QMetaType>
#include <QStringList>

// The navigator's signals carry curves; the tests' spies read them back.
Q_DECLARE_METATYPE(NS_GvxClass::N_OscilloView::RMntdata const*)

// Records one step per row of `rows` (one value per curve; NaN leaves the
// curve without a value at that step) and stops. Curves are made first
// with the given names and range.
inline void recordSteps(NS_GvxClass::TOscData& data, QStringList const& names, QList<QList<double>> const& rows,
                        double min = -100, double max = 100)
{
    for (QString const& name : names)
        data.append(name, min, max);
    data.start();
    for (QList<double> const& row : rows) {
        for (int c = 0; c < row.size() && c < data.getCurveCount(); ++c) {
            if (!qIsNaN(row.at(c)))
                data.curve(c)->update(row.at(c));
        }
        data.forward(quint64(data.total() + 1) * 1000);
    }
    data.stop();
}

// n steps of one curve, step i taking the value i.
inline QList<QList<double>> rampOf(int n)
{
    QList<QList<double>> rows;
    for (int i = 0; i < n; ++i)
        rows.append({double(i)});
    return rows;
}
