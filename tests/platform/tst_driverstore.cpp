// The driver store: information files read and refused, a package checked
// and registered whole in the user's private store, a damaged or refused
// package leaving the store as it was, a newer registered package kept,
// and the registered image found again only while it is whole.

#include <platformdriverstore/driverstore.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace NS_DrvStore;

namespace {

// Fixed image content; registered copies are compared with it byte for byte, and its SHA-256 fills
// the [Files] line of every undamaged package.
const QByteArray kImage = "driver image bytes";

// Gives the lowercase hex digest, 64 characters, so it matches the form the reader returns even
// when the information file spells the hash in uppercase.
QString sha256(QByteArray const& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Creates any missing parent folders so a fresh package folder can be written in one call; a
// failed QVERIFY here returns only from this helper, but the failure is still recorded for the
// running case.
void writeFile(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An unreadable or missing file yields an empty array, so a comparison with expected content fails
// instead of crashing.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The service and image names are fixed, and [Files] lists only the image; the leading ';' line
// must be tolerated, since packages built from this text are expected to register.
QByteArray infText(QString const& version, QString const& hash)
{
    return QStringLiteral("; test package\n[Driver]\nService=zendrip\nImage=libzendrip.so\nVersion=%1\n\n"
                          "[Files]\nlibzendrip.so=%2\n")
        .arg(version, hash)
        .toUtf8();
}

// A package folder with the image and its information file.
QString makePackage(QString const& folder, QByteArray const& image, QString const& version,
                    QString const& hash = QString())
{
    writeFile(folder + "/libzendrip.so", image);
    // An empty hash argument means the true digest of the image, which gives a package that should
    // register.
    writeFile(folder + "/zendrip.inf", infText(version, hash.isEmpty() ? sha256(image) : hash));
    return folder + "/zendrip.inf";
}

// Registers from a path with no name buffer, so only the success flag comes back; SP_COPY_NEWER is
// the default so a newer registered package is kept.
BOOL registerPackage(QString const& inf, DWORD style = SP_COPY_NEWER)
{
    // The wide string is held in a local so its buffer lives through the whole call.
    const std::wstring path = inf.toStdWString();
    return SetupCopyOEMInfW(path.c_str(), nullptr, SPOST_PATH, style, nullptr, 0, nullptr, nullptr);
}

// Every entry below the folder with its content, to compare before and after.
QMap<QString, QByteArray> snapshot(QString const& folder)
{
    QMap<QString, QByteArray> entries;
    // Hidden and nested entries are included so any leftover, even a dot-named one or one inside a
    // subfolder, changes the map.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder and folders map to an empty array, so a folder appearing
        // or vanishing still makes two snapshots differ.
        entries.insert(QDir(folder).relativeFilePath(path), it.fileInfo().isFile() ? readFile(path) : QByteArray());
    }
    return entries;
}

} // namespace

// Each slot works against a store placed under its own XDG_DATA_HOME, so no case sees another
// case's registrations.
class TstDriverStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Expected store path for the running case, set by init.
    QString m_store;

private slots:
    // QtTest calls init before every case and every data row, so each row also gets a fresh, not
    // yet created store.
    void init()
    {
        // Each case has a store of its own.
        const QString data = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "-" +
                                            QString::fromLatin1(QTest::currentDataTag()));
        // The folder name joins function and row tag, e.g. "versions-newer offered", and is set
        // before any store call of the case.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        m_store = data + "/cansuite/driverstore";
        // The comparison passes only if storeFolder reads the environment afresh for each case
        // rather than keeping the first path it saw.
        QCOMPARE(storeFolder(), m_store);
    }

    void refusedInformation_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // The same valid hash is used in most rows so each text is wrong only in the way its row
        // names.
        const QByteArray hash = sha256(kImage).toLatin1();
        QTest::newRow("no service") << "[Driver]\nImage=a.so\nVersion=1.0\n[Files]\na.so=" + hash << "no service name";
        // A service name with a path part is refused with the same reason as a missing one.
        QTest::newRow("service climbs out")
            << "[Driver]\nService=../x\nImage=a.so\nVersion=1\n[Files]\na.so=" + hash << "no service name";
        QTest::newRow("image not a package file")
            << "[Driver]\nService=s\nImage=b.so\nVersion=1\n[Files]\na.so=" + hash << "the image is not one";
        // "../a.so" points outside the package folder, so it is not accepted as a plain file name.
        QTest::newRow("file in another folder")
            << "[Driver]\nService=s\nImage=a.so\nVersion=1\n[Files]\n../a.so=" + hash << "line 6 names no plain file";
        QTest::newRow("hidden file") << "[Driver]\nService=s\nImage=.a\nVersion=1\n[Files]\n.a=" + hash
                                     << "line 6 names no plain file";
        // "abc" is far short of the 64 hex digits a SHA-256 needs.
        QTest::newRow("short hash") << QByteArray("[Driver]\nService=s\nImage=a.so\nVersion=1\n[Files]\na.so=abc")
                                    << "line 6 gives no SHA-256";
        QTest::newRow("file twice") << "[Driver]\nService=s\nImage=a.so\nVersion=1\n[Files]\na.so=" + hash +
                                           "\na.so=" + hash
                                    << "line 7 names a.so again";
        QTest::newRow("no version") << "[Driver]\nService=s\nImage=a.so\n[Files]\na.so=" + hash << "no version";
        // Trailing words make the whole version unreadable rather than being cut off to 1.0.
        QTest::newRow("version with words")
            << "[Driver]\nService=s\nImage=a.so\nVersion=1.0 beta\n[Files]\na.so=" + hash << "no version";
        // The reader stops at the first line without '=', so the missing sections are never
        // reached.
        QTest::newRow("not key=value") << QByteArray("[Driver]\nService s\n") << "line 2 is not \"key=value\"";
    }

    // A refused information file names why; nothing reaches the store.
    void refusedInformation()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        // One folder per row keeps rows from overwriting each other's files.
        const QString folder = m_dir.filePath(QStringLiteral("refused-") + QTest::currentDataTag());
        // The image exists and matches the hash, so any refusal comes from the text alone.
        writeFile(folder + "/a.so", kImage);
        writeFile(folder + "/b.inf", text);
        QString error;
        // A null info pointer is accepted when only the verdict and reason are wanted.
        QVERIFY(!readPackageInfo(folder + "/b.inf", nullptr, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The registration call refuses the same text, reporting ERROR_INVALID_DATA and a reason
        // text that carries the same phrase.
        QVERIFY(!registerPackage(folder + "/b.inf"));
        QCOMPARE(NS_Win32::GetLastError(), ERROR_INVALID_DATA);
        QVERIFY(lastErrorText().contains(reason));
        // A refused package does not even create the store folder.
        QVERIFY(!QFileInfo::exists(m_store));
    }

    // Unknown keys and sections are skipped; the rest is read.
    void readsWhatItKnows()
    {
        const QString folder = m_dir.filePath(QStringLiteral("known"));
        writeFile(folder + "/x.inf", "[Driver]\nService=zendrip\nImage=libzendrip.so\nVersion=1.2.3\nClass=USB\n"
                                     "[Strings]\nMaker=someone\n[Files]\nlibzendrip.so=" +
                                         sha256(kImage).toUpper().toLatin1() + "\n");
        RPackageInfo info;
        QString error;
        QVERIFY2(readPackageInfo(folder + "/x.inf", &info, &error), qPrintable(error));
        QCOMPARE(info.service, QStringLiteral("zendrip"));
        QCOMPARE(info.image, QStringLiteral("libzendrip.so"));
        QCOMPARE(info.version, QVersionNumber(1, 2, 3));
        // The hash comes back lowercased, as sha256 produces it.
        QCOMPARE(info.files.value("libzendrip.so"), sha256(kImage));
        // Keys from the unknown [Strings] section, such as Maker, are not taken as package files.
        QCOMPARE(info.files.size(), 1);
    }

    // The package lands whole in the private store, is found again, and
    // nothing of the temporary copy stays behind.
    void registersPackage()
    {
        const QString inf = makePackage(m_dir.filePath("good"), kImage, "1.1.0");
        // 512 units leave ample room for the registered path so this call succeeds.
        std::vector<WCHAR> name(512);
        DWORD required = 0;
        WCHAR* component = nullptr;
        const std::wstring source = inf.toStdWString();
        QVERIFY(SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, SP_COPY_NEWER, name.data(), DWORD(name.size()),
                                 &required, &component));
        const QString registered = m_store + "/zendrip/zendrip.inf";
        QCOMPARE(QString::fromWCharArray(name.data()), registered);
        // The required count includes the terminating null: a 60-character path gives 61.
        QCOMPARE(required, DWORD(registered.size() + 1));
        // The component pointer points at the file-name part of the returned path.
        QCOMPARE(QString::fromWCharArray(component), QStringLiteral("zendrip.inf"));
        QCOMPARE(readFile(m_store + "/zendrip/libzendrip.so"), kImage);
        QCOMPARE(readFile(registered), readFile(inf));
        // The store folder grants neither group nor others read access, nor others search access.
        QCOMPARE(QFileInfo(m_store).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFileDevice::Permissions());
        // A single entry, the service folder, shows no temporary copy was left beside it.
        QCOMPARE(QDir(m_store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList("zendrip"));
        // The lookup is by service name; an unregistered name yields an empty string.
        QCOMPARE(registeredImage("zendrip"), m_store + "/zendrip/libzendrip.so");
        QVERIFY(registeredImage("other").isEmpty());
    }

    // A buffer too small for the registered path: the package is
    // registered, the call says how many units the path needs.
    void smallNameBuffer()
    {
        const std::wstring source = makePackage(m_dir.filePath("small"), kImage, "1.1.0").toStdWString();
        WCHAR name[4];
        DWORD required = 0;
        // Style 0 here, so the version rule plays no part in the failure.
        QVERIFY(!SetupCopyOEMInfW(source.c_str(), nullptr, SPOST_PATH, 0, name, 4, &required, nullptr));
        QCOMPARE(NS_Win32::GetLastError(), NS_Win32::ERROR_INSUFFICIENT_BUFFER);
        // "/zendrip/zendrip.inf" is 20 characters, so with a 40-character store path the call asks
        // for 40 + 20 + 1 = 61 units.
        QCOMPARE(required, DWORD(m_store.size() + QStringLiteral("/zendrip/zendrip.inf").size() + 1));
    }

    // A content or hash mismatch maps to ERROR_FILE_CORRUPT, an absent file to
    // ERROR_FILE_NOT_FOUND.
    void damagedPackage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<DWORD>("error");
        QTest::newRow("image changed") << "image" << ERROR_FILE_CORRUPT;
        QTest::newRow("hash of another file") << "hash" << ERROR_FILE_CORRUPT;
        QTest::newRow("image missing") << "missing" << NS_Win32::ERROR_FILE_NOT_FOUND;
        QTest::newRow("information file missing") << "inf" << NS_Win32::ERROR_FILE_NOT_FOUND;
    }

    // A damaged package is refused and the registered one stays exactly as
    // it was.
    void damagedPackage()
    {
        QFETCH(QString, damage);
        QFETCH(DWORD, error);
        // Version 1.0.0 is registered first, so the offered 2.0.0 would replace it under
        // SP_COPY_NEWER if it were whole; the refusal can only come from the damage.
        QVERIFY(registerPackage(makePackage(m_dir.filePath("first-") + damage, kImage, "1.0.0")));
        const auto before = snapshot(m_store);

        const QString folder = m_dir.filePath("damaged-") + damage;
        QString inf = makePackage(folder, "newer image", "2.0.0");
        // The image is changed after its hash was written, the hash is replaced by one of other
        // bytes, the image is deleted, or the path names an information file that was never
        // written.
        if (damage == "image")
            writeFile(folder + "/libzendrip.so", "newer image, changed");
        else if (damage == "hash")
            writeFile(inf, infText("2.0.0", sha256("something else")));
        else if (damage == "missing")
            QVERIFY(QFile::remove(folder + "/libzendrip.so"));
        else
            inf = folder + "/absent.inf";
        QVERIFY(!registerPackage(inf));
        QCOMPARE(NS_Win32::GetLastError(), error);
        QVERIFY(!lastErrorText().isEmpty());
        // Byte-for-byte equality of the whole tree, not just the image, shows no partial copy
        // remains.
        QCOMPARE(snapshot(m_store), before);
        QCOMPARE(registeredImage("zendrip"), m_store + "/zendrip/libzendrip.so");
    }

    // Rows pair the entry to replace with what replaces it: a link to a file outside, a link to a
    // file inside the package, or a FIFO.
    void notRegularEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("image links outside") << "libzendrip.so"
                                             << "outside"
                                             << "is a symbolic link";
        QTest::newRow("image links inside the package") << "libzendrip.so"
                                                        << "inside"
                                                        << "is a symbolic link";
        QTest::newRow("information file links outside") << "zendrip.inf"
                                                        << "outside"
                                                        << "is a symbolic link";
        QTest::newRow("image is a FIFO") << "libzendrip.so"
                                         << "fifo"
                                         << "is not a regular file";
        QTest::newRow("information file is a FIFO") << "zendrip.inf"
                                                    << "fifo"
                                                    << "is not a regular file";
    }

    // Only the package's own regular files are registered: an entry that
    // is a link (even one whose target matches the SHA-256) or a FIFO
    // refuses the package, naming the entry, without waiting on it; the
    // store stays as it was and nothing from outside lands in it.
    void notRegularEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // An earlier registration gives the store content that the refusal must leave untouched.
        QVERIFY(registerPackage(makePackage(m_dir.filePath("earlier-") + QTest::currentDataTag(), kImage, "1.0.0")));
        const auto before = snapshot(m_store);

        const QString outside = m_dir.filePath("outside-") + QTest::currentDataTag();
        const QByteArray secret = "a file of the user's, not of the package";
        // The outside folder holds the same bytes as the linked package, so a link target matches
        // the listed hash and only the entry's kind can refuse it.
        makePackage(outside, secret, "2.0.0");
        const QString folder = m_dir.filePath("linked-") + QTest::currentDataTag();
        const QString inf = makePackage(folder, secret, "2.0.0");
        const QString path = folder + "/" + entry;
        // The regular file is removed first because neither a link nor a FIFO can be created over
        // an existing entry.
        QVERIFY(QFile::remove(path));
        if (kind == "outside")
            QVERIFY(QFile::link(outside + "/" + entry, path));
        else if (kind == "inside")
            QVERIFY(QFile::rename(outside + "/" + entry, folder + "/real.so") &&
                    QFile::link(folder + "/real.so", path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        QVERIFY(!registerPackage(inf));
        // Entries of the wrong kind are reported as ERROR_ACCESS_DENIED, unlike damaged content.
        QCOMPARE(NS_Win32::GetLastError(), NS_Win32::ERROR_ACCESS_DENIED);
        QVERIFY2(lastErrorText().contains(path) && lastErrorText().contains(reason), qPrintable(lastErrorText()));
        QCOMPARE(snapshot(m_store), before);
        // The registered image still holds the first package's bytes, not the outside file's.
        QCOMPARE(readFile(registeredImage("zendrip")), kImage);
    }

    // SP_COPY_NEWER replaces an equal or newer offer and keeps a newer registration; style 0
    // replaces even with an older one.
    void versions_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<DWORD>("style");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("newer offered") << "1.0.0"
                                       << "1.1.0" << SP_COPY_NEWER << true;
        QTest::newRow("same offered") << "1.1.0"
                                      << "1.1.0" << SP_COPY_NEWER << true;
        QTest::newRow("older offered") << "1.2.0"
                                       << "1.1.0" << SP_COPY_NEWER << false;
        QTest::newRow("older offered, any copy") << "1.2.0"
                                                 << "1.1.0" << DWORD(0) << true;
    }

    // With SP_COPY_NEWER a newer registered package is kept (and the call
    // succeeds); otherwise the offered one takes its place whole.
    void versions()
    {
        QFETCH(QString, registered);
        QFETCH(QString, offered);
        QFETCH(DWORD, style);
        QFETCH(bool, replaced);
        QVERIFY(
            registerPackage(makePackage(m_dir.filePath("was-") + QTest::currentDataTag(), "old image", registered)));
        // The offer succeeds in every row, even when the registered package is kept.
        QVERIFY(registerPackage(makePackage(m_dir.filePath("now-") + QTest::currentDataTag(), "new image", offered),
                                style));
        QCOMPARE(readFile(m_store + "/zendrip/libzendrip.so"), QByteArray(replaced ? "new image" : "old image"));
        // Replacing leaves only the one service folder, with no second copy beside it.
        QCOMPARE(QDir(m_store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList("zendrip"));
    }

    // A registered image changed after registering is not offered to the
    // framework.
    void tamperedRegistration()
    {
        QVERIFY(registerPackage(makePackage(m_dir.filePath("tampered"), kImage, "1.1.0")));
        // The lookup succeeds before the change, so the later empty result comes from the changed
        // bytes alone.
        QVERIFY(!registeredImage("zendrip").isEmpty());
        writeFile(m_store + "/zendrip/libzendrip.so", "changed in the store");
        // The lookup must log a warning with this text; QtTest fails the case if the expected
        // message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not match its SHA-256"));
        QVERIFY(registeredImage("zendrip").isEmpty());
    }

    // Only a path is served as source media.
    void otherMedia()
    {
        const std::wstring source = makePackage(m_dir.filePath("media"), kImage, "1.1.0").toStdWString();
        // Media type 2, anything other than SPOST_PATH, is refused with ERROR_INVALID_PARAMETER.
        QVERIFY(!SetupCopyOEMInfW(source.c_str(), nullptr, 2, 0, nullptr, 0, nullptr, nullptr));
        QCOMPARE(NS_Win32::GetLastError(), NS_Win32::ERROR_INVALID_PARAMETER);
        // A null source path is refused as well; its error code is not checked.
        QVERIFY(!SetupCopyOEMInfW(nullptr, nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr));
        // Neither refused call creates the store folder.
        QVERIFY(!QFileInfo::exists(m_store));
    }
};

// Runs the cases with a QCoreApplication, needing no display.
QTEST_GUILESS_MAIN(TstDriverStore)
#include "tst_driverstore.moc"
