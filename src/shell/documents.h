// The documents that come with a doll: which files count as documents, the list the View
// menu's Document submenu shows, and copying an archive member out for reading.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolven {
struct Doll;
}

namespace tolven::shell {

struct ShellSettings;

// One listed document.
struct DocItem {
    std::string label;    // the menu text before "&" is doubled: "name.ext" or "*name.ext"
    std::string name;     // the file's or member's name (raw bytes, no folder)
    std::string where;    // the folder, or the archive's path
    int32_t location = 0; // the place of its location in the doll's list, 0 the front
    int32_t entry = 0;    // archive members: the entry number, from 1
    bool in_archive = false;
    bool outer = false; // a member of the archive a nested one was extracted from
};

// The text of a name from its last "." on; empty without one.
std::string name_extension(const std::string& name);

// Whether the extension (".txt", or empty) is in a list such as ".cel.kcf.wav.lzh": the list
// holds it, letter case aside, followed by "." or the list's end. The empty extension is in
// every list.
bool extension_in_list(const std::string& ext, const std::string& list);

// With documents_only_included an extension is no document unless it is in
// included_extensions; without, it is no document when it is in excluded_extensions.
bool is_not_document(const std::string& ext, const ShellSettings& s);

// The documents of the doll's configuration location: a folder's files (by name, folders
// skipped), or the members of its archive and of the archives it was extracted from, in
// archive order; none without a location.
std::vector<DocItem> list_documents(Doll& d, const ShellSettings& s);

// Whether the file is read in the document window as text: ".doc", ".cnf", ".bat", ".txt"
// and no extension always; pages, pictures and PDF never; any other file when its first
// bytes are text.
bool opens_as_text(const std::string& ext, std::string_view first_bytes);

// The old rule for text kinds (".doc", ".cnf", ".bat", no extension): their copies get
// carriage return and line feed line ends.
bool copied_with_crlf(const std::string& ext);

// Every line end as carriage return and line feed: a bare line feed gets a carriage return
// before it, a bare carriage return a line feed after it.
std::string with_crlf(std::string_view bytes);

// The largest member copied out of an archive.
inline constexpr int64_t kDocumentCopyMax = int64_t(256) << 20;

// Copies member `item` of its archive to `path` (the line ends made CR LF when `crlf`); false
// when the member cannot be found or read, the copy cannot be written, or the member is
// larger than kDocumentCopyMax (no partial copy is left).
bool copy_member(Doll& d, const DocItem& item, const std::string& path, bool crlf);

} // namespace tolven::shell
