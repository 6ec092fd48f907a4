/*
 * Registers driver packages into the per-user store and answers which image a registered service
 * loads. Every package entry is opened only as a regular file of its own and hashed with SHA-256
 * against the information file. Registering checks the source, copies it into a hidden temporary
 * folder inside the store, checks the copies again and only then swaps that folder in for the
 * service's earlier one. Failures go through fail, which records text and the Win32 last error for
 * the calling thread, so callers can `return fail(...)` in one step.
 */
#include <platformdriverstore/driverstore.h>

#include <platformwin32/regularfile.h>

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <cwchar>

#include <sys/stat.h>
#include <unistd.h>

namespace NS_DrvStore {

namespace {

// Info messages and above are on by default; debug ones are off.
Q_LOGGING_CATEGORY(lcDebug, "cansuite.driverstore", QtInfoMsg)

// An information file is a few lines; anything larger is not one.
constexpr qint64 kMaxInfBytes = 64 * 1024;
// readPackageInfo accepts up to this many [Files] entries and refuses the next one.
constexpr int kMaxPackageFiles = 64;

// Per thread, so one thread's failure never shows in another's lastErrorText.
thread_local QString t_lastErrorText;

// Returns FALSE, which converts to false, so bool helpers use it too.
BOOL fail(DWORD error, QString const& text)
{
    t_lastErrorText = text;
    NS_Win32::SetLastError(error);
    return NS_Win32::FALSE;
}

// Anchoring makes the pattern cover the whole text: "ab!" fails "[A-Za-z0-9_]{1,64}" although "ab"
// would match a prefix.
bool matchesWhole(QString const& pattern, QString const& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// Also keeps '/' and ".." out of the store paths built from the name.
bool isServiceName(QString const& name)
{
    return matchesWhole(QStringLiteral("[A-Za-z0-9_]{1,64}"), name);
}

// A plain name inside the package folder: no folder part, no hidden name.
bool isPackageFileName(QString const& name)
{
    // The first character cannot be '.', so ".", ".." and hidden names fail; no '/' is allowed, so
    // no folder part; at most 128 characters.
    return matchesWhole(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_.+-]{0,127}"), name);
}

// Opens a package entry for reading when it is a regular file itself (see
// openRegularFile): nothing from outside the package is read through a
// link, and a FIFO or device is not waited on. Empty on success; otherwise
// what the entry is, to follow its path, with the matching last error in
// `error`.
QString openRegular(QString const& path, QFile& file, DWORD* error, mode_t* mode = nullptr)
{
    // Only the Opened state goes on to use the descriptor; each other state returns its reason.
    const NS_Win32::RRegularFile opened = NS_Win32::openRegularFile(QFile::encodeName(path).constData());
    *error = NS_Win32::ERROR_ACCESS_DENIED;
    // Every refusal except Missing keeps access denied as its error; only success replaces it with
    // ERROR_SUCCESS.
    switch (opened.state) {
    case NS_Win32::ERegularFile::Opened: break;
    case NS_Win32::ERegularFile::Missing: *error = NS_Win32::ERROR_FILE_NOT_FOUND; return QStringLiteral("is missing");
    case NS_Win32::ERegularFile::SymbolicLink: return QStringLiteral("is a symbolic link, not a file of the package");
    case NS_Win32::ERegularFile::NotRegular: return QStringLiteral("is not a regular file");
    case NS_Win32::ERegularFile::Unreadable:
        return QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(opened.error)));
    }
    // With AutoCloseHandle the QFile closes the descriptor itself; when open fails the descriptor
    // is still ours and is closed here.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return QStringLiteral("cannot be read");
    }
    // The mode of the opened descriptor, which copyEntry passes on to the copy.
    if (mode)
        *mode = opened.mode;
    *error = NS_Win32::ERROR_SUCCESS;
    return QString();
}

// The package entry's SHA-256 in lower-case hexadecimal; empty when it is
// no regular file or cannot be read, with why in `why` and `error`.
QString sha256Of(QString const& path, QString* why = nullptr, DWORD* error = nullptr)
{
    QFile file;
    DWORD openError = 0;
    QString reason = openRegular(path, file, &openError);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing happens only on an opened file, and a read failure during it counts as access
    // denied.
    if (reason.isEmpty() && !hash.addData(&file)) {
        openError = NS_Win32::ERROR_ACCESS_DENIED;
        reason = QStringLiteral("cannot be read");
    }
    if (why)
        *why = reason;
    if (error)
        *error = openError;
    // Lower-case hexadecimal, the same form readPackageInfo stores, so a plain string comparison
    // suffices.
    return reason.isEmpty() ? QString::fromLatin1(hash.result().toHex()) : QString();
}

// Checks every file of the package in `folder`; false with the last error
// set.
bool checkFiles(RPackageInfo const& info, QString const& folder)
{
    // QMap iterates in key order, so the first failing file by name is the one reported.
    for (auto it = info.files.cbegin(); it != info.files.cend(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        QString why;
        DWORD error = 0;
        const QString hash = sha256Of(path, &why, &error);
        // A missing file keeps its own error code and message; other refusals name the path and
        // the reason.
        if (error == NS_Win32::ERROR_FILE_NOT_FOUND)
            return fail(error, QStringLiteral("missing package file %1").arg(path));
        if (!why.isEmpty())
            return fail(error, QStringLiteral("%1 %2").arg(path, why));
        if (hash != it.value())
            return fail(ERROR_FILE_CORRUPT, QStringLiteral("%1 does not match its SHA-256").arg(path));
    }
    return true;
}

// Copies a package entry into the private staging folder with its
// permissions; only a regular file is read (see openRegular). False with
// the last error set.
bool copyEntry(QString const& source, QString const& target)
{
    QFile in;
    DWORD error = 0;
    mode_t mode = 0;
    const QString why = openRegular(source, in, &error, &mode);
    if (!why.isEmpty())
        return fail(error, QStringLiteral("%1 %2").arg(source, why));
    QFile out(target);
    // NewOnly refuses an existing target, so nothing already in the staging folder is overwritten.
    bool copied = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    // Copies in 1 MiB chunks; read returns empty both at the end and on an error, hence the error
    // check below.
    for (QByteArray chunk; copied && !(chunk = in.read(1 << 20)).isEmpty();)
        copied = out.write(chunk) == chunk.size();
    // Only the rwx bits of owner, group and others are kept: a source of mode 04755 gives a copy
    // of 0755.
    copied = copied && in.error() == QFileDevice::NoError && out.flush() &&
             ::fchmod(out.handle(), mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0;
    // A partial copy stays in staging, which the caller's QTemporaryDir removes when it returns.
    return copied || fail(ERROR_WRITE_FAULT, QStringLiteral("%1 could not be copied").arg(source));
}

// The service fills both %2, e.g. "zendrip" gives "<store>/zendrip/zendrip.inf".
QString registeredInfPath(QString const& service)
{
    return QStringLiteral("%1/%2/%2.inf").arg(storeFolder(), service);
}

// mkpath succeeds when the folder exists too; only the last folder is set to owner-only (0700).
bool makePrivateFolder(QString const& path)
{
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Puts the complete copy `staged` in the place of `target`: the earlier
// package is moved aside first and comes back when the move fails.
bool replaceFolder(QString const& staged, QString const& target, QString const& aside)
{
    const bool hadEarlier = QFileInfo::exists(target);
    // The target name must be free before the staged folder can take it.
    if (hadEarlier && !QDir().rename(target, aside))
        return false;
    if (!QDir().rename(staged, target)) {
        if (hadEarlier)
            QDir().rename(aside, target);
        return false;
    }
    // The earlier package is deleted only once the new one is in place.
    if (hadEarlier)
        QDir(aside).removeRecursively();
    return true;
}

// Hands the registered path to the caller's buffers.
BOOL reportDestination(QString const& infPath, WCHAR* destination, DWORD size, DWORD* requiredSize, WCHAR** component)
{
    // needed counts the terminating zero: a 7-character path needs 8 units.
    const std::wstring wide = QDir::toNativeSeparators(infPath).toStdWString();
    const DWORD needed = DWORD(wide.size() + 1);
    if (requiredSize)
        *requiredSize = needed;
    // Without a buffer the call only reports the size and succeeds.
    if (!destination)
        return NS_Win32::TRUE;
    if (size < needed)
        return fail(NS_Win32::ERROR_INSUFFICIENT_BUFFER,
                    QStringLiteral("the registered path needs %1 units").arg(needed));
    // Copies the terminating zero with the characters.
    std::wmemcpy(destination, wide.c_str(), needed);
    // Points into the caller's buffer just after the last '/', at e.g. "zendrip.inf".
    if (component)
        *component = destination + (wide.rfind(L'/') + 1);
    return NS_Win32::TRUE;
}

} // namespace

bool readPackageInfo(QString const& infPath, RPackageInfo* info, QString* error)
{
    // Every refusal is prefixed with the information file's path.
    auto refuse = [error, &infPath](QString const& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(infPath, why);
        return false;
    };
    QFile file;
    DWORD openError = 0;
    const QString unread = openRegular(infPath, file, &openError);
    if (!unread.isEmpty())
        return refuse(unread);
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > kMaxInfBytes)
        return refuse(QStringLiteral("larger than an information file can be"));
    RPackageInfo read;
    QString section;
    QString version;
    // trimmed() below also strips '\r', so files with CRLF line ends read the same.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = lines.at(number - 1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Section names are compared in lower case, so "[DRIVER]" works; lines of unknown
            // sections are ignored but must still contain '='.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        // Splits at the first '=', so a value may itself contain '='.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return refuse(QStringLiteral("line %1 is not \"key=value\"").arg(number));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // In [Driver] a repeated key overrides the earlier one; in [Files] a repeated name is
        // refused.
        if (section == QLatin1String("driver")) {
            if (key.compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0)
                read.service = value;
            else if (key.compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0)
                read.image = value;
            else if (key.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
                version = value;
        } else if (section == QLatin1String("files")) {
            if (!isPackageFileName(key))
                return refuse(QStringLiteral("line %1 names no plain file").arg(number));
            if (read.files.contains(key))
                return refuse(QStringLiteral("line %1 names %2 again").arg(number).arg(key));
            if (!matchesWhole(QStringLiteral("[0-9A-Fa-f]{64}"), value))
                return refuse(QStringLiteral("line %1 gives no SHA-256").arg(number));
            // Checked before inserting, so the 64th entry is accepted and the 65th refused.
            if (read.files.size() == kMaxPackageFiles)
                return refuse(QStringLiteral("more than %1 files").arg(kMaxPackageFiles));
            read.files.insert(key, value.toLower());
        }
    }
    if (!isServiceName(read.service))
        return refuse(QStringLiteral("no service name of letters, digits and '_'"));
    // Since every file name was checked, this also keeps the image a plain name; an empty image
    // always fails.
    if (!read.files.contains(read.image))
        return refuse(QStringLiteral("the image is not one of the package's files"));
    int end = 0;
    read.version = QVersionNumber::fromString(version, &end);
    // fromString parses a leading numeric part; requiring end at the whole length refuses
    // "1.1.0-beta", and an empty version is null.
    if (read.version.isNull() || end != version.size())
        return refuse(QStringLiteral("no version"));
    // `info` is written only on full success.
    if (info)
        *info = read;
    return true;
}

QString storeFolder()
{
    return QStringLiteral("%1/cansuite/driverstore")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString lastErrorText()
{
    return t_lastErrorText;
}

BOOL SetupCopyOEMInfW(LPCWSTR sourceInfFileName, LPCWSTR oemSourceMediaLocation, DWORD oemSourceMediaType,
                      DWORD copyStyle, WCHAR* destinationInfFileName, DWORD destinationInfFileNameSize,
                      DWORD* requiredSize, WCHAR** destinationInfFileNameComponent)
{
    // Success paths never call fail, so after a successful call the text is empty.
    t_lastErrorText.clear();
    if (!sourceInfFileName || !*sourceInfFileName)
        return fail(NS_Win32::ERROR_INVALID_PARAMETER, QStringLiteral("no information file"));
    if (oemSourceMediaType != SPOST_PATH && oemSourceMediaType != SPOST_NONE)
        return fail(NS_Win32::ERROR_INVALID_PARAMETER, QStringLiteral("source media is not a path"));
    const QString infPath = QDir::fromNativeSeparators(QString::fromWCharArray(sourceInfFileName));
    const QString packageFolder = QFileInfo(infPath).absolutePath();
    if (oemSourceMediaLocation && *oemSourceMediaLocation &&
        QFileInfo(QString::fromWCharArray(oemSourceMediaLocation)).absoluteFilePath() != packageFolder)
        return fail(NS_Win32::ERROR_INVALID_PARAMETER, QStringLiteral("media elsewhere than the package"));

    RPackageInfo info;
    QString error;
    {
        QFile inf;
        DWORD openError = 0;
        const QString why = openRegular(infPath, inf, &openError);
        if (openError == NS_Win32::ERROR_FILE_NOT_FOUND)
            return fail(openError, QStringLiteral("no information file %1").arg(infPath));
        if (!why.isEmpty())
            return fail(openError, QStringLiteral("the information file %1 %2").arg(infPath, why));
    }
    if (!readPackageInfo(infPath, &info, &error))
        return fail(ERROR_INVALID_DATA, error);
    // checkFiles has already set the last error and text.
    if (!checkFiles(info, packageFolder))
        return NS_Win32::FALSE;

    const QString store = storeFolder();
    const QString target = QStringLiteral("%1/%2").arg(store, info.service);
    RPackageInfo registered;
    // Only a strictly newer registered version is kept; an equal one is registered again, and an
    // unreadable registered file does not stop registering.
    if ((copyStyle & SP_COPY_NEWER) && readPackageInfo(registeredInfPath(info.service), &registered, nullptr) &&
        registered.version > info.version) {
        qCInfo(lcDebug).noquote() << "driver store: keeps" << info.service << registered.version.toString()
                                  << "over the older" << info.version.toString();
        return reportDestination(registeredInfPath(info.service), destinationInfFileName, destinationInfFileNameSize,
                                 requiredSize, destinationInfFileNameComponent);
    }

    if (!makePrivateFolder(store))
        return fail(NS_Win32::ERROR_ACCESS_DENIED, QStringLiteral("the store %1 cannot be made").arg(store));
    // Staging inside the store keeps the final rename on one file system; the leading '.' hides
    // it, and each X is replaced by a random character.
    QTemporaryDir staging(QStringLiteral("%1/.%2-XXXXXX").arg(store, info.service));
    if (!staging.isValid())
        return fail(ERROR_WRITE_FAULT, QStringLiteral("no temporary folder in %1").arg(store));
    // Any failed copy returns, and the staging folder is removed with the QTemporaryDir, leaving
    // the store as it was.
    for (auto it = info.files.cbegin(); it != info.files.cend(); ++it) {
        if (!copyEntry(QDir(packageFolder).filePath(it.key()), staging.filePath(it.key())))
            return NS_Win32::FALSE;
    }
    if (!copyEntry(infPath, staging.filePath(info.service + QStringLiteral(".inf"))))
        return NS_Win32::FALSE;
    // What is registered is what was copied: it is checked once more.
    RPackageInfo copied;
    if (!readPackageInfo(staging.filePath(info.service + QStringLiteral(".inf")), &copied, &error))
        return fail(ERROR_INVALID_DATA, error);
    // The copied information file must list the same files and hashes that were checked at the
    // source before the copies themselves are hashed.
    if (copied.files != info.files || !checkFiles(copied, staging.path()))
        return fail(ERROR_FILE_CORRUPT, QStringLiteral("the copy in the store differs from the package"));
    // The staging name is unique, so this name for the earlier package is unique too.
    const QString aside = staging.path() + QStringLiteral("-earlier");
    if (!replaceFolder(staging.path(), target, aside))
        return fail(ERROR_WRITE_FAULT, QStringLiteral("%1 could not be replaced").arg(target));
    qCInfo(lcDebug).noquote() << "driver store: registered" << info.service << info.version.toString() << "in"
                              << target;
    return reportDestination(registeredInfPath(info.service), destinationInfFileName, destinationInfFileNameSize,
                             requiredSize, destinationInfFileNameComponent);
}

QString registeredImage(QString const& service)
{
    // Refused names are never built into a path.
    if (!isServiceName(service))
        return QString();
    const QString infPath = registeredInfPath(service);
    // Nothing registered is silent; a registered but unreadable package is logged below.
    if (!QFileInfo::exists(infPath))
        return QString();
    RPackageInfo info;
    QString error;
    // The service inside the file must equal the folder it is registered under.
    if (!readPackageInfo(infPath, &info, &error) || info.service != service) {
        qWarning().noquote() << "driver store: the registered package of" << service << "is damaged:" << error;
        return QString();
    }
    const QString image = QFileInfo(infPath).dir().filePath(info.image);
    // Only the image is hashed again; sha256Of gives empty on failure, which never equals a stored
    // 64-digit hash.
    if (sha256Of(image) != info.files.value(info.image)) {
        qWarning().noquote() << "driver store:" << image << "does not match its SHA-256";
        return QString();
    }
    return image;
}

} // namespace NS_DrvStore
