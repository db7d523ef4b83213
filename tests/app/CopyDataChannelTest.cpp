#include "app/CopyDataChannel.h"

#include "tests/link/LinkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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
