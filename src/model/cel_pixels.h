// The pixel store of a cel: a byte buffer with the vector operations the readers and
// writers use, which cel lines naming the same file can share instead of each decoding and
// holding its own copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tolven {

// Decoded pixels one doll may hold in all; a cel that would pass it is refused (0x1026).
inline constexpr int64_t kPixelBudget = int64_t{1} << 30;

class CelPixels {
  public:
    CelPixels() = default;
    explicit CelPixels(std::vector<uint8_t> bytes)
        : buf_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}
    // Copies are copies: only share() makes two cels use one buffer.
    CelPixels(const CelPixels& o)
        : buf_(o.buf_ ? std::make_shared<std::vector<uint8_t>>(*o.buf_) : nullptr) {}
    CelPixels& operator=(const CelPixels& o) {
        if (this != &o) buf_ = o.buf_ ? std::make_shared<std::vector<uint8_t>>(*o.buf_) : nullptr;
        return *this;
    }
    CelPixels(CelPixels&&) noexcept = default;
    CelPixels& operator=(CelPixels&&) noexcept = default;
    CelPixels& operator=(std::vector<uint8_t> bytes) {
        buf_ = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
        return *this;
    }

    // Makes this store use `other`'s buffer (the pixels of another cel line of the same file).
    // Writing through either then changes both; shared images are only read after loading.
    void share(const CelPixels& other) { buf_ = other.buf_; }
    bool shares_with(const CelPixels& other) const { return buf_ && buf_ == other.buf_; }

    uint8_t* data() { return buf_ ? buf_->data() : nullptr; }
    const uint8_t* data() const { return buf_ ? buf_->data() : nullptr; }
    size_t size() const { return buf_ ? buf_->size() : 0; }
    bool empty() const { return size() == 0; }
    uint8_t& operator[](size_t i) { return (*buf_)[i]; }
    const uint8_t& operator[](size_t i) const { return (*buf_)[i]; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size(); }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }

    // These give the store a buffer of its own (a shared one is left to the other cels).
    void clear() { buf_.reset(); }
    void assign(size_t n, uint8_t value) {
        buf_ = std::make_shared<std::vector<uint8_t>>(n, value);
    }
    void resize(size_t n, uint8_t value = 0) {
        auto fresh = buf_ ? std::make_shared<std::vector<uint8_t>>(*buf_)
                          : std::make_shared<std::vector<uint8_t>>();
        fresh->resize(n, value);
        buf_ = std::move(fresh);
    }
    // The bytes as a vector (a copy), for writers that want one.
    std::vector<uint8_t> to_vector() const { return buf_ ? *buf_ : std::vector<uint8_t>(); }
    operator std::vector<uint8_t>() const { return to_vector(); } // NOLINT: reads as one
    friend bool operator==(const CelPixels& a, const CelPixels& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const CelPixels& a, const std::vector<uint8_t>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

  private:
    std::shared_ptr<std::vector<uint8_t>> buf_;
};

} // namespace tolven
