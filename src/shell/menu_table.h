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

// The menu commands: what each item, accelerator and toolbar button runs. The numbers are
// the shell's own; the frame turns each into a call of the core.
enum class Command : int32_t {
    kNone = 0,
    kOpen = 100,
    kReload = 101,
    kAdd = 102,
    kSave = 103,
    kSaveAs = 104,
    kShortcutDesktop = 105,
    kShortcutProgramFolder = 106,
    kShortcutCurrentFolder = 107,
    kShortcutOther = 108,
    kClearHistory = 109,
    kExit = 110,
    kUndo = 111,
    kRedo = 112,
    kSelect = 113,
    kCopy = 114,
    kPaste = 115,
    kInitialPosition = 116,
    kGroup = 117,
    kGroupFixed = 118,
    kUngroup = 119,
    kSet0 = 120, // 120-129: set 0-9
    kSetBenchmark = 130,
    kNextSet = 131,
    kPreviousSet = 132,
    kNextGroup = 133,
    kPreviousGroup = 134,
    kGroup0 = 140, // 140-149: palette group 0-9
    kToolbar = 150,
    kAutoScroll = 151,
    kRawComment = 152,
    kAdjustAll = 153,
    kUseMessageWindow = 154,
    kMode256 = 155,
    kModeTrue = 156,
    kModeHalf = 157,
    kFkiss = 158,
    kZoomIn = 159,
    kZoomOut = 160,
    kSelfStretch = 161,
    kSaveSettings = 162,
    kSaveDir = 163,
    kFastDrawing = 164,
    kExtensions = 165,
    kAutoAdjust = 166,
    kAllowOut = 167,
    kStatusbar = 168,
    kEditMode = 169,
    kHelp = 170,
    kAbout = 171,
    kGamma = 172,
    kDollInfo = 173,
    kSound = 174,
    kMinimize = 180,
    kFullScreen = 181,
    kSaveAsFolder = 183,
    kAdjustFrom0 = 190, // 190-199: adjust objects from set 0-9
    kRecent0 = 200,     // 200-209: the recent entries, newest first
    kSelectCancel = 20000,
};

// The n-th command of a run that begins at `first` (sets, groups, Adjust Objects, recent
// entries).
constexpr Command command_at(Command first, int32_t n) {
    return static_cast<Command>(static_cast<int32_t>(first) + n);
}
// The place of `c` in the run of `count` commands beginning at `first`, or -1 outside it.
constexpr int32_t index_in(Command c, Command first, int32_t count) {
    const int32_t n = static_cast<int32_t>(c) - static_cast<int32_t>(first);
    return n >= 0 && n < count ? n : -1;
}

struct MenuEntry {
    MenuKind kind = kMenuItem;
    Command id = Command::kNone; // none for separators and popups
    const char* ja = "";         // Japanese text ("\t" introduces the accelerator's text)
    const char* en = "";         // English text
    uint8_t flags = 0;           // MenuFlags: the state before the first doll
};

// The menu bar in order: six popups (File, Edit, Set, Color, View, Help), each with its items.
const std::vector<MenuEntry>& menu_table();

// The position of the "Create Shortcut to" popup in the File menu.
inline constexpr int kShortcutPopupPosition = 7;

} // namespace tolven::shell
