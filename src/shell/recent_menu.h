// The File menu's texts of the recent entries: long entries compacted around "...", the
// accelerator digit in front, and whether the files an entry names are still there.
#pragma once

#include <QString>
#include <string>

#include "shell/ui_text.h"

namespace tolven::shell {

// Said when a chosen recent entry names a file or folder that is gone ("%s": its path).
inline constexpr UiText kTextRecentGone = {
    "%s が見つかりません。履歴から削除します。",
    "%s no longer exists. The entry is removed from the list."};

// The entry as the menu shows it: unchanged up to 30 characters; else a head from the start
// and a tail to the end, cut at "/", with "..." between. The head keeps at least the first
// folder and the tail at least the last component; an entry that cannot be cut so is shown
// unchanged.
QString compact_entry(const QString& entry);

// The text of recent item `index` (0-9): "&" and the digit ("1" ... "9", "0" for the tenth),
// a space, the compacted entry with every "&" doubled.
QString recent_item_text(int index, const std::string& line);

// A stored line as text: UTF-8 when it is valid UTF-8, else code page 932.
QString line_text(const std::string& line);

// The first path that a recent line names and that no longer exists (the locations, and the
// configuration when it has a folder of its own); empty when all are there.
std::string recent_entry_missing(const std::string& line);

} // namespace tolven::shell
