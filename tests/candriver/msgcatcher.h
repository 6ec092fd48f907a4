/*
 * Stands in for the library's message box so tests can compare what it would have shown: error
 * texts from both text-carrying showErrMsg overloads go to errors, texts given to postErrMsg go to
 * posted, and the other calls are dropped.
 */
#pragma once

// Catches what the library tells the user, for the tests to compare.

#include <quillon/msgbox.h>

#include <QStringList>

class TMsgCatcher : public NS_UTLib::TMsgBox
{
public:
    void showErrMsg(QString const& message, EMsgType) override { errors.append(message); }
    void showErrMsg(QString const& message, QWidget*, EMsgType) override { errors.append(message); }
    void showErrMsg(EErrType, QWidget*) override {}
    void showFatalMsg(QString const&, bool) override {}
    void postErrMsg(QString const& message, EMsgType) override { posted.append(message); }
    void postErrMsg(EErrType) override {}
    void showInfMsg(QString const&, QWidget*) override {}
    // Answers yes, so code that asks for confirmation carries on as if the user agreed.
    bool showCfmMsg(QString const&, QWidget*) override { return true; }
    void postInfMsg(QString const&) override {}

    QStringList errors;
    QStringList posted;
};
