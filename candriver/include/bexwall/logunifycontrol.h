#pragma once

// The one road for whole log files: the file dialogs with the log filters,
// and load and save of a recorded frame list in the format that the file
// name's suffix selects (lower-cased: qzt, qzb, qzh, csv, asc, blf; any other
// suffix, or none, is the own text format). The suffix the user types
// decides; the filter chosen in a dialog adds none.
//
// Loads and saves return the empty text on success, else a text to show the
// user ("failed to open log file:" and the path, "log file format is
// invalid!", "Failed to open file!", "Failed to write file!" or a text
// reader's syntax error); nothing is thrown. After a failed load the record
// may hold what was read before the error. A file cut short (BLF, own text
// and binary, .qzh) keeps every complete entry before the cut and returns "log file is
// cut short: every entry before the cut is read", which is also put in the
// record's warnings, where every load lists what it left out. A failed save
// leaves an existing file as it was. The own text, ASC and CSV loads empty the record first, the
// others add to it, so pass an empty record. Every format reports progress to
// a notifier given (it may be null).

#include <bexwall/bexwall_global.h>
#include <bexwall/brval.h>

#include <QString>
#include <QStringList>

class QWidget;

namespace NS_Gantrel {
class TCsavNotifyForward;
class TLoadNotifyForward;
} // namespace NS_Gantrel

namespace NS_Pandrel {
class RBscanRawrecord;
} // namespace NS_Pandrel

namespace NS_CANDriver {

class BEXWALL_EXPORT TLogUnifyControl
{
public:
    // File dialogs over `parent`, starting in the program's current folder
    // (followed by `name` where given); empty when cancelled.
    // All six log formats.
    static QString showOpenDialog(QString const& caption, QString const& name, QWidget* parent);
    // The own formats and CSV.
    static QString showOpenDialogWYNQFormat(QString const& caption, QString const& name, QWidget* parent);
    static QStringList showOpenDialogMultiDocument(QString const& caption, QWidget* parent);
    static QStringList showOpenDialogWYNQFormatMultiDocument(QString const& caption, QWidget* parent);
    // Save with the six entries of fileTypeDescAsFilter().
    static QString showCsavDialog(QString const& caption, QWidget* parent);
    // Save as own text only.
    static QString showCsavDialogQZTFormat(QString const& caption, QWidget* parent);

    // The save filter: one entry per format, the own text format first.
    static QString fileTypeDescAsFilter();

    // The format of `path`'s suffix; see above for the results.
    static QString load(NS_Pandrel::RBscanRawrecord& record, EPassLogfilter filter, QString const& path,
                        NS_Gantrel::TLoadNotifyForward* notify);
    // A BLF file carries no bit rates: `brval` is not written there.
    static QString save(NS_Pandrel::RBscanRawrecord const& record, TBrVal const& brval, QString const& path,
                        NS_Gantrel::TCsavNotifyForward* notify);
};

} // namespace NS_CANDriver
