#pragma once

// Reader of the suite's own text log (".qzt"): a head line, header lines
// (format version, application, date, bit rates, base time stamp), user
// texts and one line per data frame, error frame or bus-statistics record.
// After a "# bsts" line each record's time is a difference to the previous
// record's. Damage in the last line (with or without its line end) is where
// the file was cut, no failure: the record keeps everything before it and
// isCutShort() says so. Other failures: see gantrel.h.

#include <gantrel/gantrel.h>

namespace NS_Gantrel {

namespace N_LogScan {
class TQztScanner;
}

class GANTREL_EXPORT TQZTFormat : public TGantrel
{
public:
    TQZTFormat();
    ~TQZTFormat() override;

    int process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                TLoadNotifyForward* notify) override;
    int bsn_next_token(YYSTYPE* value, YYLTYPE* location) override;

    void setBasicTimestamp(qint64 timestamp) { basicTimestamp = timestamp; }
    // The record time of a time read from the file: the delta added to the
    // running base when one is set (and the base moved on), else unchanged.
    qint64 getFinalTimestamp(qint64 delta);
    // Whether an entry was read, and the time of the file's first entry (also
    // when the load left it out: a frame whose identifier lies beyond its
    // kind, an error frame or statistics the filter drops; every left-out
    // entry moves the running base on as a kept one does).
    bool hasFirstTimestamp() const { return firstRead; }
    qint64 firstTimestamp() const { return firstStamp; }

private:
    N_LogScan::TQztScanner* scanner;
    qint64 basicTimestamp;
    bool firstRead;
    qint64 firstStamp;
};

} // namespace NS_Gantrel
