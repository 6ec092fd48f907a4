/*
 * Builds a form dialog one row at a time. Each insert call takes a caller-owned record, adds a
 * caption and a widget preset from it, and files the widget under its input kind in m_rows, in
 * insertion order. accept runs the per-kind checks in a fixed order, shows the first failure and
 * keeps the dialog open; the integer checks write parsed values back into their records. getInput
 * then reads a row by kind and position, so records must stay alive until results have been read.
 */
#include <gvxclass/userdialog.h>

#include <gvxclass/application.h>
#include <gvxclass/colorwidgets.h>
#include <gvxclass/pathpanel.h>
#include <gvxclass/textinput.h>

#include <quillon/regexp.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace NS_GvxClass {

namespace {

void showPlain(QString const& message, QWidget* parent)
{
    // When no application instance exists, the message is not shown.
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(message, parent, NS_UTLib::TMsgBox::MSG_PLAIN);
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// ---- records ----

TUserDialog::RSelData::RSelData(int i, QStringList const& list, bool ro)
    : index(i)
    , items(list)
    , readOnly(ro)
{
}

TUserDialog::RRegData::RRegData() = default;

TUserDialog::RRegData::RRegData(QString const& t, QString const& p, QString const& h)
    : text(t)
    , pattern(p)
    , hint(h)
{
}

TUserDialog::RRegData::RRegData(QString const& t, QString const& p, QStringList const& c, QString const& h)
    : text(t)
    , pattern(p)
    , choices(c)
    , hint(h)
{
}

TUserDialog::RIntData::RIntData(int v, int min, int max, QString const& p)
    : minimum(min)
    , maximum(max)
    , value(v)
    , prefix(p)
{
}

TUserDialog::RColorData::RColorData(QColor const& c)
    : color(c)
{
}

TUserDialog::RFontData::RFontData(QFont const& f)
    : font(f)
{
}

TUserDialog::RPixmap::RPixmap(QPixmap const& p, int limit)
    : pixmap(p)
    , sizeLimit(limit)
{
}

TUserDialog::RCANID::RCANID(int i, bool any)
    : id(i)
    , anyAllowed(any)
{
}

TUserDialog::TDoselFactor::TDoselFactor(unsigned long long v, QString const& t)
    : text(t)
    , value(v)
{
}

TUserDialog::RDoselDataEx::RDoselDataEx(unsigned long long v, QList<TDoselFactor> const& c, bool ro)
    : value(v)
    , choices(c)
    , readOnly(ro)
{
}

// The default range runs from 0 to the largest 32-bit int.
TUserDialog::RIntFmtVal::RIntFmtVal()
    : minimum(0)
    , maximum(2147483647)
{
}

// result starts as a copy of number, so a dialog that is never accepted still reads back the
// preset value.
TUserDialog::RIntFmtVal::RIntFmtVal(long long min, long long max, TFmtVal const& n, QString const& nm)
    : minimum(min)
    , maximum(max)
    , number(n)
    , result(n)
    , name(nm)
{
}

TUserDialog::RAbsDirpath::RAbsDirpath(QString const& p)
    : path(p)
{
}

TUserDialog::RAbsFilepath::RAbsFilepath(QString const& p, QString const& d, QString const& f)
    : path(p)
    , description(d)
    , filter(f)
{
}

// ---- dialog ----

TUserDialog::TUserDialog(QWidget* parent, QString const& title)
    : TFlessDialog(parent)
{
    setupUi(this);
    if (!title.isEmpty())
        setWindowTitle(title);
    // Rows are added to this layout inside the input container, not to the dialog's own layout.
    m_inner = new QVBoxLayout(m_pGBInputContainer);
    m_inner->setContentsMargins(2, 2, 2, 2);
}

// Same as the other constructor, with the arguments in the other order.
TUserDialog::TUserDialog(QString const& title, QWidget* parent)
    : TUserDialog(parent, title)
{
}

TUserDialog::~TUserDialog() = default;

void TUserDialog::setTitle(QString const& title)
{
    setWindowTitle(title);
}

void TUserDialog::insert(EInpType kind, void* record, QString const& label)
{
    // A separator goes before every row except the first; the scan stops at the first kind that
    // already holds an entry.
    bool hasRows = false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend() && !hasRows; ++it)
        hasRows = !it.value().isEmpty();
    if (hasRows)
        m_inner->addWidget(separator(m_pGBInputContainer));

    auto* caption = new QLabel(m_pGBInputContainer);
    m_inner->addWidget(caption);
    // The colon is translatable, so captions built with it follow the current language.
    const QString colon = tr(":");
    QWidget* input = nullptr;

    switch (kind) {
    case INP_SEL: {
        auto* data = static_cast<RSelData*>(record);
        caption->setText(QStringLiteral("%1%2").arg(label, colon));
        auto* combo = new QComboBox(this);
        combo->addItems(data->items);
        // An index outside the item list leaves the combo box on its default item.
        if (data->index >= 0 && data->index < combo->count())
            combo->setCurrentIndex(data->index);
        // Read-only records are shown disabled, but getInput still returns their index.
        combo->setDisabled(data->readOnly);
        input = combo;
        break;
    }
    case INP_REG: {
        auto* data = static_cast<RRegData*>(record);
        // With no choices the row is a line edit; otherwise it is a combo box offering the
        // choices. Both validate against data->pattern.
        TTextInput* text = data->choices.isEmpty()
                               ? static_cast<TTextInput*>(new TTILineEdit(data->pattern, data->inputMethod, this))
                               : new TTIComboBox(data->pattern, data->choices, data->inputMethod, this);
        text->setText(data->text, true);
        text->setDesc(label);
        // A hint is shown in brackets: label "Name" with hint "a-z" gives "Name:[ a-z ]" under the
        // default translation.
        caption->setText(QStringLiteral("%1%2%3").arg(
            label, colon, data->hint.isEmpty() ? QString() : QStringLiteral("[ ") + data->hint + QStringLiteral(" ]")));
        input = text;
        break;
    }
    case INP_INT: {
        auto* data = static_cast<RIntData*>(record);
        auto* spin = new QSpinBox(this);
        spin->setRange(data->minimum, data->maximum);
        spin->setValue(data->value);
        if (!data->prefix.isEmpty())
            spin->setPrefix(QStringLiteral("%1").arg(data->prefix));
        // The caption states the range, e.g. "Count(0~99):", and uses a fixed colon instead of
        // tr(":").
        caption->setText(QStringLiteral("%1(%2~%3):").arg(label).arg(data->minimum).arg(data->maximum));
        input = spin;
        break;
    }
    case INP_COLOR: {
        caption->setText(QStringLiteral("%1%2").arg(label, colon));
        auto* button = new TColorButton(this);
        button->setColor(static_cast<RColorData*>(record)->color);
        input = button;
        break;
    }
    case INP_INT_INPUT:
    case INP_INT_FMTVAL: {
        qint64 minimum = 0;
        qint64 maximum = 0;
        QString text;
        // Both record types give range and preset text through fields of the same names, so one
        // branch builds either row.
        if (kind == INP_INT_INPUT) {
            auto* data = static_cast<TInputDialog::TIntInput*>(record);
            minimum = data->minimum;
            maximum = data->maximum;
            text = data->number.getValText();
        } else {
            auto* data = static_cast<RIntFmtVal*>(record);
            minimum = data->minimum;
            maximum = data->maximum;
            text = data->number.getValText();
        }
        // Both integer kinds accept any integer text here and refuse composing; range and format
        // are checked in accept.
        auto* edit = new TTILineEdit(NS_UTLib::RRegExp::REG_INT_ALL(), false, this);
        // The record pointer rides on the row, so the checks and getInput can reach it later.
        edit->setData(record);
        edit->setText(text, true);
        edit->setDesc(label);
        caption->setText(QStringLiteral("%1(%2~%3):").arg(label).arg(minimum).arg(maximum));
        input = edit;
        break;
    }
    case INP_PIXMAP: {
        auto* data = static_cast<RPixmap*>(record);
        caption->setText(QStringLiteral("%1%2").arg(label, colon));
        auto* panel = new TPixmapDoselPanel(data->pixmap, this);
        // The panel is told the record's size limit.
        panel->setSizeLimit(data->sizeLimit);
        input = panel;
        break;
    }
    case INP_CANID: {
        auto* data = static_cast<RCANID*>(record);
        QString pattern = NS_UTLib::RRegExp::REG_HEX();
        if (data->anyAllowed)
            pattern = QStringLiteral("(%1)|(-1)").arg(pattern);
        auto* edit = new TTILineEdit(pattern, false, this);
        // The id is shown as eight uppercase hex digits: 0x7E0 becomes "0x000007E0", while a
        // negative id is shown as "-1".
        const QString digits = QString::number(static_cast<uint>(data->id), 16).rightJustified(8, QLatin1Char('0'));
        edit->setText(data->id < 0 ? QStringLiteral("-1") : QStringLiteral("0x") + digits.toUpper(), true);
        // A given label replaces the default explanatory caption.
        if (!label.isEmpty())
            caption->setText(label);
        else if (data->anyAllowed)
            caption->setText(tr("Input CAN ID,like 0x7E0,ox18A0C805,for any ID,input -1"));
        else
            caption->setText(tr("Input CAN ID,like 0x7E0,ox18A0C805"));
        input = edit;
        break;
    }
    case INP_FONT: {
        caption->setText(QStringLiteral("%1%2").arg(label, colon));
        auto* button = new TFontButton(this);
        button->setFont(static_cast<RFontData*>(record)->font);
        input = button;
        break;
    }
    case INP_DOSEL_EX: {
        auto* data = static_cast<RDoselDataEx*>(record);
        caption->setText(QStringLiteral("%1%2").arg(label, colon));
        auto* combo = new QComboBox(this);
        for (TDoselFactor const& choice : qAsConst(data->choices))
            combo->addItem(choice.text, QVariant::fromValue<qulonglong>(choice.value));
        // findData gives -1 when no choice carries data->value, and the combo box then shows no
        // item.
        combo->setCurrentIndex(combo->findData(QVariant::fromValue<qulonglong>(data->value)));
        combo->setDisabled(data->readOnly);
        input = combo;
        break;
    }
    case INP_DIRPATH: {
        caption->setText(label + colon);
        auto* panel = new TDirPathPanel(this);
        panel->setFullPath(static_cast<RAbsDirpath*>(record)->path);
        input = panel;
        break;
    }
    case INP_FILEPATH: {
        auto* data = static_cast<RAbsFilepath*>(record);
        caption->setText(label + colon);
        auto* panel = new TFilePathPanel(this);
        panel->setFilePath(data->path);
        // The description and filter presumably feed the panel's file picker; the start path is
        // set first.
        panel->setFileDescription(data->description, data->filter);
        input = panel;
        break;
    }
    // Unknown kinds get only a caption; their null widget is still filed below, so each kind's row
    // positions stay aligned.
    default: caption->setText(label); break;
    }

    if (input)
        m_inner->addWidget(input);
    // A row's position counts only rows of its own kind: the second INP_REG row inserted is row 1,
    // whatever kinds came between.
    m_rows[kind].append(input);
    // The first widget inserted is remembered so that showEvent can focus it.
    if (!m_first)
        m_first = input;
}

void TUserDialog::insert(RSelData* record, QString const& label)
{
    insert(INP_SEL, record, label);
}

void TUserDialog::insert(RRegData* record, QString const& label)
{
    insert(INP_REG, record, label);
}

void TUserDialog::insert(RIntData* record, QString const& label)
{
    insert(INP_INT, record, label);
}

void TUserDialog::insert(RColorData* record, QString const& label)
{
    insert(INP_COLOR, record, label);
}

void TUserDialog::insert(TInputDialog::TIntInput* record)
{
    // The caption is taken from the record's name.
    insert(INP_INT_INPUT, record, record->name);
}

void TUserDialog::insert(RPixmap* record, QString const& label)
{
    insert(INP_PIXMAP, record, label);
}

void TUserDialog::insert(RCANID* record, QString const& label)
{
    insert(INP_CANID, record, label);
}

void TUserDialog::insert(RFontData* record, QString const& label)
{
    insert(INP_FONT, record, label);
}

void TUserDialog::insert(RDoselDataEx* record, QString const& label)
{
    insert(INP_DOSEL_EX, record, label);
}

void TUserDialog::insert(RIntFmtVal* record)
{
    insert(INP_INT_FMTVAL, record, record->name);
}

void TUserDialog::insert(RAbsDirpath* record, QString const& label)
{
    insert(INP_DIRPATH, record, label);
}

void TUserDialog::insert(RAbsFilepath* record, QString const& label)
{
    insert(INP_FILEPATH, record, label);
}

QList<QWidget*> const* TUserDialog::rowsOf(EInpType kind) const
{
    auto it = m_rows.constFind(kind);
    // Returns null, not an empty list, when no row of that kind was inserted; the checks treat
    // null as nothing to check.
    return it == m_rows.cend() ? nullptr : &it.value();
}

bool TUserDialog::isRegExpInputOK(QList<QWidget*> const* rows) const
{
    if (!rows)
        return true;
    for (QWidget* widget : *rows) {
        // Rows of other widget types, and null entries, are skipped.
        auto* input = qobject_cast<TTextInput*>(widget);
        if (!input || input->isInputValid())
            continue;
        // The message names the row's description and quotes its current text. Only the first
        // invalid row is reported.
        showPlain(QStringLiteral("%1%2 %3").arg(input->getDesc(), tr("Input is invalid"), input->text()), nullptr);
        return false;
    }
    return true;
}

bool TUserDialog::checkCanIds()
{
    QList<QWidget*> const* rows = rowsOf(INP_CANID);
    if (!rows)
        return true;
    for (QWidget* widget : *rows) {
        auto* input = qobject_cast<TTextInput*>(widget);
        if (!input)
            continue;
        const QString text = input->text().trimmed();
        bool ok = false;
        qint64 id = 0;
        // Only the exact text "-1" stands for any ID. Other text may carry a 0x or 0X prefix, and
        // the rest is parsed as hex.
        if (text == QLatin1String("-1")) {
            ok = true;
            id = -1;
        } else {
            QString digits = text;
            if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                digits = digits.mid(2);
            id = digits.toLongLong(&ok, 16);
        }
        // The accepted range is 0 to 0x1FFFFFFF, the 29-bit extended CAN range, or -1. So
        // 0x1FFFFFFF passes, and 0x20000000 or text that fails to parse is refused.
        if (!ok || id < -1 || id > 0x1FFFFFFF) {
            showPlain(tr("CAN ID Must between 0x000~0x1FFFFFFF,%1 is invalid").arg(text), nullptr);
            return false;
        }
    }
    return true;
}

bool TUserDialog::checkIntInputs()
{
    QList<QWidget*> const* rows = rowsOf(INP_INT_INPUT);
    if (!rows)
        return true;
    for (QWidget* widget : *rows) {
        auto* input = qobject_cast<TTextInput*>(widget);
        if (!input)
            continue;
        // The pointer was attached in insert; it points at the caller's record.
        auto* record = static_cast<TInputDialog::TIntInput*>(input->getData());
        TFmtVal scratch;
        // The text is parsed into a scratch value; an empty error string means success. A failing
        // row leaves its record unchanged, but rows checked before it have already been written
        // back.
        const QString error = scratch.retvInfoFrmText(input->text().trimmed());
        if (!error.isEmpty()) {
            showPlain(error, this);
            return false;
        }
        const long long value = scratch.value_i64();
        // For example, with range 1~10, "12" is refused with "<name> must be 1~10".
        if (value < record->minimum || value > record->maximum) {
            showPlain(tr("%1 must be %2~%3").arg(record->name).arg(record->minimum).arg(record->maximum), this);
            return false;
        }
        // Both the text and the number are updated: getInput reads number for INP_INT_INPUT and
        // text for INP_INT_TEXT.
        record->text = scratch.getValText();
        record->number.setValue(static_cast<long double>(value));
    }
    return true;
}

bool TUserDialog::checkIntFmtVals()
{
    QList<QWidget*> const* rows = rowsOf(INP_INT_FMTVAL);
    if (!rows)
        return true;
    for (QWidget* widget : *rows) {
        auto* input = qobject_cast<TTextInput*>(widget);
        if (!input)
            continue;
        auto* record = static_cast<RIntFmtVal*>(input->getData());
        TFmtVal scratch;
        const QString error = scratch.retvInfoFrmText(input->text().trimmed());
        if (!error.isEmpty()) {
            showPlain(error, this);
            return false;
        }
        const long long value = scratch.value_i64();
        if (value < record->minimum || value > record->maximum) {
            showPlain(tr("%1 must be %2~%3").arg(record->name).arg(record->minimum).arg(record->maximum), this);
            return false;
        }
        // Only result changes; number keeps the preset the row was built from.
        record->result = scratch;
    }
    return true;
}

bool TUserDialog::checkDirPaths()
{
    QList<QWidget*> const* rows = rowsOf(INP_DIRPATH);
    if (!rows)
        return true;
    for (QWidget* widget : *rows) {
        auto* panel = qobject_cast<TDirPathPanel*>(widget);
        // An empty directory blocks accept; entries that are not directory panels are skipped.
        if (panel && panel->getFullPath().isEmpty()) {
            showPlain(tr("dir can not be empty!"), this);
            return false;
        }
    }
    return true;
}

void TUserDialog::accept()
{
    // The checks run in this order and stop at the first failure, so the user sees one message at
    // a time. Pattern checks come before parsing, so the parsers only see text their pattern
    // accepted.
    if (!isRegExpInputOK(rowsOf(INP_REG)))
        return;
    if (!isRegExpInputOK(rowsOf(INP_CANID)) || !checkCanIds())
        return;
    if (!isRegExpInputOK(rowsOf(INP_INT_INPUT)) || !checkIntInputs())
        return;
    if (!isRegExpInputOK(rowsOf(INP_INT_FMTVAL)) || !checkIntFmtVals())
        return;
    if (!checkDirPaths())
        return;
    // Only when every check has passed does the dialog close as Accepted.
    TFlessDialog::accept();
}

QVariant TUserDialog::getInput(int row, EInpType kind) const
{
    // INP_INT_TEXT has no rows of its own. It reads the INP_INT_INPUT rows and returns the
    // record's text instead of its number.
    const EInpType listKind = kind == INP_INT_TEXT ? INP_INT_INPUT : kind;
    QList<QWidget*> const* rows = kind >= INP_SEL && kind <= INP_FILEPATH ? rowsOf(listKind) : nullptr;
    // A kind outside the range INP_SEL..INP_FILEPATH, a row outside the list, and a null entry all
    // give an invalid QVariant.
    if (!rows || row < 0 || row >= rows->size() || !rows->at(row))
        return QVariant();
    QWidget* widget = rows->at(row);
    switch (kind) {
    case INP_SEL: return static_cast<QComboBox*>(widget)->currentIndex();
    case INP_REG:
    case INP_CANID: return static_cast<TTextInput*>(widget)->text().trimmed();
    case INP_INT: return static_cast<QSpinBox*>(widget)->value();
    case INP_COLOR: return static_cast<TColorButton*>(widget)->getColor();
    case INP_INT_INPUT:
        // The value comes from the record written by checkIntInputs, not from the widget text, so
        // before a successful accept it is the preset number.
        return static_cast<qint64>(
            static_cast<TInputDialog::TIntInput*>(static_cast<TTextInput*>(widget)->getData())->number.value_i64());
    case INP_PIXMAP: return static_cast<TPixmapDoselPanel*>(widget)->getPixmap();
    case INP_FONT: return static_cast<TFontButton*>(widget)->getFont();
    case INP_DOSEL_EX: return static_cast<QComboBox*>(widget)->currentData();
    case INP_INT_TEXT: return static_cast<TInputDialog::TIntInput*>(static_cast<TTextInput*>(widget)->getData())->text;
    case INP_INT_FMTVAL: {
        // The static local registers TFmtVal with the meta-type system once, on the first read of
        // this kind, before it is wrapped in a QVariant.
        static const int registered = qRegisterMetaType<TFmtVal>("NS_GvxClass::TFmtVal");
        Q_UNUSED(registered)
        return QVariant::fromValue(static_cast<RIntFmtVal*>(static_cast<TTextInput*>(widget)->getData())->result);
    }
    case INP_DIRPATH: return static_cast<TDirPathPanel*>(widget)->getFullPath();
    case INP_FILEPATH: return static_cast<TFilePathPanel*>(widget)->getFilePath();
    }
    return QVariant();
}

void TUserDialog::showEvent(QShowEvent* event)
{
    TFlessDialog::showEvent(event);
    // Each time the dialog is shown, focus moves to the first row inserted.
    if (m_first)
        m_first->setFocus(Qt::OtherFocusReason);
}

} // namespace NS_GvxClass
