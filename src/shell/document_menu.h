// The View menu's Document submenu and opening a listed document: text documents in the
// document window, others with the desktop's program for them (from a copy in the private
// temporary folder for archive members).
#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "shell/documents.h"
#include "shell/ui_text.h"

class QAction;

namespace tolven::shell {

class Frame;
class DocumentWindow;

// The frame's Document submenu and the document open from it.
struct DocumentMenuState {
    DocumentMenuState();
    ~DocumentMenuState();
    std::vector<DocItem> items;
    // The items of the submenu (they go with the frame that owns the menu).
    std::vector<QPointer<QAction>> actions;
    QPointer<QAction> more; // "More documents...", when the submenu does not show them all
    std::unique_ptr<DocumentWindow> window;
    std::string temp_path; // the copy of the archive member opened last
    std::string temp_dir;  // the folder for such copies, made on first use
};

// Document items are the commands kFirstDocument, kFirstDocument + 1, ...
inline constexpr int32_t kFirstDocument = 10000;

// The most documents the submenu shows; with more, "More documents..." lists them all.
inline constexpr int32_t kShownDocuments = 300;

// Refills the Document submenu from the doll's configuration location: the first
// kShownDocuments documents ("&" doubled; a new column where the screen's height is used up),
// "More documents..." when there are more, a line, Extensions... . The menu's size, and the
// time to build it, stay bounded whatever the number of documents.
void doc_menu_rebuild(Frame& f);

// The number of listed documents.
int32_t doc_count(const Frame& f);

// Opens listed document `n` (from 0). Closes the document shown before; false when nothing
// was opened (a trace says why, or an error box when no program takes it).
bool doc_open(Frame& f, int32_t n);

// Closes the document window and deletes the temporary copy of the last archive member.
void doc_viewer_close(Frame& f);

// The document window, or none while no text document is open.
DocumentWindow* document_window(const Frame& f);

inline constexpr UiText kTextMoreDocuments = {"その他のドキュメント(&M)...", "&More documents..."};

inline constexpr UiText kTextNoProgram = {
    "拡張子%sに関連付けられたアプリケーション\"%s\"を起動できませんでした。"
    "デスクトップの関連付けの設定を確認してください。",
    "Couldn't execute application \"%s\" associated with \"%s\". Confirm the association in "
    "the desktop's settings."};

} // namespace tolven::shell
