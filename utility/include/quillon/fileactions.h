#pragma once

// File and folder actions: folders with their parents, copies over existing
// files, deleting and copying folder trees, the folder archive, starting
// the driver installer and opening documents and folders the desktop way.
//
// Every function reports failure by its result; what an unpacking or a
// deletion did before a failure stays done; opening with the desktop
// reports its own failure. Folder walks take every entry,
// hidden ones included, in name order ignoring case; entries that are
// neither file nor folder (broken links) are skipped.
//
// The folder archive is a Qt data stream of entries, one per file: its path
// relative to the packed folder ("/" separators) as a QString, then its
// content as the QByteArray qCompress makes at level 5. No header, count or
// end mark. Unpacking takes only entries that stay inside the destination:
// an absolute path, one that climbs out ("..") or one that passes through a
// symbolic link fails the whole unpacking before anything of that entry is
// written; so does a damaged or truncated archive, or an entry that would
// unpack to more than 512 MiB. An archive of more than 100,000 entries, or
// whose entries would unpack to more than 1 GiB together, is refused before
// anything of it is written.
//
// Copies never delete what they replace first: a file copy is written
// beside its target and renamed over it when whole, a folder copy is made
// whole beside the target folder and then takes its place, so a failed copy
// (a full disk) leaves the old target as it was.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

class QDir;
class QWidget;

namespace NS_UTLib {

// Creates the folder with every missing parent; true at once for a
// directory without a name (a root).
QUILLON_EXPORT bool mkpath(QDir const& dir);
// The same, with why it failed for the user in `reason` when it is not
// null: the level of the path that could not be made and the system's
// error ("File exists" where a file stands in a folder's place).
QUILLON_EXPORT bool mkpath(QDir const& dir, QString* reason);
// Copies source over target (with the source's permissions); false when the
// target cannot be replaced.
QUILLON_EXPORT bool filecopy(QString const& source, QString const& target);
// Removes the folder's content and, with `removeSelf`, the folder.
QUILLON_EXPORT bool delDir(QString const& path, bool removeSelf);
// Copies the source folder's content into the target folder (created with
// its parents), replacing files that are there and keeping the others.
QUILLON_EXPORT bool dircopy(QString const& source, QString const& target);
// The same for a folder that must hold nothing but folders and regular
// files of its own, such as a driver package: a symbolic link, FIFO, socket
// or device anywhere below the source fails the copy and its path goes to
// `refused` (empty for any other failure); the target stays as it was.
// Files are opened without following a link, so one put in an entry's
// place during the copy is refused as well.
QUILLON_EXPORT bool dircopyRegular(QString const& source, QString const& target, QString* refused);
QUILLON_EXPORT QVector<unsigned char> convert(QByteArray const& bytes);

// Packs a file or a folder tree into the archive file.
QUILLON_EXPORT bool compress(QString const& source, QString const& archive);
// Unpacks the archive into the destination folder. `progress` goes from 0 by
// one step per file to the share of the archive read, in percent; it is left
// alone when the archive cannot be opened.
QUILLON_EXPORT bool un_compress(QString const& archive, QString const& destination, int& progress);

// Starts the driver installer "Feldrake" from the program folder, detached.
// When it cannot be started, says so through the message-box interface.
QUILLON_EXPORT bool startInstallDriver(QWidget* parentUnusedMessageGoesOverMainWindow);
// Opens a document or a folder with the desktop's program, without
// waiting. When that fails (no opener installed, or the opener ended with
// an error, as on a machine without a desktop), the message-box interface
// says so, naming the path and why, over `parent` while it lives.
QUILLON_EXPORT void openWithDesktop(QString const& path, QWidget* parent);
// There is no driver store on this platform: the adapter driver is a library
// loaded from the program folder. Always false.
QUILLON_EXPORT bool autoInstallDriver_zeltr();

class QUILLON_EXPORT TCsysinfo
{
public:
    // 1 when the machine's processor is a 64-bit one, else 0.
    static int OS_VERSION();
};

} // namespace NS_UTLib
