// The project file's byte layout: what is written, what a damaged or forged
// file does to the reader, and an independent Python reader and writer
// agreeing with ours.

#include "shell/projectfile.h"

#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "debianpython.h"

using NS_Brastel::RProjectFile;

namespace {

// Writes the file into an in-memory buffer and hands back the bytes, so the layout can be compared
// byte for byte without touching the disk.
QByteArray bytesOf(RProjectFile const& file)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    file.write(buffer);
    return buffer.data();
}

// Feeds the bytes to read() through a read-only buffer and returns its result, leaving whatever
// was read in file.
RProjectFile::EReadResult readBytes(QByteArray const& bytes, RProjectFile& file)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return file.read(buffer);
}

// QDataStream writes quint32 big-endian by default, so 4 becomes 00000004, the form the file uses
// for its version, lengths and counts.
QByteArray be32(quint32 value)
{
    QByteArray out;
    QDataStream(&out, QIODevice::WriteOnly) << value;
    return out;
}

} // namespace

class TstProjectFile : public QObject
{
    Q_OBJECT

private slots:
    // The stream holds version 1, the document's length and bytes, the blob count, then each blob
    // as a length and its bytes.
    void layout()
    {
        RProjectFile file;
        file.xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<BRASTEL/>");
        // These blobs are two bytes, a null array and an empty non-null array, so both kinds of
        // nothing are written.
        file.blobs = {QByteArray("\xAA\xBB", 2), QByteArray(), QByteArray("")};
        const QByteArray bytes = bytesOf(file);
        QByteArray expected = QByteArray::fromHex("00000001") + be32(quint32(file.xml.size())) + file.xml;
        // The null blob is written with length FFFFFFFF and the empty one with length 0.
        expected += QByteArray::fromHex("00000003") + QByteArray::fromHex("00000002AABB") +
                    QByteArray::fromHex("FFFFFFFF") + QByteArray::fromHex("00000000");
        QCOMPARE(bytes.toHex(), expected.toHex());

        RProjectFile back;
        QCOMPARE(readBytes(bytes, back), RProjectFile::READ_OK);
        QCOMPARE(back.xml, file.xml);
        QCOMPARE(back.blobs.size(), 3);
        QCOMPARE(back.blobs[0], file.blobs[0]);
        // Reading keeps null and empty apart, as the lengths FFFFFFFF and 0 do.
        QVERIFY(back.blobs[1].isNull());
        QVERIFY(!back.blobs[2].isNull() && back.blobs[2].isEmpty());
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const QByteArray xml("<a/>");
        // Version 1, a document of 4 bytes, one blob of 2 bytes holding "ok".
        const QByteArray good = QByteArray::fromHex("00000001") + be32(4) + xml + be32(1) + be32(2) + "ok";
        QTest::newRow("whole") << good << int(RProjectFile::READ_OK);
        QTest::newRow("empty file") << QByteArray() << int(RProjectFile::READ_DAMAGED);
        QTest::newRow("short version") << QByteArray::fromHex("000000") << int(RProjectFile::READ_DAMAGED);
        QTest::newRow("version 2") << QByteArray::fromHex("00000002") + be32(4) + xml + be32(0)
                                   << int(RProjectFile::READ_VERSION);
        // Version 0 is refused as a version before any length is needed, so the version is checked
        // first.
        QTest::newRow("version 0, nothing else") << QByteArray::fromHex("00000000") << int(RProjectFile::READ_VERSION);
        QTest::newRow("no document length") << QByteArray::fromHex("00000001") << int(RProjectFile::READ_DAMAGED);
        // The length 0x7FFFFFF0 points far past the four document bytes that follow.
        QTest::newRow("document past the end")
            << QByteArray::fromHex("00000001") + be32(0x7FFFFFF0) + xml << int(RProjectFile::READ_DAMAGED);
        QTest::newRow("no blob count") << QByteArray::fromHex("00000001") + be32(4) + xml
                                       << int(RProjectFile::READ_DAMAGED);
        // 0x80000000 is negative once taken as a signed count.
        QTest::newRow("negative blob count")
            << QByteArray::fromHex("00000001") + be32(4) + xml + be32(0x80000000) << int(RProjectFile::READ_DAMAGED);
        // A count of 0x10000000 is followed by just one blob length, so the reader runs out of
        // data.
        QTest::newRow("forged blob count")
            << QByteArray::fromHex("00000001") + be32(4) + xml + be32(0x10000000) + be32(0)
            << int(RProjectFile::READ_DAMAGED);
        // Cutting the last byte of "ok" leaves the blob one byte short.
        QTest::newRow("blob past the end") << good.left(good.size() - 1) << int(RProjectFile::READ_DAMAGED);
        // 0xFFFFFFFE lies just below the null marker FFFFFFFF, so it is read as a length with no
        // bytes behind it.
        QTest::newRow("huge blob") << QByteArray::fromHex("00000001") + be32(4) + xml + be32(1) + be32(0xFFFFFFFE)
                                   << int(RProjectFile::READ_DAMAGED);
    }

    // A damaged file is refused whole: nothing of it is kept.
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        // Filling the file beforehand shows that a refused read clears it rather than leaving the
        // old content.
        RProjectFile file;
        file.xml = "old";
        file.blobs = {"old"};
        QCOMPARE(int(readBytes(bytes, file)), result);
        if (result != RProjectFile::READ_OK) {
            QVERIFY(file.xml.isEmpty());
            QVERIFY(file.blobs.isEmpty());
        } else {
            // Only the "whole" row gets here, and its one blob is "ok".
            QCOMPARE(file.blobs, QList<QByteArray>({"ok"}));
        }
    }

    // Python reads what we write, and we read what Python writes.
    void pythonAgrees()
    {
        const QString interpreter = python();
        // python() gives an empty string when no interpreter is found.
        if (interpreter.isEmpty())
            QSKIP("no python3");
        const QString script = QFINDTESTDATA("vqzreader.py");
        QTemporaryDir dir;
        const QString ours = dir.filePath("ours.vqz");
        RProjectFile file;
        file.xml = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                                     "<BRASTEL><config><commng><j1939 tx=\"1\" rx=\"0\"/></commng></config>"
                                     "<vq_hwopt/></BRASTEL>");
        file.blobs = {QByteArray::fromHex("0102"), QByteArray(), QByteArray::fromHex("FF")};
        {
            QFile out(ours);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(file.write(out));
        }
        QProcess reader;
        // Given just a path, the script reads the file and prints what it saw as a JSON object on
        // its standard output.
        reader.start(interpreter, {script, ours});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        const QJsonObject seen = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QCOMPARE(seen["version"].toInt(), 1);
        QCOMPARE(seen["declaration"].toString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"));
        QCOMPARE(seen["root"].toString(), QStringLiteral("BRASTEL"));
        QCOMPARE(seen["sections"].toArray(), QJsonArray({"config", "vq_hwopt"}));
        // The null blob comes back as JSON null, and the others as lowercase hex.
        QCOMPARE(seen["blobs"].toArray(), QJsonArray({"0102", QJsonValue(), "ff"}));
        // Zero means no bytes were left after the last blob.
        QCOMPARE(seen["trailing"].toInt(), 0);

        const QString theirs = dir.filePath("theirs.vqz");
        QProcess writer;
        // With --write, the script writes theirs with the named sections as children of its root.
        writer.start(interpreter, {script, "--write", theirs, "vq_hwopt", "logging"});
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitCode(), 0);
        QFile in(theirs);
        QVERIFY(in.open(QIODevice::ReadOnly));
        RProjectFile back;
        QCOMPARE(back.read(in), RProjectFile::READ_OK);
        // endsWith, because a declaration comes before the root.
        QVERIFY(back.xml.endsWith("<PYROOT><vq_hwopt/><logging/></PYROOT>"));
        // Python's writer gives one three-byte blob and one empty blob, and not a null one.
        QCOMPARE(back.blobs, QList<QByteArray>({QByteArray::fromHex("010203"), QByteArray("")}));
    }
};

QTEST_GUILESS_MAIN(TstProjectFile)
#include "tst_projectfile.moc"
