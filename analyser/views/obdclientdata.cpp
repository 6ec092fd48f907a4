/*
 * Saves and loads the OBD client record and its request tasks as XML attributes, with the option
 * bytes stored through a blob list shared with the caller, and backs the network options dialog.
 * The record writes its scalars into the current element and its tasks as indexed children of a
 * "tsklist" element. Each task writes its own item. The dialog fills its controls from the record.
 * On accept it parses both identifiers against the limit of the chosen format before writing
 * anything back, so a refusal leaves the record unchanged.
 */
#include "views/obdclientdata.h"

#include <bexwall/candataid.h>
#include <bexwall/cfgdata.h>
#include <quillon/fmtval.h>
#include <quillon/msgbox.h>
#include <quillon/xmlio.h>

namespace NS_Brastel {
namespace N_OBDClient {

namespace {

// save and load use this one attribute name, so stored option bytes are always found again.
const QString kOptval = QStringLiteral("optval");

// An identifier text parsed within the limits; the error text or empty.
QString parseId(QString const& text, quint32 max, quint32& id)
{
    NS_GvxClass::TFmtVal value(NS_GvxClass::N32, 0);
    QString const error = value.retvInfoFrmTextWithLimitCheck(text.trimmed(), 0, max);
    // id is written only when parsing succeeds, so on failure the caller's variable keeps its
    // value.
    if (error.isEmpty())
        id = quint32(value.value_i64());
    return error;
}

} // namespace

void ROBDClientTask::save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs, int index) const
{
    writer.entry(index);
    writer.setAttr(QStringLiteral("sid"), int(sid));
    writer.setAttr(QStringLiteral("usefid"), usefid);
    writer.setAttr(QStringLiteral("rspwant"), rspwant);
    writer.setAttr(QStringLiteral("comment"), comment);
    // The bytes go into the blobs list. load must be given the same list, in the same order, for
    // the references to resolve.
    writer.saveAsBinval(kOptval, optval, blobs);
    writer.exit();
}

void ROBDClientTask::load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs, int index)
{
    if (!loader.entry(index, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // A missing attribute reads as 0, not the struct's 0x01. Larger values are truncated to 8
    // bits, so "300" becomes 44.
    sid = quint8(loader.getAttr(QStringLiteral("sid"), QStringLiteral("0")).toUInt());
    usefid = loader.getAttr(QStringLiteral("usefid"), QStringLiteral("0")).toInt() > 0;
    // rspwant defaults to "1" when absent, matching the struct default. A value of 0 or below
    // reads as false for both flags.
    rspwant = loader.getAttr(QStringLiteral("rspwant"), QStringLiteral("1")).toInt() > 0;
    comment = loader.getAttr(QStringLiteral("comment"), QString());
    optval = loader.loadAsBinval(kOptval, blobs, QByteArray());
    loader.exit();
}

ROBDClientData::~ROBDClientData()
{
    // The tasks are owned through raw pointers, so they are freed here.
    qDeleteAll(tsklist);
}

void ROBDClientData::save(NS_UTLib::TXmlWriter& writer, QList<QByteArray>& blobs) const
{
    // The scalars go straight into the current element; load reads them back without entering a
    // child element.
    writer.setAttr(QStringLiteral("channel"), int(channel));
    writer.setAttr(QStringLiteral("hstid"), unsigned(hstid));
    writer.setAttr(QStringLiteral("devid"), unsigned(devid));
    writer.setAttr(QStringLiteral("format"), format);
    writer.entry(QStringLiteral("tsklist"));
    // load reads this count to know how many items to read back.
    writer.setAttr(QStringLiteral("count"), int(tsklist.size()));
    for (int i = 0; i < tsklist.size(); ++i)
        tsklist.at(i)->save(writer, blobs, i);
    writer.exit();
}

void ROBDClientData::load(NS_UTLib::TXmlLoader& loader, QList<QByteArray> const& blobs)
{
    channel = loader.getAttr(QStringLiteral("channel"), QStringLiteral("0")).toInt();
    hstid = loader.getAttr(QStringLiteral("hstid"), QStringLiteral("0")).toUInt();
    devid = loader.getAttr(QStringLiteral("devid"), QStringLiteral("0")).toUInt();
    // An absent attribute reads as standard identifiers, unlike the struct default of true.
    format = loader.getAttr(QStringLiteral("format"), QStringLiteral("0")).toInt() > 0;
    if (!loader.entry(QStringLiteral("tsklist"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // Items missing below the highest one present read as default tasks; a
    // count beyond that is the file's word only and makes nothing.
    int const count = loader.getListCount(QStringLiteral("count"));
    for (int i = 0; i < count; ++i) {
        auto* task = new ROBDClientTask;
        task->load(loader, blobs, i);
        tsklist.append(task);
    }
    // exit is reached only after entry has succeeded, so the two stay balanced.
    loader.exit();
}

QString ROBDClientData::checkId(quint32 id) const
{
    quint32 parsed = 0;
    // The id is formatted in decimal and run through the same check as the dialog. In standard
    // format, 2048 (0x800) yields error text and 2047 (0x7FF) yields an empty string. The parsed
    // value is discarded.
    return parseId(QString::number(id), maxId(), parsed);
}

TNetoptDialog::TNetoptDialog(ROBDClientData* data, QWidget* parent)
    : NS_GvxClass::TFlessDialog(parent)
    , m_data(data)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TNetoptDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TNetoptDialog::reject);
    // The channels of the configured hardware, so that every stored channel
    // of it shows as itself.
    int const channels = NS_CANDriver::RCfgData::APP_COUNT_BSCAN();
    // Item i-1 is "CANi", so the combo index equals the 0-based channel.
    for (int i = 1; i <= channels; ++i)
        m_pCBChannel->addItem(QStringLiteral("CAN%1").arg(i));
    m_pCBFormat->addItem(tr("st"));
    m_pCBFormat->addItem(tr("ex"));
    // A stored channel past the last item shows as the last item: channel 7 with 4 items shows
    // CAN4 and is saved as 3 on accept.
    m_pCBChannel->setCurrentIndex(qBound(0, int(m_data->channel), m_pCBChannel->count() - 1));
    m_pCBFormat->setCurrentIndex(m_data->format ? 1 : 0);
    m_pLEHstAddr->setText(NS_CANDriver::TCANdataID::getIDOfTxtFormatWithIDFormat(m_data->hstid, m_data->format));
    m_pLEDevAddr->setText(NS_CANDriver::TCANdataID::getIDOfTxtFormatWithIDFormat(m_data->devid, m_data->format));
}

void TNetoptDialog::accept()
{
    bool const extended = m_pCBFormat->currentIndex() > 0;
    // The limit follows the combo rather than the record, so switching from st to ex at once
    // allows 29-bit values.
    quint32 const max = extended ? ROBDClientData::MaxExtId : ROBDClientData::MaxStdId;
    quint32 hstid = 0;
    quint32 devid = 0;
    // The host identifier is checked first, then the device identifier. The first bad field
    // reports its error and returns before any record field changes.
    for (auto const& field : {std::make_pair(m_pLEHstAddr, &hstid), std::make_pair(m_pLEDevAddr, &devid)}) {
        QString const error = parseId(field.first->text(), max, *field.second);
        if (!error.isEmpty()) {
            // Without a message box instance, the refusal is silent and the dialog stays open.
            if (NS_UTLib::TMsgBox::s_inst)
                NS_UTLib::TMsgBox::s_inst->showErrMsg(error, this, NS_UTLib::TMsgBox::MSG_PLAIN);
            return;
        }
    }
    m_data->format = extended;
    m_data->hstid = hstid;
    m_data->devid = devid;
    m_data->channel = m_pCBChannel->currentIndex();
    // The dialog closes only on this path.
    QDialog::accept();
}

} // namespace N_OBDClient
} // namespace NS_Brastel
