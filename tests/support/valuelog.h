#pragma once

// Value receivers standing where a curve or a condition value would: one
// that records every value it is given, and one that only keeps the last
// (allocation-free, for the benchmarks).

#include <gvxclass/mntval.h>

#include <QList>

class TValueLog : public NS_GvxClass::RMntVal
{
public:
    void setMntVal(double value) override
    {
        values.append(value);
        current = value;
    }
    double getMntVal() const override { return current; }

    QList<double> values;
    double current = 0.0;
};

class TValueSink : public NS_GvxClass::RMntVal
{
public:
    void setMntVal(double value) override { m_value = value; }
    double getMntVal() const override { return m_value; }

private:
    double m_value = 0.0;
};
