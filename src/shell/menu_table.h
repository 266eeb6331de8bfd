// The two menu resources, Japanese and English side by side: every item with its command
// identifier, its texts, the state before the first doll, and where separators and popups
// stand. The frame builds its menu bar and its QActions from this one table.
#pragma once

#include <cstdint>
#include <vector>

namespace tolven::shell {

enum MenuKind : uint8_t {
    kMenuItem,      // a command
    kMenuSeparator, // a line
    kMenuPopup,     // opens a submenu: the entries up to its kMenuEnd
    kMenuEnd,       // closes the innermost popup
};

enum MenuFlags : uint8_t {
    kMenuGrayed = 1 << 0,
    kMenuChecked = 1 << 1,
    kMenuCheckable = 1 << 2, // a toggle (check mark follows a flag)
    kMenuRadio = 1 << 3,     // one of a radio group (display modes, sets, colours)
};

struct MenuEntry {
    MenuKind kind = kMenuItem;
    int32_t id = 0;      // command identifier; 0 for separators and popups
    const char* ja = ""; // Japanese text ("\t" introduces the accelerator's text)
    const char* en = ""; // English text
    uint8_t flags = 0;   // MenuFlags: the state before the first doll
};

// The menu bar in order: six popups (File, Edit, Set, Color, View, Help), each with its items.
const std::vector<MenuEntry>& menu_table();

// Command identifiers the shell dispatches itself.
enum Command : int32_t {
    kCmdOpen = 100,
    kCmdReload = 101,
    kCmdAdd = 102,
    kCmdSave = 103,
    kCmdSaveAs = 104,
    kCmdShortcutDesktop = 105,
    kCmdShortcutOther = 108,
    kCmdClearHistory = 109,
    kCmdExit = 110,
    kCmdUndo = 111,
    kCmdRedo = 112,
    kCmdSelect = 113,
    kCmdCopy = 114,
    kCmdPaste = 115,
    kCmdInitialPosition = 116,
    kCmdGroup = 117,
    kCmdGroupFixed = 118,
    kCmdUngroup = 119,
    kCmdToolbar = 150,
    kCmdAutoScroll = 151,
    kCmdRawComment = 152,
    kCmdUseNotepad = 154,
    kCmdMode256 = 155,
    kCmdModeTrue = 156,
    kCmdModeHalf = 157,
    kCmdFkiss = 158,
    kCmdZoomIn = 159,
    kCmdZoomOut = 160,
    kCmdSelfStretch = 161,
    kCmdSaveSettings = 162,
    kCmdSaveDir = 163,
    kCmdMmx = 164,
    kCmdExtensions = 165,
    kCmdAutoAdjust = 166,
    kCmdAllowOut = 167,
    kCmdStatusbar = 168,
    kCmdEditMode = 169,
    kCmdHelp = 170,
    kCmdAbout = 171,
    kCmdGamma = 172,
    kCmdDollInfo = 173,
    kCmdMinimize = 180,
    kCmdFullScreen = 181,
    kCmdRecent0 = 200, // 200-209
    kCmdSelectCancel = 20000,
};

// The position of the "Create Shortcut to" popup in the File menu.
inline constexpr int kShortcutPopupPosition = 6;

} // namespace tolven::shell
