#include <quillon/fileactions.h>

#include <quillon/boundedinflate.h>
#include <quillon/msgbox.h>
#include <quillon/safesave.h>

#include <platformlauncher/launcher.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <sys/utsname.h>

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.utility.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.utility", QtInfoMsg)
} // namespace

namespace NS_UTLib {

namespace {

// The largest file an archive entry may unpack to.
constexpr qint64 kMaxArchiveEntryBytes = 512LL * 1024 * 1024;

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

bool copyTree(QString const& source, QString const& target, QSet<QString>* visited)
{
    if (!QDir().mkpath(target))
        return false;
    for (QFileInfo const& entry : entriesOf(source)) {
        QString const to = QStringLiteral("%1/%2").arg(target, entry.fileName());
        if (entry.isDir()) {
            if (firstVisit(entry, visited) && !copyTree(entry.filePath(), to, visited))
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

} // namespace

bool mkpath(QDir const& dir)
{
    QString const name = dir.dirName();
    if (name.isEmpty())
        return true;
    return QDir(dir.absolutePath() + QStringLiteral("/..")).mkpath(name);
}

bool filecopy(QString const& source, QString const& target)
{
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (!QFile::remove(target))
            return false;
    }
    return QFile::copy(source, target);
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

bool dircopy(QString const& source, QString const& target)
{
    QSet<QString> visited;
    firstVisit(QFileInfo(source), &visited);
    return copyTree(source, target, &visited);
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
