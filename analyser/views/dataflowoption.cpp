/*
 * Reads and writes the trace options record as the XML element "data_flow", and hands exporting
 * and importing a file of its own to the option-file helpers. save writes the scalar settings as
 * attributes, then one child entry per monitored key with the key and its flag as attributes and
 * its colour as the element value. load reverses this: it clamps every number to its allowed range
 * and drops keys that name no CAN message. monitorKey adds a key or re-enables it without touching
 * a stored colour.
 */
#include "views/dataflowoption.h"

#include "views/optionfile.h"

#include <bexwall/canidkey.h>
#include <quillon/xmlio.h>

#include <QBuffer>
#include <QDebug>

#include <algorithm>

namespace NS_Brastel {
namespace N_DataFlow {

using NS_CANDriver::N_CANidPassDialog::EDispType;
using NS_CANDriver::N_CANidPassDialog::EPlusErrpack;
using NS_CANDriver::N_CANidPassDialog::RCANidOption;

namespace {

// Any text maps into 0..3, and a non-number reads as toInt's 0, so "7" gives 3 and "-1" gives 0.
int clampChoice(QString const& text)
{
    return std::clamp(text.toInt(), 0, 3);
}

} // namespace

RDataFlowOption::RDataFlowOption()
    : buf(4096)
    , disp_type(NS_CANDriver::N_CANidPassDialog::DISP_PLUS_ALL_ID)
    , vsl_errpack(NS_CANDriver::N_CANidPassDialog::ERRPACK_NONE)
    , ts_abs(false)
    , vsl_ascii(false)
    , loopbuffer(true)
{
}

void RDataFlowOption::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("data_flow"));
    writer.setAttr(QStringLiteral("buf"), buf);
    writer.setAttr(QStringLiteral("count"), int(ids.size()));
    writer.setAttr(QStringLiteral("disp_type"), int(disp_type));
    writer.setAttr(QStringLiteral("loopbuffer"), loopbuffer);
    writer.setAttr(QStringLiteral("vsl_errpack"), int(vsl_errpack));
    writer.setAttr(QStringLiteral("ts_abs"), ts_abs);
    writer.setAttr(QStringLiteral("vsl_ascii"), vsl_ascii);
    int index = 0;
    // The entry index advances with the iterator, so entries are named id_0, id_1, … in QHash
    // iteration order, which is arbitrary rather than insertion order.
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it, ++index) {
        writer.entry(QStringLiteral("id_%1").arg(index));
        writer.setAttr(QStringLiteral("id"), it.key());
        writer.setAttr(QStringLiteral("valid"), it.value().valid);
        // The full ARGB value is written, but load rebuilds the colour from red, green and blue
        // only, so alpha does not survive a save and load.
        writer.setValue(static_cast<unsigned int>(it.value().color.rgba()));
        writer.exit();
    }
    writer.exit();
}

void RDataFlowOption::load(NS_UTLib::TXmlLoader& loader)
{
    // The table is cleared before the element check, so a project without "data_flow" loads with
    // an empty table while the other fields keep their current values.
    ids.clear();
    if (!loader.entry(QStringLiteral("data_flow"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // A buffer below the dialog's range would leave the trace nothing to
    // show, one above it would reserve gigabytes.
    buf = std::clamp(loader.getAttr(QStringLiteral("buf"), QStringLiteral("4096")).toInt(), BufMin, BufMax);
    // For example disp_type="9" becomes 3 and "abc" becomes 0.
    disp_type = EDispType(clampChoice(loader.getAttr(QStringLiteral("disp_type"), QStringLiteral("0"))));
    vsl_errpack = EPlusErrpack(clampChoice(loader.getAttr(QStringLiteral("vsl_errpack"), QStringLiteral("0"))));
    ts_abs = loader.getAttr(QStringLiteral("ts_abs"), QStringLiteral("0")).toInt() != 0;
    vsl_ascii = loader.getAttr(QStringLiteral("vsl_ascii"), QStringLiteral("0")).toInt() != 0;
    // loopbuffer is never read back; the saved attribute is ignored and the field is set true on
    // every load that finds the element.
    loopbuffer = true;
    // Walks the entries the file holds, whatever its count says.
    int leftOut = 0;
    loader.forEachListItem(QStringLiteral("count"), QStringLiteral("id_"), [&](int) {
        // A missing value reads as "0", which is black.
        QRgb const rgb = loader.getValue(QStringLiteral("0")).toUInt();
        // A missing flag means monitored; only a positive number counts as monitored.
        bool const valid = loader.getAttr(QStringLiteral("valid"), QStringLiteral("1")).toInt() > 0;
        // A missing or non-numeric id reads as 0, which must then pass the key check like any
        // other key.
        unsigned long long const key = loader.getAttr(QStringLiteral("id"), QString()).toULongLong();
        if (!NS_CANDriver::isCANMessageKey(key)) {
            ++leftOut;
            return;
        }
        // QHash::insert replaces, so a later entry with the same key overrides an earlier one.
        ids.insert(key, RCANidOption(QColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)), valid));
    });
    // All rejected entries are counted and reported in a single warning per load.
    if (leftOut > 0)
        qWarning().noquote() << QStringLiteral("Trace options: %1 monitored key(s) left out, naming no CAN message "
                                               "(identifier beyond its format or channel beyond CAN%2)")
                                    .arg(leftOut)
                                    .arg(NS_CANDriver::CANKEY_CHANNEL_COUNT);
    loader.exit();
}

bool RDataFlowOption::exportTo(QString const& path, QString* reason) const
{
    return exportOptionFile(*this, fileRoot(), path, reason);
}

bool RDataFlowOption::importFrom(QString const& path, QString* reason)
{
    return importOptionFile(*this, path, reason);
}

// When the key is already present, the colour argument is ignored.
void RDataFlowOption::monitorKey(unsigned long long key, QColor const& color)
{
    auto it = ids.find(key);
    if (it == ids.end())
        ids.insert(key, RCANidOption(color, true));
    else
        it->valid = true;
}

} // namespace N_DataFlow
} // namespace NS_Brastel
