#pragma once
// The outcome of an operation that can fail: success, or failure with the one message a
// user reads. Every module reports errors this way and none shows them itself: the
// window puts the message in a box, canrx-cli and canrx-hub print it. A failure may
// carry no message when the user cancelled and there is nothing to say.

#include <string>
#include <utility>

namespace canrx {

class [[nodiscard]] Result {
public:
    // Success.
    Result() = default;

    static Result Success() { return {}; }
    static Result Failure(std::string message) { return Result(false, std::move(message)); }
    // A failure the user already knows of (a cancelled dialog): nothing to show.
    static Result Cancelled() { return Result(false, {}); }

    bool Ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // Why it failed; empty on success.
    const std::string& Message() const { return m_message; }

private:
    Result(bool ok, std::string message) : m_ok(ok), m_message(std::move(message)) {}

    bool m_ok = true;
    std::string m_message;
};

} // namespace canrx
