// The commands of tolven-cli edit: one table of names, argument counts and handlers, applied
// in order to the open doll before it is saved.
//
//   drag X1,Y1:X2,Y2[:...]   the left button down at the first point, moves, up (as play's --drag)
//   group, ungroup, cel, object, dump, render: see edit_layout_commands.h
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "edit/edit_mode.h"

namespace tolven {
struct Stage;
class HeadlessHost;
} // namespace tolven

namespace tolven::cli {

// What a command works on.
struct EditContext {
    Stage& stage;
    HeadlessHost& host;
    uint32_t start_ms = 0; // the virtual clock when the doll was opened
    EditState edit{};      // the cel dialog's display switch, for the run's one doll
};

struct EditCommand {
    const char* name;
    size_t min_args, max_args;
    // Applies the command; false with a message in `error` when it cannot be applied.
    bool (*run)(EditContext& c, const std::vector<std::string>& args, std::string& error);
    const char* usage;
};

// The table; its order is the order usage lists them.
const std::vector<EditCommand>& edit_commands();

struct EditStep {
    const EditCommand* command = nullptr;
    std::vector<std::string> args;
};

// Splits the words after the options into commands: each command's name starts a step and
// the words up to the next command name are its arguments. False with a message for a word
// before any command or a wrong number of arguments.
bool edit_parse(const std::vector<std::string>& words, std::vector<EditStep>& steps,
                std::string& error);

} // namespace tolven::cli
