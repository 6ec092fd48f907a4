#pragma once

// The texts of the trace: one line per shown frame or error frame, the
// monitored-identifier lines of a trace's head and the start and stop
// banners. Frame lines are built in one pass into one new string, the only
// allocation per frame.
//
// Frame line: " <count> <id> <st|ex> <time> <Rx|Tx> [ch:<n>,dlc:<dlc>] <data>",
// the count right-aligned in 10 places filled with '.', the time in
// milliseconds with three decimals right-aligned in 15 places, the data as
// upper-case hexadecimal bytes padded to the width of eight bytes, followed
// by " < ... >" with the printable bytes when asked for.

#include <QColor>
#include <QDateTime>
#include <QString>

namespace NS_Pandrel {
class RBscanErrpack;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_Brastel {
namespace N_DataFlow {

// The translation context of the trace's texts.
constexpr char const* TrContext = "NS_Brastel::TDataFlowViewdisplay";

// The 44-slash line that frames a reception.
QString separatorLine();
// "<word> @ <date-time>" with the translated word ("start" or "stop").
QString bannerLine(char const* word, QDateTime const& when);
// "<monitor|do not monitor> <n>: <id> <extend|standard> channel<ch> <trst|recv>"
// for the identifier, extended flag, channel and direction of a message key.
QString monitorIdLine(bool monitored, int number, unsigned long long key);

// A data frame. `timeUs` is the time to show, in microseconds; the data
// shown are the first `dlc` bytes the frame holds.
QString frameLine(qint64 count, NS_Pandrel::TBscanRawpack const& frame, qint64 timeUs, bool ascii);
// An error frame: " <count> error         <time> <error text>".
QString errorLine(qint64 count, NS_Pandrel::RBscanErrpack const& error, qint64 timeUs);

} // namespace N_DataFlow
} // namespace NS_Brastel
