#pragma once

// What the OBD client keeps for diagnosis: the CAN channel, the identifier
// the tester sends with, the one the device answers with, their format and
// the request tasks. The work context owns the record and stores it as the
// project section "obdclient"; the network options dialog edits everything
// but the tasks.

#include <gvxclass/flessdialog.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include "ui_UIOBDClientNetoptDialog.h"

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Brastel {
namespace N_OBDClient {

// One diagnostic request: the service id and the bytes behind it.
struct ROBDClientTask
{
    ROBDClientTask() = default;
    ROBDClientTask(ROBDClientTask const& other) = default;

    // List item `index` under the current element.
    void save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs, int index) const;
    // A missing item leaves the defaults.
    void load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs, int index);

    quint8 sid = 0x01;
    bool usefid = false; // sent to the functional (broadcast) identifier
    bool rspwant = true; // the device must answer
    QByteArray optval = QByteArray::fromHex("002040");
    QString comment;
};

struct ROBDClientData
{
    static constexpr quint32 MaxStdId = 0x7FF;
    static constexpr quint32 MaxExtId = 0x1FFFFFFF;

    ROBDClientData() = default;
    ~ROBDClientData();
    ROBDClientData(ROBDClientData const&) = delete;
    ROBDClientData& operator=(ROBDClientData const&) = delete;

    // Into the current element (the section's), the tasks as its child.
    void save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const;
    // The tasks read are appended behind those held.
    void load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs);

    // The largest identifier of the record's format.
    quint32 maxId() const { return format ? MaxExtId : MaxStdId; }
    // The error text of an identifier beyond that limit, empty when it fits.
    QString checkId(quint32 id) const;

    qint32 channel = 0; // 0-based
    quint32 hstid = 0x18DA00F1;
    quint32 devid = 0x18DAF100;
    bool format = true;             // extended (29-bit) identifiers
    QList<ROBDClientTask*> tsklist; // owned
};

// Edits the channel, the two identifiers and their format of a record.
class TNetoptDialog : public NS_GvxClass::TFlessDialog, public Ui::UIOBDClientNetoptDialog
{
    Q_OBJECT

public:
    TNetoptDialog(ROBDClientData* data, QWidget* parent);

public slots:
    // Stores the input when both identifiers fit the chosen format; else
    // says why and stays open.
    void accept() override;

private:
    ROBDClientData* m_data;
};

} // namespace N_OBDClient
} // namespace NS_Brastel
