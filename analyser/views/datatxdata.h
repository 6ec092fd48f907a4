#pragma once

// The transmit items: one message the user keeps to send on the bus by
// hand, periodically or when a given frame passes, and the list of them
// that the work context owns (it outlives the transmit view) together with
// the view's column layout. The project file keeps the list as the section
// "data_tx"; the payloads go into the file's blob list.
//
// Loading is forgiving: a missing element leaves its fields as they were;
// values that are not numbers read as 0; out-of-range values are clamped
// (type and channels to 0..3, data length to 0..1785, identifiers to what
// their format can carry, the J1939 destination and packet interval to
// what their dialog offers); the item count never makes the loader walk
// more items than the file holds.

#include <pandrel/appcanrawpack.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {
class TTreeWidgetVisibility;
}

namespace NS_CANDriver {
class TCANdataID;
class TPoolPhyvalDetail;
} // namespace NS_CANDriver

namespace NS_Brastel {
namespace N_DataTx {

struct RTrstData
{
    enum ETrstType : int {
        TRST_MANUAL = 0,
        TRST_PERIOD = 1,
        TRST_ON_CAN_RX = 2,
        TRST_ON_CAN_TX = 3,
    };

    static constexpr int MaxDataLen = 1785;
    static constexpr unsigned int StdIdMax = 0x7FF;
    static constexpr unsigned int ExtIdMax = 0x1FFFFFFF;
    // The highest channel a project may name (four-channel adapters).
    static constexpr int MaxChannel = 3;
    // What the J1939 properties dialog offers.
    static constexpr unsigned int MaxJ1939Address = 255;
    static constexpr int MinPackInterval = 10;
    static constexpr int MaxPackInterval = 500;

    RTrstData();
    ~RTrstData();
    RTrstData(RTrstData const&) = delete;
    RTrstData& operator=(RTrstData const&) = delete;

    // Cuts the payload or pads it with zero bytes.
    void resizePayload(int size);
    // Every field of `other` but the database message, which stays.
    void copyFieldsFrom(RTrstData const& other);

    // The element "trstdata"; the payload goes into `blobs`.
    void save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const;
    // Reads "trstdata"; without it the item keeps every value.
    void load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs);
    // A private copy of the database's message with the item's identifier
    // and format, or none.
    void bindPool(NS_CANDriver::TPoolPhyvalDetail const* pool);
    // Takes ownership; the previous message is deleted.
    void setDbMessage(NS_CANDriver::TCANdataID* message);
    NS_CANDriver::TCANdataID* dbMessage() const { return m_dbMessage; }

    // The name of a transmit type; empty outside 0..3.
    static QString typeText(int type);
    static bool isTypeValid(int type) { return type >= TRST_MANUAL && type <= TRST_ON_CAN_TX; }
    // The highest identifier of a format.
    static unsigned int idLimit(bool extended) { return extended ? ExtIdMax : StdIdMax; }

    unsigned int id = 0;
    bool extended = false;
    int dataLength = 8;
    unsigned char channel = 0;
    QByteArray payload;
    int type = TRST_MANUAL;
    unsigned int sendCount = 0; // not stored
    int period = 100;           // milliseconds
    unsigned int triggerId = 0;
    bool triggerExtended = false;
    int triggerChannel = 0;
    NS_Pandrel::TAppcanProperty_j1939tx j1939;
    QString comment;
    bool valid = true;

private:
    NS_CANDriver::TCANdataID* m_dbMessage = nullptr; // not stored
};

class RTrstItemList
{
public:
    static constexpr int ColumnCount = 10;

    RTrstItemList();
    ~RTrstItemList();
    RTrstItemList(RTrstItemList const&) = delete;
    RTrstItemList& operator=(RTrstItemList const&) = delete;

    // The contents of the section "data_tx"; loaded items are appended.
    void save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const;
    void load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs);
    // Every item's database message from `pool`.
    void bindPool(NS_CANDriver::TPoolPhyvalDetail const* pool);
    // Deletes every item.
    void clear();

    QList<RTrstData*> items; // owned, in display order
    NS_GvxClass::TTreeWidgetVisibility* columns;
};

} // namespace N_DataTx
} // namespace NS_Brastel
