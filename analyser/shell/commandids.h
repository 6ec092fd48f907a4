#pragma once

// The analyser main window's command ids: menu entries, tool buttons and
// the commands that dockings and views post to the main window.

namespace NS_Brastel {

enum ECmdID : unsigned int {
    CMD_DEV_START = 10000,
    CMD_ABOUT = 10001,
    CMD_DEV_STOP = 10002,
    CMD_IMPORT_CANDB = 10004,
    CMD_NEW_CONFIG = 10006,
    CMD_OPEN_CONFIG = 10008,
    CMD_SAVE_CONFIG = 10010,
    CMD_SAVE_CONFIG_AS = 10012,
    CMD_CLOSE_CONFIG = 10014,
    CMD_SYNC_SAVE_CANDB = 10016,
    CMD_SAVE_CANDB_AS = 10018,
    CMD_INSTALL_DRIVER = 10020,
    CMD_HELP_DOCUMENT = 10022,
    CMD_OPEN_MONITOR_DATA = 10024,
    CMD_OPEN_LOG_FILE = 10026,
    CMD_BRVAL_DETECT = 10030,
    CMD_VIEW_PHYVAL = 10110,
    CMD_VIEW_DATAFLOW = 10112,
    CMD_VIEW_DATATX = 10114,
    CMD_VIEW_OSCRTVAL = 10116,
    CMD_VIEW_CONFIG = 10118,
    CMD_VIEW_CANDB = 10120,
    CMD_VIEW_UTILITY = 10122,
    CMD_ADD_TO_FLOWVIEW = 10150,
    CMD_ADD_TO_OSCRTVAL = 10152,
    CMD_EXPLORER = 10153,
    // The real-time oscilloscope's Data menu.
    CMD_OSC_ADD_ITEM = 10800,
    CMD_OSC_FRESH_WAY = 10802,
    CMD_OSC_AUTO_COLOR = 10804,
    CMD_OSC_DIFF_AXIS_Y = 10806,
    CMD_OSC_EXPAND_AXIS_Y = 10808,
    CMD_OSC_ADJUST_ITEM = 10810,
    CMD_OSC_CLEAR = 10812,
    CMD_VIEW_OBDCLIENT = 10900,
};

} // namespace NS_Brastel
