// The View menu's Document submenu and opening a listed document: text documents in the
// document window, others with the desktop's program for them (from a copy in the private
// temporary folder for archive members).
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "shell/ui_text.h"

class QUrl;

namespace tolven::shell {

class Frame;
class DocumentWindow;

// Document items are the commands kFirstDocument, kFirstDocument + 1, ...
inline constexpr int32_t kFirstDocument = 10000;

// Refills the Document submenu from the doll's configuration location: the documents ("&"
// doubled; a new column where the screen's height is used up), a line, Extensions... .
void doc_menu_rebuild(Frame& f);

// Forgets the listed documents of an earlier frame (a new frame lists none yet).
void doc_forget();

// The number of listed documents.
int32_t doc_count();

// Opens listed document `n` (from 0). Closes the document shown before; false when nothing
// was opened (a trace says why, or an error box when no program takes it).
bool doc_open(Frame& f, int32_t n);

// Closes the document window and deletes the temporary copy of the last archive member.
void doc_viewer_close();

// The document window, or none while no text document is open.
DocumentWindow* document_window();

// Hands a document that is not read as text to the desktop; QDesktopServices::openUrl
// unless a test put a recorder here.
extern std::function<bool(const QUrl&)> document_opener;

inline constexpr UiText kTextNoProgram = {
    "拡張子%sに関連付けられたアプリケーション\"%s\"を起動できませんでした。"
    "デスクトップの関連付けの設定を確認してください。",
    "Couldn't execute application \"%s\" associated with \"%s\". Confirm the association in "
    "the desktop's settings."};

} // namespace tolven::shell
