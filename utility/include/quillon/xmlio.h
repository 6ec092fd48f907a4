#pragma once

// The persistence service of the suite: every document, configuration record
// and option block stored as XML is written element by element through a
// TXmlWriter and read back through a TXmlLoader. Both are cursors over a DOM
// document: `entry` descends into an element, attribute and text operations
// act on the current element, `exit` climbs back.
//
// Values are stored as text: integers in decimal, booleans "1"/"0", byte
// arrays as upper-case hexadecimal. Floating values are written fixed-point
// with 8 decimals when that text reads back to the same value, otherwise in
// the shortest form that does (e.g. "1e-09"); QString::toDouble reads both.
// List items are child elements "xsi_<index>"; the caller stores the count.
// Blobs go into a side list kept beside the XML; the element keeps their
// index in the attribute "__<name>_binres_index__".
//
// Both classes also carry the three scrambled byte envelopes used for the
// encrypted CAN database and the firmware containers; their key is the
// setting in <quillon/envelopekey.h>.

#include <quillon/quillon_global.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;
class QTextStream;

namespace NS_UTLib {

class QUILLON_EXPORT TXmlWriter
{
public:
    // An empty document whose root element (and document type) is `rootTag`.
    explicit TXmlWriter(QString const& rootTag);
    ~TXmlWriter();

    // Appends a new child element to the current one and makes it current.
    void entry(QString const& tag);
    // List item `index`: the element "xsi_<index>".
    void entry(int index);
    // Makes the enclosing element current again. Does nothing at the root.
    void exit();

    void setAttr(QString const& name, QString const& value);
    void setAttr(QString const& name, int value);
    void setAttr(QString const& name, unsigned int value);
    void setAttr(QString const& name, unsigned long long value);
    void setAttr(QString const& name, bool value);
    void setAttr(QString const& name, double value);
    void setAttr(QString const& name, float value);
    void setAttr(QString const& name, QByteArray const& value);
    // The literal overload would otherwise pick bool.
    void setAttr(QString const& name, const char* value) { setAttr(name, QString::fromUtf8(value)); }

    // Appends a text node to the current element.
    void setValue(int value);
    void setValue(unsigned int value);
    void setValue(bool value);
    void setValue(double value);
    void setValue(QString const& value);

    // Appends a child element holding only the value's text; the current
    // element does not change.
    void newChildWithVal(QString const& tag, QString const& value);
    void newChildWithVal(QString const& tag, unsigned int value);
    void newChildWithVal(QString const& tag, unsigned long long value);
    void newChildWithVal(QString const& tag, int value);
    void newChildWithVal(QString const& tag, float value);
    void newChildWithVal(QString const& tag, double value);
    void newChildWithVal(QString const& tag, bool value);
    void newChildWithVal(QString const& tag, const char* value) { newChildWithVal(tag, QString::fromUtf8(value)); }

    // Appends `blob` to `sideList` and records its index on the current
    // element under "__<name>_binres_index__".
    void saveAsBinval(QString const& name, QByteArray const& blob, QList<QByteArray>& sideList);

    // The declaration line, then the document, UTF-8 encoded.
    void save(QTextStream& stream) const;
    // The device must be open for writing.
    void save(QIODevice* device) const;
    void save(QByteArray& bytes) const;
    void save(QString& text) const;

    // Scrambled envelopes: simple, high-level and normal-level.
    static QByteArray encrypt(QByteArray const& content);
    static QByteArray encryptHiLevel(QByteArray const& content);
    static QByteArray encryptNmLevel(QByteArray const& content);

    // The text a floating value is stored as.
    static QString doubleText(double value);
    static QString floatText(float value);

private:
    TXmlWriter(TXmlWriter const&) = delete;
    TXmlWriter& operator=(TXmlWriter const&) = delete;

    struct RPrvt;
    RPrvt* m_prvt;
};

class QUILLON_EXPORT TXmlLoader
{
public:
    // What `entry` does when the element asked for is missing.
    enum EErrHint {
        HINT_SILENT = 0, // nothing; entry returns false
        HINT_MSGBOX = 1, // shows getErrMsg through the message-box interface, returns false
        HINT_THROW = 2,  // throws TEptFatal carrying getErrMsg
    };

    // The device is opened read-only if it is not open yet.
    explicit TXmlLoader(QIODevice* device);
    // `text` is the document itself, not a path.
    explicit TXmlLoader(QString const& text);
    // The encoding comes from the document's declaration, UTF-8 by default.
    explicit TXmlLoader(QByteArray const& bytes);
    ~TXmlLoader();

    // False when the input could not be parsed (or read). The loader then acts
    // as an empty document: every entry fails and every getter gives its
    // default. A caller must not mistake that for an empty document.
    bool isValid() const;
    // Why the input could not be parsed; empty when it could.
    QString getParseErrMsg() const;

    // Makes the first child element with `tag` current. When there is none,
    // the cursor stays where it was and `hint` says what happens.
    bool entry(QString const& tag, EErrHint hint);
    bool entry(int index, EErrHint hint);
    // Makes the enclosing element current again. Does nothing at the root.
    void exit();

    QString getAttr(QString const& name, QString const& defaultValue) const;
    // The item count of a list stored in attribute `name` of the current
    // element, bounded to 0 and to one past the highest item present (child
    // elements named `itemPrefix` and an index): a damaged count never makes
    // a reader walk more items than the file holds, and a list with gaps
    // still reads every item it has.
    int getListCount(QString const& name, QString const& itemPrefix = QStringLiteral("xsi_")) const;
    // Reads a list by the items it holds, which every list loader uses: the
    // child elements of the current element named `itemPrefix` and an index
    // with 0 <= index < the count in attribute `countName` are made current
    // one after the other, in ascending index (of two items with one index
    // the first), and `visit` runs with the index; the item is left again
    // afterwards. Missing indices are skipped, never filled in, so the work
    // and memory follow the children the file holds, whatever its count says.
    void forEachListItem(QString const& countName, QString const& itemPrefix, std::function<void(int)> const& visit);
    bool hasAttr(QString const& name) const;
    // Hexadecimal text to bytes (blanks ignored, either case); empty when absent.
    QByteArray getAttrByteArray(QString const& name) const;

    // The text of the current element, or `defaultValue` when it is empty.
    QString getValue(QString const& defaultValue) const;
    bool hasValue() const;
    // That text as an unsigned decimal; text that is no number gives 0.
    void retvValue(unsigned long long* value, QString const& defaultValue) const;

    // The text of the first child element with `tag`, or `defaultValue` when
    // there is none or its text is empty.
    QString getChildValue(QString const& tag, QString const& defaultValue) const;
    void retvChildValue(unsigned long long* value, QString const& tag, QString const& defaultValue) const;

    QString getTag() const;

    // The side-list entry recorded under "__<name>_binres_index__", or
    // `defaultValue` when the index is missing or outside the list.
    QByteArray loadAsBinval(QString const& name, QList<QByteArray> const& sideList,
                            QByteArray const& defaultValue) const;

    // The message for a missing child `tag` of the current element.
    QString getErrMsg(QString const& tag) const;

    // The largest content an envelope unpacks to unless the caller states
    // what it expects.
    static constexpr int sc_nEnvelopeMaxContent = 32 * 1024 * 1024;
    // The content of an envelope, or an empty array when any check fails or
    // the content would be longer than `maxContent` bytes (checked before
    // and while inflating, so a forged envelope never costs more memory).
    static QByteArray decrypt(QByteArray const& envelope, int maxContent = sc_nEnvelopeMaxContent);
    static QByteArray decryptHiLevel(QByteArray const& envelope, int maxContent = sc_nEnvelopeMaxContent);
    static QByteArray decryptNmLevel(QByteArray const& envelope, int maxContent = sc_nEnvelopeMaxContent);

private:
    TXmlLoader(TXmlLoader const&) = delete;
    TXmlLoader& operator=(TXmlLoader const&) = delete;

    struct RPrvt;
    RPrvt* m_prvt;
};

} // namespace NS_UTLib
