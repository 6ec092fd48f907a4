#pragma once

// Acceptance-filter sets: the hardware receive filter of one CAN channel, a
// method (off, pass the listed identifiers, block them) with its entries.

#include <pandrel/pandrel_global.h>

#include <QList>
#include <QString>
#include <QVector>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

// One filter entry: an identifier with a mask (mask mode) or a pair of
// identifiers (list mode).
class PANDREL_EXPORT RBscanPssID
{
public:
    RBscanPssID();
    RBscanPssID(RBscanPssID const& other);
    RBscanPssID& operator=(RBscanPssID const& other);

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    quint32 id;  // 29 bits used
    quint32 msk; // mask, or the second identifier in list mode
    bool format; // true: extended identifier
    bool mode;   // true: mask mode, false: list mode
};

class PANDREL_EXPORT RBscanPssProperty
{
public:
    enum EMethod : quint32 {
        METHOD_OFF = 0,
        METHOD_PASS = 1,
        METHOD_BLOCK = 2,
    };

    // The adapter's block form: a method byte, three bytes not read, then
    // twelve 8-byte slots.
    static constexpr int BlockSize = 100;
    static constexpr int BlockSlots = 12;

    RBscanPssProperty();
    // Deep copies: the entries are duplicated.
    RBscanPssProperty(RBscanPssProperty const& other);
    RBscanPssProperty& operator=(RBscanPssProperty const& other);
    ~RBscanPssProperty();

    // Replaces the set by the one in the adapter's block form: the method
    // from bits 0 and 1 of byte 0 (3 reads as off), one entry per slot that
    // is not all ones. A block shorter than BlockSize is refused: the set
    // stays as it was and the result is false. Bytes after the block are
    // not read.
    bool fillByByteArray(QVector<unsigned char> const& block);

    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    // Deletes the entries, then reads the set when the element is present.
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    quint32 method;
    QList<RBscanPssID*> entries; // owned

private:
    void clear();
};

} // namespace NS_Pandrel
