// What the doll information box says of a doll: its playfield, colours and cels, the KiSS/GS
// class they fit, and the extensions it uses.
#pragma once

#include <cstdint>
#include <string>

namespace tolven {

struct Doll;

// The facts the KiSS/GS class is decided from.
struct GsFacts {
    int32_t width = 0, height = 0; // the playfield
    int32_t colours = 0;           // shared palette entries in use
    int32_t cels = 0;              // cels loaded
    bool private_tables = false;   // a palette file has colour tables of its own
    bool rgb_required = false;     // the doll has 32-bit cels
};

// The facts of a loaded doll. Cannot fail.
GsFacts gs_facts(const Doll& d);

// The class, tested in this order: outside the GS classes ("GS規格外"; private tables, 32-bit
// cels, wider than 768, higher than 480, more than 256 colours or 512 cels), "KISS/GS4 (仮)"
// (more than 256 cels), "KISS/GS3 (仮)" (wider than 640 or higher than 400), "KISS/GS2" (more
// than 16 colours or 128 cels), else "KISS/GS1". UTF-8; `english` gives "Outside the GS
// classes" and "(provisional)" for the Japanese words. Cannot fail.
std::string gs_class(const GsFacts& f, bool english = false);

// A script level (times ten, as ScriptTables keeps it) as people write it: "1", "2.1", "4".
std::string fkiss_level_text(int32_t level);

// The text of the doll information box, UTF-8, lines apart by "\n": screen size, colours,
// cels, the class, then the lines of the extensions in use (FKiSS with the level its scripts
// need, true-colour cels without private tables, 256-colour multi-palettes). Cannot fail.
std::string doll_info_text(const Doll& d, bool english = false);

} // namespace tolven
