#include "app/CopyDataChannel.h"

#include "store/LittleEndian.h"
#include "tests/link/LinkTestSupport.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {
namespace {

struct Block {
    uint32_t dataCode;
    std::vector<uint8_t> bytes;
};

// A receiver that keeps what arrives and answers with a fixed value.
struct RecordingReceiver {
    explicit RecordingReceiver(uint32_t answer)
        : receiver([this, answer](uint32_t dataCode, std::span<const uint8_t> bytes) {
              blocks.push_back({dataCode, {bytes.begin(), bytes.end()}});
              return answer;
          })
    {
    }
    std::vector<Block> blocks;
    CopyDataChannel::Receiver receiver;
};

// Names of their own, so that test processes running side by side never meet.
std::string UniqueName(const std::string& stem)
{
    return stem + "-" + std::to_string(::getpid());
}

std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Text(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Connects with a plain socket, as any program of another user could; true on success.
// Allocates nothing, so that a forked child may call it.
bool PlainConnect(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

TEST(CopyDataChannel, NoReceiverAnswersZero)
{
    test::App();
    const std::string name = UniqueName("nobody-listens");
    EXPECT_EQ(CopyDataChannel::Send(name, 0xA0000001, Bytes("x")), 0u);
    EXPECT_EQ(CopyDataChannel::Deliver(name, 0xA0000001, Bytes("x")), std::nullopt);
}

TEST(CopyDataChannel, TwoReceiversInOneProcessKeepTheirBlocksApart)
{
    test::App();
    const std::string firstName = UniqueName("first");
    const std::string secondName = UniqueName("second");
    RecordingReceiver first(0x11223344);
    RecordingReceiver second(0);
    ASSERT_TRUE(first.receiver.Open(firstName));
    ASSERT_TRUE(second.receiver.Open(secondName));

    EXPECT_EQ(CopyDataChannel::Send(firstName, 0xA0000001, Bytes("to the first")), 0x11223344u);
    // An answer of 0 is an answer, unlike a missing receiver.
    EXPECT_EQ(CopyDataChannel::Deliver(secondName, 7, Bytes("to the second")), std::optional<uint32_t>(0));
    ASSERT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(first.blocks[0].dataCode, 0xA0000001u);
    EXPECT_EQ(Text(first.blocks[0].bytes), "to the first");
    ASSERT_EQ(second.blocks.size(), 1u);
    EXPECT_EQ(second.blocks[0].dataCode, 7u);
    EXPECT_EQ(Text(second.blocks[0].bytes), "to the second");

    first.receiver.Close();
    EXPECT_EQ(CopyDataChannel::Deliver(firstName, 1, Bytes("gone")), std::nullopt);
    EXPECT_EQ(CopyDataChannel::Deliver(secondName, 2, Bytes("still here")), std::optional<uint32_t>(0));
    EXPECT_EQ(first.blocks.size(), 1u);
    EXPECT_EQ(second.blocks.size(), 2u);
}

TEST(CopyDataChannel, BlocksArriveWholeUpToTheLimit)
{
    test::App();
    const std::string name = UniqueName("sizes");
    RecordingReceiver receiver(1);
    ASSERT_TRUE(receiver.receiver.Open(name));

    // Larger than a socket buffer, so that the receiver sees it in pieces.
    std::vector<uint8_t> large(CopyDataChannel::MaxBlockSize);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(CopyDataChannel::Send(name, 3, large), 1u);
    EXPECT_EQ(CopyDataChannel::Send(name, 4, {}), 1u);
    std::vector<uint8_t> tooLarge(CopyDataChannel::MaxBlockSize + 1);
    EXPECT_EQ(CopyDataChannel::Send(name, 5, tooLarge), 0u);

    ASSERT_EQ(receiver.blocks.size(), 2u);
    EXPECT_TRUE(receiver.blocks[0].bytes == large);
    EXPECT_TRUE(receiver.blocks[1].bytes.empty());
}

TEST(CopyDataChannel, TheSocketNameIsWhatOtherProgramsOfTheSuiteDeriveToo)
{
    // Worked out apart from this code: the first 32 hexadecimal digits of the SHA-256 of
    // the class name, a line feed and "Bench_v1.0.0".
    EXPECT_TRUE(CopyDataChannel::ServerName("Bench_v1.0.0").endsWith("/copydata-8bec9777a0e07d19e2b7bca09e7646a5"))
        << CopyDataChannel::ServerName("Bench_v1.0.0").toStdString();
}

TEST(CopyDataChannel, AnyReceiverNameGivesAUsableSocket)
{
    test::App();
    for (const std::string& stem : {std::string("Bench_v1.0.0"), std::string("slash/in/name"), std::string(300, 'x'),
                                    std::string("Pr\xC3\xBC" "fstand"), std::string("with blank")}) {
        SCOPED_TRACE(stem.substr(0, 40));
        const std::string name = UniqueName(stem);
        RecordingReceiver receiver(9);
        ASSERT_TRUE(receiver.receiver.Open(name));
        EXPECT_EQ(CopyDataChannel::Send(name, 1, Bytes("b")), 9u);
    }
    // Names are compared exactly, blanks and all.
    const std::string name = UniqueName("Bench 1");
    RecordingReceiver receiver(9);
    ASSERT_TRUE(receiver.receiver.Open(name));
    EXPECT_EQ(CopyDataChannel::Send(UniqueName("Bench1"), 1, Bytes("b")), 0u);
}

TEST(CopyDataChannel, ANameHasOneLiveReceiverAndAStaleSocketIsReplaced)
{
    test::App();
    const std::string name = UniqueName("owned");
    {
        RecordingReceiver owner(1);
        ASSERT_TRUE(owner.receiver.Open(name));
        RecordingReceiver intruder(2);
        const Result taken = intruder.receiver.Open(name);
        EXPECT_FALSE(taken);
        EXPECT_NE(taken.Message().find(name), std::string::npos) << taken.Message();
        EXPECT_EQ(CopyDataChannel::Send(name, 1, Bytes("b")), 1u);
    }

    // The socket file a crashed receiver leaves behind: bound, never removed.
    const QByteArray path = CopyDataChannel::ServerName(name).toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    RecordingReceiver successor(3);
    ASSERT_TRUE(successor.receiver.Open(name));
    EXPECT_EQ(CopyDataChannel::Send(name, 1, Bytes("b")), 3u);
}

// A client of the receiver that writes whatever it likes, as any program could.
class RawClient {
public:
    explicit RawClient(const QByteArray& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof address.sun_path - 1));
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        m_connected = ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_socket); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_connected; }
    // The header of a block of `length` bytes and the first `sent` of them.
    void SendPartOfBlock(uint32_t length, std::size_t sent)
    {
        std::vector<uint8_t> bytes(8 + sent, 0x55);
        WriteU32(bytes, 0, 1);
        WriteU32(bytes, 4, length);
        static_cast<void>(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    // Whether the receiver closed the connection (the events of the receiver turn meanwhile).
    bool ClosedByReceiver(int timeoutMs = 2000)
    {
        return test::WaitFor(
            [&] {
                char byte = 0;
                const ssize_t n = ::recv(m_socket, &byte, 1, MSG_DONTWAIT);
                return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            },
            timeoutMs);
    }

private:
    int m_socket = -1;
    bool m_connected = false;
};

// One client can make the receiver hold no more than a block, and no more than a few
// clients are served at once; a sender that waits behind them gets in once they go.
TEST(CopyDataChannel, ClientsAreBoundedInSizeNumberAndTime)
{
    test::App();
    const std::string name = UniqueName("bounded");
    RecordingReceiver receiver(1);
    ASSERT_TRUE(receiver.receiver.Open(name));
    const QByteArray path = CopyDataChannel::ServerName(name).toLocal8Bit();

    RawClient greedy(path);
    ASSERT_TRUE(greedy.Connected());
    greedy.SendPartOfBlock((1u << 20) - 64, 1000);
    EXPECT_TRUE(greedy.ClosedByReceiver()) << "a block beyond the limit is refused when announced";

    std::vector<std::unique_ptr<RawClient>> holding;
    for (std::size_t i = 0; i < CopyDataChannel::MaxClients; ++i) {
        holding.push_back(std::make_unique<RawClient>(path));
        holding.back()->SendPartOfBlock(CopyDataChannel::MaxBlockSize, 100);
    }
    test::Settle(200);
    RawClient oneTooMany(path);
    EXPECT_TRUE(oneTooMany.ClosedByReceiver()) << "beyond the limit, a client is turned away";
    EXPECT_FALSE(holding.front()->ClosedByReceiver(100)) << "those served are kept while their time runs";

    // A client that never finishes its block is dropped when its time is up.
    EXPECT_TRUE(holding.back()->ClosedByReceiver(CopyDataChannel::AnswerTimeoutMs + 2000));
    holding.clear();
    test::Settle(200);
    EXPECT_EQ(CopyDataChannel::Send(name, 2, Bytes("after them")), 1u);
    ASSERT_EQ(receiver.blocks.size(), 1u);
    EXPECT_EQ(Text(receiver.blocks[0].bytes), "after them");
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The sockets live only where nobody else can put one: the runtime folder when it is
// private, else a private folder of the user; a link or another user's socket in their
// place is never followed.
TEST(CopyDataChannel, SocketsLiveOnlyInAPrivateFolder)
{
    test::App();
    const test::TemporaryFolder folder;
    const std::filesystem::path open = folder / "open-runtime";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    const std::filesystem::path temporary = folder / "tmp";
    std::filesystem::create_directory(temporary);
    ::chmod(temporary.c_str(), 01777);
    const ScopedEnvironment tmpdir("TMPDIR", temporary.string());
    const std::string own = (temporary / ("canrx-copydata-" + std::to_string(::geteuid()))).string();
    {
        // A runtime folder others may enter is passed over for a private folder of the user.
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", open.string());
        EXPECT_EQ(CopyDataChannel::SocketFolder().toStdString(), own);
        struct stat status {};
        ASSERT_EQ(::lstat(own.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        const std::string name = UniqueName("private-folder");
        RecordingReceiver receiver(5);
        ASSERT_TRUE(receiver.receiver.Open(name));
        EXPECT_EQ(CopyDataChannel::Send(name, 1, Bytes("b")), 5u);

        // A link where the socket should be, to a live receiver elsewhere, is not followed.
        const std::string other = UniqueName("elsewhere");
        RecordingReceiver elsewhere(6);
        ASSERT_TRUE(elsewhere.receiver.Open(other));
        const std::string linked = UniqueName("linked");
        ::symlink(CopyDataChannel::ServerName(other).toLocal8Bit().constData(),
                  CopyDataChannel::ServerName(linked).toLocal8Bit().constData());
        EXPECT_EQ(CopyDataChannel::Deliver(linked, 1, Bytes("b")), std::nullopt);
        EXPECT_TRUE(elsewhere.blocks.empty());
    }
    std::filesystem::remove_all(own);
    {
        // A link planted where the private folder belongs makes no channel at all.
        const ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
        std::filesystem::create_directory_symlink(open, own);
        std::string problem;
        EXPECT_TRUE(CopyDataChannel::SocketFolder(&problem).isEmpty());
        EXPECT_NE(problem.find("symbolic link"), std::string::npos) << problem;
        RecordingReceiver receiver(7);
        const Result refused = receiver.receiver.Open(UniqueName("planted"));
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.Message().find("symbolic link"), std::string::npos) << refused.Message();
        EXPECT_EQ(CopyDataChannel::Deliver(UniqueName("planted"), 1, Bytes("b")), std::nullopt);
        EXPECT_TRUE(std::filesystem::is_empty(open)) << "nothing was made in the folder the link names";
    }
}

TEST(CopyDataChannel, OnlyTheOwnerCanOpenTheSocket)
{
    test::App();
    const std::string name = UniqueName("private");
    RecordingReceiver receiver(1);
    ASSERT_TRUE(receiver.receiver.Open(name));
    const QByteArray path = CopyDataChannel::ServerName(name).toLocal8Bit();

    struct stat status {};
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(status.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << status.st_mode;

    if (::getuid() != 0)
        GTEST_SKIP() << "trying as another user needs root";
    // Forked children touch no Qt: they only connect and report through the exit code.
    const auto connectsAs = [&](bool asNobody) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(2);
            ::_exit(PlainConnect(path) ? 0 : 1);
        }
        int exit = 0;
        ::waitpid(child, &exit, 0);
        return WIFEXITED(exit) ? WEXITSTATUS(exit) : 3;
    };
    EXPECT_EQ(connectsAs(false), 0) << "the owner connects";
    EXPECT_EQ(connectsAs(true), 1) << "another user does not";
}

} // namespace
} // namespace canrx
