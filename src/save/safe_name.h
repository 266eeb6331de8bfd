// Names a doll gives its files, made into paths that stay inside the folder being written.
#pragma once

#include <string>
#include <vector>

namespace tolven {

// The components of a doll's file name as a path inside the target folder ("\" and "/" both
// separate, as the reader takes them; empty and "." components are dropped). Empty when the
// name is refused: empty, absolute ("/..." or a drive letter "C:"), holding a ".." component
// or a NUL byte, or a component longer than 255 bytes.
std::vector<std::string> safe_relative_path(const std::string& name);

// The components joined with "/"; empty for an empty list.
std::string join_components(const std::vector<std::string>& parts);

} // namespace tolven
