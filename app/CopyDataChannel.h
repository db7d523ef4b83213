#pragma once
// Hands a block of bytes to a named receiver in another program of the suite and returns
// the receiver's 32-bit answer. The window passes a new selection to the symbol editor it
// started this way. A receiver listens on a local socket that only its own user can open;
// a sender needs nothing but the receiver's name.

#include "platform/Result.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

class QLocalServer;

namespace canrx {

class CopyDataChannel {
public:
    // Every program of the suite derives its sockets from this one name.
    static constexpr std::string_view ClassName =
        "CINTERPROCESSCOPYDATA_CLASSNAME-{DFC95C98-1B53-4b3c-912E-9CD6CA3A50E3}";
    // Larger blocks are refused on both ends: no program of the suite sends more, and a
    // receiver must not be made to buffer whatever a peer claims.
    static constexpr std::size_t MaxBlockSize = 1 << 20;
    // How long a sender waits for the answer before it counts the receiver as gone.
    static constexpr int AnswerTimeoutMs = 5000;

    // The socket behind a receiver name: in the user's runtime folder (else the temporary
    // folder), "copydata-" and the first 32 hexadecimal digits of the SHA-256 of the class
    // name, a line feed and the receiver name in UTF-8. Hashed because a receiver name is
    // free text (a profile name may hold "/" or run long) and a socket path may not be.
    static QString ServerName(std::string_view receiverName);

    // Hands the block to the receiver and returns its answer; 0 when no receiver of that
    // name answers.
    static uint32_t Send(std::string_view receiverName, uint32_t dataCode, std::span<const uint8_t> bytes);
    // As Send, but tells a receiver that is missing or did not answer (nothing) apart from
    // one that answered 0.
    static std::optional<uint32_t> Deliver(std::string_view receiverName, uint32_t dataCode,
                                           std::span<const uint8_t> bytes);

    class Receiver;
};

// The receiving end under one name. Blocks arrive on the thread that opened it, while its
// event loop turns; the handler's return value is the sender's answer.
class CopyDataChannel::Receiver {
public:
    using Handler = std::function<uint32_t(uint32_t dataCode, std::span<const uint8_t> bytes)>;

    explicit Receiver(Handler handler);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Starts receiving under the name. Fails when a live receiver holds the name already;
    // the socket a crashed receiver left behind is replaced.
    Result Open(std::string_view name);
    void Close();
    bool IsOpen() const;

private:
    void Accept();

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace canrx
