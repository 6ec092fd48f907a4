#pragma once

// Drives the database edit view's dialogs as a user does: the message
// dialog's rows are filled and OK pressed once it is on screen.

#include "../framework/modalhelper.h"

#include <bexwall/poolphyval.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace candbedit {

using namespace NS_CANDriver;

// The text rows of a form dialog in order, without the spin boxes' own edits.
inline QList<QLineEdit*> textRows(QWidget* dialog)
{
    QList<QLineEdit*> rows;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
            rows << edit;
    return rows;
}

inline void press(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(which)->click();
}

// What the test types into the message dialog; an empty text or a negative
// number leaves the row as the dialog showed it.
struct RMessageInput
{
    QString id;
    int format = -1; // 0 standard, 1 extended
    QString name;
    int bytes = -1;
    int channel = -1;
};

// The message dialog's rows: identifier, name, comment; format, channel;
// byte count, period.
inline void fillMessageDialog(QWidget* dialog, RMessageInput const& input)
{
    QList<QLineEdit*> const texts = textRows(dialog);
    QList<QComboBox*> const choices = dialog->findChildren<QComboBox*>();
    QList<QSpinBox*> const numbers = dialog->findChildren<QSpinBox*>();
    QVERIFY(texts.size() == 3 && choices.size() == 2 && numbers.size() == 2);
    if (!input.id.isEmpty())
        texts.at(0)->setText(input.id);
    if (!input.name.isEmpty())
        texts.at(1)->setText(input.name);
    if (input.format >= 0)
        choices.at(0)->setCurrentIndex(input.format);
    if (input.channel >= 0)
        choices.at(1)->setCurrentIndex(input.channel);
    if (input.bytes >= 0)
        numbers.at(0)->setValue(input.bytes);
}

// Answers the next message dialog with the input and OK.
inline std::function<void(QWidget*)> messageAnswer(RMessageInput const& input)
{
    return [input](QWidget* dialog) {
        fillMessageDialog(dialog, input);
        press(dialog, QDialogButtonBox::Ok);
    };
}

inline std::function<void(QWidget*)> cancelAnswer()
{
    return [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); };
}

// A message with the given signals; the caller puts it into a document.
inline TCANdataID* makeMessage(unsigned int id, bool extended, QString const& name,
                               QList<TCANdataDetail*> const& fields = {})
{
    auto* message = new TCANdataID(id, extended, name);
    for (TCANdataDetail* s : fields)
        message->insert(s);
    return message;
}

} // namespace candbedit
