// Saving in the viewer: Save, Save as and Save as folder through the core's save_doll, the one
// message box that lists the files that could not be written, and the question asked before
// a modified doll is closed or replaced. (command_save and command_save_as are declared with
// the other File commands in opening.h.)
#pragma once

#include <string>

namespace tolven::shell {

class Frame;

// The configuration path for a name chosen in Save as: kept when it ends in ".cnf" (any
// case), otherwise ".cnf" is added ("doll" -> "doll.cnf", "doll.lzh" -> "doll.lzh.cnf"), so
// that what is saved is never taken for an archive or a picture later. Empty stays empty.
std::string save_as_name(const std::string& chosen);

// Save as folder: a chosen folder that is empty or new receives every file the doll uses and
// what changed; the doll is then opened again from there, so that it can be edited. False
// when cancelled or when a file could not be written (listed in a message box).
bool command_save_as_folder(Frame& f);

// Save as archive: the same files packed into one .lzh or .zip file (a name without either
// gets ".lzh"), which replaces a file of that name whole; the doll is then opened again
// from the archive. False when cancelled or when the save failed (listed in a message box).
bool command_save_as_archive(Frame& f);

// Before the doll on show is closed or replaced: when it is modified, asks whether to save it
// (Save, Discard, Cancel). True when the caller may go on: nothing to save, discarded, or
// saved; false on Cancel or when the save failed.
bool confirm_unsaved(Frame& f);

} // namespace tolven::shell
