#include "shell/frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "fkiss/alarms.h"
#include "fkiss/collisions.h"
#include "fkiss/hooks.h"
#include "fkiss/set_switch.h"
#include "fkiss/viewport.h"
#include "model/doll.h"
#include "model/dollfile.h"
#include "model/text.h"
#include "platform/tempdir.h"
#include "render/blit.h"
#include "render/compositor.h"
#include "render/display_mode.h"
#include "render/gamma.h"
#include "render/offscreen.h"
#include "render/palette.h"
#include "render/pointer.h"
#include "render/scroll.h"
#include "render/status.h"
#include "render/view_state.h"
#include "render/zoom.h"
#include "shell/frame_sizing.h"
#include "shell/local_server.h"
#include "shell/menu_table.h"
#include "shell/message_sinks.h"
#include "shell/opening.h"
#include "shell/pointer_bridge.h"
#include "shell/qt_host.h"
#include "shell/shell_state.h"
#include "shell/toolbar_images.h"
#include "shell/ui_text.h"
#include "shell/view_widget.h"

namespace tolven::shell {

namespace {

Frame* g_frame = nullptr;

QString menu_text(const MenuEntry& e) {
    return QString::fromUtf8(shell.english_ui ? e.en : e.ja);
}

// The tooltip of a File menu item: "..." removed, "\tKEY" shown as " (KEY)", the mnemonic
// marker dropped.
QString tooltip_of(QString text) {
    text.remove("...");
    int tab = text.indexOf('\t');
    if (tab >= 0) text = text.left(tab) + " (" + text.mid(tab + 1) + ")";
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text.left(78);
}

int32_t group_count() {
    return std::clamp<int32_t>(doll.max_groups, 1, kGroups);
}

// ---- hooks of the core into the frame

void hook_set_shown(int32_t set, int32_t group) {
    if (g_frame) g_frame->set_shown(set, group);
}
void hook_fit_frame(int32_t w, int32_t h) {
    if (g_frame) g_frame->fit_frame_to_doll(w, h, true);
}
void hook_scroll_by_limited(int32_t dx, int32_t dy) {
    // The "viewport" action: the bars' ranges move along with the viewport.
    tolven::scroll_by_limited(dx, dy, false, false);
}
void hook_scroll_position(int32_t* x, int32_t* y) {
    *x = tolven::view.scroll_image_x;
    *y = tolven::view.scroll_image_y;
}
void hook_surface_create(Doll&) {
    offscreen_create();
    if (g_frame) {
        g_frame->border_color_apply();
        g_frame->view()->viewport()->update();
    }
}
void hook_toolbar_repaint() {
    if (g_frame) g_frame->toolbar()->repaint();
}
void status_to_frame(const std::string& text) {
    if (g_frame) g_frame->set_status_text(QString::fromStdString(text));
}

// The digit of a digit key pressed with Shift, whatever the layout makes of it: the key code
// itself (keypad, test input) or the X11 key code of the main row (10-19 are 1-9, 0).
int shifted_digit(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ShiftModifier)) return -1;
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return e->key() - Qt::Key_0;
    quint32 sc = e->nativeScanCode();
    if (sc >= 10 && sc <= 19) return static_cast<int>((sc - 9) % 10);
    return -1;
}

} // namespace

Frame* main_frame() {
    return g_frame;
}

Frame::Frame() {
    g_frame = this;
    qt_host_install(this);
    setWindowTitle("TOLVEN");
    doll.extract_dir = private_temp_dir();

    build_toolbar();
    statusBar()->showMessage(QString());
    build_menus();
    if (mmx_available() && !mmx_enabled) toggle_mmx();
    check(kCmdMmx, mmx_enabled);

    if (!shell.settings.toolbar) toolbar_->hide();
    if (!shell.settings.statusbar) statusBar()->hide();

    view_ = new ViewWidget(this);
    view_->key_handler = [this](QKeyEvent* e) { return handle_key(e); };
    view_->resized = [this] { limit_frame_size(size() - view_->size()); };
    setCentralWidget(view_);
    install_callbacks();
    set_title();

    uint32_t z = 4 * shell.display_scale;
    if (z != tolven::view.zoom && !zoom_set(z)) tolven::view.zoom = 4;
    tolven::view.zoom_factor = zoom_factor_of(tolven::view.zoom);
    enable(kCmdZoomIn, tolven::view.zoom < 64);
    enable(kCmdZoomOut, tolven::view.zoom > 2);
    fit_frame_to_doll(doll.map_width, doll.map_height, false);
    setAcceptDrops(true);
}

Frame::~Frame() {
    if (!closing_) {
        doll_unload();
        storage_clear(doll);
    }
    server_.reset();
    fkiss_hooks = FkissHooks{};
    status_sink = nullptr;
    if (g_frame == this) g_frame = nullptr;
}

QAction* Frame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* Frame::toolbar_action(int id) const {
    auto it = toolbar_actions_.find(id);
    return it == toolbar_actions_.end() ? nullptr : it->second;
}

QMenu* Frame::submenu(int position) const {
    return position >= 0 && position < int(submenus_.size()) ? submenus_[position] : nullptr;
}

void Frame::build_menus() {
    std::vector<QMenu*> stack;
    for (const MenuEntry& e : menu_table()) {
        switch (e.kind) {
        case kMenuPopup: {
            QMenu* m = stack.empty() ? menuBar()->addMenu(menu_text(e))
                                     : stack.back()->addMenu(menu_text(e));
            if (e.flags & kMenuGrayed) m->setEnabled(false);
            if (stack.empty()) submenus_.push_back(m);
            if (stack.size() == 1 && stack.back() == submenus_[0] &&
                std::string(e.en) == "Create S&hortcut to")
                shortcut_popup_ = m;
            stack.push_back(m);
            break;
        }
        case kMenuEnd:
            stack.pop_back();
            break;
        case kMenuSeparator:
            stack.back()->addSeparator();
            break;
        case kMenuItem: {
            QAction* a = stack.back()->addAction(menu_text(e));
            a->setEnabled(!(e.flags & kMenuGrayed));
            a->setCheckable(e.flags & kMenuCheckable);
            a->setChecked(e.flags & kMenuChecked);
            int id = e.id;
            connect(a, &QAction::triggered, this, [this, id] { command(id); });
            actions_[id] = a;
            if (id == kCmdExit) exit_action_ = a;
            break;
        }
        }
    }
}

void Frame::build_toolbar() {
    toolbar_ = addToolBar("TOLVEN");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    int scale = static_cast<int>(shell.display_scale);
    toolbar_->setIconSize(QSize(16 * scale, 16 * scale));
    auto add = [this](int id, const QIcon& icon, bool enabled, bool checkable) {
        QAction* a = toolbar_->addAction(icon, QString());
        a->setEnabled(enabled);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        toolbar_actions_[id] = a;
        return a;
    };
    // Tooltips come from the File menu's texts of the same commands.
    for (const MenuEntry& e : menu_table()) {
        if (e.kind != kMenuItem || (e.id != kCmdOpen && e.id != kCmdSave)) continue;
        QAction* a =
            add(e.id, e.id == kCmdOpen ? open_icon() : save_icon(), e.id == kCmdOpen, false);
        a->setToolTip(tooltip_of(menu_text(e)));
        if (e.id == kCmdSave) toolbar_->addSeparator();
    }
    for (int s = 0; s < kSets; ++s) {
        QAction* a = add(kCmdSet0 + s, set_icon(s), false, true);
        a->setToolTip(QString());
    }
}

void Frame::install_callbacks() {
    install_message_sinks(doll);
    doll.ask_location_default = ask_for_archive;
    pointer_bridge_install(*this);
    alarms_install();
    collisions_install();
    pointer_settings.auto_scroll = shell.settings.auto_scroll;
    pointer_settings.auto_adjust = shell.settings.auto_adjust;
    pointer_settings.raw_comment = shell.settings.raw_comment;
    pointer_settings.allow_out_of_border = shell.settings.allow_out_of_border;
    pointer_settings.select_mode = false;
    fkiss_hooks.set_shown = hook_set_shown;
    fkiss_hooks.fit_frame = hook_fit_frame;
    fkiss_hooks.scroll_by_limited = hook_scroll_by_limited;
    fkiss_hooks.scroll_position = hook_scroll_position;
    fkiss_hooks.surface_create = hook_surface_create;
    fkiss_hooks.toolbar_repaint = hook_toolbar_repaint;
    status_sink = status_to_frame;
}

bool Frame::start_open_service(const std::string& name) {
    server_ = std::make_unique<LocalServer>(
        [this](const std::string& path) { dde_open(*this, path); }, [this] { close(); });
    return server_->start(name);
}

void Frame::check(int id, bool on) {
    if (QAction* a = action(id)) a->setChecked(on);
    if (QAction* a = toolbar_action(id)) a->setChecked(on);
}

void Frame::enable(int id, bool on) {
    if (QAction* a = action(id)) a->setEnabled(on);
    if (QAction* a = toolbar_action(id)) a->setEnabled(on);
}

// ---- commands

void Frame::command(int id) {
    // 1. Sets and colours; 2. documents (none yet); 3. recent entries; 4. Adjust Objects.
    if ((id >= kCmdSet0 && id <= kCmdSet0 + 9) || (id >= kCmdGroup0 && id <= kCmdGroup0 + 9)) {
        if (shell.doll_loaded) set_command(id);
        set_shown(current_set, current_group());
        return;
    }
    if (id >= kCmdRecent0 && id < kCmdRecent0 + int(shell.recent.size())) {
        open_recent(*this, id - kCmdRecent0);
        return;
    }
    if (id >= kCmdAdjustFrom0 && id <= kCmdAdjustFrom0 + 9) {
        if (shell.doll_loaded) set_command(id);
        return;
    }
    ShellSettings& st = shell.settings;
    switch (id) {
    case kCmdOpen:
        command_open(*this);
        break;
    case kCmdReload:
        open_recent(*this, 0);
        break;
    case kCmdAdd:
        command_add(*this);
        break;
    case kCmdSave:
        command_save(*this);
        break;
    case kCmdSaveAs:
        command_save_as(*this);
        break;
    case kCmdClearHistory:
        recent_clear();
        break;
    case kCmdExit:
        close();
        break;
    case kCmdSelect:
        shell.select_mode = !shell.select_mode;
        pointer_settings.select_mode = shell.select_mode;
        check(kCmdSelect, shell.select_mode);
        break;
    case kCmdUndo:
    case kCmdRedo:
    case kCmdInitialPosition:
        if (shell.doll_loaded) pointer_command(id);
        break;
    case kCmdCopy:
        copy_to_clipboard();
        break;
    case kCmdSetBenchmark:
    case kCmdNextSet:
    case kCmdPreviousSet:
    case kCmdNextGroup:
    case kCmdPreviousGroup:
    case kCmdAdjustAll:
        if (shell.doll_loaded) set_command(id);
        set_shown(current_set, current_group());
        break;
    case kCmdToolbar:
        st.toolbar = !st.toolbar;
        check(id, st.toolbar);
        if (!shell.full_screen) toolbar_->setVisible(st.toolbar);
        break;
    case kCmdStatusbar:
        st.statusbar = !st.statusbar;
        check(id, st.statusbar);
        if (!shell.full_screen) statusBar()->setVisible(st.statusbar);
        break;
    case kCmdAutoScroll:
    case kCmdRawComment:
    case kCmdAutoAdjust:
    case kCmdAllowOut:
        // The pointer's toggles; Allow out of border also re-clamps the objects.
        toggle(id);
        pointer_command(id);
        check(id, pointer_command_checked(id));
        break;
    case kCmdUseNotepad:
        toggle(id);
        break;
    case kCmdFkiss:
        toggle(id);
        break;
    case kCmdSaveSettings:
        toggle(id);
        break;
    case kCmdSaveDir:
        toggle(id);
        break;
    case kCmdSelfStretch:
        toggle(id);
        view_->viewport()->update();
        break;
    case kCmdMode256:
    case kCmdModeTrue:
    case kCmdModeHalf:
        if (shell.doll_loaded) set_display_mode(id);
        for (int c = kCmdMode256; c <= kCmdModeHalf; ++c)
            check(c, shell.doll_loaded && c - kCmdMode256 == display_mode);
        break;
    case kCmdZoomIn:
        if (zoom_in()) zoom_changed();
        break;
    case kCmdZoomOut:
        if (zoom_out()) zoom_changed();
        break;
    case kCmdMmx:
        toggle_mmx();
        check(id, mmx_enabled);
        if (shell.doll_loaded) render_all_now();
        break;
    case kCmdGamma:
        gamma_toggle();
        check(id, gamma_on);
        border_color_apply();
        view_->viewport()->update();
        break;
    case kCmdEditMode:
        if (shell.doll_loaded && doll.cnf_saveable) {
            doll.edit_mode = !doll.edit_mode;
            for (int c = kCmdGroup; c <= kCmdUngroup; ++c) enable(c, doll.edit_mode);
            check(id, doll.edit_mode);
            set_title();
        } else {
            check(id, doll.edit_mode);
        }
        break;
    case kCmdAbout:
        QMessageBox::about(this, "TOLVEN", QString::fromUtf8(ui(kTextAbout)));
        break;
    case kCmdMinimize:
        if (isMinimized())
            showNormal();
        else
            showMinimized();
        break;
    case kCmdFullScreen:
        set_full_screen(!shell.full_screen);
        break;
    default:
        break; // 115, 135-139, 174-179 and the commands of later issues
    }
}

void Frame::toggle(int id) {
    ShellSettings& st = shell.settings;
    bool* flag = nullptr;
    switch (id) {
    case kCmdAutoScroll:
        flag = &st.auto_scroll;
        break;
    case kCmdRawComment:
        flag = &st.raw_comment;
        break;
    case kCmdAutoAdjust:
        flag = &st.auto_adjust;
        break;
    case kCmdUseNotepad:
        flag = &st.use_notepad;
        break;
    case kCmdFkiss:
        flag = &st.fkiss;
        break;
    case kCmdSaveSettings:
        flag = &st.save_settings;
        break;
    case kCmdSaveDir:
        flag = &st.save_dir;
        break;
    case kCmdAllowOut:
        flag = &st.allow_out_of_border;
        break;
    case kCmdSelfStretch:
        flag = &st.self_stretch;
        break;
    default:
        return;
    }
    *flag = !*flag;
    check(id, *flag);
}

void Frame::zoom_changed() {
    enable(kCmdZoomIn, tolven::view.zoom < 64);
    enable(kCmdZoomOut, tolven::view.zoom > 2);
    fit_frame_to_doll(tolven::viewport.right - tolven::viewport.left,
                      tolven::viewport.bottom - tolven::viewport.top, true);
    view_->layout_scrollbars();
    view_->viewport()->update();
}

// ---- keys

bool Frame::handle_key(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if (alt) return false;
    if (ctrl) {
        static const std::pair<int, int> kCtrl[] = {
            {Qt::Key_O, kCmdOpen},  {Qt::Key_R, kCmdReload},   {Qt::Key_S, kCmdSave},
            {Qt::Key_Z, kCmdUndo},  {Qt::Key_Y, kCmdRedo},     {Qt::Key_C, kCmdCopy},
            {Qt::Key_V, kCmdPaste}, {Qt::Key_I, kCmdDollInfo}, {Qt::Key_F, kCmdFullScreen},
        };
        for (auto [key, id] : kCtrl)
            if (e->key() == key) {
                accelerate(id);
                return true;
            }
        return false;
    }
    int digit = shifted_digit(e);
    if (digit >= 0) {
        accelerate(kCmdGroup0 + digit);
        return true;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
        if (shell.doll_loaded) pointer_cancel();
        return true;
    case Qt::Key_PageUp:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    case Qt::Key_Left:
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Right:
        view_->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_Up:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    case Qt::Key_Down:
        view_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return true;
    case Qt::Key_F4:
        accelerate(kCmdRedo);
        return true;
    case Qt::Key_Home:
        accelerate(kCmdInitialPosition);
        return true;
    case Qt::Key_Space:
        accelerate(kCmdMinimize);
        return true;
    case Qt::Key_Tab:
        accelerate(kCmdDollInfo);
        return true;
    default:
        break;
    }
    const QString t = e->text();
    if (t.size() != 1) return false;
    const QChar c = t[0];
    if (c >= '0' && c <= '9') {
        accelerate(kCmdSet0 + (c.unicode() - '0'));
        return true;
    }
    static const std::pair<char, int> kChars[] = {{'+', kCmdZoomIn},    {'-', kCmdZoomOut},
                                                  {'.', kCmdNextSet},   {',', kCmdPreviousSet},
                                                  {'>', kCmdNextGroup}, {'<', kCmdPreviousGroup}};
    for (auto [ch, id] : kChars)
        if (c == QChar(ch)) {
            accelerate(id);
            return true;
        }
    return false;
}

void Frame::accelerate(int id) {
    // The accelerator of a grayed item does nothing, as the item itself would.
    QAction* a = action(id);
    if (!a || a->isEnabled()) command(id);
}

void Frame::keyPressEvent(QKeyEvent* e) {
    if (handle_key(e))
        e->accept();
    else
        QMainWindow::keyPressEvent(e);
}

// ---- menu states, title, marks

void Frame::menu_state_update() {
    shell.doll_loaded = true;
    for (int s = 0; s < kSets; ++s) enable(kCmdSet0 + s, doll.set_used[s] != 0);
    for (int g = 0; g < kGroups; ++g) enable(kCmdGroup0 + g, g < group_count());
    for (int id : {kCmdUndo, kCmdRedo, kCmdSelect, kCmdCopy, kCmdInitialPosition}) enable(id, true);
    for (int id = kCmdGroup; id <= kCmdUngroup; ++id) enable(id, doll.edit_mode);
    check(kCmdEditMode, doll.edit_mode);
    enable(kCmdEditMode, doll.cnf_saveable);
    for (int id = kCmdSetBenchmark; id <= kCmdPreviousGroup; ++id) enable(id, true);
    enable(kCmdReload, true);
    enable(kCmdSave, true);
    enable(kCmdSaveAs, true);
    if (shortcut_popup_) shortcut_popup_->setEnabled(true);
    const bool need_true = doll.rgb_required || doll.translucency_used;
    enable(kCmdMode256, true);
    enable(kCmdModeTrue, true);
    enable(kCmdModeHalf, !need_true);
    enable(kCmdDollInfo, true);
    check(kCmdMode256, !need_true);
    check(kCmdModeTrue, need_true);
    check(kCmdModeHalf, false);
}

QString Frame::title_text() const {
    QString name = shell.shown_name.empty()
                       ? QString::fromUtf8(ui(kTextUntitled))
                       : QString::fromStdString(cp932_to_utf8(shell.shown_name));
    QString t = name + " - TOLVEN";
    if (doll.edit_mode) t += " Editor";
    return t;
}

void Frame::set_title() {
    setWindowTitle(title_text());
}

void Frame::set_shown(int32_t set, int32_t group) {
    for (int s = 0; s < kSets; ++s) check(kCmdSet0 + s, shell.doll_loaded && s == set);
    color_menu_check(shell.doll_loaded ? group : -1);
    border_color_apply();
}

void Frame::color_menu_check(int32_t g) {
    color_mark_ = g;
    for (int i = 0; i < kGroups; ++i) check(kCmdGroup0 + i, i == g);
}

void Frame::set_status_text(const QString& text) {
    statusBar()->showMessage(text);
}

// ---- recent entries

void Frame::recent_add(const std::string& line) {
    auto& r = shell.recent;
    auto same = [&line](const std::string& s) {
        return s.size() == line.size() && ascii_iequal(s, line);
    };
    r.erase(std::remove_if(r.begin(), r.end(), same), r.end());
    r.insert(r.begin(), line);
    if (r.size() > kRecentMax) r.resize(kRecentMax);
    rebuild_recent_menu();
}

void Frame::recent_clear() {
    shell.recent.clear();
    rebuild_recent_menu();
}

void Frame::rebuild_recent_menu() {
    QMenu* file = submenu(0);
    for (QAction* a : recent_actions_) {
        file->removeAction(a);
        actions_.erase(a->data().toInt());
        delete a;
    }
    recent_actions_.clear();
    if (shell.recent.empty()) return;
    static const char kDigits[] = "1234567890";
    for (size_t i = 0; i < shell.recent.size(); ++i) {
        QString entry = QString::fromStdString(cp932_to_utf8(shell.recent[i]));
        if (entry.size() > 30) entry = entry.left(3) + "..." + entry.right(24);
        entry.replace("&", "&&");
        auto* a = new QAction(QString("&") + kDigits[i] + " " + entry, file);
        int id = kCmdRecent0 + static_cast<int>(i);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        file->insertAction(exit_action_, a);
        actions_[id] = a;
        recent_actions_.push_back(a);
    }
    auto* clear = new QAction(shell.english_ui ? "&Clear history" : "履歴のクリア(&C)", file);
    clear->setData(kCmdClearHistory);
    connect(clear, &QAction::triggered, this, [this] { command(kCmdClearHistory); });
    file->insertAction(exit_action_, clear);
    actions_[kCmdClearHistory] = clear;
    recent_actions_.push_back(clear);
    QAction* line = file->insertSeparator(exit_action_);
    line->setData(0);
    recent_actions_.push_back(line);
}

// ---- geometry

void Frame::resize_view_to(int32_t w, int32_t h) {
    if (!view_) return;
    if (layout()) layout()->activate();
    // The view has no frame: its whole size (bars included) is the frame's client area less
    // the menu bar, the toolbar and the status bar.
    QSize extra = size() - view_->size();
    // The limit of the old size must not hold the new one back.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(std::max(1, w + extra.width()), std::max(1, h + extra.height()));
    if (layout()) layout()->activate();
    limit_frame_size(extra);
    view_->layout_scrollbars();
}

void Frame::limit_frame_size(QSize chrome) {
    // The frame may not grow beyond what the sizing rule allows for the view (its menu bar
    // may still make it wider); in full-screen mode it covers the screen.
    if (shell.full_screen) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    QSize v = view_size_limit(view_->size());
    int mw =
        static_cast<int>(std::min<int64_t>(int64_t(v.width()) + chrome.width(), QWIDGETSIZE_MAX));
    int mh =
        static_cast<int>(std::min<int64_t>(int64_t(v.height()) + chrome.height(), QWIDGETSIZE_MAX));
    setMaximumSize(std::max(mw, minimumSizeHint().width()),
                   std::max(mh, minimumSizeHint().height()));
}

void Frame::fit_frame_to_doll(int32_t w, int32_t h, bool repaint) {
    if (!view_) return;
    view_->report_system_values();
    if (!shell.doll_loaded) tolven::viewport_reset(doll);
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    QRect area = scr ? (shell.full_screen ? scr->geometry() : scr->availableGeometry())
                     : QRect(0, 0, 1 << 14, 1 << 14);
    if (layout()) layout()->activate();
    // The core fits the frame to the viewport; the screen's room is ours to respect: a
    // playfield larger than the room is asked for at the room's size, with a bar's width
    // (or height) added where the other side still fits beside it.
    QSize chrome = size() - view_->size();
    QSize deco = frameGeometry().size() - geometry().size();
    const int64_t z = tolven::view.zoom ? tolven::view.zoom : 4;
    const int64_t room_w =
        std::max<int64_t>(1, (area.width() - chrome.width() - deco.width()) * 4 / z);
    const int64_t room_h =
        std::max<int64_t>(1, (area.height() - chrome.height() - deco.height()) * 4 / z);
    const int64_t bar_w = (int64_t(scroll_state.vbar_width) * 4 + z - 1) / z;
    const int64_t bar_h = (int64_t(scroll_state.hbar_height) * 4 + z - 1) / z;
    int64_t fw = w, fh = h;
    if (fw > room_w || fh > room_h) {
        if (fw + bar_w <= room_w) fw += bar_w;
        if (fh + bar_h <= room_h) fh += bar_h;
    }
    fw = std::min(fw, room_w);
    fh = std::min(fh, room_h);
    tolven::fit_frame(static_cast<int32_t>(fw), static_cast<int32_t>(fh), repaint);
    // When the window could not take the size asked for, the bars follow the size it has.
    view_->layout_scrollbars();
    if (repaint) view_->viewport()->update();
}

// ---- full screen, copy, border colour

void Frame::border_color_apply() {
    if (!shell.full_screen) {
        view_->set_background(palette().color(QPalette::Window));
        return;
    }
    Rgbx c = border_color();
    view_->set_background(QColor(c.r, c.g, c.b));
}

void Frame::set_full_screen(bool on) {
    if (on == shell.full_screen) return;
    shell.full_screen = on;
    enable(kCmdToolbar, !on);
    if (on) {
        toolbar_->hide();
        statusBar()->hide();
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
    } else {
        toolbar_->setVisible(shell.settings.toolbar);
        statusBar()->setVisible(shell.settings.statusbar);
        showNormal();
    }
    view_->set_centred(on);
    border_color_apply();
    if (!on && shell.doll_loaded)
        fit_frame_to_doll(tolven::viewport.right - tolven::viewport.left,
                          tolven::viewport.bottom - tolven::viewport.top, true);
}

bool Frame::copy_to_clipboard() {
    if (shell.select_mode) {
        // The marked rectangle belongs to edit mode's selection, which has none to give
        // yet: an empty rectangle copies nothing and ends selection mode.
        shell.select_mode = false;
        check(kCmdSelect, false);
        return false;
    }
    QImage img = offscreen_qimage();
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return false;
    QGuiApplication::clipboard()->setImage(img.copy());
    return true;
}

// ---- window events

void Frame::closeEvent(QCloseEvent* e) {
    if (doll.edit_mode && doll.modified) {
        QString text = QString::fromUtf8(ui(kTextModifiedQuestion))
                           .replace("%s", QString::fromStdString(cp932_to_utf8(shell.shown_name)));
        auto r = QMessageBox::warning(this, "TOLVEN", text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (r == QMessageBox::Cancel || (r == QMessageBox::Yes && !command_save(*this))) {
            e->ignore();
            return;
        }
    }
    closing_ = true;
    doll_unload();
    storage_clear(doll);
    server_.reset();
    e->accept();
}

void Frame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void Frame::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    e->acceptProposedAction();
    // Only the first dropped path is taken.
    shell.cnf_name = urls.front().toLocalFile().toStdString();
    open_dropped(*this);
}

void Frame::changeEvent(QEvent* e) {
    // Losing the activation lets go of any object being dragged.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && shell.doll_loaded)
        View_OnLButtonUp();
    QMainWindow::changeEvent(e);
}

} // namespace tolven::shell
