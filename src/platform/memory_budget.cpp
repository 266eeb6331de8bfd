#include "platform/memory_budget.h"

#include <atomic>

namespace tolven {

namespace {

std::atomic<int64_t> g_reserved{0};

} // namespace

bool memory_reserve(int64_t bytes) {
    if (bytes <= 0) return true;
    int64_t now = g_reserved.load(std::memory_order_relaxed);
    do {
        if (bytes > kProcessMemoryBudget - now) return false;
    } while (!g_reserved.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
    return true;
}

void memory_release(int64_t bytes) {
    if (bytes > 0) g_reserved.fetch_sub(bytes, std::memory_order_relaxed);
}

int64_t memory_reserved() {
    return g_reserved.load(std::memory_order_relaxed);
}

} // namespace tolven
