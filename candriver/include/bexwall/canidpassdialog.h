#pragma once

// The records of the identifier pass dialog: which frames a trace shows
// beside the identifiers it names, which error frames it adds, and the
// colour and monitor flag of each named identifier. Plain values.

#include <bexwall/bexwall_global.h>

#include <QColor>

namespace NS_CANDriver {
namespace N_CANidPassDialog {

// Frames shown besides the named identifiers. Stored as 0 to 3.
enum EDispType : int {
    DISP_ONLY_UPPER_ITEM = 0, // only the named identifiers ("Only Upper Item")
    DISP_PLUS_CH0_ID = 1,     // and every frame of the first channel ("Plus CH1 id")
    DISP_PLUS_CH1_ID = 2,     // and every frame of the second channel ("Plus CH2 id")
    DISP_PLUS_ALL_ID = 3,     // and every frame ("Plus All id")
};

// Error frames shown. Stored as 0 to 3.
enum EPlusErrpack : int {
    ERRPACK_NONE = 0,     // "do not show errpack"
    ERRPACK_PLUS_CH0 = 1, // those of the first channel ("Plus CH1 errpack")
    ERRPACK_PLUS_CH1 = 2, // those of the second channel ("Plus CH2 errpack")
    ERRPACK_PLUS_ALL = 3, // all ("Plus All errpack")
};

// One named identifier: the colour of its lines and whether it is monitored
// (true: its frames are shown; false: they never are).
struct RCANidOption
{
    RCANidOption() = default;
    RCANidOption(QColor const& color, bool valid)
        : color(color)
        , valid(valid)
    {
    }

    bool operator==(RCANidOption const& other) const { return color == other.color && valid == other.valid; }
    bool operator!=(RCANidOption const& other) const { return !(*this == other); }

    QColor color;
    bool valid = true;
};

} // namespace N_CANidPassDialog
} // namespace NS_CANDriver
