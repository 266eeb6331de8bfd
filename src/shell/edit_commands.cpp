#include "shell/edit_commands.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPainter>

#include "edit/edit_mode.h"
#include "edit/grouping.h"
#include "play/stage.h"
#include "shell/frame.h"
#include "shell/property_dialogs.h"
#include "shell/shell_state.h"
#include "shell/view_widget.h"
#include "shell/viewer.h"

namespace tolven::shell {

using enum Command;

namespace {

void set_checked(Frame& f, Command id, bool on) {
    if (QAction* a = f.action(id)) a->setChecked(on);
}

// Runs a dialog modally, or hands it to the viewer's answerer; true when it was accepted.
bool run_dialog(Frame& f, QDialog& d) {
    if (f.viewer().answers->property_dialog(d)) return d.result() == QDialog::Accepted;
    return d.exec() == QDialog::Accepted;
}

void draw_outline(QPainter& p, const Rect& r) {
    if (r.empty()) return;
    // The outline runs along the rectangle's inner edge pixels.
    const QRect q(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 0, Qt::SolidLine));
    p.drawRect(q);
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    p.drawRect(q);
}

} // namespace

void edit_menu_sync(Frame& f) {
    ShellState& shell = f.state();
    const Stage& st = f.stage();
    const bool on = st.doll.edit_mode;
    for (Command id : {kGroup, kGroupFixed, kUngroup})
        if (QAction* a = f.action(id)) a->setEnabled(on);
    set_checked(f, kEditMode, on);
    shell.select_mode = st.pointer.select_mode;
    set_checked(f, kSelect, st.pointer.select_mode);
}

void edit_command(Frame& f, Command id) {
    const ShellState& shell = f.state();
    Stage& st = f.stage();
    EditState& e = f.edit();
    switch (id) {
    case kEditMode:
        if (shell.doll_loaded && edit_mode_toggle(st, e)) f.set_title();
        break;
    case kSelect:
        select_mode_toggle(st, e);
        break;
    case kGroup:
    case kGroupFixed:
        if (shell.doll_loaded) group_command(st, e, id == kGroupFixed);
        break;
    case kUngroup:
        if (shell.doll_loaded) ungroup_command(st, e);
        break;
    default:
        return;
    }
    edit_menu_sync(f);
    f.refresh_modified_mark();
}

void edit_select_point(Frame& f, bool down, int32_t x, int32_t y) {
    if (down)
        selection_press(f.stage(), f.edit(), x, y);
    else
        selection_drag(f.stage(), f.edit(), x, y);
}

void edit_highlight(Frame& f, Cel* cel) {
    current_cel_set(f.stage(), f.edit(), cel);
}

void edit_popup_menu(Frame& f, int32_t x, int32_t y) {
    QMenu* menu = f.submenu(1);
    ViewWidget* v = f.view();
    if (!menu || !v) return;
    menu->exec(v->viewport()->mapToGlobal(QPoint(x, y) + v->origin()));
}

void edit_properties(Frame& f, DollObject* obj, Cel* cel) {
    Stage& st = f.stage();
    if (!st.doll.edit_mode || !obj) return;
    if (cel) {
        if (cel->obj != obj) return;
        CelDialog d(st, f.edit(), cel, f.viewer(), &f);
        if (run_dialog(f, d)) {
            // The dialog may have switched the display for a translucent cel, and a set may
            // show a cel for the first time.
            for (int32_t m = 0; m < 3; ++m)
                set_checked(f, command_at(kMode256, m), m == st.display_mode);
            for (int s = 0; s < kSets; ++s) {
                if (!st.doll.set_used[s]) continue;
                if (QAction* a = f.action(command_at(kSet0, s))) a->setEnabled(true);
                if (QAction* a = f.toolbar_action(command_at(kSet0, s))) a->setEnabled(true);
            }
        }
    } else {
        ObjectDialog d(st, obj, f.viewer(), &f);
        run_dialog(f, d);
    }
    f.refresh_modified_mark();
}

void paint_edit_rects(QPainter& p, const Stage& st, const EditState& e) {
    draw_outline(p, selection_window_rect(st, e));
    draw_outline(p, focus_window_rect(st, e));
}

} // namespace tolven::shell
