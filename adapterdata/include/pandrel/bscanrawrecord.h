#pragma once

// The in-memory content of one CAN log file: the header information every
// log format can carry and all entries in file order. Error frames and bus
// statistics stay in the same list as frame records under their reserved
// identifier words, so the file's order of all entries is kept.
//
// One list holds less than 2 GiB (a Qt 5 container's bound): every loader
// adds its entries through appendFrame(), which refuses an entry past that
// bound, and then refuses the file with tooManyFramesText(), instead of
// letting the list's growth throw.

#include <pandrel/bscanrawpack.h>
#include <pandrel/pandrel_global.h>

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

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
    // Appends `frame` to `list` when one more entry fits: true when it did;
    // false, the list unchanged, when the list holds frameLimit() entries
    // already, and the loader stops with tooManyFramesText().
    static bool appendFrame(QVector<TBscanRawpack>& list, TBscanRawpack const& frame)
    {
        if (Q_UNLIKELY(list.size() >= s_frameLimit))
            return false;
        list.append(frame);
        return true;
    }
    static bool appendFrame(QVector<TBscanRawpack>& list, TBscanRawpack&& frame)
    {
        if (Q_UNLIKELY(list.size() >= s_frameLimit))
            return false;
        list.append(std::move(frame));
        return true;
    }
    // The same for this record's `frames`.
    bool appendFrame(TBscanRawpack const& frame) { return appendFrame(frames, frame); }
    bool appendFrame(TBscanRawpack&& frame) { return appendFrame(frames, std::move(frame)); }
    // The refusal of a file (or a merge) with more entries than a record
    // holds.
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
