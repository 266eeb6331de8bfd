#include "shell/menu_table.h"

#include <map>

#include "shell/frame_commands.h"

namespace tolven::shell {

namespace {

constexpr uint8_t G = kMenuGrayed;
constexpr uint8_t C = kMenuCheckable;
constexpr uint8_t R = kMenuRadio | kMenuCheckable;

using enum MenuEnabling;
using S = ShellSettings;

MenuEntry item(Command id, const char* ja, const char* en, uint8_t flags, CommandRun run,
               MenuEnabling enabling = kFixed, bool S::*setting = nullptr) {
    return {kMenuItem, id, ja, en, flags, run, enabling, setting};
}
MenuEntry hidden(Command id, CommandRun run) {
    return {kMenuHidden, id, "", "", 0, run, kFixed, nullptr};
}
MenuEntry sep() {
    return {kMenuSeparator, Command::kNone, "", "", 0};
}
MenuEntry popup(const char* ja, const char* en, uint8_t flags = 0, MenuEnabling enabling = kFixed) {
    return {kMenuPopup, Command::kNone, ja, en, flags, nullptr, enabling, nullptr};
}
MenuEntry end() {
    return {kMenuEnd, Command::kNone, "", "", 0};
}

constexpr Command set(int32_t n) {
    return command_at(Command::kSet0, n);
}
constexpr Command group(int32_t g) {
    return command_at(Command::kGroup0, g);
}
constexpr Command adjust_from(int32_t n) {
    return command_at(Command::kAdjustFrom0, n);
}

// File and Edit.
std::vector<MenuEntry> file_and_edit() {
    using enum Command;
    return {
        // clang-format off
        popup("ファイル(&F)", "&File"),
          item(kOpen, "開く(&O)...\tCtrl+O", "&Open...\tCtrl+O", 0, run_open),
          item(kReload, "再読み込み(&R)\tCtrl+R", "&Reload\tCtrl+R", G, run_reload, kAfterLoad),
          item(kAdd, "追加セットを開く(&D)...", "A&dd...", 0, run_add),
          item(kSave, "上書き保存(&S)\tCtrl+S", "&Save\tCtrl+S", G, run_save, kAfterLoad),
          item(kSaveAs, "名前を付けて保存(&A)...", "Save &as...", G, run_save_as, kAfterLoad),
          item(kSaveAsFolder, "フォルダに保存(&F)...", "Save as &folder...", G, run_save_as_folder, kAfterLoad),
          item(kSaveAsArchive, "書庫に保存(&Z)...", "Save as ar&chive...", G, run_save_as_archive, kAfterLoad),
          sep(),
          popup("ショートカットを作成(&H)", "Create S&hortcut to", G, kAfterLoad),
            item(kShortcutDesktop, "デスクトップ(&D)", "&Desktop", 0, run_shortcut),
            item(kShortcutApplications, "アプリケーションメニュー(&A)", "&Applications menu", 0, run_shortcut),
            item(kShortcutCurrentFolder, "現在のフォルダ(&C)", "&Current folder", 0, run_shortcut),
            item(kShortcutOther, "その他のフォルダ(&O)...", "&Other folders...", 0, run_shortcut),
          end(),
          sep(),
          item(kExit, "TOLVENの終了(&X)", "E&xit TOLVEN", 0, run_exit),
        end(),
        popup("編集(&E)", "&Edit"),
          item(kUndo, "元に戻す(&U)\tCtrl+Z", "&Undo\tCtrl+Z", G, run_undo, kAfterLoad),
          item(kRedo, "やり直し(&R)\tCtrl+Y", "&Redo\tCtrl+Y", G, run_redo, kAfterLoad),
          sep(),
          item(kSelect, "選択(&S)", "&Select", G | C, run_edit, kAfterLoad),
          item(kCopy, "コピー(&C)\tCtrl+C", "&Copy\tCtrl+C", G, run_copy, kAfterLoad),
          item(kPaste, "貼り付け(&P)\tCtrl+V", "&Paste\tCtrl+V", G, nullptr),
          sep(),
          item(kInitialPosition, "初期配置(&I)\tHome", "&Initial position\tHome", G, run_initial_position, kAfterLoad),
          sep(),
          item(kGroup, "グループ化(&G)", "Make &Group", G, run_edit, kInEditMode),
          item(kGroupFixed, "サイズ固定セルをグループ化(&F)", "&Fixed size cell to Group", G, run_edit, kInEditMode),
          item(kUngroup, "グループ化解除(&U)", "&Ungroup", G, run_edit, kInEditMode),
          sep(),
          item(kEditMode, "編集モード(&E)", "&Edit mode", G | C, run_edit, kEditable),
        end(),
        // clang-format on
    };
}

// Set and Color.
std::vector<MenuEntry> set_and_color() {
    using enum Command;
    return {
        // clang-format off
        popup("セット(&S)", "&Set"),
          item(set(0), "セット &0\t0", "Set &0\t0", G | R, run_show_set, kSetUsed),
          item(set(1), "セット &1\t1", "Set &1\t1", G | R, run_show_set, kSetUsed),
          item(set(2), "セット &2\t2", "Set &2\t2", G | R, run_show_set, kSetUsed),
          item(set(3), "セット &3\t3", "Set &3\t3", G | R, run_show_set, kSetUsed),
          item(set(4), "セット &4\t4", "Set &4\t4", G | R, run_show_set, kSetUsed),
          item(set(5), "セット &5\t5", "Set &5\t5", G | R, run_show_set, kSetUsed),
          item(set(6), "セット &6\t6", "Set &6\t6", G | R, run_show_set, kSetUsed),
          item(set(7), "セット &7\t7", "Set &7\t7", G | R, run_show_set, kSetUsed),
          item(set(8), "セット &8\t8", "Set &8\t8", G | R, run_show_set, kSetUsed),
          item(set(9), "セット &9\t9", "Set &9\t9", G | R, run_show_set, kSetUsed),
          sep(),
          item(kNextSet, "次のセット(&N)\t.", "&Next set\t.", G, run_set_switch, kAfterLoad),
          item(kPreviousSet, "前のセット(&P)\t,", "&Previous set\t,", G, run_set_switch, kAfterLoad),
          sep(),
          item(kSetBenchmark, "テスト(&T)", "&Test", G, run_set_switch, kAfterLoad),
        end(),
        popup("カラー(&C)", "&Color"),
          item(group(0), "カラー &0\tShift+0", "Color &0\tShift+0", G | R, run_show_group, kGroupThere),
          item(group(1), "カラー &1\tShift+1", "Color &1\tShift+1", G | R, run_show_group, kGroupThere),
          item(group(2), "カラー &2\tShift+2", "Color &2\tShift+2", G | R, run_show_group, kGroupThere),
          item(group(3), "カラー &3\tShift+3", "Color &3\tShift+3", G | R, run_show_group, kGroupThere),
          item(group(4), "カラー &4\tShift+4", "Color &4\tShift+4", G | R, run_show_group, kGroupThere),
          item(group(5), "カラー &5\tShift+5", "Color &5\tShift+5", G | R, run_show_group, kGroupThere),
          item(group(6), "カラー &6\tShift+6", "Color &6\tShift+6", G | R, run_show_group, kGroupThere),
          item(group(7), "カラー &7\tShift+7", "Color &7\tShift+7", G | R, run_show_group, kGroupThere),
          item(group(8), "カラー &8\tShift+8", "Color &8\tShift+8", G | R, run_show_group, kGroupThere),
          item(group(9), "カラー &9\tShift+9", "Color &9\tShift+9", G | R, run_show_group, kGroupThere),
          sep(),
          item(kNextGroup, "次のカラー(&N)\t>", "&Next color\t>", G, run_set_switch, kAfterLoad),
          item(kPreviousGroup, "前のカラー(&P)\t<", "&Previous color\t<", G, run_set_switch, kAfterLoad),
        end(),
        // clang-format on
    };
}

// View and Help, then the commands without a menu item.
std::vector<MenuEntry> view_and_help() {
    using enum Command;
    return {
        // clang-format off
        popup("表示(&V)", "&View"),
          item(kToolbar, "ツールバー(&T)", "&Toolbar", C | kMenuChecked, run_toolbar, kFixed, &S::toolbar),
          item(kStatusbar, "ステータスバー(&S)", "&Statusbar", C, run_statusbar, kFixed, &S::statusbar),
          item(kAutoScroll, "自動スクロール(&U)", "A&uto Scroll", C | kMenuChecked, run_auto_scroll, kFixed, &S::auto_scroll),
          item(kRawComment, "コメント未加工表示(&R)", "&Raw comment", C, run_raw_comment, kFixed, &S::raw_comment),
          sep(),
          popup("ドキュメント(&D)", "&Document"),
            item(kExtensions, "拡張子の設定(&E)...", "&Extensions...", 0, run_extensions),
          end(),
          sep(),
          popup("オブジェクト位置統一(&A)", "Ad&just Objects"),
            item(kAdjustAll, "全セット(&A)", "&All sets", 0, run_adjust_all),
            sep(),
            item(adjust_from(0), "セット &0", "Set &0", 0, run_adjust_from),
            item(adjust_from(1), "セット &1", "Set &1", 0, run_adjust_from),
            item(adjust_from(2), "セット &2", "Set &2", 0, run_adjust_from),
            item(adjust_from(3), "セット &3", "Set &3", 0, run_adjust_from),
            item(adjust_from(4), "セット &4", "Set &4", 0, run_adjust_from),
            item(adjust_from(5), "セット &5", "Set &5", 0, run_adjust_from),
            item(adjust_from(6), "セット &6", "Set &6", 0, run_adjust_from),
            item(adjust_from(7), "セット &7", "Set &7", 0, run_adjust_from),
            item(adjust_from(8), "セット &8", "Set &8", 0, run_adjust_from),
            item(adjust_from(9), "セット &9", "Set &9", 0, run_adjust_from),
          end(),
          item(kAutoAdjust, "自動補正(&J)", "A&uto adjust", C | kMenuChecked, run_auto_adjust, kFixed, &S::auto_adjust),
          item(kUseMessageWindow, "メモ帳に出力(&N)", "Output to &Notepad", C, run_setting_toggle, kFixed, &S::use_message_window),
          sep(),
          item(kMode256, "&256色", "&256 Color", G | R, run_display_mode, kAfterLoad),
          item(kModeTrue, "Tru&e Color", "Tru&e Color", G | R, run_display_mode, kAfterLoad),
          item(kModeHalf, "透明度&50%", "Transparency &50%", G | R, run_display_mode, kNotTrueOnly),
          sep(),
          item(kFkiss, "イベント拡張(&F)", "&fkiss", C | kMenuChecked, run_setting_toggle, kFixed, &S::fkiss),
          item(kSound, "サウンド(&K)", "Soun&d", C | kMenuChecked, run_sound, kFixed, &S::sound),
          item(kZoomIn, "拡大(&I)\t+", "Zoom &in\t+", 0, run_zoom_in),
          item(kZoomOut, "縮小(&O)\t-", "Zoom &out\t-", 0, run_zoom_out),
          item(kSelfStretch, "自力で伸縮(&L)", "Se&lf stretch", C, run_self_stretch, kFixed, &S::self_stretch),
          item(kSaveSettings, "終了時の設定を保存(&V)", "Sa&ve closing settings", C | kMenuChecked, run_setting_toggle, kFixed, &S::save_settings),
          item(kSaveDir, "終了時のフォルダを保存(&D)", "Save closing &directory", C, run_setting_toggle, kFixed, &S::save_dir),
          item(kFastDrawing, "高速描画(&W)", "Fast dra&wing", C, run_fast_drawing),
          item(kAllowOut, "セルの画面外への移動を許可(&A)", "&Allow cells out of border", C, run_allow_out, kFixed, &S::allow_out_of_border),
          item(kGamma, "ガンマ補正(&G)", "&Gamma correction", C, run_gamma),
          item(kScriptInspector, "スクリプトインスペクタ(&C)...", "S&cript inspector...", G, run_script_inspector, kAfterLoad),
        end(),
        popup("ヘルプ(&H)", "&Help"),
          item(kHelp, "トピックの検索(&H)", "&Help", 0, run_help),
          sep(),
          item(kDollInfo, "データ情報(&I)...\tCtrl+I", "Doll &information...\tCtrl+I", G, run_doll_info, kAfterLoad),
          item(kAbout, "バージョン情報(&A)...", "&About TOLVEN...", 0, run_about),
        end(),
        hidden(kClearHistory, run_clear_history), // inserted before Exit with the recent entries
        hidden(kMinimize, run_minimize),
        hidden(kFullScreen, run_full_screen),
        // clang-format on
    };
}

std::vector<MenuEntry> build() {
    std::vector<MenuEntry> t;
    for (const auto& part : {file_and_edit(), set_and_color(), view_and_help()})
        t.insert(t.end(), part.begin(), part.end());
    return t;
}

} // namespace

const std::vector<MenuEntry>& menu_table() {
    static const std::vector<MenuEntry> table = build();
    return table;
}

const MenuEntry* menu_entry(Command id) {
    static const std::map<Command, const MenuEntry*> rows = [] {
        std::map<Command, const MenuEntry*> m;
        for (const MenuEntry& e : menu_table())
            if (e.kind == kMenuItem || e.kind == kMenuHidden) m[e.id] = &e;
        return m;
    }();
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
}

} // namespace tolven::shell
