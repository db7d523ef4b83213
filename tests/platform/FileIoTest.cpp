// Whole-file and piecewise reads of regular files only, and the atomic replace:
// content produced in pieces, permissions, and the old file kept when anything fails.

#include "platform/FileIo.h"
#include "tests/platform/InputRefusal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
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

TEST(ReadWholeFile, ReadsRegularFilesToTheEnd)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> fileBytes = Pattern(100'003);
    std::ofstream(folder / "f.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(fileBytes.data()), static_cast<std::streamsize>(fileBytes.size()));
    const WholeFile file = ReadWholeFile(folder / "f.bin");
    ASSERT_TRUE(file.result) << file.result.Message();
    EXPECT_EQ(file.bytes, fileBytes);
}

TEST(ReadFileInPieces, PiecesMakeUpTheFileAndStopWhenAsked)
{
    TemporaryFolder folder;
    const std::vector<uint8_t> fileBytes = Pattern(10'007);
    std::ofstream(folder / "f.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(fileBytes.data()), static_cast<std::streamsize>(fileBytes.size()));
    std::vector<uint8_t> joined;
    std::size_t largest = 0;
    const Result read = ReadFileInPieces(folder / "f.bin", 1000, [&](std::span<const uint8_t> piece) {
        joined.insert(joined.end(), piece.begin(), piece.end());
        largest = std::max(largest, piece.size());
        return true;
    });
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ(joined, fileBytes);
    EXPECT_EQ(largest, 1000u);

    int pieces = 0;
    EXPECT_TRUE(ReadFileInPieces(folder / "f.bin", 1000, [&](std::span<const uint8_t>) { return ++pieces < 2; }))
        << "stopping early is no failure";
    EXPECT_EQ(pieces, 2);
}

// A folder used to fail deep in a reader, /dev/zero never ended, and a pipe without a
// writer would block the open: all are refused at once, naming the file.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFile)
{
    TemporaryFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    auto cases = test::NoFileInputs(folder);
    cases.push_back({folder / "fifo", "not a regular file"});
    const auto readers = {
        +[](const std::filesystem::path& path) { return ReadWholeFile(path).result; },
        +[](const std::filesystem::path& path) { return CheckRegularFile(path); },
        +[](const std::filesystem::path& path) {
            return ReadFileInPieces(path, 4096, [](std::span<const uint8_t>) { return true; });
        },
    };
    for (const auto& c : cases)
        for (const auto& read : readers)
            test::ExpectRefused(read(c.path), c);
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
