#pragma once

// Reader of ASC logs (".asc", the Vector trace text that other tools and the
// suite write). Takes the data frames, error frames and "Statistic:" lines
// (data and error frame figures and the load) of channels 1 to 256 with their
// times. "base" and "timestamps" header words set the number base and the
// time mode; without them (a fragment of a longer log has no header) numbers
// are hexadecimal and times absolute. Descriptive lines and known events are
// passed over; CAN FD lines, remote frames, frame lines short of their data
// and lines of any kind the reader does not know are skipped with one
// warning per kind in the record's warnings (remote frames with their
// number), and reading goes on; a classic frame line that lists more than 8
// data bytes keeps the first 8 and warns once. The last line, when it has no
// line end and cannot be read (incomplete, short of its data), is where the
// file was cut: no warning for it, and isCutShort() says so. User text
// lines ("##" and the rest of the
// line, as the suite's ASC save writes them) become the record's user texts,
// without the blank the save puts on each side. The record's start time
// comes from the "date" line, or from the first "Begin Triggerblock" line's
// date where there is one (loggers that write the date line when the file
// is made give the start there): weekday in any language, English or German
// month, 12- or 24-hour time with a fraction of the second, year; a date
// line the reader cannot read leaves the start as it was, with a warning. No
// other header field of the record is set. Nothing in the text stops the
// load.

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
};

} // namespace NS_Gantrel
