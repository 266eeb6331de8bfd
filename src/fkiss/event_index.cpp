#include "fkiss/event_index.h"

#include "fkiss/keywords.h"

namespace tolven {

namespace {

// Where a handler is filed: number events under their number, pointer events under their
// cel or object, the rest under 0.
uintptr_t target_of(const FkissEvent& ev) {
    switch (ev.code) {
    case kEvAlarm:
    case kEvCol:
    case kEvSet:
        return ev.target_kind == kArgNumber ? static_cast<uint32_t>(ev.target_number) : 0;
    case kEvPress:
    case kEvRelease:
    case kEvCatch:
    case kEvDrop:
    case kEvFixCatch:
    case kEvFixDrop:
    case kEvUnfix:
        return reinterpret_cast<uintptr_t>(ev.target_ptr);
    default:
        return 0;
    }
}

void rebuild(EventIndex& index, const Doll& d) {
    index.buckets.clear();
    uint32_t order = 0;
    for (FkissEvent* ev = d.event_list; ev; ev = ev->next)
        index.buckets[EventIndex::Key{ev->code, target_of(*ev)}].emplace_back(order++, ev);
    index.revision = d.script_revision;
}

} // namespace

const std::vector<EventIndex::Entry>& event_handlers(EventIndex& index, const Doll& d, int32_t code,
                                                     uintptr_t target) {
    static const std::vector<EventIndex::Entry> kNone;
    if (index.revision != d.script_revision) rebuild(index, d);
    auto it = index.buckets.find(EventIndex::Key{code, target});
    return it == index.buckets.end() ? kNone : it->second;
}

} // namespace tolven
