#pragma once

// Single-line text inputs that carry their own validation pattern and a
// short description for error messages: the checked line edit, and the row
// widgets of the user input dialog (a checked line edit, or an editable
// combo box whose editor is one). GUI thread only.

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace NS_GvxClass {

class TLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    TLineEdit(QString const& pattern, QWidget* parent = nullptr);
    // Any text, also the empty one.
    explicit TLineEdit(QWidget* parent = nullptr);

    // The whole trimmed text matches the pattern.
    bool isInputValid() const;
    void setDesc(QString const& desc) { m_desc = desc; }
    QString getDesc() const { return m_desc; }
    QString pattern() const { return m_pattern; }

private:
    QString m_pattern;
    QString m_desc;
};

// A row of the user input dialog.
class TTextInput : public QFrame
{
    Q_OBJECT

public:
    explicit TTextInput(QWidget* parent = nullptr);

    virtual bool isInputValid() const = 0;
    virtual void setDesc(QString const& desc) const = 0;
    virtual QString getDesc() const = 0;
    // Selects the whole text when asked, else leaves no selection.
    virtual void setText(QString const& text, bool selectAll) = 0;
    // Untrimmed.
    virtual QString text() const = 0;

    // The owner's record; borrowed.
    void setData(void* data) { m_data = data; }
    void* getData() const { return m_data; }

private:
    void* m_data = nullptr;
};

class TTILineEdit : public TTextInput
{
    Q_OBJECT

public:
    // Without the input method, composing input methods are kept away.
    TTILineEdit(QString const& pattern, bool inputMethod, QWidget* parent = nullptr);

    bool isInputValid() const override;
    void setDesc(QString const& desc) const override;
    QString getDesc() const override;
    void setText(QString const& text, bool selectAll) override;
    QString text() const override;

    TLineEdit* lineEdit() const { return m_edit; }

private:
    TLineEdit* m_edit;
};

class TTIComboBox : public TTextInput
{
    Q_OBJECT

public:
    TTIComboBox(QString const& pattern, QStringList const& items, bool inputMethod, QWidget* parent = nullptr);

    void addItem(QString const& text);

    bool isInputValid() const override;
    void setDesc(QString const& desc) const override;
    QString getDesc() const override;
    void setText(QString const& text, bool selectAll) override;
    QString text() const override;

    TLineEdit* lineEdit() const { return m_edit; }
    QComboBox* comboBox() const { return m_combo; }

private:
    TLineEdit* m_edit;
    QComboBox* m_combo;
};

} // namespace NS_GvxClass
