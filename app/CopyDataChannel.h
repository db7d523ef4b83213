#pragma once
// Hands a block of bytes to a named receiver in another program of the suite and returns
// the receiver's 32-bit answer. The window passes a new selection to the symbol editor it
// started this way. A receiver listens on a local socket that only its own user can open,
// in a folder only that user can enter; a sender needs nothing but the receiver's name,
// and connects to nothing another user could have placed.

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
class QLocalSocket;

namespace canrx {

class CopyDataChannel {
public:
    // Every program of the suite derives its sockets from this one name.
    static constexpr std::string_view ClassName =
        "CINTERPROCESSCOPYDATA_CLASSNAME-{DFC95C98-1B53-4b3c-912E-9CD6CA3A50E3}";
    // Larger blocks are refused on both ends: the largest the suite sends is the symbol
    // editor's selection (268 bytes), and a receiver must not be made to buffer whatever a
    // peer claims: this is all one client can make it hold.
    static constexpr std::size_t MaxBlockSize = 4096;
    // Clients served at once; more are turned away until one goes. Each holds at most a
    // block, so a receiver never holds more than this many blocks.
    static constexpr std::size_t MaxClients = 16;
    // How long a sender waits for the answer before it counts the receiver as gone, and
    // how long a receiver waits for a client's whole block before it drops the client.
    static constexpr int AnswerTimeoutMs = 5000;

    // The folder of the sockets: the session's runtime folder ($XDG_RUNTIME_DIR) when it
    // is a folder of this user that nobody else may enter, else "canrx-copydata-<uid>" in
    // the temporary folder, made with mode 0700. Either is checked with lstat before use:
    // a link, a folder of another user or one others may enter is never used. Empty, with
    // the reason in `problem`, when there is no such folder.
    static QString SocketFolder(std::string* problem = nullptr);

    // The socket behind a receiver name: in the socket folder, "copydata-" and the first
    // 32 hexadecimal digits of the SHA-256 of the class name, a line feed and the receiver
    // name in UTF-8. Hashed because a receiver name is free text (a profile name may hold
    // "/" or run long) and a socket path may not be. Empty without a socket folder.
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
    void Serve(QLocalSocket* socket);
    // Gives the freed buffers of clients that left back to the system once none is left.
    void ClientLeft();

    Handler m_handler;
    std::size_t m_clients = 0;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace canrx
