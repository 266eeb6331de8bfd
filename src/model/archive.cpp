#include "model/archive.h"

#include "model/doll.h"

namespace tolven {

// FIXME: archive reading is not written yet; every archive fails to open.
int archive_open(Doll&, Archive&) { return 2; }
void archive_close(Archive& a) {
    a.path = "closed";
    a.entry_count = 0;
}
void archive_release(Archive& a) {
    if (a.entry_count) archive_close(a);
    a.file = nullptr;
}
bool archive_reopen(Archive&) { return false; }
bool archive_ensure_open(Doll&) { return false; }
ArchiveEntry* archive_entry(Archive&, int) { return nullptr; }
int archive_select(Archive&, int) { return -1; }
int archive_select_name(Archive&, const char*, const char*) { return -1; }
int member_getc() { return -1; }
size_t member_read(void*, size_t) { return 0; }
int member_seek(long, int) { return -1; }
long member_tell() { return 0; }
long member_size() { return -1; }

} // namespace tolven
