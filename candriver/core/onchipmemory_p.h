#pragma once

// The three on-chip memory operations as device tasks, shared by the
// communication manager and the device system control: write RAM in 32-byte
// pieces (task 7), program flash in packages checked by their CRC-16
// (task 8), read memory four bytes at a time (task 11). Each task runs
// through `run`, which waits for the response.

#include <pandrel/uxtsk.h>

#include <QByteArray>
#include <QVector>

#include <functional>

namespace NS_CANDriver {
namespace N_Onchip {

using FRunTask = std::function<bool(NS_Pandrel::TUxTsk*)>;

constexpr quint8 TskFillMemory = 7;
constexpr quint8 TskFlashPackage = 8;
constexpr quint8 TskUploadMemory = 11;
constexpr int FillChunk = 32;
constexpr int UploadWord = 4;
// The RAM area a flash package is staged in.
constexpr int FlashStagingArea = 1;

// Empty data sends nothing and succeeds; stops at the first failed task.
bool fillMemory(FRunTask const& run, QByteArray const& data, int area, unsigned int address);
// Packages of `packageLength` bytes (the last holds the rest), each staged
// in RAM, programmed at the next flash address and checked against the
// CRC-16 the adapter answers. A package length of 0 fails; an empty image
// succeeds; a response shorter than two bytes fails.
bool writeFlash(FRunTask const& run, QVector<unsigned char> const& image, unsigned int address,
                unsigned int packageLength);
// `length` bytes from `address`; empty on any failure, for a length of 0
// and for a response shorter than four bytes.
QVector<unsigned char> uploadMemory(FRunTask const& run, unsigned int address, unsigned int length);

} // namespace N_Onchip
} // namespace NS_CANDriver
