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
        if (arg_is_number(ev.target)) return group_key(arg_number(ev.target));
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
    index.labels.clear();
    index.named_labels.clear();
    for (const auto& [key, list] : index.buckets) {
        if (key.code != kEvLabel) continue;
        const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(key.target));
        std::vector<const std::vector<EventIndex::Entry>*>* table = nullptr;
        size_t at = 0;
        if (n >= 0 && n < kDirectLabels) {
            table = &index.labels;
            at = static_cast<size_t>(n);
        } else if (n >= kScriptNameBase) {
            table = &index.named_labels;
            at = static_cast<size_t>(n - kScriptNameBase);
        }
        // Names are numbered in turn, so the array stays as long as the doll's names.
        if (!table || at >= (1u << 20)) continue;
        if (table->size() <= at) table->resize(at + 1, nullptr);
        (*table)[at] = &list;
    }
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

const std::vector<EventIndex::Entry>& label_handlers(EventIndex& index, const Doll& d,
                                                     int32_t label) {
    static const std::vector<EventIndex::Entry> kNone;
    if (index.revision != d.script_revision) rebuild(index, d);
    const std::vector<const std::vector<EventIndex::Entry>*>* table = nullptr;
    size_t at = 0;
    if (label >= 0 && label < kDirectLabels) {
        table = &index.labels;
        at = static_cast<size_t>(label);
    } else if (label >= kScriptNameBase) {
        table = &index.named_labels;
        at = static_cast<size_t>(label - kScriptNameBase);
    } else {
        return event_handlers(index, d, kEvLabel, static_cast<uint32_t>(label));
    }
    if (at >= table->size()) {
        // Beyond the arrays only a label too far out for them can be.
        return at >= (1u << 20) ? event_handlers(index, d, kEvLabel, static_cast<uint32_t>(label))
                                : kNone;
    }
    const std::vector<EventIndex::Entry>* list = (*table)[at];
    return list ? *list : kNone;
}

} // namespace tolven
