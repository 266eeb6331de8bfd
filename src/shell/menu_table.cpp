#include "shell/menu_table.h"

namespace tolven::shell {

namespace {

constexpr uint8_t G = kMenuGrayed;
constexpr uint8_t C = kMenuCheckable;
constexpr uint8_t R = kMenuRadio | kMenuCheckable;

MenuEntry item(Command id, const char* ja, const char* en, uint8_t flags = 0) {
    return {kMenuItem, id, ja, en, flags};
}
MenuEntry sep() {
    return {kMenuSeparator, Command::kNone, "", "", 0};
}
MenuEntry popup(const char* ja, const char* en, uint8_t flags = 0) {
    return {kMenuPopup, Command::kNone, ja, en, flags};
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

std::vector<MenuEntry> build() {
    using enum Command;
    std::vector<MenuEntry> t = {
        // clang-format off
        popup("ファイル(&F)", "&File"),
          item(kOpen, "開く(&O)...\tCtrl+O", "&Open...\tCtrl+O"),
          item(kReload, "再読み込み(&R)\tCtrl+R", "&Reload\tCtrl+R", G),
          item(kAdd, "追加セットを開く(&D)...", "A&dd..."),
          item(kSave, "上書き保存(&S)\tCtrl+S", "&Save\tCtrl+S", G),
          item(kSaveAs, "名前を付けて保存(&A)...", "Save &as...", G),
          item(kSaveAsFolder, "フォルダに保存(&F)...", "Save as &folder...", G),
          sep(),
          popup("ショートカットを作成(&H)", "Create S&hortcut to", G),
            item(kShortcutDesktop, "デスクトップ(&D)", "&Desktop"),
            item(kShortcutProgramFolder, "TOLVENのフォルダ(&E)", "TOLVEN(&Exe)'s folder"),
            item(kShortcutCurrentFolder, "現在のフォルダ(&C)", "&Current folder"),
            item(kShortcutOther, "その他のフォルダ(&O)...", "&Other folders..."),
          end(),
          sep(),
          item(kExit, "TOLVENの終了(&X)", "E&xit TOLVEN"),
        end(),
        popup("編集(&E)", "&Edit"),
          item(kUndo, "元に戻す(&U)\tCtrl+Z", "&Undo\tCtrl+Z", G),
          item(kRedo, "やり直し(&R)\tCtrl+Y", "&Redo\tCtrl+Y", G),
          sep(),
          item(kSelect, "選択(&S)", "&Select", G | C),
          item(kCopy, "コピー(&C)\tCtrl+C", "&Copy\tCtrl+C", G),
          item(kPaste, "貼り付け(&P)\tCtrl+V", "&Paste\tCtrl+V", G),
          sep(),
          item(kInitialPosition, "初期配置(&I)\tHome", "&Initial position\tHome", G),
          sep(),
          item(kGroup, "グループ化(&G)", "Make &Group", G),
          item(kGroupFixed, "サイズ固定セルをグループ化(&F)", "&Fixed size cell to Group", G),
          item(kUngroup, "グループ化解除(&U)", "&Ungroup", G),
          sep(),
          item(kEditMode, "編集モード(&E)", "&Edit mode", G | C),
        end(),
        popup("セット(&S)", "&Set"),
          item(set(0), "セット &0\t0", "Set &0\t0", G | R),
          item(set(1), "セット &1\t1", "Set &1\t1", G | R),
          item(set(2), "セット &2\t2", "Set &2\t2", G | R),
          item(set(3), "セット &3\t3", "Set &3\t3", G | R),
          item(set(4), "セット &4\t4", "Set &4\t4", G | R),
          item(set(5), "セット &5\t5", "Set &5\t5", G | R),
          item(set(6), "セット &6\t6", "Set &6\t6", G | R),
          item(set(7), "セット &7\t7", "Set &7\t7", G | R),
          item(set(8), "セット &8\t8", "Set &8\t8", G | R),
          item(set(9), "セット &9\t9", "Set &9\t9", G | R),
          sep(),
          item(kNextSet, "次のセット(&N)\t.", "&Next set\t.", G),
          item(kPreviousSet, "前のセット(&P)\t,", "&Previous set\t,", G),
          sep(),
          item(kSetBenchmark, "テスト(&T)", "&Test", G),
        end(),
        popup("カラー(&C)", "&Color"),
          item(group(0), "カラー &0\tShift+0", "Color &0\tShift+0", G | R),
          item(group(1), "カラー &1\tShift+1", "Color &1\tShift+1", G | R),
          item(group(2), "カラー &2\tShift+2", "Color &2\tShift+2", G | R),
          item(group(3), "カラー &3\tShift+3", "Color &3\tShift+3", G | R),
          item(group(4), "カラー &4\tShift+4", "Color &4\tShift+4", G | R),
          item(group(5), "カラー &5\tShift+5", "Color &5\tShift+5", G | R),
          item(group(6), "カラー &6\tShift+6", "Color &6\tShift+6", G | R),
          item(group(7), "カラー &7\tShift+7", "Color &7\tShift+7", G | R),
          item(group(8), "カラー &8\tShift+8", "Color &8\tShift+8", G | R),
          item(group(9), "カラー &9\tShift+9", "Color &9\tShift+9", G | R),
          sep(),
          item(kNextGroup, "次のカラー(&N)\t>", "&Next color\t>", G),
          item(kPreviousGroup, "前のカラー(&P)\t<", "&Previous color\t<", G),
        end(),
        popup("表示(&V)", "&View"),
          item(kToolbar, "ツールバー(&T)", "&Toolbar", C | kMenuChecked),
          item(kStatusbar, "ステータスバー(&S)", "&Statusbar", C),
          item(kAutoScroll, "自動スクロール(&U)", "A&uto Scroll", C | kMenuChecked),
          item(kRawComment, "コメント未加工表示(&R)", "&Raw comment", C),
          sep(),
          popup("ドキュメント(&D)", "&Document"),
            item(kExtensions, "拡張子の設定(&E)...", "&Extensions..."),
          end(),
          sep(),
          popup("オブジェクト位置統一(&A)", "Ad&just Objects"),
            item(kAdjustAll, "全セット(&A)", "&All sets"),
            sep(),
            item(adjust_from(0), "セット &0", "Set &0"),
            item(adjust_from(1), "セット &1", "Set &1"),
            item(adjust_from(2), "セット &2", "Set &2"),
            item(adjust_from(3), "セット &3", "Set &3"),
            item(adjust_from(4), "セット &4", "Set &4"),
            item(adjust_from(5), "セット &5", "Set &5"),
            item(adjust_from(6), "セット &6", "Set &6"),
            item(adjust_from(7), "セット &7", "Set &7"),
            item(adjust_from(8), "セット &8", "Set &8"),
            item(adjust_from(9), "セット &9", "Set &9"),
          end(),
          item(kAutoAdjust, "自動補正(&J)", "A&uto adjust", C | kMenuChecked),
          item(kUseMessageWindow, "メモ帳に出力(&N)", "Output to &Notepad", C),
          sep(),
          item(kMode256, "&256色", "&256 Color", G | R),
          item(kModeTrue, "Tru&e Color", "Tru&e Color", G | R),
          item(kModeHalf, "透明度&50%", "Transparency &50%", G | R),
          sep(),
          item(kFkiss, "イベント拡張(&F)", "&fkiss", C | kMenuChecked),
          item(kSound, "サウンド(&K)", "Soun&d", C | kMenuChecked),
          item(kZoomIn, "拡大(&I)\t+", "Zoom &in\t+"),
          item(kZoomOut, "縮小(&O)\t-", "Zoom &out\t-"),
          item(kSelfStretch, "自力で伸縮(&L)", "Se&lf stretch", C),
          item(kSaveSettings, "終了時の設定を保存(&V)", "Sa&ve closing settings", C | kMenuChecked),
          item(kSaveDir, "終了時のフォルダを保存(&D)", "Save closing &directory", C),
          item(kFastDrawing, "高速描画(&W)", "Fast dra&wing", C),
          item(kAllowOut, "セルの画面外への移動を許可(&A)", "&Allow cells out of border", C),
          item(kGamma, "ガンマ補正(&G)", "&Gamma correction", C),
        end(),
        popup("ヘルプ(&H)", "&Help"),
          item(kHelp, "トピックの検索(&H)", "&Help"),
          sep(),
          item(kDollInfo, "データ情報(&I)...\tCtrl+I", "Doll &information...\tCtrl+I", G),
          item(kAbout, "バージョン情報(&A)...", "&About TOLVEN..."),
        end(),
        // clang-format on
    };
    return t;
}

} // namespace

const std::vector<MenuEntry>& menu_table() {
    static const std::vector<MenuEntry> table = build();
    return table;
}

} // namespace tolven::shell
