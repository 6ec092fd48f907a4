#pragma once

// What the log formats share: the writing application's name and version for
// the heads, the whole-file save through the safe-save helper, the texts of
// open and write failures, and the numbered-file series of the text formats.

#include <bexwall/brval.h>

#include <quillon/safesave.h>

#include <QDateTime>
#include <QString>
#include <QTextStream>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QIODevice;

namespace NS_Pandrel {
class RBscanRawrecord;
class TBscanRawpack;
} // namespace NS_Pandrel

namespace NS_CANDriver {
namespace N_Logging {

// The application object's name and its version (as text and as a number).
QString appName();
QString appVersionText();
double appVersionValue();

QString openFailureText(QString const& path);
QString writeFailureText();
// A load that ran out of memory.
QString outOfMemoryText();
// Runs a load and returns what it returns; one that runs out of memory
// returns outOfMemoryText() instead of throwing.
QString loadWithinMemory(std::function<QString()> const& load);
// A file that ends inside an entry (cut short, or damaged part way): the
// record keeps every complete entry before that point and the text goes into
// its warnings; the load returns it. The dialogs go on with such a record.
QString markCutShort(NS_Pandrel::RBscanRawrecord& record);
bool isCutShort(NS_Pandrel::RBscanRawrecord const& record, QString const& loadResult);

// A record's start is the moment of time stamp 0: the start plus an entry's
// stamp is when the entry came (as the ASC date and the BLF head say it). The
// heads of the own text and binary logs name the moment of the file's first
// entry instead, while their stamps count from the adapter's start. The two
// differ by the first entry's stamp in whole milliseconds, rounded down (a
// head holds whole milliseconds; the rest stays in the stamps), by the same
// rule both ways, so a head comes back as it was read. A log without entries
// has its head as its start.
qint64 wholeMsOf(qint64 stamp);
QDateTime startFromHead(QDateTime const& head, qint64 firstStamp);
QDateTime headOf(NS_Pandrel::RBscanRawrecord const& record);

// Room in a whole-file load's frame list for `more` frames after those it
// holds, as many as the file can hold and no more than a list can: the list
// then fills without regrowing (a regrowth copies it whole). The room is
// asked for in large pages, which spares the system a page fault every 4 KB
// of frames; only advice. Room never filled is never touched.
void reserveFrames(QVector<NS_Pandrel::TBscanRawpack>& frames, qint64 more);

// Replaces `path` with what `write` puts on the device: nothing is written in
// place, and a failed write or flush leaves the old file. Returns the empty
// text, "failed to open log file:" and the path when the file cannot be
// created, or "Failed to write file!".
QString saveWholeFile(QString const& path, std::function<bool(QIODevice&)> const& write);
// The same for text: `write` fills the stream; its status is checked.
QString saveWholeText(QString const& path, std::function<void(QTextStream&)> const& write);

// Opens `path` for reading, runs `read` on it and turns a thrown QString into
// the returned text (and running out of memory into outOfMemoryText()).
QString loadWholeText(QString const& path, std::function<void(QFile&)> const& read);

// The numbered files "<base>_log<n><suffix>" of a series writer: a new file
// with its head when a record comes and none is open; closed when it holds
// the records per file (0 or less: no limit). Each file is written beside its
// name and replaces an older file of that name only when it closes whole.
class TTextSeries
{
public:
    using HeadWriter = std::function<void(QTextStream&, TBrVal const&, QDateTime const&)>;

    TTextSeries(TBrVal const& brval, QString const& baseName, int perFile, QString const& suffix, HeadWriter head);
    ~TTextSeries();

    // The stream of the current file, opened (head written) when needed; null
    // when the file cannot be opened (reported in a message box).
    QTextStream* prepare(bool* opened);
    // One record was written.
    void written();
    // Ends the current file; false when it could not be written whole
    // (reported in a message box, an older file of its name kept).
    bool close();

private:
    QString m_baseName;
    TBrVal m_brval;
    int m_perFile;
    int m_fileIndex = 0;
    int m_inFile = 0;
    QString m_suffix;
    HeadWriter m_head;
    NS_UTLib::TSafeSaveFile m_file;
    QString m_name;
    QTextStream m_stream;
};

} // namespace N_Logging
} // namespace NS_CANDriver
