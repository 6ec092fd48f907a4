/*
 * Provides text input rows that validate against a regular-expression pattern. TLineEdit checks
 * its trimmed text for an exact match. TTILineEdit and TTIComboBox wrap such an editor in a frame
 * without margins and forward text, description and validity calls to it. Both wrappers pass focus
 * to the editor and, when input methods are refused, set hints that turn composing off.
 */
#include <gvxclass/textinput.h>

#include <quillon/regexp.h>

#include <QHBoxLayout>
#include <QRegExp>

namespace NS_GvxClass {

namespace {

// Applied only when a row is created with inputMethod false.
constexpr Qt::InputMethodHints kNoComposing = Qt::ImhFormattedNumbersOnly | Qt::ImhUppercaseOnly | Qt::ImhLowercaseOnly;

} // namespace

TLineEdit::TLineEdit(QString const& pattern, QWidget* parent)
    : QLineEdit(parent)
    , m_pattern(pattern)
{
}

TLineEdit::TLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_pattern(NS_UTLib::RRegExp::REG_ANY_CAN_EMPTY())
{
}

bool TLineEdit::isInputValid() const
{
    // The whole trimmed text must match. With the pattern "[0-9]+", " 42 " passes but "42a" fails.
    const QRegExp expression(m_pattern, Qt::CaseSensitive, QRegExp::RegExp);
    return expression.exactMatch(QLineEdit::text().trimmed());
}

TTextInput::TTextInput(QWidget* parent)
    : QFrame(parent)
{
    // The layout belongs to the frame, so subclasses reach it through layout() to add their
    // widget.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

// ---- line edit row ----

TTILineEdit::TTILineEdit(QString const& pattern, bool inputMethod, QWidget* parent)
    : TTextInput(parent)
    , m_edit(new TLineEdit(pattern, this))
{
    if (!inputMethod)
        m_edit->setInputMethodHints(kNoComposing);
    layout()->addWidget(m_edit);
    setFocusProxy(m_edit);
}

bool TTILineEdit::isInputValid() const
{
    return m_edit->isInputValid();
}

void TTILineEdit::setDesc(QString const& desc) const
{
    m_edit->setDesc(desc);
}

QString TTILineEdit::getDesc() const
{
    return m_edit->getDesc();
}

void TTILineEdit::setText(QString const& text, bool selectAll)
{
    m_edit->setText(text);
    // selectAll lets the first keystroke replace the preset text; deselect leaves it in place with
    // nothing selected.
    if (selectAll)
        m_edit->selectAll();
    else
        m_edit->deselect();
}

QString TTILineEdit::text() const
{
    return m_edit->text();
}

// ---- combo box row ----

TTIComboBox::TTIComboBox(QString const& pattern, QStringList const& items, bool inputMethod, QWidget* parent)
    : TTextInput(parent)
    , m_edit(new TLineEdit(pattern))
    , m_combo(new QComboBox(this))
{
    // The editor was created without a parent; the combo box takes ownership of it here.
    m_combo->setLineEdit(m_edit);
    // The combo box gives its editor its own hints when it takes it over:
    // set them on both afterwards.
    if (!inputMethod) {
        m_combo->setInputMethodHints(kNoComposing);
        m_edit->setInputMethodHints(kNoComposing);
    }
    layout()->addWidget(m_combo);
    // Focus goes to the editor, so focusing the row puts the cursor straight into the text.
    setFocusProxy(m_edit);
    // Adding the first item makes it current, which fills the editor; a later setText replaces
    // that text.
    for (QString const& item : items)
        addItem(item);
}

void TTIComboBox::addItem(QString const& text)
{
    m_combo->addItem(text);
}

bool TTIComboBox::isInputValid() const
{
    return m_edit->isInputValid();
}

void TTIComboBox::setDesc(QString const& desc) const
{
    m_edit->setDesc(desc);
}

QString TTIComboBox::getDesc() const
{
    return m_edit->getDesc();
}

void TTIComboBox::setText(QString const& text, bool selectAll)
{
    m_edit->setText(text);
    if (selectAll)
        m_edit->selectAll();
    else
        m_edit->deselect();
}

QString TTIComboBox::text() const
{
    return m_edit->text();
}

} // namespace NS_GvxClass
