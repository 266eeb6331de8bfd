#include "model/core_text.h"

#include <iterator>

namespace tolven {

namespace {

struct Row {
    CoreText id;
    const char* ja;
    const char* en;
};

constexpr Row kRows[] = {
    {CoreText::kOffscreenFailed, "オフスクリーンの作成に失敗しました。",
     "The offscreen image could not be made."},
    {CoreText::kOpenAddressQuestion, "このアドレスをWebブラウザで開きますか？\n",
     "Open this address in your web browser?\n"},
    {CoreText::kPopupObject, "オブジェクト #%d", "Object #%d"},
    {CoreText::kGsOutside, "GS規格外", "Outside the GS classes"},
    {CoreText::kGsFourProvisional, "KISS/GS4 (仮)", "KISS/GS4 (provisional)"},
    {CoreText::kGsThreeProvisional, "KISS/GS3 (仮)", "KISS/GS3 (provisional)"},
    {CoreText::kInfoHead, "画面サイズ: %d x %d\n色数: %d\nセル数: %d\n",
     "Screen size: %d x %d\nColors: %d\nCels: %d\n"},
    {CoreText::kInfoFkiss, "イベント拡張使用\n", "Uses FKiSS events\n"},
    {CoreText::kInfoFkissLevel, "FKiSSレベル: ", "FKiSS level: "},
    {CoreText::kInfoTrueColor, "True Color セル使用\n", "Uses True Color cels\n"},
    {CoreText::kInfoMultiPalette, "256色マルチパレット使用\n", "Uses 256-color multi-palettes\n"},
};

} // namespace

const char* core_text(CoreText id, bool english) {
    for (const Row& r : kRows)
        if (r.id == id) return english ? r.en : r.ja;
    return "";
}

} // namespace tolven
