// The viewer's questions to its user (message boxes, file and folder dialogs, choices, the
// desktop's opener) as one interface the viewer holds. This base lets the person answer
// through the real dialogs: each call answers "not answered here" (std::nullopt, false) and
// the caller shows its dialog. A test puts an answerer of its own in the viewer's place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QUrl;

namespace tolven::shell {

class ExtensionsDialog;

class Answers {
  public:
    virtual ~Answers() = default;

    // A message box with `text` of kind kBox...: true for OK or Yes.
    virtual std::optional<bool> message_box(const std::string& text, int32_t kind);
    // The Open dialog titled `title` asking for a doll's missing file: the path, empty for
    // Cancel.
    virtual std::optional<std::string> missing_file(const std::string& title);
    // The choice among several configurations: the 1-based item, 0 for Cancel.
    virtual std::optional<int> choose_cnf(const std::vector<std::string>& items);
    // The Save as dialog, starting from `proposed`: the path, empty for Cancel.
    virtual std::optional<std::string> save_file(const std::string& proposed);
    // The Save as folder dialog: the folder, empty for Cancel.
    virtual std::optional<std::string> save_folder();
    // The Save as archive dialog, starting from `proposed`: the path, empty for Cancel.
    virtual std::optional<std::string> save_archive(const std::string& proposed);
    // The question before a modified doll goes: 0 Yes, 1 No, 2 Cancel.
    virtual std::optional<int> unsaved(const std::string& text);
    // The save dialog of Create Shortcut to > Other folders: the path, empty for Cancel.
    virtual std::optional<std::string> shortcut_file(const std::string& proposed);
    // The message window's Save as dialog: the path, empty for Cancel.
    virtual std::optional<std::string> message_file();
    // The desktop's program for a document: true when it was started.
    virtual std::optional<bool> open_document(const QUrl& url);
    // The extensions dialog and the cel and object dialogs: true when the answerer ran the
    // dialog (its result is the answer) instead of the person.
    virtual bool extensions_dialog(ExtensionsDialog& dialog);
    virtual bool property_dialog(QDialog& dialog);
    // Saving the settings, after the new file was written in full and before it replaces
    // the old one: false stands for the write being cut short there.
    virtual bool settings_may_replace();
};

} // namespace tolven::shell
