#include "fkiss/event_index.h"

#include "fkiss/keywords.h"

namespace tolven {

namespace {

// Where a handler is filed: number events under their number, pointer events under their
// cel or object, the rest under 0.
uintptr_t target_of(const FkissEvent& ev) {
    if (fkiss_is_number_event(ev.code))
        return arg_is_number(ev.target) ? static_cast<uint32_t>(arg_number(ev.target)) : 0;
    if (fkiss_is_pointer_event(ev.code)) {
        if (Cel* c = arg_cel(ev.target)) return reinterpret_cast<uintptr_t>(c);
        return reinterpret_cast<uintptr_t>(arg_object(ev.target));
    }
    return 0;
}

void rebuild(EventIndex& index, const Doll& d) {
    index.buckets.clear();
    uint32_t order = 0;
    for (const auto& ev : d.events)
        index.buckets[EventIndex::Key{ev->code, target_of(*ev)}].emplace_back(order++, ev.get());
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
