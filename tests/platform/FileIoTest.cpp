// Whole-file and piecewise reads of regular files only, and the atomic replace:
// content produced in pieces, permissions, and the old file kept when anything fails.

#include "platform/FileIo.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/InputRefusal.h"
#include "tests/platform/MarkingCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace canrx {
namespace {

using test::FileSizeLimit;
using test::TemporaryFolder;

// Wraps the text as a producer that writes it in one piece; tests pass LockedTarget::Refuse only
// where both modes must behave alike.
Result ReplaceWith(const std::filesystem::path& path, const std::string& text,
                   LockedTarget locked = LockedTarget::Replace)
{
    return ReplaceFile(
        path, [&](const WritePiece& write) {
            return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        },
        locked);
}

// The i / 251 term shifts the sequence every 251 bytes, so unlike i * 7 alone it does not repeat
// every 256 bytes, and a piece read at the wrong offset or twice would not match.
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

// Counts every entry in the folder, which is how the tests see that no temporary file was left.
std::size_t FileCount(const TemporaryFolder& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

// Keeps the permission bits with the set-user, set-group and sticky bits, dropping the file-type
// bits; a failed stat gives 0.
mode_t Mode(const std::filesystem::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(ReadWholeFile, ReadsRegularFilesToTheEnd)
{
    TemporaryFolder folder;
    // 100,003 is odd, so it is no multiple of any power-of-two buffer size, and the last read
    // comes up short.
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
    // 10,007 bytes need at least eleven pieces of up to 1000 bytes; together they must give the
    // file, and the largest must be exactly the requested size.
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
    // The callback returns true for the first piece and false for the second, so reading must stop
    // after two pieces and still report success.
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
    // The list holds a folder, /dev/zero and a missing file; the fifo is added with the reason
    // expected for it.
    auto cases = test::NoFileInputs(folder);
    cases.push_back({folder / "fifo", "not a regular file"});
    // The unary plus turns each captureless lambda into a plain function pointer, so the three
    // readers share one type and fit one initializer list. Every input is tried with every reader,
    // and each refusal must hold the path followed by ": " and the reason.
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
    // The folder does not exist either; the failure must still name the file and leave the bytes
    // empty.
    const WholeFile file = ReadWholeFile("/nonexistent/canrx-missing.bin");
    EXPECT_FALSE(file.result);
    EXPECT_NE(file.result.Message().find("canrx-missing.bin"), std::string::npos) << file.result.Message();
    EXPECT_TRUE(file.bytes.empty());
}

// A message is one sentence looked up whole, so that a translation may order its parts;
// the path and the system's reason are filled in afterwards, the kind of file looked up too.
TEST(FileIoMessages, AreLookedUpAsWholeSentencesWithTheirPartsFilledIn)
{
    // While the marking catalogue lives, the expected strings show each looked-up text between
    // angle brackets: the whole sentence with the path and strerror's reason filled in, and for a
    // folder the kind name nested as a lookup of its own.
    const test::MarkingCatalogue marked;
    const std::string missing = "/nonexistent/canrx-missing.bin";
    EXPECT_EQ(ReadWholeFile(missing).result.Message(),
              "<cannot open " + missing + ": " + std::strerror(ENOENT) + ">");

    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "folder");
    const uint8_t byte = 0;
    EXPECT_EQ(ReplaceFile(folder / "folder", std::span(&byte, 1)).Message(),
              "<cannot write " + (folder / "folder").string() + ": it is <a folder>, not a file>");
}

TEST(ReplaceFile, PiecesArriveWholeAndPermissionsFollowTheTarget)
{
    TemporaryFolder folder;
    const auto existing = folder / "existing.txt";
    Write(existing, "old content");
    ::chmod(existing.c_str(), 0640);
    // The producer writes three pieces and gives up as soon as one write fails; the file must hold
    // them in order.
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
    // Under umask 022, read and write for all (0666) loses write for group and others, which
    // leaves 0644.
    const Result written = ReplaceFile(created, produce);
    ::umask(previousMask);
    ASSERT_TRUE(written) << written.Message();
    EXPECT_EQ(Mode(created), 0644u);
    // The two entries are the replaced existing.txt and the new new.txt.
    EXPECT_EQ(FileCount(folder), 2u) << "no temporary file left";
}

TEST(ReplaceFile, ProducerThatStopsLeavesTheOldFile)
{
    TemporaryFolder folder;
    const auto path = folder / "kept.txt";
    Write(path, "old");
    // Part of the new content is written before the producer reports failure, so the replace must
    // fail, keep "old" and remove the temporary file.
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
    // Root is not held back by the write-protect bits, so the refusal can only be seen as another
    // user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TemporaryFolder folder;
    const auto path = folder / "protected.txt";
    Write(path, "old");
    ::chmod(path.c_str(), 0444);
    const std::string text = "new";
    // With mode 0444 on the file itself, the replace must fail.
    EXPECT_FALSE(ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    EXPECT_EQ(Content(path), "old") << "renaming would have replaced it anyway";
}

// A save through a link writes the file it names, in that file's folder, and keeps the
// link; also when the write fails half-way, the link and its old target stay.
TEST(ReplaceFile, LinksAreFollowedToTheFileTheyName)
{
    struct Case {
        const char* name;
        bool targetExists;
        bool chain;     // a link to a link to the file
        bool relative;  // the link names its target relative to its own folder
    };
    const Case cases[] = {
        {"absolute link to a file", true, false, false},
        {"relative link to a file", true, false, true},
        {"chain of links", true, true, true},
        {"link to a file not yet there", false, false, true},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        std::filesystem::create_directory(folder / "links");
        std::filesystem::create_directory(folder / "files");
        const auto file = folder / "files" / "data.csv";
        if (c.targetExists)
            Write(file, "old");
        // A relative target is resolved from the link's own folder, links, so ../files/data.csv
        // names the same file as the absolute path.
        const std::filesystem::path target = c.relative ? std::filesystem::path("../files/data.csv") : file;
        const auto link = folder / "links" / "out.csv";
        // In a chain, out.csv points to middle.csv, which points to the target.
        std::filesystem::create_symlink(target, c.chain ? folder / "links" / "middle.csv" : link);
        if (c.chain)
            std::filesystem::create_symlink("middle.csv", link);

        {
            // The limit lasts only for this block: writing more than 4 bytes fails half-way, after
            // which the target must be as it was, or still absent.
            const FileSizeLimit limit(4);
            EXPECT_FALSE(ReplaceWith(link, "new and longer than the limit")) << c.name;
        }
        EXPECT_EQ(std::filesystem::exists(file), c.targetExists) << c.name;
        // A missing file reads as an empty string here, since the stream fails to open and yields
        // no characters.
        EXPECT_EQ(Content(file), c.targetExists ? "old" : "") << c.name;

        const Result result = ReplaceWith(link, "new");
        ASSERT_TRUE(result) << c.name << ": " << result.Message();
        EXPECT_EQ(Content(file), "new") << c.name;
        ASSERT_TRUE(std::filesystem::is_symlink(link)) << c.name << ": the link stays a link";
        // The link itself is unchanged: a chain still starts at middle.csv, and a single link
        // still names its target as it was given.
        EXPECT_EQ(std::filesystem::read_symlink(link), c.chain ? std::filesystem::path("middle.csv") : target) << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "files"), {}), 1)
            << c.name << ": no temporary file left beside the target";
        // The links folder holds only the link, plus middle.csv in a chain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "links"), {}), c.chain ? 2 : 1)
            << c.name << ": nothing written beside the link";
    }
}

// Renaming over a folder, pipe or device would destroy it or fail late; opening a pipe
// for the lock would wait for a reader. Each is refused up front, by its kind.
TEST(ReplaceFile, OnlyRegularFilesAreReplaced)
{
    TemporaryFolder folder;
    const auto pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    // Root makes a device node of its own (the null device's numbers): were it replaced,
    // no real device would be lost. Anyone else gets a link to the real one, which they
    // could not replace anyway.
    const auto device = folder / "device";
    if (::geteuid() != 0) {
        std::filesystem::create_symlink("/dev/null", device);
    } else if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    }
    // A link to the pipe must be refused by the kind of what it names, not as a link.
    std::filesystem::create_symlink("pipe", folder / "link-to-pipe");

    struct Case {
        const char* name;
        std::filesystem::path path;
        const char* kind;
    };
    const Case cases[] = {
        {"named pipe", pipe, "a named pipe"},
        {"folder", folder / "folder", "a folder"},
        {"device", device, "a device"},
        {"link to a named pipe", folder / "link-to-pipe", "a named pipe"},
    };
    for (const Case& c : cases) {
        // Both LockedTarget modes must refuse every kind, naming the file and its kind.
        for (const LockedTarget locked : {LockedTarget::Replace, LockedTarget::Refuse}) {
            const Result result = ReplaceWith(c.path, "new", locked);
            EXPECT_FALSE(result) << c.name;
            EXPECT_NE(result.Message().find(c.path.filename().string()), std::string::npos) << result.Message();
            EXPECT_NE(result.Message().find(c.kind), std::string::npos) << result.Message();
        }
    }
    // Afterwards each object must still be there as what it was.
    struct stat status {};
    EXPECT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder"));
    EXPECT_EQ(::stat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link-to-pipe"));
    // The four entries are the pipe, the folder, the device and link-to-pipe.
    EXPECT_EQ(FileCount(folder), 4u) << "no temporary file left";
}

TEST(ReplaceFile, ReplacedFileKeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another owner";
    TemporaryFolder folder;
    const auto path = folder / "owned.cmr";
    Write(path, "old");
    // Owner 4321 and group 8765 differ from root's, so the check can tell the old ownership from
    // the one a new file would get.
    ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    ASSERT_TRUE(ReplaceWith(path, "new"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(Content(path), "new");
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
    EXPECT_EQ(status.st_mode & 07777, 02640u) << "changing the owner must not cost the set-group bit";
}

TEST(IsSameFile, NamesLinksAndOtherFiles)
{
    TemporaryFolder folder;
    const auto file = folder / "x.cmr";
    Write(file, "document");
    Write(folder / "other.cmr", "document");
    std::filesystem::create_hard_link(file, folder / "hard.cmr");
    std::filesystem::create_symlink("x.cmr", folder / "soft.cmr");
    std::filesystem::create_directory(folder / "sub");
    EXPECT_TRUE(IsSameFile(file, file));
    // The path through sub/.. differs in text but names the same file.
    EXPECT_TRUE(IsSameFile(file, folder / "sub" / ".." / "x.cmr"));
    // A hard link and a symbolic link both lead to the same file as the original name.
    EXPECT_TRUE(IsSameFile(file, folder / "hard.cmr"));
    EXPECT_TRUE(IsSameFile(folder / "soft.cmr", file));
    // Equal content does not make two files the same file.
    EXPECT_FALSE(IsSameFile(file, folder / "other.cmr")) << "same content, another file";
    // Two missing paths are never the same file, even when their text is equal.
    EXPECT_FALSE(IsSameFile(folder / "missing.cmr", folder / "missing.cmr")) << "nothing there to destroy";
}

} // namespace
} // namespace canrx
