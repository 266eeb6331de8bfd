// A small JSON writer for the command-line tool's reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolven::cli {

// Builds one JSON text; commas between members and elements are placed automatically.
class JsonWriter {
  public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view k);
    JsonWriter& value(std::string_view utf8);
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(int64_t v);
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(bool v);
    JsonWriter& null();
    // A doll string: code page 932 bytes shown as UTF-8.
    JsonWriter& doll_string(std::string_view raw);
    const std::string& text() const { return out_; }

  private:
    void separate();
    std::string out_;
    bool need_comma_ = false;
};

} // namespace tolven::cli
