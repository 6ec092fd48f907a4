#pragma once

// The in-memory content of one CAN log file: the header information every
// log format can carry and all entries in file order. Error frames and bus
// statistics stay in the same list as frame records under their reserved
// identifier words, so the file's order of all entries is kept.
//
// One list holds less than 2 GiB (a Qt 5 container's bound): a loader asks
// hasRoomForFrame() before each entry it adds and refuses a file with more
// entries than that with tooManyFramesText(), instead of letting the list's
// growth throw.

#include <pandrel/bscanrawpack.h>
#include <pandrel/pandrel_global.h>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace NS_Pandrel {

class PANDREL_EXPORT RBscanRawrecord
{
public:
    RBscanRawrecord();

    // Back to the defaults, with the start time set to now.
    void clear();

    // The date-time at which a picked part of the recording starts: the start
    // time moved by the whole milliseconds between the first recorded frame
    // and the first picked one.
    QDateTime correctDatetimeByPickupAdjusted(QVector<TBscanRawpack> const& picked) const;

    // The most entries `frames` can hold.
    static int frameLimit() { return s_frameLimit; }
    // Lowers the bound (tests reach a too-large file with a small one); 0 or
    // less restores the list's own bound.
    static void setFrameLimit(int limit);
    // One more entry fits in `frames`.
    bool hasRoomForFrame() const { return frames.size() < s_frameLimit; }
    // The refusal of a file with more entries than a record holds.
    static QString tooManyFramesText();

    double version;
    QString appName;
    double appVersion;
    QString extraText;
    QDateTime startTime;
    QStringList userTexts;
    QMap<qint32, quint32> bitRates; // 0-based channel to bit rate
    QVector<TBscanRawpack> frames;
    // What the last load left out or found wrong, one line per kind (lines
    // skipped, remote frames passed over, a file cut short); empty when the
    // file was read whole.
    QStringList warnings;

private:
    static int s_frameLimit;
};

} // namespace NS_Pandrel
