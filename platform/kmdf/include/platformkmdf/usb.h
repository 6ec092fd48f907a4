/*
 * Mirrors the standard USB descriptors byte for byte, so a pointer into a raw descriptor buffer
 * can be cast to the matching struct and its fields read directly. An example of such a buffer is
 * the wTotalLength bytes of a whole configuration. The type codes and endpoint masks let code tell
 * descriptors and endpoints apart.
 */
#pragma once

// USB descriptors as they travel on the bus (USB 2.0, chapter 9), little
// endian and packed.

#include <cstdint>

namespace NS_Kmdf {

// These are values of bDescriptorType. A walk through a configuration buffer reads them to tell
// one descriptor, bLength bytes long, from the next.
constexpr std::uint8_t USB_DEVICE_DESCRIPTOR_TYPE = 1;
constexpr std::uint8_t USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
constexpr std::uint8_t USB_INTERFACE_DESCRIPTOR_TYPE = 4;
constexpr std::uint8_t USB_ENDPOINT_DESCRIPTOR_TYPE = 5;

// Bit 7 of bEndpointAddress gives the direction, and the low two bits of bmAttributes give the
// transfer type. For example, 0x81 & 0x80 is 0x80, an IN endpoint, and bmAttributes 0x02 & 0x03 is
// 2, bulk.
constexpr std::uint8_t USB_ENDPOINT_DIRECTION_MASK = 0x80;
constexpr std::uint8_t USB_ENDPOINT_TYPE_MASK = 0x03;
constexpr std::uint8_t USB_ENDPOINT_TYPE_CONTROL = 0;
constexpr std::uint8_t USB_ENDPOINT_TYPE_ISOCHRONOUS = 1;
constexpr std::uint8_t USB_ENDPOINT_TYPE_BULK = 2;
constexpr std::uint8_t USB_ENDPOINT_TYPE_INTERRUPT = 3;

#pragma pack(push, 1)
struct USB_DEVICE_DESCRIPTOR
{
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t bcdUSB;
    std::uint8_t bDeviceClass;
    std::uint8_t bDeviceSubClass;
    std::uint8_t bDeviceProtocol;
    std::uint8_t bMaxPacketSize0;
    std::uint16_t idVendor;
    std::uint16_t idProduct;
    std::uint16_t bcdDevice;
    std::uint8_t iManufacturer;
    std::uint8_t iProduct;
    std::uint8_t iSerialNumber;
    std::uint8_t bNumConfigurations;
};

struct USB_CONFIGURATION_DESCRIPTOR
{
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t wTotalLength;
    std::uint8_t bNumInterfaces;
    std::uint8_t bConfigurationValue;
    std::uint8_t iConfiguration;
    std::uint8_t bmAttributes;
    std::uint8_t MaxPower;
};

struct USB_INTERFACE_DESCRIPTOR
{
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint8_t bInterfaceNumber;
    std::uint8_t bAlternateSetting;
    std::uint8_t bNumEndpoints;
    std::uint8_t bInterfaceClass;
    std::uint8_t bInterfaceSubClass;
    std::uint8_t bInterfaceProtocol;
    std::uint8_t iInterface;
};

struct USB_ENDPOINT_DESCRIPTOR
{
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint8_t bEndpointAddress;
    std::uint8_t bmAttributes;
    std::uint16_t wMaxPacketSize;
    std::uint8_t bInterval;
};
#pragma pack(pop)

using PUSB_DEVICE_DESCRIPTOR = USB_DEVICE_DESCRIPTOR*;
using PUSB_CONFIGURATION_DESCRIPTOR = USB_CONFIGURATION_DESCRIPTOR*;

static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18, "device descriptor layout");
// Packing is what holds these sizes. Without it the 9-byte configuration descriptor would pad to
// 10 bytes, and the 7-byte endpoint descriptor to 8, because of their 16-bit fields, so sizeof
// would no longer match the bytes on the bus.
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9, "configuration descriptor layout");
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9, "interface descriptor layout");
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7, "endpoint descriptor layout");

} // namespace NS_Kmdf
