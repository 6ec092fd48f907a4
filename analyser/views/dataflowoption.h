#pragma once

// The trace view's options: buffer size, display method, error frames, time
// and ASCII columns and the monitored-identifier table (message key to
// colour and monitor flag). The work context owns the record, so it outlives
// the view; the project file keeps it as the element "data_flow", and it can
// be exported to and imported from a file of its own (root "dataflow").
//
// Loading is forgiving: a missing element leaves an empty table and the
// other fields as they were; values that are not numbers read as 0; out of
// range values are clamped (display method and error frames to 0..3, the
// buffer to what the buffer dialog offers); a damaged entry count never
// makes the loader walk more entries than the file holds. An entry whose key
// names no CAN message (an identifier beyond its format, a channel beyond the
// adapters' four, bits outside the key's fields) is left out, with one
// warning per load: the identifier pass dialog would show it as another.

#include <bexwall/canidpassdialog.h>

#include <QColor>
#include <QHash>
#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Brastel {
namespace N_DataFlow {

struct RDataFlowOption
{
    typedef QHash<unsigned long long, NS_CANDriver::N_CANidPassDialog::RCANidOption> TIdTable;

    // The lines the buffer dialog offers, in whole K of 1024 lines.
    static constexpr int BufMinK = 4;
    static constexpr int BufMaxK = 65536;
    static constexpr int BufMin = BufMinK * 1024;
    static constexpr int BufMax = BufMaxK * 1024;
    // The root element of an exported options file.
    static QString fileRoot() { return QStringLiteral("dataflow"); }

    RDataFlowOption();

    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);
    // False with the reason when the file cannot be written or read; an
    // import then changes nothing, and refuses a file that is larger than
    // any export could be or is no XML.
    bool exportTo(QString const& path, QString* reason = nullptr) const;
    bool importFrom(QString const& path, QString* reason = nullptr);

    // Monitors a key: a missing key is added with `color`, a present one is
    // set to be monitored and keeps its colour.
    void monitorKey(unsigned long long key, QColor const& color);

    int buf;                                                   // lines kept by the trace
    NS_CANDriver::N_CANidPassDialog::EDispType disp_type;      // display method
    NS_CANDriver::N_CANidPassDialog::EPlusErrpack vsl_errpack; // error frames shown
    bool ts_abs;     // time column: the frame's own time (true) or since the previous line
    bool vsl_ascii;  // the data bytes also as printable characters
    bool loopbuffer; // a full trace overwrites its oldest line; always true
    TIdTable ids;    // the monitored identifiers by message key
};

} // namespace N_DataFlow
} // namespace NS_Brastel
