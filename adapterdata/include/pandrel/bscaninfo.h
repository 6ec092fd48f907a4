#pragma once

// Bus information the adapter reports besides data frames: error frames,
// the status of its two CAN controllers, per-channel bus statistics (each
// carried in a frame record under a reserved identifier word) and the
// bus-tracing counters of its auxiliary records.

#include <pandrel/bscanrawpack.h>
#include <pandrel/pandrel_global.h>

#include <QString>
#include <QVector>

namespace NS_Pandrel {

// One error frame.
class PANDREL_EXPORT RBscanErrpack
{
public:
    RBscanErrpack();
    explicit RBscanErrpack(TBscanRawpack const& frame);

    // Name of a last-error code ("stuff", "format", ..., "invalid").
    static QString getLECTextual(quint8 lec);

    QString formatToQZTFormat(qint64 start) const;
    QString formatToASCFormat() const;
    QString formatToTextual() const;

    qint32 direction; // 1 while transmitting, 0 while receiving
    qint32 channel;
    quint8 bo;
    quint8 ep;
    quint8 lec;
    quint8 tec;
    quint8 rec;
    quint8 extra6;
    quint8 extra7;
    qint64 timestamp;
};

// Status of one CAN controller, decoded from one 4-byte group of a
// controller-status record.
class PANDREL_EXPORT TCANstatus
{
public:
    TCANstatus();
    TCANstatus(TBscanRawpack const& frame, int index);

    // Decodes group `index` (0 or 1) of the frame; a group that is not marked
    // valid leaves every decoded field 0.
    void fresh(TBscanRawpack const& frame, int index);
    // Clears every field but channel and valid.
    void reset();

    QString formatToTextual() const;

    quint8 channel;
    quint8 bo;
    quint8 flag2;
    quint8 ep;
    quint8 sy;
    quint8 lec;
    quint8 b1bit7;
    quint8 flag7;
    quint8 b1bit6;
    quint8 b1low;
    quint8 tec;
    quint8 rec;
    qint64 timestamp;
    bool valid;
};

// Status of both controllers from one controller-status record.
class PANDREL_EXPORT RCANCstsEvent
{
public:
    RCANCstsEvent();
    explicit RCANCstsEvent(TBscanRawpack const& frame);

    QVector<TCANstatus> statuses; // always two entries, one per controller
};

// Bus statistics of one channel.
class PANDREL_EXPORT RBscanBusinfoChannel
{
public:
    RBscanBusinfoChannel();
    // Decodes the adapter's packed layout.
    explicit RBscanBusinfoChannel(TBscanRawpack const& frame);

    QString formatToQZTFormat(qint64 start) const;
    QString formatToTextual() const;
    QString formatToASCFormat() const;

    qint32 srx;
    qint32 erx;
    qint32 stx;
    qint32 etx;
    qint32 err;
    qint32 load; // percent
    qint32 channel;
    quint8 bo;
    quint8 ep;
    quint8 rec;
    quint8 tec;
    qint64 timestamp;
};

// Traffic counters of one channel in a bus-tracing record.
class PANDREL_EXPORT RBscanBustracing
{
public:
    RBscanBustracing();
    void clear();

    quint16 stdCount1;
    quint32 stdBytes1;
    quint16 extCount1;
    quint32 extBytes1;
    quint16 misc1a;
    quint16 misc1b;
    quint16 stdCount2;
    quint32 stdBytes2;
    quint16 extCount2;
    quint32 extBytes2;
    quint16 misc2a;
    quint16 misc2b;
    qint32 load; // percent, filled in by the communication core
    bool valid;
};

// One bus-tracing record: the counters of both channels and the adapter's tick.
class PANDREL_EXPORT RBscanBustracingAll
{
public:
    RBscanBustracingAll();
    void clear();

    QVector<RBscanBustracing> channels;
    qint32 head;
    qint32 tick;
};

} // namespace NS_Pandrel

Q_DECLARE_TYPEINFO(NS_Pandrel::TCANstatus, Q_MOVABLE_TYPE);
Q_DECLARE_TYPEINFO(NS_Pandrel::RBscanBustracing, Q_MOVABLE_TYPE);
