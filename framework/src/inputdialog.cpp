/*
 * Collects the framework's modal prompts for integers, texts, choices, network addresses, checked
 * lists, file paths and free text, most built on TUserDialog rows that are filled, shown and read
 * back by row index. Prompts that validate loop on exec: a value that does not convert or lies out
 * of range is reported through the application's message box and the same dialog is shown again,
 * so the caller's values change only on an accepted, valid answer. Cancel always returns false
 * without touching them. Several prompts take unchangedResult, the result to give when the
 * accepted value equals the old one.
 */
#include <gvxclass/inputdialog.h>

#include <gvxclass/flessdialog.h>
#include <gvxclass/itemviews.h>
#include <gvxclass/stddialogs.h>
#include <gvxclass/userdialog.h>

#include "mainframewidget_p.h"

#include <quillon/regexp.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace NS_GvxClass {

namespace {

void showPlain(QString const& message)
{
    // Does nothing when there is no application instance.
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(message, NS_UTLib::TMsgBox::MSG_PLAIN);
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The text of row 0 of kind 1 as a number; false (and the message shown,
// when there is one) when it does not convert.
bool readNumber(TUserDialog const& dialog, int row, long long& value)
{
    // row picks the dialog row; its text is read as a regexp input and converted by TFmtVal, whose
    // non-empty result is the error message.
    TFmtVal number;
    const QString error = number.retvInfoFrmText(dialog.getInput(row, TUserDialog::INP_REG).toString());
    if (!error.isEmpty()) {
        showPlain(error);
        return false;
    }
    value = number.value_i64();
    return true;
}

// Four address parts, each below 256. Returns 1 when done, 0 when a part
// did not convert (asked again without a message), -1 when one is too big
// (reported).
int readAddress(QString const& text, QString const& tooBig, unsigned int& address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    unsigned int result = 0;
    for (QString const& part : parts) {
        TFmtVal number;
        if (!number.retvInfoFrmText(part.trimmed()).isEmpty())
            return 0;
        const long long value = number.value_i64();
        if (value < 0 || value >= 256) {
            showPlain(tooBig);
            return -1;
        }
        result = result << 8 | static_cast<unsigned int>(value);
    }
    address = result;
    return 1;
}

// A port of at most 65535; false (reported) otherwise or when it does not
// convert.
bool readPort(QString const& text, QString const& tooBig, unsigned short& port)
{
    TFmtVal number;
    // A port that does not convert returns false without a message, so the dialog is simply shown
    // again.
    if (!number.retvInfoFrmText(text.trimmed()).isEmpty())
        return false;
    const long long value = number.value_i64();
    if (value < 0 || value > 65535) {
        showPlain(tooBig);
        return false;
    }
    port = static_cast<unsigned short>(value);
    return true;
}

QString addressText(unsigned int address)
{
    // Inverse of readAddress: the highest byte is printed first, so 0x0A000001 shows as 10.0.0.1.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24 & 0xFF)
        .arg(address >> 16 & 0xFF)
        .arg(address >> 8 & 0xFF)
        .arg(address & 0xFF);
}

// The any-notation prompts: asks until the value lies in min..max.
template <typename Int>
bool askInRange(Int& value, long long minimum, long long maximum, QString const& text, QString const& label,
                QString const& title, QWidget* parent)
{
    // One regexp row holding text; the label gets the range appended, e.g. "Size(0~100)".
    TUserDialog dialog(parent, title);
    TUserDialog::RRegData record(text, NS_UTLib::RRegExp::REG_INT_ALL(), QString());
    dialog.insert(&record, QStringLiteral("%1(%2~%3)").arg(label).arg(minimum).arg(maximum));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // A text that does not convert shows readNumber's message and loops without a range
        // message.
        long long entered = 0;
        if (!readNumber(dialog, 0, entered))
            continue;
        if (entered >= minimum && entered <= maximum) {
            // The cast is reached only inside minimum..maximum, which the callers take from Int's
            // own type, so the value fits.
            value = static_cast<Int>(entered);
            return true;
        }
        showPlain(TInputDialog::tr("%1 must be %2~%3").arg(label).arg(minimum).arg(maximum));
    }
}

} // namespace

// ---- records ----

TInputDialog::TIntInput::TIntInput()
    : minimum(0)
    , maximum(2147483647)
{
}

TInputDialog::TIntInput::TIntInput(long long min, long long max, TFmtVal const& n, QString const& nm)
    : minimum(min)
    , maximum(max)
    , number(n)
    , name(nm)
{
}

// ---- single-line base ----

TInputDialog::TInputDialog(QString const& pattern, QString const& label, QWidget* parent)
    : QDialog(parent)
    , m_regExp(pattern, Qt::CaseSensitive, QRegExp::RegExp)
{
    setupUi(this);
    m_pLBTitle->setText(label);
    connect(m_pBNOK, &QPushButton::clicked, this, &TInputDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TInputDialog::reject);
}

void TInputDialog::accept() {}

void TInputDialog::setInput(QString const& text)
{
    m_pLEInput->setText(text);
}

// ---- integers ----

bool TInputDialog::showUserInputDialogForInteger(int& value, int minimum, int maximum, QString const& label,
                                                 QString const& title, bool unchangedResult)
{
    // An integer row built from value, minimum and maximum; the answer is read back from row 0.
    TUserDialog dialog(mainFrameWidget(), title);
    TUserDialog::RIntData record(value, minimum, maximum, QString());
    dialog.insert(&record, label);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int entered = dialog.getInput(0, TUserDialog::INP_INT).toInt();
    if (entered == value)
        return unchangedResult;
    value = entered;
    return true;
}

bool TInputDialog::showUserInputDialogForInteger(QList<TIntInput>& inputs, QString const& title)
{
    TUserDialog dialog(mainFrameWidget(), title);
    // records is reserved to the full count before any emplace_back, so the addresses handed to
    // dialog.insert stay valid; growing it later would move the records under the dialog.
    std::vector<TUserDialog::RRegData> records;
    records.reserve(static_cast<size_t>(inputs.size()));
    for (TIntInput const& input : qAsConst(inputs)) {
        // Each row starts from the input's current number printed in decimal, whatever notation it
        // came from.
        records.emplace_back(QString::number(input.number.value_i64()), NS_UTLib::RRegExp::REG_INT_ALL(), QString());
        dialog.insert(&records.back(),
                      QStringLiteral("%1(%2~%3)").arg(input.name).arg(input.minimum).arg(input.maximum));
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Every row is checked before any is written, so that a cancel after
        // a refused row leaves all of them as they were.
        QVector<long long> values;
        bool allIn = true;
        // A conversion error breaks out at once with readNumber's message shown; a range error is
        // reported and ends the loop through allIn, so only the first bad row is reported each
        // round.
        for (int i = 0; i < inputs.size() && allIn; ++i) {
            long long entered = 0;
            if (!readNumber(dialog, i, entered)) {
                allIn = false;
                break;
            }
            TIntInput const& input = inputs.at(i);
            if (entered < input.minimum || entered > input.maximum) {
                showPlain(tr("%1 must be %2~%3").arg(input.name).arg(input.minimum).arg(input.maximum));
                allIn = false;
            }
            values.append(entered);
        }
        if (!allIn)
            continue;
        // Reached only after every row passed; values holds one entry per input in row order.
        for (int i = 0; i < inputs.size(); ++i)
            inputs[i].number.setValue(static_cast<long double>(values.at(i)));
        return true;
    }
}

bool TInputDialog::showUserInputDialogForIntegerAll(int& value, int minimum, int maximum, QString const& label,
                                                    QString const& title)
{
    return askInRange(value, minimum, maximum, QString::number(value), label, title, mainFrameWidget());
}

bool TInputDialog::showUserInputDialogForIntegerAll2(unsigned int& value, unsigned int minimum, unsigned int maximum,
                                                     QString const& label, QString const& title, QWidget* parent)
{
    return askInRange(value, minimum, maximum, QString::number(value), label, title, parent);
}

bool TInputDialog::showUserInputDialogForIntegerAll_HEXVIEW(unsigned int& value, unsigned int minimum,
                                                            unsigned int maximum, QString const& label,
                                                            QString const& title, QWidget* parent)
{
    // Starts the row as eight upper-case hex digits, e.g. 255 shows as 0x000000FF; the answer is
    // read back through TFmtVal like the other range prompts.
    const QString text =
        QStringLiteral("0x") + QString::number(value, 16).rightJustified(8, QLatin1Char('0')).toUpper();
    return askInRange(value, minimum, maximum, text, label, title, parent);
}

// ---- texts ----

namespace {

bool askText(QString& text, TUserDialog::RRegData record, QString const& label, QString const& title,
             bool unchangedResult, QWidget* parent)
{
    TUserDialog dialog(parent, title);
    // record is taken by value, so the dialog points at this function's own copy, which lives
    // until the function returns.
    dialog.insert(&record, label);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString entered = dialog.getInput(0, TUserDialog::INP_REG).toString();
    // The whole strings are compared, so a different spelling of the same number counts as a
    // change.
    if (entered == text)
        return unchangedResult;
    text = entered;
    return true;
}

} // namespace

bool TInputDialog::showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                                QString const& title, bool inputMethod, QStringList const& choices,
                                                QString const& hint)
{
    TUserDialog::RRegData record(text, pattern, choices, hint);
    record.inputMethod = inputMethod;
    return askText(text, record, label, title, false, mainFrameWidget());
}

bool TInputDialog::showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                                QString const& title, bool inputMethod, QString const& hint)
{
    return showUserInputDialogForRegexp(text, pattern, label, title, inputMethod, QStringList(), hint);
}

bool TInputDialog::showUserInputDialogForRegexp(QString& text, QString const& pattern, QString const& label,
                                                QString const& title, bool inputMethod, bool unchangedResult,
                                                QWidget* parent)
{
    TUserDialog::RRegData record(text, pattern, QString());
    record.inputMethod = inputMethod;
    return askText(text, record, label, title, unchangedResult, parent ? parent : mainFrameWidget());
}

bool TInputDialog::showUserInputDialogForNumberOrFlag(QString& text, QString const& label, QString const& title,
                                                      QStringList const& choices, QString const& hint)
{
    // Accepts text matching either REG_NUMBER_ALL or REG_ID, joined as one alternation.
    const QString pattern =
        QStringLiteral("%1|%2").arg(NS_UTLib::RRegExp::REG_NUMBER_ALL(), NS_UTLib::RRegExp::REG_ID());
    return showUserInputDialogForRegexp(text, pattern, label, title, false, choices, hint);
}

bool TInputDialog::showUserInputDialogForNumberOrFlag(QString& text, QString const& label, QString const& title,
                                                      QString const& hint)
{
    return showUserInputDialogForNumberOrFlag(text, label, title, QStringList(), hint);
}

bool TInputDialog::showUserInputDialogForSelection(int& index, QString const& label, QStringList const& items,
                                                   QString const& title, bool unchangedResult)
{
    TUserDialog dialog(mainFrameWidget(), title);
    // index is the preselected row; the answer is the chosen index read from row 0.
    TUserDialog::RSelData record(index, items, false);
    dialog.insert(&record, label);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int chosen = dialog.getInput(0, TUserDialog::INP_SEL).toInt();
    if (chosen == index)
        return unchangedResult;
    index = chosen;
    return true;
}

// ---- addresses ----

bool TInputDialog::showUserInputDialogForEthIPAndPort(unsigned int& address, unsigned short& port, QString const& title)
{
    TUserDialog dialog(mainFrameWidget(), title);
    // The address row starts from the current value in dotted form, and the port row from its
    // decimal text.
    TUserDialog::RRegData ip(addressText(address), NS_UTLib::RRegExp::REG_ETH_IP(), QString());
    TUserDialog::RRegData portRecord(QString::number(port), NS_UTLib::RRegExp::REG_INT_ALL_PLUS(), QString());
    dialog.insert(&ip, tr("IP Address"));
    dialog.insert(&portRecord, tr("Port"));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        unsigned int enteredAddress = 0;
        unsigned short enteredPort = 0;
        // A malformed address shows the dialog again silently, and a part above 255 does so after
        // a message; address and port stay untouched until both pass.
        if (readAddress(dialog.getInput(0, TUserDialog::INP_REG).toString(), tr("ip sectiion should be 0~255"),
                        enteredAddress) != 1)
            continue;
        if (!readPort(dialog.getInput(1, TUserDialog::INP_REG).toString(), tr("port should be 0~65535"), enteredPort))
            continue;
        address = enteredAddress;
        port = enteredPort;
        return true;
    }
}

bool TInputDialog::showUserInputDialogForEthIPAndPort(unsigned int& targetAddress, unsigned short& targetPort,
                                                      unsigned int& localAddress, unsigned short& localPort,
                                                      QString const& title)
{
    TUserDialog dialog(mainFrameWidget(), title);
    const QStringList loopback{QStringLiteral("127.0.0.1")};
    TUserDialog::RRegData targetIp(addressText(targetAddress), NS_UTLib::RRegExp::REG_ETH_IP(), loopback, QString());
    TUserDialog::RRegData targetPortRecord(QString::number(targetPort), NS_UTLib::RRegExp::REG_INT_ALL_PLUS(),
                                           QString());
    TUserDialog::RRegData localIp(addressText(localAddress), NS_UTLib::RRegExp::REG_ETH_IP(), loopback, QString());
    TUserDialog::RRegData localPortRecord(QString::number(localPort), NS_UTLib::RRegExp::REG_INT_ALL_PLUS(), QString());
    dialog.insert(&targetIp, tr("target IP Address"));
    dialog.insert(&targetPortRecord, tr("target Port"));
    dialog.insert(&localIp, tr("local IP Address"));
    dialog.insert(&localPortRecord, tr("local Port"));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        unsigned int target = 0;
        unsigned int local = 0;
        unsigned short tPort = 0;
        unsigned short lPort = 0;
        // Rows are read in insertion order: 0 target address, 1 target port, 2 local address, 3
        // local port; the first bad one shows the dialog again and nothing is written.
        if (readAddress(dialog.getInput(0, TUserDialog::INP_REG).toString(), tr("ip sectiion should be 0~255(target)"),
                        target) != 1)
            continue;
        if (!readPort(dialog.getInput(1, TUserDialog::INP_REG).toString(), tr("port should be 0~65535(target)"), tPort))
            continue;
        if (readAddress(dialog.getInput(2, TUserDialog::INP_REG).toString(), tr("ip sectiion should be 0~255(local)"),
                        local) != 1)
            continue;
        // The local port is checked like the target one, never cut to 16 bits.
        if (!readPort(dialog.getInput(3, TUserDialog::INP_REG).toString(), tr("port should be 0~65535(local)"), lPort))
            continue;
        targetAddress = target;
        targetPort = tPort;
        localAddress = local;
        localPort = lPort;
        return true;
    }
}

// ---- checked list ----

bool TInputDialog::showUserInputDialogForChecked(QStringList const& items, QList<int>& checked, bool atLeastOne,
                                                 QString const& title)
{
    // A plain QDialog with a one-column checkable tree, a separator and OK/Cancel; the dialog owns
    // each widget as their parent.
    QDialog dialog(mainFrameWidget());
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* tree = new TTreeWidget(&dialog);
    tree->setColumnCount(1);
    tree->setHeaderLabels({tr("selected item")});
    layout->addWidget(tree);
    layout->addWidget(separator(&dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(400, 250);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QTreeWidgetItem(tree, {items.at(i)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // checked is read as one flag per row on entry: a value above 0 checks that row, and rows
        // past its end start unchecked.
        item->setCheckState(0, i < checked.size() && checked.at(i) > 0 ? Qt::Checked : Qt::Unchecked);
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QList<int> rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->checkState(0) == Qt::Checked)
                rows.append(i);
        // With atLeastOne an empty choice is refused and the dialog is shown again.
        if (atLeastOne && rows.isEmpty()) {
            showPlain(tr("At least select one item!"));
            continue;
        }
        // On return checked holds the indices of the checked rows rather than flags, e.g. rows 0
        // and 2 of three give {0, 2}.
        checked = rows;
        return true;
    }
}

// ---- file path and text ----

bool TInputDialog::showUserInputDialogForFilePath(QString& path, QString const& filter, QString const& title,
                                                  bool editable, bool save)
{
    QString chosen = path;
    // chosen is handed to the dialog and compared with path afterwards: an unchanged path returns
    // false, as a cancel does.
    TFilePathDialog dialog(mainFrameWidget(), chosen, filter, title, save);
    // A path that may not change: the row and its button are off, OK and
    // Cancel still close the dialog.
    dialog.m_pLBFilePath->setEnabled(editable);
    dialog.m_pBNOpenPath->setEnabled(editable);
    if (dialog.exec() != QDialog::Accepted || chosen == path)
        return false;
    path = chosen;
    return true;
}

bool TInputDialog::showUserInputDialogForTextEdit(QWidget* parent, QString& text, QString const& label,
                                                  QString const& title, bool readOnly)
{
    // Built by hand as a frameless dialog with the drawn title bar on top; the bar picks up the
    // title set below through windowTitleChanged.
    TFlessDialog dialog(parent);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSpacing(6);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(new TFlessTextheading(&dialog));
    layout->addWidget(new QLabel(label, &dialog));
    layout->addWidget(separator(&dialog));
    auto* editor = new QPlainTextEdit(&dialog);
    editor->setReadOnly(readOnly);
    editor->setPlainText(text);
    layout->addWidget(editor);
    layout->addWidget(separator(&dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.setWindowTitle(title);
    dialog.resize(600, 400);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The text is replaced on OK even when the editor was read-only or nothing changed.
    text = editor->toPlainText();
    return true;
}

// ---- byte lists ----

QVector<unsigned char> TInputDialog::getByteArrayDivByWhitespace(QString const& text, int maximumLength, QString& error)
{
    error.clear();
    // simplified() folds every whitespace run into a single blank, so tabs and newlines separate
    // bytes too; e.g. "1\t2\n3" gives three parts.
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A maximumLength of 0 or below means no limit; too many parts returns an empty vector with
    // the error set.
    if (maximumLength > 0 && parts.size() > maximumLength) {
        error = tr("Data length should not exeed %1 bytes!").arg(maximumLength);
        return QVector<unsigned char>();
    }
    QVector<unsigned char> bytes(parts.size(), 0);
    for (int i = 0; i < parts.size(); ++i) {
        long long value = 0;
        // Each part must lie in 0..255; the first failing part stops the loop and returns the
        // vector with that entry and the later ones still 0, and error holds the reason.
        error = TFmtVal::getIntValByLimitCheck(0, 255, parts.at(i), value);
        if (!error.isEmpty())
            return bytes;
        bytes[i] = static_cast<unsigned char>(value);
    }
    return bytes;
}

} // namespace NS_GvxClass
