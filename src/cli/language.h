// The language of tolven-cli's numbered messages: the locale's, unless --lang says otherwise.
#pragma once

namespace tolven::cli {

// True when messages are to be English: Japanese only for a Japanese locale (LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty) or after --lang ja.
bool english_messages();

// Takes every "--lang ja|en" (or "--lang=ja|en") out of argv, shifting the rest down, and
// sets the language from the last one. Returns the new argc, or -1 (with a message on stderr)
// when --lang lacks its value or names another language.
int take_language_option(int argc, char** argv);

} // namespace tolven::cli
