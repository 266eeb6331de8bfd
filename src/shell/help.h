// The viewer's help: the Help command, and the Help buttons of the extensions dialog and of
// the cel and object property dialogs, each opening its topic.
#pragma once

#include <QString>

class QWidget;

namespace tolven::shell {

class HelpWindow;
struct Viewer;

enum class HelpTopic {
    contents,   // the Help command: the manual's table of contents
    extensions, // the extensions dialog
    cel,        // the cel property dialog
    object,     // the object property dialog
};

// Shows the help for the topic in the viewer's help window, over the parent window. Never
// fails: when the manual is not installed, a short text of the topic is shown instead.
void show_help(Viewer& v, QWidget* parent, HelpTopic topic);

// The page of the manual for a topic: a file name with the topic's "#anchor".
QString help_page(HelpTopic topic);

// The folder of the manual's pages in one language: beside the installed program
// (PREFIX/share/tolven/help/LANG), the install prefix it was built for, or the source tree it
// was built from, whichever holds the pages first. Empty when none does.
QString help_folder(bool english);

// The viewer's help window once shown and not yet destroyed, or none.
HelpWindow* help_window(const Viewer& v);

// Closes and destroys the viewer's help window, if there is one (at the frame's end).
void close_help(Viewer& v);

} // namespace tolven::shell
