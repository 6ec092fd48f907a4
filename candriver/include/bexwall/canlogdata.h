#pragma once

// The per-identifier log: the frames of one message with the bit rates of
// the two CAN channels. TCANdataID (candataid.h) saves and loads it in two
// forms:
// - text: the CSV log's column head, a line "<rate 0>,<rate 1>", then one CSV
//   row per frame (identifier, "st"/"ex", stamp in µs, channel 1 or 2,
//   "Rx"/"Tx", DLC, eight data columns, OPT1, OPT2);
// - binary: a Qt data stream (version Qt 5.15) holding "CANLOG", the form
//   number 1, the application's name and version text, the two rates, then
//   every frame's stream form to the end of the file.
//
// Loads return the empty text or one to show: "CAN log file can not open!",
// "File is not CAN log file!" (the record is left unchanged) or "Format
// Error!" (the frames before the bad line or record are kept). A text row
// whose identifier does not fit its kind (above 0x7FF standard, above
// 0x1FFFFFFF extended) is such a bad line; a binary record cut short at the
// end of the file is left out and the load succeeds. Saves replace the file
// only when written whole; a failure to open or to write is shown in the
// message box with the path.

#include <bexwall/bexwall_global.h>

#include <pandrel/bscanrawpack.h>

#include <QVector>

namespace NS_CANDriver {

struct BEXWALL_EXPORT RCANLogData
{
    quint32 bitRate0 = 0; // channel index 0
    quint32 bitRate1 = 0; // channel index 1
    QVector<NS_Pandrel::TBscanRawpack> frames;
};

} // namespace NS_CANDriver
