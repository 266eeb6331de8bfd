// The crash log: on a fatal signal, a text file with the signal, the faulting address and one
// line per stack frame (address, module file name and offset in it) is written beside the
// program (its path with the extension ".LOG"), or into the user's state folder when the
// program's folder is not writable. Then the signal takes its default course.
#pragma once

#include <string>

namespace tolven::shell {

// Chooses the log path and installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT (each removes itself when it runs). Cannot fail; without a writable place the
// handler writes nothing.
void crash_log_install();

// The path the log goes to (empty before crash_log_install or without a writable place).
const std::string& crash_log_path();

// The program's path with its extension replaced by ".LOG" (appended without one).
std::string log_path_for(const std::string& program);

} // namespace tolven::shell
