// What each menu command does: one handler per row of the menu table (menu_table.cpp names
// them beside the texts). Each takes the frame and the command it runs (the runs of sets,
// colours and Adjust Objects find their number in it) and does its work through the core's
// calls on the frame's stage. Commands that need a doll do nothing before one is loaded.
#pragma once

#include "shell/menu_table.h"

namespace tolven::shell {

class Frame;

// File
void run_open(Frame& f, Command id);
void run_reload(Frame& f, Command id);
void run_add(Frame& f, Command id);
void run_save(Frame& f, Command id);
void run_save_as(Frame& f, Command id);
void run_save_as_folder(Frame& f, Command id);
void run_save_as_archive(Frame& f, Command id);
void run_shortcut(Frame& f, Command id);
void run_clear_history(Frame& f, Command id);
void run_exit(Frame& f, Command id);
// Edit
void run_edit(Frame& f, Command id); // Select, grouping, Edit mode (edit_commands.h)
void run_undo(Frame& f, Command id);
void run_redo(Frame& f, Command id);
void run_copy(Frame& f, Command id);
void run_initial_position(Frame& f, Command id);
// Set and Color
void run_show_set(Frame& f, Command id);
void run_show_group(Frame& f, Command id);
void run_set_switch(Frame& f, Command id); // next/previous set and colour, the set test
// View
void run_toolbar(Frame& f, Command id);
void run_statusbar(Frame& f, Command id);
void run_auto_scroll(Frame& f, Command id);
void run_raw_comment(Frame& f, Command id);
void run_auto_adjust(Frame& f, Command id);
void run_allow_out(Frame& f, Command id);
void run_setting_toggle(Frame& f, Command id); // a setting read elsewhere when it is needed
void run_self_stretch(Frame& f, Command id);
void run_sound(Frame& f, Command id);
void run_adjust_all(Frame& f, Command id);
void run_adjust_from(Frame& f, Command id);
void run_display_mode(Frame& f, Command id);
void run_zoom_in(Frame& f, Command id);
void run_zoom_out(Frame& f, Command id);
void run_fast_drawing(Frame& f, Command id);
void run_gamma(Frame& f, Command id);
void run_extensions(Frame& f, Command id);
void run_script_inspector(Frame& f, Command id); // script_inspector.h
// Help
void run_help(Frame& f, Command id);
void run_doll_info(Frame& f, Command id);
void run_about(Frame& f, Command id);
// Accelerators without a menu item
void run_minimize(Frame& f, Command id);
void run_full_screen(Frame& f, Command id);

} // namespace tolven::shell
