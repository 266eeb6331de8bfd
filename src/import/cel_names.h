// Names of the files a picture's cels and palette will be saved as.
#pragma once

#include <string>
#include <string_view>

namespace tolven {

struct Doll;

// The picture's file name without its folder (either separator).
std::string_view picture_base_name(std::string_view path);

// The palette file's name: the picture's name cut at its first "." and at 8 characters,
// then ".kcf" (portrait.bmp gives portrait.kcf).
std::string palette_name_for(std::string_view picture_path);

// The names of one picture's cut cels: the picture's name cut at its first "." or at 5
// characters, two letters, ".cel" (portrAA.cel, portrAB.cel, ...). The first letter runs
// through "ABCDEFGHIJKLMNOPQRSTUVWXYZ_23456789ABCDEFG", the second through A-Z.
struct CelNamer {
    std::string stem;
    int first = 0, second = 0;
};
CelNamer cel_namer(std::string_view picture_path);

// The next name no cel of the doll has (letter case ignored); false when the letters ran out.
bool next_cel_name(const Doll& d, CelNamer& namer, std::string& name);

// Whether a cel of the doll has this name, ASCII case ignored.
bool cel_name_taken(const Doll& d, std::string_view name);

// The name with one character inserted before its extension (portrAA.cel, '_' gives
// portrAA_.cel); at the end when it has none.
std::string insert_before_extension(const std::string& name, char c);

// The smallest object number not yet used by the doll.
int32_t free_object_number(const Doll& d);

} // namespace tolven
