#pragma once
// A value or an error of the media layer: what every fallible operation of
// platform/media returns, so callers turn failures into the results their
// own interfaces promise (none, 0, an error value) without raw codes.

#include "platform/foundation/Error.h"

#include <optional>
#include <utility>

namespace platform::media {

template <typename T>
class MediaResult {
public:
    MediaResult(T value) : m_value(std::move(value)) {}
    MediaResult(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    T &value() { return *m_value; }
    const T &value() const { return *m_value; }
    T *operator->() { return &*m_value; }
    const T *operator->() const { return &*m_value; }
    T &operator*() { return *m_value; }
    const T &operator*() const { return *m_value; }
    // Moves the value out (the result must hold one).
    T take() { return std::move(*m_value); }

    const Error &error() const { return m_error; }

private:
    std::optional<T> m_value;
    Error m_error;
};

} // namespace platform::media
