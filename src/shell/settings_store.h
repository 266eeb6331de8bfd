// The user's settings and the recent-file list on disk: an INI file read through QSettings at
// $XDG_CONFIG_HOME/TOLVEN/TOLVEN.conf (else ~/.config/TOLVEN/TOLVEN.conf), group "Settings"
// with the fourteen settings and "LastDir", group "Recent File List" with "File1" ... "File10".
// Writing replaces the file in one rename, so a crash or a full disk leaves the old file whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/menu_table.h"

namespace tolven::shell {

class Answers;

struct ShellSettings;
struct ShellState;

// One stored setting: its key, whether it holds text, whether the stored number is the
// negation of the variable, its default as stored, and the View item whose check mark shows
// the stored value (kNone for none).
struct SettingRow {
    const char* key;
    bool text;
    bool inverted;
    Command menu;
    int stored_default;       // number rows
    const char* text_default; // text rows
};

// The settings in their saving order; the first two are written even when saving is off.
const std::vector<SettingRow>& setting_rows();

// The variable of a row as a number (text rows: 0) and storing a number into it.
int setting_variable(const ShellSettings& s, const SettingRow& row);
void set_setting_variable(ShellSettings& s, const SettingRow& row, int value);
// The text of a text row, and storing it (at most 255 characters are kept).
std::string setting_text(const ShellSettings& s, const SettingRow& row);
void set_setting_text(ShellSettings& s, const SettingRow& row, const std::string& text);

// The file's full path; its folder may not exist yet.
std::string settings_file_path();

// Reads every row into `s.settings`: a number counts when it is 0 or more, a text when it is
// not empty; anything else leaves the variable as it is. False when there is no file.
bool settings_load(ShellState& s);

// Reads the recent list into `s.recent` (newest first, case-blind duplicates dropped, at most
// ten) and remembers it as the list this viewer started from.
void recent_load(ShellState& s);

// The folder stored as "LastDir", or empty when there is none.
std::string stored_last_dir();

// Restores the last folder as the current directory when SaveDir is on, no location is known
// and no configuration was named; true when it changed the directory.
bool last_dir_restore(const ShellState& s, bool locations_empty);

// Writes the recent list and then the settings in one replacement of the file: with
// SaveSettings off only SaveSettings and SaveDir are written and the other stored values
// stay; "LastDir" is always the current directory. The recent list written is this viewer's
// list merged with entries another viewer stored since this one started; an empty list
// removes the group. False when the file could not be replaced (it is then as it was).
// `answers` (when given) is asked just before the new file replaces the old one.
bool settings_save(const ShellState& s, Answers* answers = nullptr);

// The list to store: `mine` first, then the entries of `stored_now` that were not in
// `at_start` and are not in `mine` (compared without letter case), at most ten.
std::vector<std::string> merge_recent(const std::vector<std::string>& mine,
                                      const std::vector<std::string>& at_start,
                                      const std::vector<std::string>& stored_now);

} // namespace tolven::shell
