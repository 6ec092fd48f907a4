#pragma once

// Reader of ASC logs (".asc", the Vector trace text that other tools and the
// suite write). Takes the data frames of channels 1 and 2 with their times,
// counts frames and error frames per channel and turns each "Statistic:" line
// into a bus-statistics record from those counts. "base" and "timestamps"
// header words set the number base and the time mode; descriptive lines,
// other events, CAN FD lines and remote frames are skipped. User text lines
// ("##" and the rest of the line, as the suite's ASC save writes them) become
// the record's user texts, unchanged; no other header field of the record is
// set. Failures: see gantrel.h.

#include <gantrel/gantrel.h>

namespace NS_Gantrel {

namespace N_LogScan {
class TAscScanner;
class TAscParser;
} // namespace N_LogScan

class GANTREL_EXPORT TASCFormat : public TGantrel
{
public:
    TASCFormat();
    ~TASCFormat() override;

    int process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                TLoadNotifyForward* notify) override;
    int bsn_next_token(YYSTYPE* value, YYLTYPE* location) override;

    // Not used by the suite: every run starts with hexadecimal numbers.
    void setHexFormat(bool hex) { hexFormat = hex; }

private:
    friend class N_LogScan::TAscParser;

    N_LogScan::TAscScanner* scanner;
    bool hexFormat;
    bool absoluteTimestamps;
    qint64 runningTimestamp;
    // Per channel: standard received, extended received, standard
    // transmitted, extended transmitted, error frames.
    qint32 counts[2][5];
};

} // namespace NS_Gantrel
