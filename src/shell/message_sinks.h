// Where the reader's messages go until the message window exists: warnings to the standard
// error stream, errors there and in a message box.
#pragma once

namespace tolven {
struct Doll;
}

namespace tolven::shell {

// Installs the shell's warning, error and trace sinks into the doll. Cannot fail.
void install_message_sinks(Doll& d);

} // namespace tolven::shell
