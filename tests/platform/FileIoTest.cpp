// Whole-file reads (also of pipes, which have no size to ask for) and the atomic replace:
// content produced in pieces, permissions, and the old file kept when anything fails.

#include "platform/FileIo.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace canrx {
namespace {

using test::TemporaryFolder;

std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

std::string Content(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t FileCount(const TemporaryFolder& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

mode_t Mode(const std::filesystem::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(ReadWholeFile, ReadsFilesAndPipesToTheEnd)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> fileBytes = Pattern(100'003);
    std::ofstream(folder / "f.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(fileBytes.data()), static_cast<std::streamsize>(fileBytes.size()));
    const WholeFile file = ReadWholeFile(folder / "f.bin");
    ASSERT_TRUE(file.result) << file.result.Message();
    EXPECT_EQ(file.bytes, fileBytes);

    // More than fits the pipe at once, so the reader sees it in several pieces.
    const std::vector<uint8_t> pipeBytes = Pattern(300'001);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < pipeBytes.size()) {
            const ssize_t n = ::write(ends[1], pipeBytes.data() + done, pipeBytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(ends[1]);
    });
    const WholeFile piped = ReadWholeFile("/dev/fd/" + std::to_string(ends[0]));
    ::close(ends[0]);
    writer.join();
    ASSERT_TRUE(piped.result) << piped.result.Message();
    EXPECT_EQ(piped.bytes, pipeBytes);
}

TEST(ReadWholeFile, MissingFileNamesTheFile)
{
    const WholeFile file = ReadWholeFile("/nonexistent/canrx-missing.bin");
    EXPECT_FALSE(file.result);
    EXPECT_NE(file.result.Message().find("canrx-missing.bin"), std::string::npos) << file.result.Message();
    EXPECT_TRUE(file.bytes.empty());
}

TEST(ReplaceFile, PiecesArriveWholeAndPermissionsFollowTheTarget)
{
    TemporaryFolder folder;
    const auto existing = folder / "existing.txt";
    Write(existing, "old content");
    ::chmod(existing.c_str(), 0640);
    const auto produce = [](const WritePiece& write) {
        for (const std::string piece : {"one ", "two ", "three"})
            if (!write(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size())))
                return false;
        return true;
    };
    const Result replaced = ReplaceFile(existing, produce);
    ASSERT_TRUE(replaced) << replaced.Message();
    EXPECT_EQ(Content(existing), "one two three");
    EXPECT_EQ(Mode(existing), 0640u) << "the replaced file keeps its permissions";

    // A new file gets what the umask leaves of read and write for all, not the
    // owner-only mode of the temporary file it was written as.
    const mode_t previousMask = ::umask(022);
    const auto created = folder / "new.txt";
    const Result written = ReplaceFile(created, produce);
    ::umask(previousMask);
    ASSERT_TRUE(written) << written.Message();
    EXPECT_EQ(Mode(created), 0644u);
    EXPECT_EQ(FileCount(folder), 2u) << "no temporary file left";
}

TEST(ReplaceFile, ProducerThatStopsLeavesTheOldFile)
{
    TemporaryFolder folder;
    const auto path = folder / "kept.txt";
    Write(path, "old");
    const Result result = ReplaceFile(path, [](const WritePiece& write) {
        const std::string piece = "new and incomplete";
        write(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        return false;
    });
    EXPECT_FALSE(result);
    EXPECT_NE(result.Message().find("kept.txt"), std::string::npos) << result.Message();
    EXPECT_EQ(Content(path), "old");
    EXPECT_EQ(FileCount(folder), 1u) << "temporary file removed";
}

TEST(ReplaceFile, WriteProtectedTargetIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TemporaryFolder folder;
    const auto path = folder / "protected.txt";
    Write(path, "old");
    ::chmod(path.c_str(), 0444);
    const std::string text = "new";
    EXPECT_FALSE(ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    EXPECT_EQ(Content(path), "old") << "renaming would have replaced it anyway";
}

} // namespace
} // namespace canrx
