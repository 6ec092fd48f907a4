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
    QString error; // empty when the whole file was accepted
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
