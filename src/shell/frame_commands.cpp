#include "shell/frame_commands.h"

#include <QStatusBar>
#include <QToolBar>

#include "fkiss/set_switch.h"
#include "play/pointer.h"
#include "play/stage.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/gamma.h"
#include "render/zoom.h"
#include "shell/about.h"
#include "shell/doll_info_box.h"
#include "shell/edit_commands.h"
#include "shell/extensions_dialog.h"
#include "shell/frame.h"
#include "shell/help.h"
#include "shell/opening.h"
#include "shell/qt_host.h"
#include "shell/save_commands.h"
#include "shell/shell_state.h"
#include "shell/shortcut.h"
#include "shell/view_widget.h"

namespace tolven::shell {

using enum Command;

namespace {

bool loaded(const Frame& f) {
    return f.state().doll_loaded;
}

// The marks of the sets and colours after the set or group on show may have changed.
void shown_again(Frame& f) {
    const Stage& st = f.stage();
    f.set_shown(st.current_set, current_group(st));
}

} // namespace

// ---- File

void run_open(Frame& f, Command) {
    command_open(f);
}

void run_reload(Frame& f, Command) {
    open_recent(f, 0);
}

void run_add(Frame& f, Command) {
    command_add(f);
}

void run_save(Frame& f, Command) {
    command_save(f);
}

void run_save_as(Frame& f, Command) {
    command_save_as(f);
}

void run_save_as_folder(Frame& f, Command) {
    command_save_as_folder(f);
}

void run_save_as_archive(Frame& f, Command) {
    command_save_as_archive(f);
}

void run_shortcut(Frame& f, Command id) {
    shortcut_create(f, id);
}

void run_clear_history(Frame& f, Command) {
    f.recent_clear();
}

void run_exit(Frame& f, Command) {
    f.close();
}

// ---- Edit

void run_edit(Frame& f, Command id) {
    edit_command(f, id);
}

void run_undo(Frame& f, Command) {
    if (loaded(f)) undo_drag(f.stage());
}

void run_redo(Frame& f, Command) {
    if (loaded(f)) redo_drag(f.stage());
}

void run_copy(Frame& f, Command) {
    f.copy_to_clipboard();
}

void run_initial_position(Frame& f, Command) {
    if (loaded(f)) restore_initial_positions(f.stage());
}

// ---- Set and Color

void run_show_set(Frame& f, Command id) {
    if (loaded(f)) show_set(f.stage(), index_in(id, kSet0, kSets));
    shown_again(f);
}

void run_show_group(Frame& f, Command id) {
    if (loaded(f)) show_group(f.stage(), index_in(id, kGroup0, kGroups));
    shown_again(f);
}

void run_set_switch(Frame& f, Command id) {
    Stage& st = f.stage();
    if (loaded(f)) {
        if (id == kSetBenchmark) set_benchmark(st);
        if (id == kNextSet) next_set(st);
        if (id == kPreviousSet) previous_set(st);
        if (id == kNextGroup) next_group(st);
        if (id == kPreviousGroup) previous_group(st);
    }
    shown_again(f);
}

// ---- View

void run_toolbar(Frame& f, Command id) {
    const bool on = f.toggle_setting(id);
    if (!f.state().full_screen) f.toolbar()->setVisible(on);
    f.refit_after_bars();
}

void run_statusbar(Frame& f, Command id) {
    const bool on = f.toggle_setting(id);
    if (!f.state().full_screen) f.statusBar()->setVisible(on);
    f.refit_after_bars();
}

// The pointer's toggles: the stage's own flag decides the mark afterwards.
void run_auto_scroll(Frame& f, Command id) {
    set_auto_scroll(f.stage(), f.toggle_setting(id));
    f.check(id, f.stage().pointer.auto_scroll);
}

void run_raw_comment(Frame& f, Command id) {
    set_raw_comment(f.stage(), f.toggle_setting(id));
    f.check(id, f.stage().pointer.raw_comment);
}

void run_auto_adjust(Frame& f, Command id) {
    set_auto_adjust(f.stage(), f.toggle_setting(id));
    f.check(id, f.stage().pointer.auto_adjust);
}

void run_allow_out(Frame& f, Command id) {
    // Allowing no more also pulls the objects back inside.
    set_allow_out_of_border(f.stage(), f.toggle_setting(id));
    f.check(id, f.stage().pointer.allow_out_of_border);
}

void run_setting_toggle(Frame& f, Command id) {
    f.toggle_setting(id);
}

void run_self_stretch(Frame& f, Command id) {
    f.toggle_setting(id);
    f.view()->viewport()->update();
}

void run_sound(Frame& f, Command id) {
    f.host().set_sound(f.toggle_setting(id));
}

void run_adjust_all(Frame& f, Command) {
    if (loaded(f)) adjust_objects_all(f.stage());
    shown_again(f);
}

void run_adjust_from(Frame& f, Command id) {
    if (loaded(f)) adjust_objects_from(f.stage(), index_in(id, kAdjustFrom0, kSets));
}

void run_display_mode(Frame& f, Command id) {
    Stage& st = f.stage();
    const int32_t mode = index_in(id, kMode256, 3);
    if (loaded(f)) set_display_mode(st, static_cast<DisplayMode>(mode));
    for (int32_t m = 0; m < 3; ++m)
        f.check(command_at(kMode256, m), loaded(f) && m == st.display_mode);
}

void run_zoom_in(Frame& f, Command) {
    if (zoom_in(f.stage())) f.zoom_changed();
}

void run_zoom_out(Frame& f, Command) {
    if (zoom_out(f.stage())) f.zoom_changed();
}

void run_fast_drawing(Frame& f, Command id) {
    Stage& st = f.stage();
    toggle_fast_drawing(st);
    f.check(id, st.fast_drawing);
    if (loaded(f)) render_all_now(st);
}

void run_gamma(Frame& f, Command id) {
    Stage& st = f.stage();
    gamma_toggle(st);
    f.check(id, st.gamma_on);
    f.border_color_apply();
    f.view()->viewport()->update();
}

void run_extensions(Frame& f, Command) {
    extensions_dialog(f);
}

// ---- Help

void run_help(Frame& f, Command) {
    show_help(f.viewer(), &f, HelpTopic::contents);
}

void run_doll_info(Frame& f, Command) {
    doll_info_show(f);
}

void run_about(Frame& f, Command) {
    about_show(f);
}

// ---- accelerators

void run_minimize(Frame& f, Command) {
    if (f.isMinimized())
        f.showNormal();
    else
        f.showMinimized();
}

void run_full_screen(Frame& f, Command) {
    f.set_full_screen(!f.state().full_screen);
}

} // namespace tolven::shell
