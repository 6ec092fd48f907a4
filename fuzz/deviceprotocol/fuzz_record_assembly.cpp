// Feeds arbitrary 64-byte records to the record parsers and the
// multi-endpoint reordering, as the ring drains hand them over: nothing may
// be read or written outside a record or the reassembly buffers, and what
// reaches the callbacks must be well-formed.
//
// Input: records of 64 bytes back to back (a short tail is padded with
// zeros). The first byte of each record picks its parser; the header byte
// itself is not read by the parsers.

#include <wiskett/harddriver.h>
#include <wiskett/musbepadjust.h>

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawpack.h>
#include <pandrel/flagdisplay.h>
#include <pandrel/usartpack.h>

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace NS_HardDriver;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void onFrame(NS_Pandrel::TBscanRawpack const& frame, void*)
{
    check(frame.channel <= 1 && frame.dlc >= 0 && frame.dlc <= 8 && frame.data.size() == 8);
}

void onPack(NS_Pandrel::RUsartRxpack const& pack, void*)
{
    check(pack.data.size() <= THardDriver::UsartReassemblyCapacity && pack.channel <= 15 && pack.code1 <= 3 &&
          pack.code2 <= 3 && pack.flag <= 1);
}

void onItem(RFlagDisplay const& item, void*)
{
    check(((item.header >> 11) & 0x0F) <= 3);
}

void onSet(NS_Pandrel::RBscanBustracingAll const& set, void*)
{
    check(set.channels.size() == 2);
}

void quiet(QtMsgType, QMessageLogContext const&, QString const&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, size_t size)
{
    static bool installed = (qInstallMessageHandler(&quiet), true);
    (void)installed;
    TUsbDriver driver;
    driver.setBscanRawpackCBackFunction(&onFrame, nullptr);
    driver.setUsartRawpackCBackFunction(&onPack, nullptr);
    driver.setFlagDisplayCBackFunction(&onItem, nullptr);
    driver.setBscanBustracingCBackFunction(&onSet, nullptr);
    for (size_t at = 0; at < size; at += 64) {
        unsigned char record[64] = {};
        std::memcpy(record, data + at, size - at < 64 ? size - at : 64);
        switch (record[0] % 5) {
        case 0: driver.assemblyBscanRawpack(64, record); break;
        case 1: driver.assemblyBscanRawpackM(64, record); break;
        case 2: driver.assemblyBscanBustracing(64, record); break;
        case 3: driver.assemblyUsartRawpack(64, record); break;
        default: driver.assemblyFlagDisplay(64, record); break;
        }
        TMUsbEpAdjust const& order = driver.epAdjust();
        check(order.heldCount() >= 0 && order.heldCount() < TMUsbEpAdjust::SlotCount);
        check(order.pendingMask() < (1u << (TMUsbEpAdjust::Window + 1)));
    }
    return 0;
}
