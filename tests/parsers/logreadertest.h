#pragma once

// Runs a log reader over a text written to a temporary file and keeps what
// it left: the record, the thrown text and the progress notifications.

#include <gantrel/gantrel.h>

#include <pandrel/bscanrawrecord.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

struct RLoadResult
{
    NS_Pandrel::RBscanRawrecord record;
    QString error;    // empty when the whole file was accepted
    bool cut = false; // the reader found the file cut inside its last line
};

class TNotifyRecorder : public NS_Gantrel::TLoadNotifyForward
{
public:
    explicit TNotifyRecorder(int step = 100)
        : step(step)
    {
    }
    void notifyLoadLogCapacity(int capacity) override { calls << QStringLiteral("capacity %1").arg(capacity); }
    void notifyLoadLogProgress(int chars, int lines) override
    {
        calls << QStringLiteral("progress %1 %2").arg(chars).arg(lines);
    }
    void notifyLoadLogFinsihed() override { calls << QStringLiteral("finished"); }
    int stepOfLoadLogDisplay() const override { return step; }

    int step;
    QStringList calls;
};

template <class Reader>
RLoadResult loadText(QByteArray const& text, bool keepNonFrames = true,
                     NS_Gantrel::TLoadNotifyForward* notify = nullptr)
{
    RLoadResult result;
    QTemporaryDir dir;
    QString const path = dir.filePath(QStringLiteral("log"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            qFatal("cannot write the test log");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot open the test log");
    Reader reader;
    try {
        reader.process(&result.record, keepNonFrames, &file, notify);
    } catch (QString const& error) {
        result.error = error;
    }
    result.cut = reader.isCutShort();
    return result;
}

// The frames' data bytes as upper-case hexadecimal without separators.
inline QByteArray hexOf(NS_Pandrel::TCANBytes const& bytes)
{
    return bytes.toByteArray().toHex().toUpper();
}

// The readers' syntax error at a line and column, as thrown.
inline QString errorAt(int line, int column)
{
    return QStringLiteral("<%1,%2>qz-bscan log file syntax error!").arg(line).arg(column);
}

// The text with "@ " before every line that opens with a digit: the scanners
// pass over the '@', so no such line is read at once and each goes the
// token way, the reference for the readers' direct reading of frame lines.
inline QByteArray viaTokens(QByteArray const& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        QByteArray const trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed[0] >= '0' && trimmed[0] <= '9')
            line.prepend("@ ");
    }
    return lines.join('\n');
}

// Every field of the record's entries, one line each.
inline QStringList fieldsOf(NS_Pandrel::RBscanRawrecord const& record)
{
    QStringList lines;
    for (NS_Pandrel::TBscanRawpack const& f : record.frames)
        lines << QStringLiteral("%1%2 ch%3 t%4 %5 dlc%6 %7 opt %8 %9")
                     .arg(f.id, 0, 16)
                     .arg(f.extended ? QLatin1Char('x') : QLatin1Char('s'))
                     .arg(f.channel)
                     .arg(f.timestamp)
                     .arg(f.direction == NS_Pandrel::CANMSG_DRCT_RX ? QLatin1String("rx") : QLatin1String("tx"))
                     .arg(f.dlc)
                     .arg(QString::fromLatin1(hexOf(f.data)))
                     .arg(f.opt1)
                     .arg(f.opt2);
    return lines;
}

// Reads the text as it is and by the token way (viaTokens) and compares
// every field of every entry and the warnings; `count` entries are expected.
template <class Reader>
void compareWithTokenWay(QByteArray const& text, int count)
{
    RLoadResult const direct = loadText<Reader>(text);
    RLoadResult const tokens = loadText<Reader>(viaTokens(text));
    QCOMPARE(direct.error, QString());
    QCOMPARE(tokens.error, QString());
    QCOMPARE(fieldsOf(direct.record), fieldsOf(tokens.record));
    QCOMPARE(direct.record.warnings, tokens.record.warnings);
    QCOMPARE(direct.record.frames.size(), count);
}
