#pragma once
// How every reader and writer of the program's files reports failure: a Status (done, or
// not and why) or a Result<T> (the value, or why there is none). The message is for the
// user. Low-level file helpers give a short reason ("no such file or directory") that the
// caller puts into its own sentence; the readers and writers of a format give the whole
// sentence, naming the file.

#include <optional>
#include <string>
#include <utility>

namespace cbx {

class [[nodiscard]] Status {
public:
    Status() = default; // success
    static Status failure(std::string message) {
        Status s;
        s.ok_ = false;
        s.message_ = std::move(message);
        return s;
    }
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // Why it failed; empty on success.
    const std::string &message() const { return message_; }

private:
    bool ok_ = true;
    std::string message_;
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    // From a failed Status: `return Status::failure("...");`
    Result(Status failure) : failure_(std::move(failure)) {
        if (failure_.ok()) failure_ = Status::failure("unknown error");
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string &message() const { return failure_.message(); }
    Status status() const { return failure_; }

    // Only when ok().
    T &value() & { return *value_; }
    const T &value() const & { return *value_; }
    T &&value() && { return std::move(*value_); }
    T &operator*() & { return *value_; }
    const T &operator*() const & { return *value_; }
    T &&operator*() && { return std::move(*value_); }
    T *operator->() { return &*value_; }
    const T *operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status failure_;
};

} // namespace cbx
