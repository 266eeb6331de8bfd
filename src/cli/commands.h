// The commands of tolven-cli. Each takes the arguments after its name and returns the exit
// status: 0 success, 1 the doll had errors, 2 the input could not be used at all.
#pragma once

namespace tolven::cli {

int cmd_check(int argc, char** argv);
int cmd_dump(int argc, char** argv);
int cmd_list(int argc, char** argv);
int cmd_extract(int argc, char** argv);
int cmd_render(int argc, char** argv);
int cmd_cel(int argc, char** argv);
int cmd_play(int argc, char** argv);
int cmd_edit(int argc, char** argv);
int cmd_thumbnail(int argc, char** argv);

} // namespace tolven::cli
