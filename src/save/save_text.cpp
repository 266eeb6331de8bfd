// What a save tells the user about a file, in English and in Japanese.
#include "save/save.h"

namespace tolven {

namespace {

struct SaveText {
    int32_t code;
    const char* english;
    const char* japanese;
};

const SaveText kTexts[] = {
    {kSaveNotInPlace, "this doll cannot be saved where it was opened; use Save As",
     "このドールは開いた場所に保存できません。名前を付けて保存してください"},
    {kSaveNoTarget, "no file or folder to save into", "保存先がありません"},
    {kSaveFolderNotEmpty, "the folder is not empty", "フォルダが空ではありません"},
    {kSaveNameRefused, "the name leads outside the doll's folder; not written",
     "名前がドールのフォルダの外を指しているため書き込みません"},
    {kSaveWriteFailed, "could not be written", "書き込めませんでした"},
    {kSaveReadBack, "was written but could not be read back", "書き込んだ後に読み込めませんでした"},
    {kSaveSourceMissing, "could not be read to be copied", "コピーするために読み込めませんでした"},
    {kSaveNotAvailable, "saving is not available", "保存できません"},
    {kSaveHeaderless,
     "has no header to keep its new offset; nothing was saved (saving it with a header keeps "
     "its pixels)",
     "ヘッダがないため新しいオフセットを保存できません。何も保存していません(ヘッダを付けて保存す"
     "れば画素は変わりません)"},
    {kSavePictureOffset, "is a picture, which cannot keep a new offset; nothing was saved",
     "画像ファイルのため新しいオフセットを保存できません。何も保存していません"},
    {kSaveSharedOffset,
     "is used by several cels that now need different offsets in it; nothing was saved",
     "複数のセルが異なるオフセットを必要とするため保存できません。何も保存していません"},
    {kSaveCelUpgraded, "was given a header to keep its new offset; its pixels are unchanged",
     "新しいオフセットを保存するためヘッダを付けました(画素は変わりません)"},
};

} // namespace

std::string save_problem_text(const SaveProblem& p, bool english) {
    const char* what = english ? "unknown problem" : "不明なエラー";
    for (const SaveText& t : kTexts)
        if (t.code == p.code) what = english ? t.english : t.japanese;
    std::string text = p.file.empty() ? std::string() : p.file + ": ";
    text += what;
    if (!p.detail.empty()) text += " (" + p.detail + ")";
    return text;
}

} // namespace tolven
