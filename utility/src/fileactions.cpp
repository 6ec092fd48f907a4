#include <quillon/fileactions.h>

#include <quillon/boundedinflate.h>
#include <quillon/msgbox.h>
#include <quillon/safesave.h>

#include <platformlauncher/launcher.h>
#include <platformwin32/regularfile.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.utility.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.utility", QtInfoMsg)
} // namespace

namespace NS_UTLib {

namespace {

// The largest file an archive entry may unpack to, all its entries together,
// and the most entries it may hold.
constexpr qint64 kMaxArchiveEntryBytes = 512LL * 1024 * 1024;
constexpr qint64 kMaxArchiveBytes = 1024LL * 1024 * 1024;
constexpr int kMaxArchiveEntries = 100000;
// A file is copied in pieces of this size.
constexpr qint64 kCopyChunk = 1024 * 1024;

QFileInfoList entriesOf(QString const& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

// A folder reached twice (a link back to an ancestor) is walked once.
bool firstVisit(QFileInfo const& folder, QSet<QString>* visited)
{
    QString const canonical = folder.canonicalFilePath();
    if (canonical.isEmpty() || visited->contains(canonical))
        return false;
    visited->insert(canonical);
    return true;
}

// Writes what `in` holds over the target, beside it first and renamed over
// it when whole, so a failed copy (a full disk) leaves the old file as it
// was; then gives the target the permissions.
bool copyOpened(QFile& in, QString const& target, QFileDevice::Permissions permissions)
{
    // A link at the target is replaced, never written through.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        return false;
    bool const copied = saveFileSafely(target, [&in](QIODevice& out) {
        QByteArray chunk;
        while (!in.atEnd()) {
            chunk = in.read(kCopyChunk);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
    return copied && QFile::setPermissions(target, permissions);
}

QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IXUSR)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IXGRP)
        permissions |= QFileDevice::ExeGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    if (mode & S_IXOTH)
        permissions |= QFileDevice::ExeOther;
    return permissions;
}

// Copies the source over the target when it is a regular file itself (see
// openRegularFile: a link put in a checked entry's place is refused too,
// and a FIFO is not waited on). 1 when copied, 0 when the copy failed, -1
// when the source is no regular file.
int copyRegularFile(QString const& source, QString const& target)
{
    NS_Win32::RRegularFile const opened = NS_Win32::openRegularFile(QFile::encodeName(source).constData());
    if (opened.state == NS_Win32::ERegularFile::SymbolicLink || opened.state == NS_Win32::ERegularFile::NotRegular)
        return -1;
    if (opened.state != NS_Win32::ERegularFile::Opened)
        return 0;
    QFile in;
    if (!in.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return 0;
    }
    return copyOpened(in, target, permissionsOf(opened.mode)) ? 1 : 0;
}

// With `refused` the source must hold nothing but folders and regular
// files: a symbolic link, FIFO, socket or device ends the copy with its
// path in `refused`. Without it such entries are followed or skipped.
bool copyTree(QString const& source, QString const& target, QSet<QString>* visited, QString* refused = nullptr)
{
    if (!QDir().mkpath(target))
        return false;
    QFileInfoList const entries =
        refused ? QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                             QDir::Name | QDir::IgnoreCase)
                : entriesOf(source);
    for (QFileInfo const& entry : entries) {
        QString const to = QStringLiteral("%1/%2").arg(target, entry.fileName());
        if (refused && (entry.isSymLink() || !(entry.isDir() || entry.isFile()))) {
            *refused = entry.filePath();
            return false;
        }
        if (entry.isDir()) {
            if (firstVisit(entry, visited) && !copyTree(entry.filePath(), to, visited, refused))
                return false;
        } else if (entry.isFile() && refused) {
            int const copied = copyRegularFile(entry.filePath(), to);
            if (copied < 0)
                *refused = entry.filePath();
            if (copied <= 0)
                return false;
        } else if (entry.isFile()) {
            if (!filecopy(entry.filePath(), to))
                return false;
        }
    }
    return true;
}

bool packFile(QFileInfo const& file, QDir const& base, QDataStream& out)
{
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    qCDebug(lcDebug) << "compress:" << file.filePath();
    out << base.relativeFilePath(file.absoluteFilePath());
    QByteArray const content = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    out << qCompress(content, 5);
    return out.status() == QDataStream::Ok;
}

bool packTree(QString const& folder, QDir const& base, QDataStream& out, QSet<QString>* visited)
{
    for (QFileInfo const& entry : entriesOf(folder)) {
        if (entry.isDir()) {
            if (firstVisit(entry, visited) && !packTree(entry.filePath(), base, out, visited))
                return false;
        } else if (entry.isFile()) {
            if (!packFile(entry, base, out))
                return false;
        }
    }
    return true;
}

// The destination path of an archive entry, or empty when the entry would
// leave the destination: absolute, climbing out, or through a link.
QString safeTarget(QString const& destination, QString const& relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1Char('/')))
        return QString();
    QString const clean = QDir::cleanPath(relative);
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || clean == QLatin1String("."))
        return QString();
    QString path = QDir(destination).absolutePath();
    for (QString const& part : clean.split(QLatin1Char('/'))) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return QString();
    }
    return path;
}

// Looks through the whole archive before anything of it is written: false
// when it holds more entries than an archive may, or its entries claim more
// bytes, each or together, than an archive may unpack to. Unpacking holds
// every entry to its claim, so the claims bound what is written.
bool archiveWithinBounds(QIODevice& file)
{
    QDataStream in(&file);
    int entries = 0;
    qint64 total = 0;
    while (!in.atEnd()) {
        QString relative;
        quint32 length = 0;
        in >> relative >> length;
        quint32 claim = 0;
        if (length != 0xFFFFFFFFu && length >= 4) {
            in >> claim;
            length -= 4;
        } else if (length == 0xFFFFFFFFu) {
            length = 0;
        }
        if (in.status() != QDataStream::Ok || in.skipRawData(int(qMin<quint32>(length, INT_MAX))) != int(length))
            return true; // damaged: the unpacking itself stops there
        total += claim;
        if (++entries > kMaxArchiveEntries || claim > kMaxArchiveEntryBytes || total > kMaxArchiveBytes)
            return false;
    }
    return true;
}

// Why a folder could not be made, in the system's words: the first level
// of its path that is not a folder is made once more, and the error of that
// try goes with its name.
QString mkpathFailure(QString const& path)
{
    QString level = QDir::cleanPath(path);
    for (QString parent = QFileInfo(level).path(); parent != level && !QFileInfo(parent).isDir();
         parent = QFileInfo(level).path())
        level = parent;
    int const error = ::mkdir(QFile::encodeName(level).constData(), 0777) == 0 ? 0 : errno;
    QString const text = QCoreApplication::translate("NS_UTLib::mkpath", "The folder could not be made: %1")
                             .arg(QDir::toNativeSeparators(level));
    return error == 0 ? text : QStringLiteral("%1 (%2)").arg(text, qt_error_string(error));
}

} // namespace

bool mkpath(QDir const& dir)
{
    QString const name = dir.dirName();
    if (name.isEmpty())
        return true;
    return QDir(dir.absolutePath() + QStringLiteral("/..")).mkpath(name);
}

bool mkpath(QDir const& dir, QString* reason)
{
    if (mkpath(dir))
        return true;
    if (reason != nullptr)
        *reason = mkpathFailure(dir.absolutePath());
    return false;
}

bool filecopy(QString const& source, QString const& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return copyOpened(in, target, in.permissions());
}

bool delDir(QString const& path, bool removeSelf)
{
    for (QFileInfo const& entry : entriesOf(path)) {
        // A link is removed as a link: what it points to is not ours to delete.
        if (entry.isSymLink() || !entry.isDir()) {
            if (entry.isSymLink() || entry.isFile()) {
                if (!QFile::remove(entry.filePath()))
                    return false;
            }
        } else if (!delDir(entry.filePath(), true)) {
            return false;
        }
    }
    if (removeSelf)
        return QDir().rmdir(QDir(path).absolutePath());
    return true;
}

namespace {

// dircopy, taking from the source only folders and regular files when
// `refused` is given (see copyTree).
bool copyFolder(QString const& source, QString const& target, QString* refused)
{
    QFileInfo const old(QFileInfo(target).isSymLink() ? QFileInfo(target).canonicalFilePath() : target);
    QString const path = old.absoluteFilePath();
    if (old.exists() && !old.isDir())
        return false;
    if (!QDir().mkpath(old.absolutePath()))
        return false;
    // The new folder is made whole beside the target (the old content, then
    // the source's over it) and only then takes the target's place: a failed
    // copy leaves the old folder as it was.
    QTemporaryDir stage(path + QStringLiteral(".copy-XXXXXX"));
    if (!stage.isValid())
        return false;
    QSet<QString> visited;
    if (old.isDir()) {
        firstVisit(old, &visited);
        if (!copyTree(path, stage.path(), &visited))
            return false;
        visited.clear();
    }
    firstVisit(QFileInfo(source), &visited);
    if (!copyTree(source, stage.path(), &visited, refused))
        return false;
    QFile::setPermissions(stage.path(), QFileInfo(old.isDir() ? path : source).permissions());
    if (!old.exists()) {
        if (!QDir().rename(stage.path(), path))
            return false;
        stage.setAutoRemove(false);
        return true;
    }
    QString aside;
    {
        QTemporaryDir name(path + QStringLiteral(".old-XXXXXX"));
        if (!name.isValid())
            return false;
        aside = name.path(); // removed with `name`: only the unused name is kept
    }
    if (!QDir().rename(path, aside))
        return false;
    if (!QDir().rename(stage.path(), path)) {
        QDir().rename(aside, path);
        return false;
    }
    stage.setAutoRemove(false);
    delDir(aside, true);
    return true;
}

} // namespace

bool dircopy(QString const& source, QString const& target)
{
    return copyFolder(source, target, nullptr);
}

bool dircopyRegular(QString const& source, QString const& target, QString* refused)
{
    QString found;
    bool const copied = copyFolder(source, target, &found);
    if (refused)
        *refused = found;
    return copied;
}

QVector<unsigned char> convert(QByteArray const& bytes)
{
    return QVector<unsigned char>(reinterpret_cast<unsigned char const*>(bytes.constData()),
                                  reinterpret_cast<unsigned char const*>(bytes.constData()) + bytes.size());
}

bool compress(QString const& source, QString const& archive)
{
    // The archive replaces an older one only when it was written whole.
    return saveFileSafely(archive, [&source](QIODevice& file) {
        QDataStream out(&file);
        QFileInfo const info(source);
        bool ok = false;
        if (info.isDir()) {
            QSet<QString> visited;
            firstVisit(info, &visited);
            ok = packTree(source, QDir(source), out, &visited);
        } else if (info.isFile()) {
            ok = packFile(info, QDir(info.absolutePath()), out);
        }
        return ok && out.status() == QDataStream::Ok;
    });
}

bool un_compress(QString const& archive, QString const& destination, int& progress)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    progress = 0;
    qint64 const size = file.size();
    if (!archiveWithinBounds(file)) {
        qDebug() << "un_compress: refused archive, it unpacks to more than an archive may" << archive;
        return false;
    }
    if (!file.seek(0))
        return false;
    qint64 sum = 0;
    QDataStream in(&file);
    bool ok = true;
    while (!in.atEnd()) {
        QString relative;
        QByteArray packed;
        in >> relative >> packed;
        QByteArray content;
        if (in.status() != QDataStream::Ok || !boundedUncompress(packed, &content, kMaxArchiveEntryBytes)) {
            qCDebug(lcDebug) << "un_compress: damaged archive" << archive;
            ok = false;
            break;
        }
        QString const target = safeTarget(destination, relative);
        if (target.isEmpty()) {
            qCDebug(lcDebug) << "un_compress: refused entry" << relative;
            ok = false;
            break;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            ok = false;
            break;
        }
        if (!saveFileSafely(target, content)) {
            ok = false;
            break;
        }
        sum += packed.size();
        progress = int(100.0 * double(sum) / double(size));
    }
    file.close();
    return ok;
}

bool startInstallDriver(QWidget* parentUnusedMessageGoesOverMainWindow)
{
    Q_UNUSED(parentUnusedMessageGoesOverMainWindow)
    if (NS_Launcher::startDetached(NS_Launcher::programPath(QStringLiteral("Feldrake"))))
        return true;
    if (TMsgBox::s_inst)
        TMsgBox::s_inst->showErrMsg(
            QCoreApplication::translate("NS_UTLib::TMsgBox", "Failed to start install program!"), nullptr,
            TMsgBox::MSG_PLAIN);
    return false;
}

void openWithDesktop(QString const& path, QWidget* parent)
{
    QPointer<QWidget> over(parent);
    QString const shown = QDir::toNativeSeparators(path);
    NS_Launcher::openLocalWithDesktop(path, [over, shown](NS_Launcher::EOpenFailure why, int exitCode) {
        auto const tr = [](char const* text) { return QCoreApplication::translate("NS_UTLib::TMsgBox", text); };
        QString reason;
        switch (why) {
        case NS_Launcher::EOpenFailure::NoOpener:
            reason = tr("no program opens documents and folders here (install xdg-utils)");
            break;
        case NS_Launcher::EOpenFailure::NotStarted:
            reason = tr("the desktop's opener xdg-open could not be started");
            break;
        case NS_Launcher::EOpenFailure::Failed:
            reason = tr("the desktop's opener xdg-open ended with error %1 (no desktop, or no program for it)")
                         .arg(exitCode);
            break;
        }
        if (TMsgBox::s_inst)
            TMsgBox::s_inst->showErrMsg(tr("Could not open %1: %2").arg(shown, reason), over.data(),
                                        TMsgBox::MSG_PLAIN);
    });
}

bool autoInstallDriver_zeltr()
{
    qCDebug(lcDebug)
        << "autoInstallDriver_zeltr: no driver store here; the adapter driver loads from the program folder";
    return false;
}

int TCsysinfo::OS_VERSION()
{
    struct utsname name;
    if (uname(&name) != 0)
        return 0;
    return QByteArray(name.machine).contains("64") ? 1 : 0;
}

} // namespace NS_UTLib
