#pragma once

// The symbolic link names the driver gives an adapter, by the USB product id
// of its device descriptor. Programs open the adapter as "\\.\<name>"; the
// CAN library's hardware table names its adapters by these product ids, so
// both sides read the names from here.

#include <cstdint>

namespace NS_Zendrip {

struct RLinkName
{
    std::uint16_t idProduct;
    const wchar_t* path; // kernel object path, LINK_PREFIX then the name
};

constexpr const wchar_t* LINK_PREFIX = L"\\DosDevices\\";
constexpr int LINK_PREFIX_LENGTH = 12;

constexpr int wideLength(const wchar_t* text)
{
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}
static_assert(wideLength(LINK_PREFIX) == LINK_PREFIX_LENGTH, "prefix length");

constexpr RLinkName LINK_NAMES[] = {
    {0x0002, L"\\DosDevices\\Merlask"},
    {0x0003, L"\\DosDevices\\Tarnvik"},
    {0x0004, L"\\DosDevices\\Harvoly"},
    {0x0005, L"\\DosDevices\\Fenlowe"},
    {0x0006, L"\\DosDevices\\Jorpest"},
    {0x0100, L"\\DosDevices\\WYNQ_GHWDEV0"},
    {0x0101, L"\\DosDevices\\WYNQ_GHWDEV1"},
    {0x0102, L"\\DosDevices\\WYNQ_GHWDEV2"},
    {0x0103, L"\\DosDevices\\WYNQ_GHWDEV3"},
    {0x0104, L"\\DosDevices\\WYNQ_GHWDEV4"},
    {0x0A0F, L"\\DosDevices\\OSTRAN_CAN_CALIB_IF"},
};

// Any product id not in the table.
constexpr const wchar_t* LINK_PATH_OTHER = L"\\DosDevices\\WYNQ_DEVICE";

constexpr const wchar_t* linkPathOf(std::uint16_t idProduct)
{
    for (RLinkName const& entry : LINK_NAMES) {
        if (entry.idProduct == idProduct)
            return entry.path;
    }
    return LINK_PATH_OTHER;
}

// The name alone, as programs open it.
constexpr const wchar_t* linkNameOf(std::uint16_t idProduct)
{
    return linkPathOf(idProduct) + LINK_PREFIX_LENGTH;
}

} // namespace NS_Zendrip
