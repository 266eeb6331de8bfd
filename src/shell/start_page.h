// The start page: what the view shows while no doll is open. It offers to open a doll, says
// that one can be dropped on the window, opens the sample doll, and lists the recent dolls.
#pragma once

#include <string>

namespace tolven::shell {

class Frame;

// The sample doll's configuration: the installed copy, else the one in the source tree, else
// one beside the program (../share/tolven/sample); empty when none is there.
std::string sample_doll_path();

// Puts the start page over the frame's view (shown until a doll is on show). Cannot fail.
void start_page_install(Frame& f);

// Shows the page when no doll is on show (no name on show), hides it otherwise, and renews
// its recent dolls from shell.recent. Cannot fail; without a page nothing happens.
void start_page_sync(Frame& f);

} // namespace tolven::shell
