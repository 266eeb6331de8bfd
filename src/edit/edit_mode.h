// Edit mode: the editor's state beside the stage, switching edit and selection mode, the
// rubber-band selection, the cel that carries the focus, and where the two rectangles lie
// in the window.
//
// The rectangles are not drawn here: the viewer paints them over the picture it has painted
// (a dotted line visible on any colour), which leaves the picture itself untouched and so
// needs no exclusive-or drawing to erase them. What changed is handed to the host as window
// areas to repaint.
#pragma once

#include <cstdint>

#include "model/doll.h"
#include "platform/host.h"

namespace tolven {

struct Stage;
struct ViewState;

// The editor's state of one viewer (or of one tolven-cli run). The doll's `edit_mode` flag
// and the stage's `pointer.select_mode` stay where the layers below read them.
struct EditState {
    // The rubber band in playfield pixels: the anchor (left, top) where the button went down
    // and the moving corner (right, bottom). Not normalised.
    Rect selection;
    // The cel last clicked in the view; carries the focus rectangle in edit mode.
    Cel* current_cel = nullptr;
    // The cel dialog switched the display to True Color for a translucent cel (kept for the
    // rest of the run, not per doll).
    bool switched_true_color = false;
};

// A doll was opened or unloaded: forgets the focus cel and the selection (the cels they named
// are gone). Keeps the display switch. Cannot fail.
void edit_reset(EditState& e);

// Turns edit mode on or off. Nothing (false) while the doll's configuration may not be
// written (`cnf_saveable` clear); otherwise flips `edit_mode`, repaints the focus rectangle's
// area and answers true. The caller refreshes the title and the menu.
bool edit_mode_toggle(Stage& st, EditState& e);

// Flips selection mode. Leaving it empties the selection (at 0, 0) and repaints where the
// rectangle was. Returns the new state. Cannot fail.
bool select_mode_toggle(Stage& st, EditState& e);

// The button went down in selection mode at playfield point (x, y): the selection becomes
// (x, y, x, y). The moving corner follows the pointer clamped to the playfield. Both repaint
// the old and the new rectangle's window area. Cannot fail.
void selection_press(Stage& st, EditState& e, int32_t x, int32_t y);
void selection_drag(Stage& st, EditState& e, int32_t x, int32_t y);
// Replaces the selection (erase, replace, draw). Cannot fail.
void selection_move(Stage& st, EditState& e, const Rect& r);

// The selection with its corners ordered (left <= right, top <= bottom).
Rect selection_normalised(const EditState& e);

// The rectangle a selection command works on: in selection mode the ordered selection, after
// which selection mode ends; otherwise the whole playfield. True when it is not empty.
bool selection_get(Stage& st, EditState& e, Rect* out);

// Makes `cel` (or none) the focus cel; repaints the old and new focus areas in edit mode.
// Nothing when it is already current. Cannot fail.
void current_cel_set(Stage& st, EditState& e, Cel* cel);

// The cel's image rectangle in the current set: its object's position plus the cel's trimmed
// box. Empty for a cel without object.
Rect cel_image_rect(const Stage& st, const Cel& c);

// A playfield rectangle in window pixels at the view's zoom and scroll, as the picture is
// painted: image pixel x lies at x * zoom / 4 - scroll x.
Rect image_to_window(const ViewState& v, const Rect& r);

// Where the focus rectangle is drawn (window pixels): around the focus cel in edit mode;
// empty without one or outside edit mode.
Rect focus_window_rect(const Stage& st, const EditState& e);

// Where the selection rectangle is drawn (window pixels): the ordered selection in selection
// mode; empty otherwise.
Rect selection_window_rect(const Stage& st, const EditState& e);

} // namespace tolven
