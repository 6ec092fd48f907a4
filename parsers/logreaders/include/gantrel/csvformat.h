#pragma once

// Reader of the suite's CSV frame log (".csv"): the fixed header row, then
// one frame per row, and rows of two numbers that give the bit rates of
// channels 1 and 2 (0 for a channel without one, which the record then does
// not get). No other header field of the record is set. Damage in
// the last row, and a last row without its line end that is short of the
// data bytes its length asks for, is where the file was cut: the record
// keeps every row before it and isCutShort() says so. Failures: see
// gantrel.h.

#include <gantrel/gantrel.h>

namespace NS_Gantrel {

namespace N_LogScan {
class TCsvScanner;
}

class GANTREL_EXPORT TCSVFormat : public TGantrel
{
public:
    TCSVFormat();
    ~TCSVFormat() override;

    int process(NS_Pandrel::RBscanRawrecord* record, bool keepNonFrames, QFile* file,
                TLoadNotifyForward* notify) override;
    int bsn_next_token(YYSTYPE* value, YYLTYPE* location) override;

private:
    N_LogScan::TCsvScanner* scanner;
    quint64 lastFrameTimestamp;
};

} // namespace NS_Gantrel
