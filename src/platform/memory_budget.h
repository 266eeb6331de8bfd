// The memory budget of the whole process: the large buffers a doll makes (decoded pictures,
// cel pixels, the scratch of the cel reader, the playfield's offscreen image, a thumbnail's
// rows) are taken from one allowance shared by every doll and thread of the process, so that
// no input, and no number of dolls rendered at once, can take the process past it.
#pragma once

#include <cstdint>

namespace tolven {

// The allowance: 1 GiB, which keeps the peak resident size under 1.2 GiB with the program
// itself and the buffers too small to count.
inline constexpr int64_t kProcessMemoryBudget = int64_t{1} << 30;

// Takes `bytes` (at least 0) from the allowance: false, taking nothing, when that would pass
// it. Thread-safe.
bool memory_reserve(int64_t bytes);

// Gives back `bytes` taken by memory_reserve. Thread-safe.
void memory_release(int64_t bytes);

// The bytes taken now. Thread-safe.
int64_t memory_reserved();

// Bytes held from the allowance by one owner, given back when it is destroyed or released.
// A copy holds nothing (the copied buffers are the copier's to count). Not thread-safe by
// itself; the allowance it draws on is.
class MemoryHold {
  public:
    MemoryHold() = default;
    ~MemoryHold() { release(); }
    MemoryHold(const MemoryHold&) {}
    MemoryHold& operator=(const MemoryHold& o) {
        if (this != &o) release();
        return *this;
    }
    MemoryHold(MemoryHold&& o) noexcept : bytes_(o.bytes_) { o.bytes_ = 0; }
    MemoryHold& operator=(MemoryHold&& o) noexcept {
        if (this != &o) {
            release();
            bytes_ = o.bytes_;
            o.bytes_ = 0;
        }
        return *this;
    }

    // Holds `more` bytes more; false (holding what it held) when the allowance is spent.
    bool grow(int64_t more) {
        if (more <= 0) return true;
        if (!memory_reserve(more)) return false;
        bytes_ += more;
        return true;
    }
    // Holds exactly `bytes`: less gives the rest back, more must fit the allowance.
    bool hold(int64_t bytes) {
        if (bytes <= bytes_) {
            memory_release(bytes_ - bytes);
            bytes_ = bytes;
            return true;
        }
        return grow(bytes - bytes_);
    }
    void release() {
        memory_release(bytes_);
        bytes_ = 0;
    }
    int64_t bytes() const { return bytes_; }

  private:
    int64_t bytes_ = 0;
};

} // namespace tolven
