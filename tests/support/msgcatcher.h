#pragma once

// Catches what a library tells the user through the message-box interface,
// for the tests to compare, instead of showing boxes. Constructing one makes
// it the process's message box; destroying it leaves none behind.

#include <quillon/msgbox.h>

#include <QList>
#include <QStringList>

class TMsgCatcher : public NS_UTLib::TMsgBox
{
public:
    ~TMsgCatcher() override
    {
        if (s_inst == this)
            s_inst = nullptr;
    }

    void showErrMsg(QString const& message, EMsgType type) override
    {
        errors << message;
        types << int(type);
        all << message;
    }
    void showErrMsg(QString const& message, QWidget*, EMsgType type) override { showErrMsg(message, type); }
    void showErrMsg(EErrType error, QWidget*) override { all << errTypeText(error); }
    void showFatalMsg(QString const& message, bool) override { all << message; }
    void postErrMsg(QString const& message, EMsgType) override
    {
        posted << message;
        all << message;
    }
    void postErrMsg(EErrType error) override { all << errTypeText(error); }
    void showInfMsg(QString const& message, QWidget*) override { all << message; }
    bool showCfmMsg(QString const& message, QWidget*) override
    {
        all << message;
        return confirmAnswer;
    }
    void postInfMsg(QString const& message) override { all << message; }

    QStringList errors; // shown error messages, in order
    QList<int> types;   // their message types
    QStringList posted; // posted error messages, in order
    QStringList all;    // every message of every kind, in order
    bool confirmAnswer = true;
};
