#include "shell/menu_table.h"

namespace tolven::shell {

namespace {

constexpr uint8_t G = kMenuGrayed;
constexpr uint8_t C = kMenuCheckable;
constexpr uint8_t R = kMenuRadio | kMenuCheckable;

MenuEntry item(int32_t id, const char* ja, const char* en, uint8_t flags = 0) {
    return {kMenuItem, id, ja, en, flags};
}
MenuEntry sep() {
    return {kMenuSeparator, 0, "", "", 0};
}
MenuEntry popup(const char* ja, const char* en, uint8_t flags = 0) {
    return {kMenuPopup, 0, ja, en, flags};
}
MenuEntry end() {
    return {kMenuEnd, 0, "", "", 0};
}

std::vector<MenuEntry> build() {
    std::vector<MenuEntry> t = {
        // clang-format off
        popup("ファイル(&F)", "&File"),
          item(100, "開く(&O)...\tCtrl+O", "&Open...\tCtrl+O"),
          item(101, "再読み込み(&R)\tCtrl+R", "&Reload\tCtrl+R", G),
          item(102, "追加セットを開く(&D)...", "A&dd..."),
          item(103, "上書き保存(&S)\tCtrl+S", "&Save\tCtrl+S", G),
          item(104, "名前を付けて保存(&A)...", "Save &as...", G),
          sep(),
          popup("ショートカットを作成(&H)", "Create S&hortcut to", G),
            item(105, "デスクトップ(&D)", "&Desktop"),
            item(106, "TOLVENのフォルダ(&E)", "TOLVEN(&Exe)'s folder"),
            item(107, "現在のフォルダ(&C)", "&Current folder"),
            item(108, "その他のフォルダ(&O)...", "&Other folders..."),
          end(),
          sep(),
          item(110, "TOLVENの終了(&X)", "E&xit TOLVEN"),
        end(),
        popup("編集(&E)", "&Edit"),
          item(111, "元に戻す(&U)\tCtrl+Z", "&Undo\tCtrl+Z", G),
          item(112, "やり直し(&R)\tCtrl+Y", "&Redo\tCtrl+Y", G),
          sep(),
          item(113, "選択(&S)", "&Select", G | C),
          item(114, "コピー(&C)\tCtrl+C", "&Copy\tCtrl+C", G),
          item(115, "貼り付け(&P)\tCtrl+V", "&Paste\tCtrl+V", G),
          sep(),
          item(116, "初期配置(&I)\tHome", "&Initial position\tHome", G),
          sep(),
          item(117, "グループ化(&G)", "Make &Group", G),
          item(118, "サイズ固定セルをグループ化(&F)", "&Fixed size cell to Group", G),
          item(119, "グループ化解除(&U)", "&Ungroup", G),
          sep(),
          item(169, "編集モード(&E)", "&Edit mode", G | C),
        end(),
        popup("セット(&S)", "&Set"),
          item(120, "セット &0\t0", "Set &0\t0", G | R),
          item(121, "セット &1\t1", "Set &1\t1", G | R),
          item(122, "セット &2\t2", "Set &2\t2", G | R),
          item(123, "セット &3\t3", "Set &3\t3", G | R),
          item(124, "セット &4\t4", "Set &4\t4", G | R),
          item(125, "セット &5\t5", "Set &5\t5", G | R),
          item(126, "セット &6\t6", "Set &6\t6", G | R),
          item(127, "セット &7\t7", "Set &7\t7", G | R),
          item(128, "セット &8\t8", "Set &8\t8", G | R),
          item(129, "セット &9\t9", "Set &9\t9", G | R),
          sep(),
          item(131, "次のセット(&N)\t.", "&Next set\t.", G),
          item(132, "前のセット(&P)\t,", "&Previous set\t,", G),
          sep(),
          item(130, "テスト(&T)", "&Test", G),
        end(),
        popup("カラー(&C)", "&Color"),
          item(140, "カラー &0\tShift+0", "Color &0\tShift+0", G | R),
          item(141, "カラー &1\tShift+1", "Color &1\tShift+1", G | R),
          item(142, "カラー &2\tShift+2", "Color &2\tShift+2", G | R),
          item(143, "カラー &3\tShift+3", "Color &3\tShift+3", G | R),
          item(144, "カラー &4\tShift+4", "Color &4\tShift+4", G | R),
          item(145, "カラー &5\tShift+5", "Color &5\tShift+5", G | R),
          item(146, "カラー &6\tShift+6", "Color &6\tShift+6", G | R),
          item(147, "カラー &7\tShift+7", "Color &7\tShift+7", G | R),
          item(148, "カラー &8\tShift+8", "Color &8\tShift+8", G | R),
          item(149, "カラー &9\tShift+9", "Color &9\tShift+9", G | R),
          sep(),
          item(133, "次のカラー(&N)\t>", "&Next color\t>", G),
          item(134, "前のカラー(&P)\t<", "&Previous color\t<", G),
        end(),
        popup("表示(&V)", "&View"),
          item(150, "ツールバー(&T)", "&Toolbar", C | kMenuChecked),
          item(168, "ステータスバー(&S)", "&Statusbar", C),
          item(151, "自動スクロール(&U)", "A&uto Scroll", C | kMenuChecked),
          item(152, "コメント未加工表示(&R)", "&Raw comment", C),
          sep(),
          popup("ドキュメント(&D)", "&Document"),
            item(165, "拡張子の設定(&E)...", "&Extensions..."),
          end(),
          sep(),
          popup("オブジェクト位置統一(&A)", "Ad&just Objects"),
            item(153, "全セット(&A)", "&All sets"),
            sep(),
            item(190, "セット &0", "Set &0"),
            item(191, "セット &1", "Set &1"),
            item(192, "セット &2", "Set &2"),
            item(193, "セット &3", "Set &3"),
            item(194, "セット &4", "Set &4"),
            item(195, "セット &5", "Set &5"),
            item(196, "セット &6", "Set &6"),
            item(197, "セット &7", "Set &7"),
            item(198, "セット &8", "Set &8"),
            item(199, "セット &9", "Set &9"),
          end(),
          item(166, "自動補正(&J)", "A&uto adjust", C | kMenuChecked),
          item(154, "メモ帳に出力(&N)", "Output to &Notepad", C),
          sep(),
          item(155, "&256色", "&256 Color", G | R),
          item(156, "Tru&e Color", "Tru&e Color", G | R),
          item(157, "透明度&50%", "Transparency &50%", G | R),
          sep(),
          item(158, "イベント拡張(&F)", "&fkiss", C | kMenuChecked),
          item(159, "拡大(&I)\t+", "Zoom &in\t+"),
          item(160, "縮小(&O)\t-", "Zoon &out\t-"),
          item(161, "自力で伸縮(&L)", "Se&lf stretch", C),
          item(162, "終了時の設定を保存(&V)", "Sa&ve closing settings", C | kMenuChecked),
          item(163, "終了時のフォルダを保存(&D)", "Save closing &directory", C),
          item(164, "MMXを使う(&M)", "Use &MMX", C),
          item(167, "セルの画面外への移動を許可(&A)", "&Allow cells out of border", C),
          item(172, "ガンマ補正(&G)", "&Gamma correction", C),
        end(),
        popup("ヘルプ(&H)", "&Help"),
          item(170, "トピックの検索(&H)", "&Help"),
          sep(),
          item(173, "データ情報(&I)...\tCtrl+I", "Doll &information...\tCtrl+I", G),
          item(171, "バージョン情報(&A)...", "&About TOLVEN..."),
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
