// The commands of tolven-cli. Each takes the arguments after its name and returns the exit
// status: 0 success, 1 the doll had errors, 2 the input could not be used at all.
#pragma once

#include <cstdio>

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

// Each command's usage with every option it takes: printed to stdout by
// "tolven-cli COMMAND --help" and by "tolven-cli --help", to stderr after a wrong command line.
void check_usage(FILE* out);
void dump_usage(FILE* out);
void list_usage(FILE* out);
void extract_usage(FILE* out);
void render_usage(FILE* out);
void cel_usage(FILE* out);
void play_usage(FILE* out);
void edit_usage(FILE* out);
void thumbnail_usage(FILE* out);

} // namespace tolven::cli
