#pragma once

// A value receiver that records every value it is given, standing where a
// curve or a condition value would.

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
