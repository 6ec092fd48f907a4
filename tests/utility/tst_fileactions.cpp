// File and folder actions: folders made (and why one could not be), the
// folder archive with its order, round trip and refused entries, the tree
// copies and deletes, the copy of a folder that must hold only its own
// regular files, and the library copy action.

#include <quillon/fileactions.h>
#include <quillon/libcpyaction.h>
#include <quillon/msgbox.h>

#include "limitedchild.h"

#include <sys/stat.h>
#include <zlib.h>

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_UTLib;

namespace {

// Creates missing parent folders first. A failed QVERIFY here returns only from this helper, so
// the calling test goes on after recording the failure.
void writeFile(QString const& path, QByteArray const& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns an empty array for a missing or unreadable file, so a missing file compares equal to an
// empty one.
QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive's entry paths, in order.
QStringList entryPaths(QString const& archive)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    QStringList paths;
    while (!in.atEnd()) {
        QString path;
        QByteArray packed;
        in >> path >> packed;
        paths.append(path);
    }
    return paths;
}

// An archive holding the entries as given (path, content).
void writeArchive(QString const& archive, QList<QPair<QString, QByteArray>> const& entries)
{
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    for (auto const& entry : entries)
        out << entry.first << qCompress(entry.second, 5);
}

// What qCompress makes of `size` zero bytes, deflated in pieces so that the
// test never holds them.
QByteArray packedZeros(qint64 size)
{
    QByteArray packed(4, '\0');
    for (int i = 0; i < 4; ++i)
        packed[i] = char(quint64(size) >> (24 - 8 * i));
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return {};
    QByteArray const zeros(1 << 20, '\0');
    QByteArray out(1 << 16, Qt::Uninitialized);
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        // New input is given only when the last piece is used up and Z_FINISH has not yet been
        // passed.
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            qint64 const piece = qMin<qint64>(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            z.avail_in = uInt(piece);
            left -= piece;
            flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        packed.append(out.constData(), out.size() - int(z.avail_out));
    } while (!(flush == Z_FINISH && z.avail_out != 0));
    deflateEnd(&z);
    return packed;
}

// The folder's entries below it, as relative paths with their contents.
QMap<QString, QByteArray> treeOf(QString const& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        tree.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return tree;
}

// Keeps only the text of error messages and drops everything else; confirmations always answer
// yes. driverInstall expects startInstallDriver's error text to appear in errors.
class TMsgRecorder : public TMsgBox
{
public:
    void showErrMsg(QString const& message, EMsgType) override { errors.append(message); }
    void showErrMsg(QString const& message, QWidget*, EMsgType) override { errors.append(message); }
    void showErrMsg(EErrType, QWidget*) override {}
    void showFatalMsg(QString const&, bool) override {}
    void postErrMsg(QString const&, EMsgType) override {}
    void postErrMsg(EErrType) override {}
    void showInfMsg(QString const&, QWidget*) override {}
    bool showCfmMsg(QString const&, QWidget*) override { return true; }
    void postInfMsg(QString const&) override {}
    QStringList errors;
};

// Logs "begin N", then "position file-name" for each step, then "end"; only the last path
// component is kept so the log does not depend on the temporary folder.
class TStepRecorder : public N_LibCpyAction::TForwardNotify
{
public:
    void notifyBegin(int total) override { log.append(QStringLiteral("begin %1").arg(total)); }
    void notifyStep(int position, QString const& path) override
    {
        log.append(QStringLiteral("%1 %2").arg(position).arg(QFileInfo(path).fileName()));
    }
    void notifyEnd() override { log.append(QStringLiteral("end")); }
    QStringList log;
};

} // namespace

class TestFileActions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void archiveOrderAndRoundTrip()
    {
        QString const src = m_dir->filePath(QStringLiteral("src"));
        writeFile(src + QStringLiteral("/b.txt"), "bee");
        writeFile(src + QStringLiteral("/A.txt"), "ay");
        writeFile(src + QStringLiteral("/sub/c.txt"), QByteArray(100000, 'c'));
        writeFile(src + QStringLiteral("/.hidden"), "");
        QDir().mkpath(src + QStringLiteral("/empty/deeper"));
        QString const archive = m_dir->filePath(QStringLiteral("pack.arc"));
        QVERIFY(compress(src, archive));
        // Hidden files are stored, folders with no files are not, and sub/c.txt is stored under
        // its relative path.
        QCOMPARE(entryPaths(archive), (QStringList{".hidden", "A.txt", "b.txt", "sub/c.txt"}));

        QString const dst = m_dir->filePath(QStringLiteral("new/dst"));
        int progress = -1;
        // The parent folder "new" does not exist yet, so unpacking must create the whole target
        // path.
        QVERIFY(un_compress(archive, dst, progress));
        QVERIFY2(progress > 50 && progress < 100, qPrintable(QString::number(progress)));
        QCOMPARE(readFile(dst + QStringLiteral("/sub/c.txt")), QByteArray(100000, 'c'));
        QCOMPARE(readFile(dst + QStringLiteral("/b.txt")), QByteArray("bee"));
        QVERIFY(QFileInfo::exists(dst + QStringLiteral("/.hidden")));
        QVERIFY(!QFileInfo::exists(dst + QStringLiteral("/empty")));
    }

    void singleFileKeepsItsName()
    {
        QString const file = m_dir->filePath(QStringLiteral("x/y/data.bin"));
        writeFile(file, "\x01\x02");
        QString const archive = m_dir->filePath(QStringLiteral("one.arc"));
        QVERIFY(compress(file, archive));
        QCOMPARE(entryPaths(archive), QStringList{"data.bin"});
        // A failed packing never costs the archive that was there.
        QVERIFY(!compress(m_dir->filePath(QStringLiteral("missing")), archive));
        QCOMPARE(entryPaths(archive), QStringList{"data.bin"});
    }

    // A tree of empty folders packs into a zero-byte archive, which unpacks successfully with a
    // progress of 0. A missing archive fails and leaves the progress value the caller set (7).
    void emptyArchives()
    {
        QString const src = m_dir->filePath(QStringLiteral("only/empty/folders"));
        QDir().mkpath(src);
        QString const archive = m_dir->filePath(QStringLiteral("empty.arc"));
        QVERIFY(compress(m_dir->filePath(QStringLiteral("only")), archive));
        QCOMPARE(QFileInfo(archive).size(), 0);
        int progress = -1;
        QVERIFY(un_compress(archive, m_dir->filePath(QStringLiteral("out")), progress));
        QCOMPARE(progress, 0);
        progress = 7;
        QVERIFY(!un_compress(m_dir->filePath(QStringLiteral("none.arc")), m_dir->path(), progress));
        QCOMPARE(progress, 7);
    }

    // The first five paths would point outside dst: up through "..", to an absolute location,
    // through a folder link, or onto a file link. The last one is empty.
    void refusedEntries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("climbs out") << "../x";
        QTest::newRow("climbs out below") << "sub/../../x";
        QTest::newRow("absolute") << "ABSOLUTE";
        QTest::newRow("through a link") << "link/x";
        QTest::newRow("onto a link") << "filelink";
        QTest::newRow("empty") << "";
    }
    void refusedEntries()
    {
        QFETCH(QString, path);
        QString const outside = m_dir->filePath(QStringLiteral("outside"));
        QString const dst = m_dir->filePath(QStringLiteral("dst"));
        QDir().mkpath(outside);
        QDir().mkpath(dst);
        // dst/link points at the outside folder, and dst/filelink at outside/x, which does not
        // exist yet. Writing through either would create a file outside dst.
        QVERIFY(QFile::link(outside, dst + QStringLiteral("/link")));
        QVERIFY(QFile::link(outside + QStringLiteral("/x"), dst + QStringLiteral("/filelink")));
        // Turns the ABSOLUTE row into an absolute path inside outside, which is known only once
        // the temporary folder exists.
        QString const entry = path == QLatin1String("ABSOLUTE") ? outside + QStringLiteral("/x") : path;
        QString const archive = m_dir->filePath(QStringLiteral("evil.arc"));
        // The refused entry sits between two good ones. The test shows that entries before it are
        // written and that unpacking stops there, so late.txt never appears.
        writeArchive(archive,
                     {{QStringLiteral("good.txt"), "fine"}, {entry, "evil"}, {QStringLiteral("late.txt"), "late"}});
        int progress = 0;
        QVERIFY(!un_compress(archive, dst, progress));
        QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/x")));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
        QCOMPARE(readFile(dst + QStringLiteral("/good.txt")), QByteArray("fine"));
        QVERIFY(!QFileInfo::exists(dst + QStringLiteral("/late.txt")));
    }

    // An archive that unpacks to more than an archive may, by its count of
    // entries or by the bytes they unpack to together, is refused before
    // anything of it is written.
    void archiveBombsRefused_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<qint64>("entrySize");
        QTest::newRow("three entries of 512 MiB") << 3 << 512LL * 1024 * 1024;
        QTest::newRow("100,001 entries") << 100001 << 0LL;
    }
    void archiveBombsRefused()
    {
        QFETCH(int, entries);
        QFETCH(qint64, entrySize);
        QString const archive = m_dir->filePath(QStringLiteral("bomb.arc"));
        {
            // The same packed bytes are repeated for every entry; packedZeros lets the test build
            // 512 MiB of zeros without ever holding them.
            QByteArray const packed = entrySize > 0 ? packedZeros(entrySize) : qCompress(QByteArray(), 5);
            QVERIFY(!packed.isEmpty());
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            for (int i = 0; i < entries; ++i)
                out << QStringLiteral("f%1").arg(i) << packed;
        }
        // The archive itself stays under 4 MiB, so any refusal must come from what it claims to
        // unpack to.
        QVERIFY(QFileInfo(archive).size() < 4 * 1024 * 1024);
        QString const dst = m_dir->filePath(QStringLiteral("dst"));
        int progress = 0;
        QVERIFY(!un_compress(archive, dst, progress));
        // The target may be missing or empty, but it must hold nothing: not even the first entry
        // may be written before the refusal.
        QVERIFY(!QFileInfo::exists(dst) || QDir(dst).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // A copy that fails (the disk full) leaves the old target as it was:
    // a file, a folder and the library copy action alike, and leaves no
    // temporary beside it.
    void failedCopiesKeepTheOldTarget_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("file") << 0;
        QTest::newRow("folder") << 1;
        QTest::newRow("library copy") << 2;
    }
    // Copies a 64 KiB big.bin into a child process limited to 1024-byte files, so writing it must
    // fail. The other tests in this file read runLimitedChild's result as the lambda's answer, so
    // 0 here means the copy reported failure.
    void failedCopiesKeepTheOldTarget()
    {
        QFETCH(int, kind);
        QString const src = m_dir->filePath(QStringLiteral("src"));
        QString const dst = m_dir->filePath(QStringLiteral("out/dst"));
        writeFile(src + QStringLiteral("/a.txt"), "new a");
        writeFile(src + QStringLiteral("/big.bin"), QByteArray(64 * 1024, 'b'));
        writeFile(dst + QStringLiteral("/a.txt"), "old a");
        writeFile(dst + QStringLiteral("/big.bin"), "old big");
        writeFile(dst + QStringLiteral("/kept.txt"), "kept");
        QMap<QString, QByteArray> const before = treeOf(dst);

        auto const copy = [&]() {
            if (kind == 0)
                return filecopy(src + QStringLiteral("/big.bin"), dst + QStringLiteral("/big.bin"));
            if (kind == 1)
                return dircopy(src, dst);
            // The library copy gets its own action and recorder on each call, so the second,
            // unlimited run starts with an empty list.
            TStepRecorder steps;
            TLibCpyAction action(&steps, nullptr);
            action.appendDirectory(src, dst);
            return action.start();
        };
        RChildLimits limits;
        limits.fileSize = 1024;
        QCOMPARE(runLimitedChild(limits, copy), 0);
        QCOMPARE(treeOf(dst), before);
        // With "out" holding only dst, no temporary file was left beside the target.
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("out")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("dst")});

        // Without the limit the copy replaces what the source has and keeps
        // the rest.
        QVERIFY(copy());
        QCOMPARE(readFile(dst + QStringLiteral("/big.bin")), QByteArray(64 * 1024, 'b'));
        QCOMPARE(readFile(dst + QStringLiteral("/kept.txt")), QByteArray("kept"));
        // The file kind copies only big.bin, so a.txt keeps its old text; the folder kinds replace
        // it.
        QCOMPARE(readFile(dst + QStringLiteral("/a.txt")), kind == 0 ? QByteArray("old a") : QByteArray("new a"));
        QCOMPARE(QDir(m_dir->filePath(QStringLiteral("out")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("dst")});
    }

    void damagedArchivesFail_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<int>("flip");
        QTest::newRow("cut in the last content") << 3 << -1;
        QTest::newRow("cut after a path") << 0 << -1; // cut is set below
        QTest::newRow("flipped in the content") << 0 << 26;
        QTest::newRow("flipped in the claimed size") << 0 << 20;
    }
    // The "cut after a path" row carries cut 0, so it is picked out by its tag. Flipping byte 20
    // with 0x10 changes the third byte of the claimed size: 504 (0x000001F8) becomes 0x000011F8,
    // or 4600. Byte 26 lies inside the deflate data after the two-byte zlib header.
    void damagedArchivesFail()
    {
        QFETCH(int, cut);
        QFETCH(int, flip);
        QString const archive = m_dir->filePath(QStringLiteral("d.arc"));
        writeArchive(archive, {{QStringLiteral("a.txt"), QByteArray(500, 'a') + "tail"}});
        QByteArray bytes = readFile(archive);
        // path: 4 + 10 bytes; content: 4-byte array length (at 14), 4-byte
        // claimed size (at 18), zlib stream (from 22)
        if (QTest::currentDataTag() == QLatin1String("cut after a path"))
            bytes.truncate(14);
        else if (cut > 0)
            bytes.chop(cut);
        if (flip >= 0) {
            QVERIFY(flip < bytes.size());
            bytes[flip] = char(bytes.at(flip) ^ 0x10);
        }
        writeFile(archive, bytes);
        int progress = 0;
        QVERIFY(!un_compress(archive, m_dir->filePath(QStringLiteral("out")), progress));
    }

    void folderActions()
    {
        // Making a folder that already exists, even the root, counts as success.
        QVERIFY(mkpath(QDir(QStringLiteral("/"))));
        QString const deep = m_dir->filePath(QStringLiteral("a/b/c"));
        QVERIFY(mkpath(QDir(deep)));
        QVERIFY(QFileInfo(deep).isDir());

        QString const src = m_dir->filePath(QStringLiteral("tree"));
        writeFile(src + QStringLiteral("/one.txt"), "1");
        writeFile(src + QStringLiteral("/sub/two.txt"), "2");
        QString const dst = m_dir->filePath(QStringLiteral("copy/of/tree"));
        writeFile(dst + QStringLiteral("/one.txt"), "old");
        // The old one.txt in the target is overwritten, and the missing sub folder is created.
        QVERIFY(dircopy(src, dst));
        QCOMPARE(readFile(dst + QStringLiteral("/one.txt")), QByteArray("1"));
        QCOMPARE(readFile(dst + QStringLiteral("/sub/two.txt")), QByteArray("2"));

        // A folder where a file is expected cannot be replaced.
        writeFile(m_dir->filePath(QStringLiteral("blocked/one.txt/inner")), "x");
        // The target holds a folder named one.txt, so neither the folder copy nor the single-file
        // copy can put a file there.
        QVERIFY(!dircopy(src, m_dir->filePath(QStringLiteral("blocked"))));
        QVERIFY(!filecopy(src + QStringLiteral("/one.txt"), m_dir->filePath(QStringLiteral("blocked/one.txt"))));

        // Deleting a tree removes a link, not what it points to.
        QString const kept = m_dir->filePath(QStringLiteral("kept"));
        writeFile(kept + QStringLiteral("/precious.txt"), "p");
        QVERIFY(QFile::link(kept, dst + QStringLiteral("/link")));
        // With false, the tree is emptied but its top folder is kept; with true, the folder itself
        // goes too. The link is removed in both cases while kept/precious.txt survives.
        QVERIFY(delDir(dst, false));
        QVERIFY(QFileInfo(dst).isDir());
        QVERIFY(QDir(dst).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System));
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("/precious.txt")));
        QVERIFY(delDir(dst, true));
        QVERIFY(!QFileInfo::exists(dst));
        // The bytes come through unchanged, 0x00 and 0xFF included, with no sign extension.
        QCOMPARE(convert(QByteArray("\x00\xFF", 2)), (QVector<unsigned char>{0x00, 0xFF}));
    }

    // In each row, the level is the deepest folder named as not made. It is the file in the way,
    // or the folder below the read-only one, and the rest of the path is never tried.
    void mkpathSaysWhy_data()
    {
        QTest::addColumn<QString>("folder"); // to make, below the test's folder
        QTest::addColumn<QString>("file");   // a file in the way; empty: none
        QTest::addColumn<QString>("level");  // the level named as not made
        QTest::addColumn<bool>("readOnly");  // the test's folder forbids new entries
        QTest::addColumn<QString>("system"); // the system's word
        QTest::newRow("a file in its place") << "a/cfg"
                                             << "a/cfg"
                                             << "a/cfg" << false << "File exists";
        QTest::newRow("a file on the way") << "a/cfg/deep/er"
                                           << "a/cfg"
                                           << "a/cfg" << false << "File exists";
        QTest::newRow("a folder that forbids it")
            << "ro/cfg/deep" << QString() << "ro/cfg" << true << "Permission denied";
    }

    // A folder that cannot be made names the level that failed and the
    // system's reason; what could be made is made.
    void mkpathSaysWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, level);
        QFETCH(bool, readOnly);
        QFETCH(QString, system);
        if (!file.isEmpty())
            writeFile(m_dir->filePath(file), "x");
        QString const target = m_dir->filePath(folder);
        // The expected message names the level in native separators and gives the system's error
        // text in brackets.
        QString const expected =
            "The folder could not be made: " + QDir::toNativeSeparators(m_dir->filePath(level)) + " (" + system + ")";
        if (!readOnly) {
            QString reason;
            QVERIFY(!mkpath(QDir(target), &reason));
            QCOMPARE(reason, expected);
            return;
        }
        QString const ro = m_dir->filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkdir(ro));
        // The test folder gets 0755 and ro gets 0555, so creating anything below ro fails with a
        // permission error.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(ro).constData(), 0555) == 0);
        int const result = runLimitedChild({-1, true}, [&] {
            QString reason;
            return !mkpath(QDir(target), &reason) && reason == expected;
        });
        ::chmod(QFile::encodeName(ro).constData(), 0755);
        // 1 means the lambda held: mkpath failed with exactly the expected reason.
        QCOMPARE(result, 1);
        QVERIFY(QDir(ro).isEmpty());
    }

    void regularCopy_data()
    {
        QTest::addColumn<QString>("entry"); // below the source; empty: none
        QTest::addColumn<QString>("kind");
        QTest::newRow("files and folders only") << QString() << QString();
        QTest::newRow("file link") << "b.link"
                                   << "file link";
        QTest::newRow("folder link") << "a-folder"
                                     << "folder link";
        QTest::newRow("link in a subfolder") << "sub/deeper/z.link"
                                             << "file link";
        QTest::newRow("broken link") << "gone"
                                     << "broken link";
        QTest::newRow("FIFO") << "sub/pipe"
                              << "fifo";
    }

    // Folders and regular files are copied as dircopy copies them; a link
    // or FIFO anywhere below the source fails the copy naming it, and the
    // target keeps what it held.
    void regularCopy()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QString const outside = m_dir->filePath(QStringLiteral("outside"));
        writeFile(outside + QStringLiteral("/secret.txt"), "not to be copied");
        QString const src = m_dir->filePath(QStringLiteral("package"));
        writeFile(src + QStringLiteral("/a.txt"), "a");
        writeFile(src + QStringLiteral("/sub/deeper/b.txt"), "b");
        QString const dst = m_dir->filePath(QStringLiteral("work"));
        writeFile(dst + QStringLiteral("/old.txt"), "old");
        QMap<QString, QByteArray> const before = treeOf(dst);
        // With an empty entry this path is the source folder itself, but then no kind matches and
        // nothing is created.
        QString const path = src + QLatin1Char('/') + entry;
        if (kind == QLatin1String("file link"))
            QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"), path));
        else if (kind == QLatin1String("folder link"))
            QVERIFY(QFile::link(outside, path));
        else if (kind == QLatin1String("broken link"))
            QVERIFY(QFile::link(outside + QStringLiteral("/none"), path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        // Starts non-empty so the test shows that a successful copy clears it and a refused one
        // replaces it with the offending path.
        QString refused = QStringLiteral("left from before");
        if (entry.isEmpty()) {
            QVERIFY(dircopyRegular(src, dst, &refused));
            QCOMPARE(refused, QString());
            QCOMPARE(treeOf(dst), (QMap<QString, QByteArray>{{QStringLiteral("a.txt"), "a"},
                                                             {QStringLiteral("old.txt"), "old"},
                                                             {QStringLiteral("sub/deeper/b.txt"), "b"}}));
        } else {
            QVERIFY(!dircopyRegular(src, dst, &refused));
            QCOMPARE(refused, path);
            // Even a.txt, which comes before the refused entry, is not in the target, so nothing
            // is copied until the whole source has been checked.
            QCOMPARE(treeOf(dst), before);
        }
        // Only the three folders the test made remain, so no temporary copy was left beside the
        // target.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("outside"), QStringLiteral("package"), QStringLiteral("work")}));
    }

    void driverInstall()
    {
        TMsgRecorder recorder;
        QVERIFY(!startInstallDriver(nullptr));
        // Relies on the recorder receiving the error shown when startInstallDriver fails.
        QCOMPARE(recorder.errors, QStringList{"Failed to start install program!"});
        QVERIFY(!autoInstallDriver_zeltr());
        // OS_VERSION is expected to be 1 on a 64-bit processor architecture and 0 otherwise.
        QCOMPARE(TCsysinfo::OS_VERSION(), QSysInfo::currentCpuArchitecture().contains(QLatin1String("64")) ? 1 : 0);
    }

    void libraryCopy_data()
    {
        QTest::addColumn<bool>("blockThirdFile");
        QTest::addColumn<QStringList>("log");
        // The total of 5 counts two folders and three files. Folders are logged first, then files
        // in the order they were appended, and "end" is logged even after a failure.
        QTest::newRow("all copied") << false << QStringList{"begin 5",  "1 d1",     "2 d2", "3 f1.txt",
                                                            "4 f2.txt", "5 f3.txt", "end"};
        QTest::newRow("a folder where a file goes")
            << true << QStringList{"begin 5", "1 d1", "2 d2", "3 f1.txt", "4 f2.txt", "end"};
    }
    void libraryCopy()
    {
        QFETCH(bool, blockThirdFile);
        QFETCH(QStringList, log);
        QString const src = m_dir->filePath(QStringLiteral("s"));
        QString const dst = m_dir->filePath(QStringLiteral("t"));
        writeFile(src + QStringLiteral("/d1/a"), "a");
        writeFile(src + QStringLiteral("/d2/b"), "b");
        for (QString const& name : {QStringLiteral("f1.txt"), QStringLiteral("f2.txt"), QStringLiteral("f3.txt")})
            writeFile(src + QLatin1Char('/') + name, name.toLatin1());
        // A folder named f3.txt in the target blocks the third file, so its step is never logged.
        if (blockThirdFile)
            writeFile(dst + QStringLiteral("/f3.txt/inside"), "x");
        TStepRecorder steps;
        TLibCpyAction action(&steps, nullptr);
        action.appendDirectory(src + QStringLiteral("/d1"), dst + QStringLiteral("/d1"));
        action.appendDirectory(src + QStringLiteral("/d2"), dst + QStringLiteral("/d2"));
        for (QString const& name : {QStringLiteral("f1.txt"), QStringLiteral("f2.txt"), QStringLiteral("f3.txt")})
            action.appendDocument(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name);
        // start returns false as soon as any copy fails.
        QCOMPARE(action.start(), !blockThirdFile);
        QCOMPARE(steps.log, log);
        // Copies made before the failure stay in place.
        QCOMPARE(readFile(dst + QStringLiteral("/d2/b")), QByteArray("b"));
        QCOMPARE(readFile(dst + QStringLiteral("/f2.txt")), QByteArray("f2.txt"));
    }

    void libraryCopyEmptyAndDefaults()
    {
        TStepRecorder steps;
        TLibCpyAction action(&steps, nullptr);
        // Even an empty action logs "begin 0" and "end" and reports success.
        QVERIFY(action.start());
        QCOMPARE(steps.log, (QStringList{"begin 0", "end"}));
        QString const from = m_dir->filePath(QStringLiteral("from"));
        QString const to = m_dir->filePath(QStringLiteral("to"));
        // Adds six folder pairs, starting with platforms, plus a list of library files whose last
        // entry is libQt5Xml.so.5, each mapped from `from` to `to` under the same relative name.
        action.appendDefaultLibrary(from, to);
        QCOMPARE(action.directories().size(), 6);
        QCOMPARE(action.directories().first(),
                 qMakePair(from + QStringLiteral("/platforms"), to + QStringLiteral("/platforms")));
        QVERIFY(action.documents().contains(
            qMakePair(from + QStringLiteral("/libQuillon.so"), to + QStringLiteral("/libQuillon.so"))));
        QCOMPARE(action.documents().last().first, from + QStringLiteral("/libQt5Xml.so.5"));
        steps.log.clear();
        // The default set names libraries this suite does not have: the run stops at the first.
        QVERIFY(!action.start());
        QCOMPARE(steps.log.first(), QStringLiteral("begin %1").arg(6 + action.documents().size()));
        // Six folder steps are logged although `from` does not exist; the first document then ends
        // the run before any file step, and "end" follows.
        QCOMPARE(steps.log.size(), 1 + 6 + 1); // the folders, then the first file fails
        QCOMPARE(steps.log.last(), QStringLiteral("end"));
        // clear empties both the folder list and the document list.
        action.clear();
        QVERIFY(action.directories().isEmpty() && action.documents().isEmpty());
    }

private:
    // Held by pointer so init can replace it before each test, which removes the previous folder.
    QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestFileActions)
#include "tst_fileactions.moc"
