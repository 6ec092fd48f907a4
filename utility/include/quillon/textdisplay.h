#pragma once

// How a signal's value becomes text in the views and how it is edited in an
// item view: decimal, hexadecimal with the decimal beside it, bit pattern,
// enumeration table, ASCII character or diagnostic trouble code. A signal
// owns at most one display; makeInst rebuilds one from the kind number a
// signal stores in its XML ("text_display", attribute "type").

#include <quillon/fmtval.h>
#include <quillon/numtype.h>
#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QRegExp;
class QWidget;

namespace NS_UTLib {

class IDataDetail;
class TXmlLoader;
class TXmlWriter;

namespace N_TextDisplay {

// One enumeration entry; the table key is val.value_i64().
class QUILLON_EXPORT RValData
{
public:
    RValData();
    RValData(RValData const& other);
    // A sint64 value.
    RValData(long long value, QString const& text);
    RValData(NS_GvxClass::TFmtVal const& value, QString const& text);
    RValData& operator=(RValData const& other);

    NS_GvxClass::TFmtVal val;
    QString text;
};

// A named enumeration table. It owns its entries: copies are deep, and
// assignment and destruction delete the entries held before.
class QUILLON_EXPORT REnumProperty
{
public:
    REnumProperty();
    REnumProperty(REnumProperty const& other);
    REnumProperty& operator=(REnumProperty const& other);
    ~REnumProperty();

    // No entry, no default text and no name.
    bool isEmpty() const;

    // One element named `tag` with the attributes "name", "default" and
    // "count" and one list item per entry.
    void save(TXmlWriter& writer, QString const& tag) const;
    // Nothing changes when the element is missing; an entry read for a key
    // already present replaces it.
    void load(TXmlLoader& loader, QString const& tag);

    QHash<long long, RValData*> entries;
    // Shown for values without an entry.
    QString defaultText;
    QString name;
};

} // namespace N_TextDisplay

class QUILLON_EXPORT TTextDisplay
{
public:
    virtual ~TTextDisplay();

    // Option texts for an editor.
    virtual QStringList getDispOption() const = 0;
    // The kind number stored in files.
    virtual int getDispType() const = 0;
    // Settings go into (and come from) the element the holder opened.
    virtual void save(TXmlWriter& writer) const = 0;
    virtual void load(TXmlLoader& loader) = 0;
    // Translated name of the kind.
    virtual QString getDesc() const = 0;
    // Text of the signal's value in the payload.
    virtual QString dispText(QVector<unsigned char> const& payload, IDataDetail const* detail) const = 0;
    virtual QString dispText(QByteArray const& payload, IDataDetail const* detail) const = 0;
    // Text of a value given with its numeric type.
    virtual QString dispText(double value, NS_GvxClass::ENumType type) const = 0;
    // Owned by the caller.
    virtual TTextDisplay* clone() const = 0;

    // A line edit parented to `parent`: it shows the value's text and hands
    // back its trimmed text; the caller parses it.
    virtual QWidget* createEditor(QWidget* parent) const;
    virtual void setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const;
    virtual QVariant getEditorData(QWidget* editor, IDataDetail const* detail) const;

    // A new display of the kind number, owned by the caller; unknown numbers
    // give the decimal display. `option` is the enumeration text form.
    static TTextDisplay* makeInst(int kind, QString const& option);

protected:
    TTextDisplay() = default;
    TTextDisplay(TTextDisplay const&) = default;
    TTextDisplay& operator=(TTextDisplay const&) = default;
};

#define QUILLON_TEXT_DISPLAY_OVERRIDES                                                                                 \
public:                                                                                                                \
    QStringList getDispOption() const override;                                                                        \
    int getDispType() const override;                                                                                  \
    void save(TXmlWriter& writer) const override;                                                                      \
    void load(TXmlLoader& loader) override;                                                                            \
    QString getDesc() const override;                                                                                  \
    QString dispText(QVector<unsigned char> const& payload, IDataDetail const* detail) const override;                 \
    QString dispText(QByteArray const& payload, IDataDetail const* detail) const override;                             \
    QString dispText(double value, NS_GvxClass::ENumType type) const override;                                         \
    TTextDisplay* clone() const override;

// Kind 0: the value with six significant digits.
class QUILLON_EXPORT TTextDisplay_dec : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES
};

// Kind 1: "0x.. <decimal>"; the editor shows the value as "0x..".
class QUILLON_EXPORT TTextDisplay_hex_val : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES
    void setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const override;
};

// Kind 2: the value in base 2 followed by "B" (negative values as their
// 64-bit two's complement).
class QUILLON_EXPORT TTextDisplay_bin : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES
    void setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const override;
};

// Kind 7: "'c' <decimal>".
class QUILLON_EXPORT TTextDisplay_ascii : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES
};

// Kind 8: the diagnostic trouble code of the value's low 16 bits.
class QUILLON_EXPORT TTextDisplay_PCODE : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES
    void setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const override;
};

// Kind 3: the text of a table entry, looked up by the value rounded halves to
// even (by the raw field value when raw_as_cond is set); values without an
// entry show the default text, or the key when that is empty. The editor is a
// combo box of the entries.
class QUILLON_EXPORT TTextDisplay_enum : public TTextDisplay
{
    QUILLON_TEXT_DISPLAY_OVERRIDES

public:
    // Deep copies; the caller keeps its entries.
    TTextDisplay_enum(QHash<long long, N_TextDisplay::RValData*> const& entries, bool rawAsCond, bool numOnDefault,
                      QString const& defaultText);
    // Takes the entries (and frees them with the display); `entries` is left
    // empty.
    TTextDisplay_enum(QHash<long long, N_TextDisplay::RValData*>&& entries, bool rawAsCond, bool numOnDefault,
                      QString const& defaultText);
    explicit TTextDisplay_enum(N_TextDisplay::REnumProperty const& property);
    // The text form "[count]<key:text><key:text>...": at least two items,
    // exactly `count` of them; anything else leaves the table empty.
    explicit TTextDisplay_enum(QString const& text);

    QString dispText(double value) const;

    QWidget* createEditor(QWidget* parent) const override;
    void setEditorData(QVariant const& value, QWidget* editor, IDataDetail const* detail) const override;
    // The chosen entry's value (physical when raw_as_cond is set); an invalid
    // variant when nothing is chosen.
    QVariant getEditorData(QWidget* editor, IDataDetail const* detail) const override;

    N_TextDisplay::REnumProperty const& getEnumProperty() const;
    bool getRawAsCond() const;
    bool getNumOnDefault() const;
    bool getVslNumber() const;
    void setVslNumber(bool on);

    // The patterns of the text form, built once. QRegExp keeps match state:
    // match on a copy.
    static QRegExp const& getRegCount();
    static QRegExp const& getRegDisplay();
    static QRegExp const& getRegFinal();

private:
    N_TextDisplay::REnumProperty m_property;
    bool m_rawAsCond = false;
    bool m_numOnDefault = false;
    bool m_vslNumber = true;
};

#undef QUILLON_TEXT_DISPLAY_OVERRIDES

} // namespace NS_UTLib
