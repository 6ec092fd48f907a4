#pragma once

// A load and save progress listener of the log tests: every call it gets, in
// order, as text ("capacity 250", "progress 100", "finished").

#include <gantrel/gantrel.h>

#include <QStringList>

struct TProgress : NS_Gantrel::TLoadNotifyForward, NS_Gantrel::TCsavNotifyForward
{
    QStringList calls;
    void notifyLoadLogCapacity(int capacity) override { calls << QStringLiteral("capacity %1").arg(capacity); }
    void notifyLoadLogProgress(int chars, int lines) override
    {
        calls << QStringLiteral("progress %1 %2").arg(chars).arg(lines);
    }
    void notifyLoadLogFinsihed() override { calls << QStringLiteral("finished"); }
    void notifyCsavLogCapacity(int capacity) override { calls << QStringLiteral("capacity %1").arg(capacity); }
    void notifyCsavLogProgress(int progress) override { calls << QStringLiteral("progress %1").arg(progress); }
    void notifyCsavLogFinished() override { calls << QStringLiteral("finished"); }
};
