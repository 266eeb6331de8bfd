// The Open dialog that asks the user where a doll's missing file is: its title and filters
// say which file and which kind of file is wanted.
#pragma once

#include <string>

namespace tolven::shell {

// The dialog's title for the missing `name` (UTF-8): "NAMEが見つかりません" or "NAME not found".
std::string missing_file_title(const std::string& name, bool english);

// The dialog's filters, ";;"-separated: first the missing file's own kind (cels for a .cel,
// palettes for a .kcf, ...; the name's extension for any other), then the archives that can
// hold it, then all files.
std::string missing_file_filter(const std::string& name, bool english);

// True when the chosen file is an archive to search (.lzh, .lha or .zip, letter case ignored);
// any other file stands for the folder it lies in.
bool chosen_file_is_archive(const std::string& path);

} // namespace tolven::shell
