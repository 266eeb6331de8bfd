// The viewer's help: the Help command, and the Help buttons of the extensions dialog and of
// the cel and object property dialogs, each opening its topic.
#pragma once

class QWidget;

namespace tolven::shell {

enum class HelpTopic {
    contents,   // the Help command: the manual's table of contents
    extensions, // the extensions dialog
    cel,        // the cel property dialog
    object,     // the object property dialog
};

// Shows the help for the topic over the parent window. Never fails: when the manual is not
// installed, a short text of the topic is shown instead.
void show_help(QWidget* parent, HelpTopic topic);

} // namespace tolven::shell
