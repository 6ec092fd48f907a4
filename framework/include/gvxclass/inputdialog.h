#pragma once

// The ready-made prompts of the suite (an integer in a range, a list of
// integers, an integer in any notation, a text matching a pattern, a number
// or identifier, a selection, an IP address and port, a checked list, a file
// path, a free text) and a byte-list parser. A cancelled prompt writes no
// output argument; a value out of range is reported and asked again with the
// text the user typed. The class itself is the abstract base of single-line
// input dialogs.

#include <quillon/fmtval.h>

#include <QDialog>
#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVector>

#include "ui_UIInputDialog.h"

namespace NS_GvxClass {

class TInputDialog : public QDialog, public Ui::UIInputDialog
{
    Q_OBJECT

public:
    // An integer row of the user input dialog; the dialog writes the
    // accepted number and its text back.
    struct TIntInput
    {
        TIntInput();
        TIntInput(long long minimum, long long maximum, TFmtVal const& number, QString const& name);
        qint64 minimum;
        qint64 maximum;
        TFmtVal number;
        // Also the row's label.
        QString name;
        // Empty until accepted.
        QString text;
    };

    TInputDialog(QString const& pattern, QString const& label, QWidget* parent = nullptr);

    void setInput(QString const& text);

    // True when accepted with a new value; OK without a change gives
    // unchangedResult.
    static bool showUserInputDialogForInteger(int& value, int minimum, int maximum, QString const& label,
                                              QString const& title, bool unchangedResult);
    // True when every row is in range (each number then holds its value).
    static bool showUserInputDialogForInteger(QList<TIntInput>& inputs, QString const& title);
    static bool showUserInputDialogForIntegerAll(int& value, int minimum, int maximum, QString const& label,
                                                 QString const& title);
    static bool showUserInputDialogForIntegerAll2(unsigned int& value, unsigned int minimum, unsigned int maximum,
                                                  QString const& label, QString const& title, QWidget* parent);
    // The same, the first text in hexadecimal.
    static bool showUserInputDialogForIntegerAll_HEXVIEW(unsigned int& value, unsigned int minimum,
                                                         unsigned int maximum, QString const& label,
                                                         QString const& title, QWidget* parent);
    // True only when accepted with a different text.
    static bool showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                             QString const& title, bool inputMethod, QStringList const& choices,
                                             QString const& hint);
    static bool showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                             QString const& title, bool inputMethod, QString const& hint);
    // A null parent means the main frame.
    static bool showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                             QString const& title, bool inputMethod, bool unchangedResult,
                                             QWidget* parent);
    static bool showUserInputDialogForNumberOrFlag(QString& text, QString const& label, QString const& title,
                                                   QStringList const& choices, QString const& hint);
    static bool showUserInputDialogForNumberOrFlag(QString& text, QString const& label, QString const& title,
                                                   QString const& hint);
    static bool showUserInputDialogForSelection(int& index, QString const& label, QStringList const& items,
                                                QString const& title, bool unchangedResult);
    // Address most significant byte first.
    static bool showUserInputDialogForEthIPAndPort(unsigned int& address, unsigned short& port, QString const& title);
    static bool showUserInputDialogForEthIPAndPort(unsigned int& targetAddress, unsigned short& targetPort,
                                                   unsigned int& localAddress, unsigned short& localPort,
                                                   QString const& title);
    // On entry one flag per item (checked when above 0); on acceptance the
    // rows checked, ascending.
    static bool showUserInputDialogForChecked(QStringList const& items, QList<int>& checked, bool atLeastOne,
                                              QString const& title);
    // True only when accepted with a different path.
    static bool showUserInputDialogForFilePath(QString& path, QString const& filter, QString const& title,
                                               bool editable, bool save);
    static bool showUserInputDialogForTextEdit(QWidget* parent, QString& text, QString const& label,
                                               QString const& title, bool readOnly);

    // Blank-separated bytes (0..255 in any notation); at most maximumLength
    // of them when that is above 0. On error the message and the bytes read
    // so far (later ones 0), or nothing for too many.
    static QVector<unsigned char> getByteArrayDivByWhitespace(QString const& text, int maximumLength, QString& error);

public slots:
    void accept() override = 0;

protected:
    QRegExp m_regExp;
};

} // namespace NS_GvxClass
