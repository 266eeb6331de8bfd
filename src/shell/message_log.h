// The text collected for the message window: traces and errors are handed on at once,
// warnings wait until 1024 bytes are waiting (or a load ends); what was shown is bounded to
// the last 1 MiB, with a note at the top once something was cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolven::shell {

enum class MessageKind { trace, warning, error };

struct MessageLog {
    std::string waiting; // collected, not handed on yet
    std::string shown;   // what the window holds (without the note)
    bool cut = false;    // the front of `shown` was dropped
};

inline constexpr size_t kWarningBatch = 1024;
inline constexpr size_t kShownMax = size_t(1) << 20;
// When the bound is passed the front is cut to this size, so that not every later message
// has to rewrite the whole window.
inline constexpr size_t kShownAfterCut = kShownMax - kShownMax / 4;

// Collects `text`; true when the waiting text is to be handed on now.
bool message_collect(MessageLog& log, MessageKind kind, std::string_view text);

// Moves the waiting text to `shown` and answers it; when `shown` passed kShownMax its front
// is cut at a line end to about kShownAfterCut and `*rewritten` is set (the whole window's
// text must be set again then).
std::string message_take(MessageLog& log, bool* rewritten);

// The note at the top of a cut text, in the language of the interface.
const char* message_cut_note(bool english);

} // namespace tolven::shell
