// Where the reader's messages and the scripts' traces go: the message window and the
// standard streams.
#pragma once

namespace tolven {
struct Doll;
}

namespace tolven::shell {

struct Viewer;

// Installs the outputs of viewer `v` (message window, standard streams) as the doll's
// warning, error and trace sinks. Cannot fail.
void install_message_sinks(Doll& d, Viewer& v);

} // namespace tolven::shell
