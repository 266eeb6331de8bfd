// One result type for operations that can fail: either the value, or an error saying why.
//
// The default error is a numbered message (a code of model/messages.h, 0 when there is none)
// with the text that goes with it (a reason from the system, or the message's argument). A
// module with a richer failure passes its own error type: `Result<Plan, SaveProblem>`.
// Nothing here throws; reading the value of a failed result (or the error of a good one) is a
// programming error caught by an assertion.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolven {

// Why an operation failed: a message number and its detail.
struct Error {
    int32_t code = 0; // numbered message, 0 when the text says it all
    std::string text; // the reason or the message's argument (UTF-8); may be empty
    friend bool operator==(const Error&, const Error&) = default;
};

// The failure of a `Result`, built from the error so that `return fail(...)` converts to any
// `Result<T, E>`.
template <class E> struct Failure { E error; };

// A failure with the default error type.
inline Failure<Error> fail(int32_t code, std::string text = {}) {
    return {Error{code, std::move(text)}};
}
inline Failure<Error> fail(std::string text) {
    return {Error{0, std::move(text)}};
}
// A failure with a module's own error type.
template <class E> Failure<std::decay_t<E>> fail_with(E&& error) {
    return {std::forward<E>(error)};
}

// The value of a successful operation, or its error.
template <class T, class E = Error> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> f) : state_(std::in_place_index<1>, std::move(f.error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    E& error() {
        assert(!ok());
        return std::get<1>(state_);
    }

    // The value, or `fallback` when the operation failed.
    T value_or(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }

  private:
    std::variant<T, E> state_;
};

// An operation that yields nothing but can fail: `return {};` for success.
template <class E> class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;
    Result(Failure<E> f) : error_(std::move(f.error)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const E& error() const {
        assert(!ok_);
        return error_;
    }
    E& error() {
        assert(!ok_);
        return error_;
    }

  private:
    E error_{};
    bool ok_ = true;
};

} // namespace tolven
