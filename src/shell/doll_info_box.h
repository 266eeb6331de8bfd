// The Doll information command: what the doll is made of and which KiSS/GS class it fits,
// said by the desktop mascot when one takes it, else shown in a message box.
#pragma once

namespace tolven::shell {

class Frame;

// Tells the mascot (through the stage's host), or shows a box captioned "データ情報" /
// "Doll information" with the information icon, owned by the frame. Does nothing before a doll
// is loaded.
void doll_info_show(Frame& frame);

} // namespace tolven::shell
