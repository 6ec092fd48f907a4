// The verified loader of the legacy device library: SHA-256 against Qt's,
// the checks before anything is loaded, and one image per digest.

#include <platformlegacy/verifiedlibrary.h>

#include <legacydigest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_Legacy;

namespace {

// Copies the digest's bytes into a QByteArray and hex-encodes them in lower case, the same form as
// the data rows and QCryptographicHash::toHex, so the two compare as plain strings.
QByteArray hex(TDigest const& d)
{
    return QByteArray(reinterpret_cast<char const*>(d.data()), int(d.size())).toHex();
}

QString installed()
{
    // The library as installed beside the test binary; both the refusal and the loading tests read
    // this file, so it must exist there.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/deprecated/tiv/x64/drv.dll");
}

int loads()
{
    // Read as an integer from the environment, 0 when unset or not a number; the tests expect it
    // to rise by one when the library image is really loaded and not otherwise.
    return qEnvironmentVariableIntValue("TZSIM_LOADS");
}

} // namespace

class TstLegacyLoader : public QObject
{
    Q_OBJECT

private slots:
    void knownDigests_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("empty") << QByteArray()
                               << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        // At 56 bytes the message plus its padding and length no longer fits in one 64-byte block,
        // so this row takes the two-block path.
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    void knownDigests()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, digest);
        QCOMPARE(hex(sha256(input.constData(), size_t(input.size()))), digest);
    }

    // Every tail length around the block edges, against Qt's own.
    void againstQt()
    {
        // A fixed seed keeps the random inputs the same on every run, so a failing size can be
        // reproduced.
        QRandomGenerator random(34);
        // Sizes 0 to 299 cross the 64-byte block edge four times and the 55/56-byte point where
        // padding spills into a further block.
        for (int size = 0; size < 300; ++size) {
            QByteArray bytes(size, '\0');
            for (char& b : bytes)
                b = char(random.bounded(256));
            QCOMPARE(hex(sha256(bytes.constData(), size_t(size))),
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }

    // Refused files are never loaded, so no code of theirs runs; the
    // working directory stays.
    void refusals()
    {
        const int before = loads();
        const QString cwd = QDir::currentPath();
        QFile file(installed());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Flipping one bit in the middle keeps the size but changes the digest, giving a mismatch.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        const QString changed = dir.filePath(QStringLiteral("drv.dll"));
        QFile out(changed);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();

        QCOMPARE(loadVerifiedLibrary(changed.toStdString(), ExpectedLibraryDigest).status, LOAD_DIGEST_MISMATCH);
        QCOMPARE(
            loadVerifiedLibrary(dir.filePath(QStringLiteral("none.dll")).toStdString(), ExpectedLibraryDigest).status,
            LOAD_UNREADABLE);
        QCOMPARE(loadVerifiedLibrary(dir.path().toStdString(), ExpectedLibraryDigest).status, LOAD_UNREADABLE);
        // The relative form of the installed path is refused for not being absolute, whatever the
        // working directory holds.
        QCOMPARE(loadVerifiedLibrary("deprecated/tiv/x64/drv.dll", ExpectedLibraryDigest).status, LOAD_NOT_ABSOLUTE);
        TDigest wrong = ExpectedLibraryDigest;
        // One bit off in the expected digest makes the genuine file fail, and the result carries
        // no handle but a reason.
        wrong[5] ^= 0x40;
        RLoadedLibrary refused = loadVerifiedLibrary(installed().toStdString(), wrong);
        QCOMPARE(refused.status, LOAD_DIGEST_MISMATCH);
        QVERIFY(!refused.handle);
        QVERIFY(!refused.reason.empty());
        // An unchanged load count and working directory show that none of the refused cases
        // reached loading.
        QCOMPARE(loads(), before);
        QCOMPARE(QDir::currentPath(), cwd);
    }

    // The checked bytes load once; the same bytes again give the same image.
    void loadsOnce()
    {
        const QString cwd = QDir::currentPath();
        const int before = loads();
        RLoadedLibrary first = loadVerifiedLibrary(installed().toStdString(), ExpectedLibraryDigest);
        QCOMPARE(first.status, LOAD_OK);
        QVERIFY(first.handle);
        QVERIFY(resolveSymbol(first.handle, "tzNewDriver"));
        QVERIFY(!resolveSymbol(first.handle, "tzNothing"));
        QCOMPARE(loads(), before + 1);
        RLoadedLibrary second = loadVerifiedLibrary(installed().toStdString(), ExpectedLibraryDigest);
        // The second call returns the first call's handle and the count stays, so the same digest
        // maps to one image.
        QCOMPARE(second.handle, first.handle);
        QCOMPARE(loads(), before + 1);
        QCOMPARE(QDir::currentPath(), cwd);
    }
};

QTEST_GUILESS_MAIN(TstLegacyLoader)
#include "tst_legacyloader.moc"
