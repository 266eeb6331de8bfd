// Private temporary folders left behind by runs that ended without removing theirs (killed,
// crashed, lost power): each folder records the process that owns it, and a later run of this
// user removes the folders whose owner is gone.
#pragma once

#include <string>

namespace tolven {

// The name of the record inside a private folder: "PID START\n", START being the process's
// start time in clock ticks since boot (so that a reused process number is not mistaken for
// the owner). Written by private_temp_dir.
inline constexpr const char* kTempOwnerFile = "owner";

// Writes the record of the calling process into `folder` (ending in "/"). False when it
// could not be written.
bool temp_owner_record(const std::string& folder);

// True while the process that wrote `folder`'s record runs; true too when the record is
// missing or unreadable (a folder being made, or by an older version: not ours to judge).
bool temp_owner_alive(const std::string& folder);

// How long a folder without a record counts as being made by a run that has yet to write it.
inline constexpr long kTempRecordGraceSeconds = 60;

// Removes from `parent` ($TMPDIR, else /tmp, when empty) every "tolven-XXXXXX" folder that
// is a real folder (not a link) of this user, not this run's, whose owner is gone, or which
// has no record and was last changed more than kTempRecordGraceSeconds ago. Returns how many
// were removed. Never fails.
int temp_sweep_stale(const std::string& parent = {});

} // namespace tolven
