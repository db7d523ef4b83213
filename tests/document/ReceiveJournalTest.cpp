// The receive journal: what a writer appended is there for whoever finds the journal
// left behind, within its bound, while a live writer's journal is left alone.

#include "document/ReceiveJournal.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace canrx {
namespace {

using test::TemporaryFolder;

// A CAN FD telegram whose every data byte tells it apart.
RxTelegram Record(uint32_t number)
{
    RxTelegram record;
    record.SetTime({1700000000 + number, uint16_t(number % 1000), uint16_t(number % 997)});
    record.SetInfo(uint16_t(15 | RxInfo::CanFd | RxInfo::Extended));
    // The identifier rises with the number, for example 0x1000005 for record 5.
    record.SetIdentifier(0x1000000 + number);
    // Byte i is number*7+i, kept to its low eight bits. Record 3 therefore has 21, 22, 23 in its
    // first bytes, and no two neighbouring records share a data pattern.
    for (std::size_t i = 0; i < RxTelegram::DataSize; ++i)
        record.Data()[i] = uint8_t(number * 7 + i);
    return record;
}

// Returns records numbered first to first+count-1, in that order. A count of zero gives an empty
// vector. The tests compare what they read back against these vectors.
std::vector<RxTelegram> Records(uint32_t first, uint32_t count)
{
    std::vector<RxTelegram> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back(Record(first + i));
    return records;
}

// A failed Create counts as a test failure through EXPECT, not ASSERT. The pointer is still handed
// back to the caller.
std::unique_ptr<JournalWriter> Writer(const std::filesystem::path& root, std::size_t perFile)
{
    Result created;
    auto writer = JournalWriter::Create(root, perFile, created);
    EXPECT_TRUE(created) << created.Message();
    return writer;
}

TEST(ReceiveJournal, AJournalLeftBehindHoldsEveryRecordWithAllItsFields)
{
    TemporaryFolder root;
    {
        // With 100 records per file, all ten land in the first file.
        auto writer = Writer(root.Path(), 100);
        for (const RxTelegram& record : Records(1, 10))
            writer->Append(record);
        // Flush comes before Sync, so the appended records are in the file before it is synced.
        writer->Flush();
        ASSERT_TRUE(writer->Sync());
        // While its writer is alive, the journal is not offered as left behind.
        EXPECT_TRUE(ClaimAbandonedJournals(root.Path()).empty()) << "its writer still holds it";
        // The process ends here without saving; only a normal close discards.
    }
    // The writer was destroyed without Discard, so its folder stays and can be claimed.
    auto left = ClaimAbandonedJournals(root.Path());
    ASSERT_EQ(left.size(), 1u);
    // The first claim still holds the journal in `left`, so a second claim finds nothing.
    EXPECT_TRUE(ClaimAbandonedJournals(root.Path()).empty()) << "one window offers it at a time";
    const TraceRecords read = left[0].Read(TraceRecordLimit);
    ASSERT_TRUE(read.result);
    EXPECT_EQ(read.records, Records(1, 10));
    // Remove deletes the journal's whole folder, not just its files.
    left[0].Remove();
    EXPECT_FALSE(std::filesystem::exists(left[0].Folder()));
}

TEST(ReceiveJournal, TwoFilesInTurnKeepTheNewestRecordsInOrder)
{
    struct Case {
        const char* name;
        uint32_t appended;
        // With three per file and two files in turn, record n goes to chunk (n-1)/3, and chunks
        // alternate between the files. For 23 appended, chunk 6 (records 19 to 21) and chunk 7
        // (records 22 and 23) are what remain.
        uint32_t firstKept;  // the journal keeps from here to the last one appended
    };
    const Case cases[] = {
        {"within the first file", 3, 1},
        {"second file started", 5, 1},
        {"first file started again", 7, 4},
        {"many turns", 23, 19},
    };
    for (const Case& c : cases) {
        TemporaryFolder root;
        {
            // Three records per file makes the turns short enough for a few appends to cover every
            // case.
            auto writer = Writer(root.Path(), 3);
            for (const RxTelegram& record : Records(1, c.appended))
                writer->Append(record);
        }
        auto left = ClaimAbandonedJournals(root.Path());
        ASSERT_EQ(left.size(), 1u) << c.name;
        EXPECT_EQ(left[0].Read(TraceRecordLimit).records, Records(c.firstKept, c.appended - c.firstKept + 1)) << c.name;
        // A limit of 2 keeps the two newest records, appended-1 and appended, not the two oldest.
        EXPECT_EQ(left[0].Read(2).records, Records(c.appended - 1, 2)) << c.name << ": the newest within a limit";
    }
}

TEST(ReceiveJournal, RestartForgetsAndDiscardRemovesEverything)
{
    TemporaryFolder root;
    auto writer = Writer(root.Path(), 3);
    for (const RxTelegram& record : Records(1, 5))
        writer->Append(record);
    writer->Restart();  // the document was saved
    writer->Append(Record(6));
    writer->Flush();
    ASSERT_TRUE(writer->Sync());
    const std::filesystem::path folder = writer->Folder();
    // The writer is destroyed without Discard, as when a process ends, so the journal can be
    // claimed.
    writer.reset();
    auto left = ClaimAbandonedJournals(root.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Read(TraceRecordLimit).records, Records(6, 1));
    // The claimed journals are let go before a new writer starts in the same root.
    left.clear();

    auto discarded = Writer(root.Path(), 3);
    discarded->Append(Record(1));
    const std::filesystem::path gone = discarded->Folder();
    // Discard, followed by destroying the writer, leaves no folder behind.
    discarded->Discard();
    discarded.reset();
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST(ReceiveJournal, AFileReadsAloneAndAWriteCutShortLosesOnlyItsRecord)
{
    TemporaryFolder root;
    std::filesystem::path file;
    {
        auto writer = Writer(root.Path(), 100);
        for (const RxTelegram& record : Records(1, 4))
            writer->Append(record);
        file = writer->Folder() / "a.rxj";
    }
    const auto size = std::filesystem::file_size(file);
    // Cutting the last 10 bytes leaves the fourth record incomplete. The read still succeeds and
    // returns the first three.
    std::filesystem::resize_file(file, size - 10);
    const TraceRecords read = ReadJournalFile(file);
    ASSERT_TRUE(read.result) << read.result.Message();
    EXPECT_EQ(read.records, Records(1, 3));

    const auto other = root.Path() / "other.rxj";
    std::ofstream(other) << "@TESKA-CANTRACE and more";
    // A file whose content is not a journal is refused with a failed result. It is not read as a
    // damaged journal.
    const TraceRecords refused = ReadJournalFile(other);
    EXPECT_FALSE(refused.result);
    EXPECT_NE(refused.result.Message().find("not a receive journal"), std::string::npos);
}

std::vector<uint8_t> Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   std::streamsize(bytes.size()));
}

// A journal file as the writer leaves it: header and `count` records from `first` on.
std::vector<uint8_t> JournalBytes(uint32_t first, uint32_t count)
{
    TemporaryFolder root;
    std::filesystem::path file;
    {
        auto writer = Writer(root.Path(), 1000);
        for (const RxTelegram& record : Records(first, count))
            writer->Append(record);
        file = writer->Folder() / "a.rxj";
    }
    return Bytes(file);
}

std::vector<RxTelegram> Concat(std::vector<RxTelegram> a, const std::vector<RxTelegram>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Records follow the header at a fixed size each. The expectations below give ten records as 780
// bytes, so each record is 78 bytes and three records take 234.
constexpr std::size_t RecordAt(std::size_t index)
{
    return JournalHeaderSize + index * RxTelegram::Size;
}

// Damage of every kind the reader meets: what can be read is read, and the damage is
// named; nothing damaged reads as a whole journal.
TEST(ReceiveJournal, RecordsAroundDamageAreRecoveredAndTheDamageIsNamed)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;  // applied to ten records 1..10
        std::vector<RxTelegram> expected;
        // Only a part of the stop reason is checked, because the rest is built from the file's
        // path.
        const char* cause;  // part of the stop reason
    };
    const Case cases[] = {
        {"one byte of the header", [](std::vector<uint8_t>& b) { b[3] ^= 0x40; }, Records(1, 10), "header"},
        {"a record cut in the middle",
         [](std::vector<uint8_t>& b) {
             // Removes all but the first 20 bytes of the fourth record. Those 20 bytes are left as
             // an unreadable run before record 5, and the stop reason counts exactly them.
             b.erase(b.begin() + RecordAt(3) + 20, b.begin() + RecordAt(4));
         },
         Concat(Records(1, 3), Records(5, 6)), "20 bytes are not records of the journal (one place, at byte 250)"},
        {"garbage between records",
         [](std::vector<uint8_t>& b) {
             const std::string junk = "this was never a record of the journal, nor anything like one";
             // The text goes in front of record 7. The reader finds the next record after it, so
             // all ten records are kept.
             b.insert(b.begin() + RecordAt(6), junk.begin(), junk.end());
         },
         Records(1, 10), "bytes are not records of the journal (one place"},
        {"zeros over records",
         [](std::vector<uint8_t>& b) { std::fill(b.begin() + RecordAt(2), b.begin() + RecordAt(5), 0); },
         Concat(Records(1, 2), Records(6, 5)), "234 bytes are not records of the journal (one place"},
        {"a hole larger than a piece of the read, then records",
         [](std::vector<uint8_t>& b) {
             const std::vector<uint8_t> tail(b.begin() + RecordAt(5), b.end());
             // Records 6 to 10 are saved in `tail`, the vector is cut after record 5, and then
             // resize pads it with zero bytes. The named case is a gap longer than one piece of
             // the read, followed by records again.
             b.resize(RecordAt(5));
             b.resize(RecordAt(5) + 3'000'000 + 5);
             b.insert(b.end(), tail.begin(), tail.end());
         },
         Records(1, 10), "3000005 bytes"},
        {"nothing but zeros after the header",
         [](std::vector<uint8_t>& b) { std::fill(b.begin() + JournalHeaderSize, b.end(), 0); }, {}, "780 bytes"},
    };
    for (const Case& c : cases) {
        TemporaryFolder folder;
        // Each case damages its own fresh copy of a ten-record journal.
        std::vector<uint8_t> bytes = JournalBytes(1, 10);
        c.damage(bytes);
        const auto path = folder.Path() / "damaged.rxj";
        Write(path, bytes);
        const TraceRecords read = ReadJournalFile(path);
        // Damage is not a failed read: the result is true, and the damage goes into stopReason.
        ASSERT_TRUE(read.result) << c.name << ": " << read.result.Message();
        EXPECT_EQ(read.records, c.expected) << c.name;
        EXPECT_NE(read.stopReason.find(c.cause), std::string::npos) << c.name << ": " << read.stopReason;
        EXPECT_NE(read.stopReason.find(path.string()), std::string::npos) << c.name << ": names the file";
    }

    // Every record of the journal's kinds passes; what a link never delivers does not.
    RxTelegram overrun;
    // An event record carries its kind in the byte at IdentifierOffset, not an identifier.
    overrun.SetInfo(RxInfo::EventRecord);
    overrun[RxTelegram::IdentifierOffset] = uint8_t(EntryKind::Overrun);
    overrun.SetTime({1700000000, 999, 999});
    RxTelegram unknownKind = overrun;
    // Kind 7 is not one the check accepts.
    unknownKind[RxTelegram::IdentifierOffset] = 7;
    RxTelegram unknownInfo = Record(1);
    // This info value is not one the check accepts for a received telegram.
    unknownInfo.SetInfo(0x8000);
    RxTelegram badTime = Record(1);
    // A 1000 in the first small time field makes the record implausible.
    badTime.SetTime({1700000000, 1000, 0});
    EXPECT_TRUE(IsPlausibleJournalRecord(overrun.Bytes()));
    EXPECT_TRUE(IsPlausibleJournalRecord(Record(1).Bytes()));
    // A default RxTelegram is also refused.
    for (const RxTelegram& implausible : {RxTelegram(), unknownKind, unknownInfo, badTime})
        EXPECT_FALSE(IsPlausibleJournalRecord(implausible.Bytes()));
}

// A journal left behind that cannot be read whole says so, gives what it could, and can
// be put aside instead of removed.
TEST(ReceiveJournal, ADamagedJournalLeftBehindIsReadAsFarAsItGoesAndKeptAside)
{
    TemporaryFolder root;
    std::filesystem::path folder;
    {
        // With four records per file, records 5 and 6 start the second file.
        auto writer = Writer(root.Path(), 4);
        for (const RxTelegram& record : Records(1, 6))  // a.rxj 1-4, b.rxj 5-6
            writer->Append(record);
        folder = writer->Folder();
    }
    std::vector<uint8_t> older = Bytes(folder / "a.rxj");
    older[0] = 'X';  // its generation cannot be read: the first records' times order the files
    Write(folder / "a.rxj", older);
    {
        auto left = ClaimAbandonedJournals(root.Path());
        ASSERT_EQ(left.size(), 1u);
        const TraceRecords read = left[0].Read(TraceRecordLimit);
        // All six records are still read, even though the damaged header is named.
        EXPECT_EQ(read.records, Records(1, 6));
        EXPECT_NE(read.stopReason.find("header"), std::string::npos) << read.stopReason;
    }

    // A file that cannot be read at all is damage, never an empty file.
    std::filesystem::remove(folder / "b.rxj");
    // A folder now stands where b.rxj was, so that file cannot be read as a file.
    std::filesystem::create_directory(folder / "b.rxj");
    auto left = ClaimAbandonedJournals(root.Path());
    ASSERT_EQ(left.size(), 1u);
    const TraceRecords read = left[0].Read(TraceRecordLimit);
    // Only a.rxj's four records come back, and b.rxj is named in the stop reason.
    EXPECT_EQ(read.records, Records(1, 4));
    EXPECT_NE(read.stopReason.find("b.rxj"), std::string::npos) << read.stopReason;

    std::filesystem::path movedTo;
    ASSERT_TRUE(left[0].MoveToDamaged(root.Path(), movedTo));
    // The journal moves to DamagedJournalFolder under the root and keeps its own folder name.
    EXPECT_EQ(movedTo, root.Path() / DamagedJournalFolder / folder.filename());
    EXPECT_TRUE(std::filesystem::exists(movedTo / "a.rxj"));
    EXPECT_FALSE(std::filesystem::exists(folder));
    left.clear();
    EXPECT_TRUE(ClaimAbandonedJournals(root.Path()).empty()) << "a journal kept aside is not offered again";
}

// The writer goes off when the system refuses its writes and resumes by itself; a write
// refused half-way leaves no cut record behind.
TEST(ReceiveJournal, AFailingJournalGoesOffAndResumesWhenWritingWorksAgain)
{
    TemporaryFolder root;
    auto writer = Writer(root.Path(), 100);
    const auto file = writer->Folder() / "a.rxj";
    {
        // While this limit is in scope, the file can grow to three records plus 10 bytes of a
        // fourth.
        const test::FileSizeLimit limit(RecordAt(3) + 10);
        for (const RxTelegram& record : Records(1, 3))
            writer->Append(record);
        writer->Flush();
        ASSERT_TRUE(writer->Sync());
        for (const RxTelegram& record : Records(4, 5))
            writer->Append(record);
        writer->Flush();
        // The fourth record goes past the limit, so this Sync fails and names the file.
        const Result failed = writer->Sync();
        EXPECT_FALSE(failed);
        EXPECT_NE(failed.Message().find(file.string()), std::string::npos) << failed.Message();
        const JournalWriter::Health health = writer->CurrentHealth();
        EXPECT_FALSE(health.writing);
        EXPECT_EQ(health.cause, "file size limit reached");
        EXPECT_EQ(health.failures, 1u);
        // The fourth record's partial write was removed, so the file holds whole records only.
        EXPECT_EQ(std::filesystem::file_size(file), RecordAt(3)) << "cut back to the last whole record";
    }
    // Once the limit's scope has ended, appending brings the writer back on its own. Records 4 to
    // 8 never reach the file.
    for (const RxTelegram& record : Records(9, 2))
        writer->Append(record);
    writer->Flush();
    EXPECT_TRUE(writer->Sync());
    EXPECT_TRUE(writer->CurrentHealth().writing);
    // Resuming does not reset the failure count.
    EXPECT_EQ(writer->CurrentHealth().failures, 1u);
    const TraceRecords read = ReadJournalFile(file);
    EXPECT_EQ(read.records, Concat(Records(1, 3), Records(9, 2))) << "what came while it was off is only in memory";
    // An empty stop reason shows that the refused write left no damage.
    EXPECT_EQ(read.stopReason, "");
}

TEST(ReceiveJournal, AJournalThatCannotBeStartedKeepsTryingUntilItCan)
{
    TemporaryFolder home;
    // A file where the data folder should be: the folder cannot be made, even by root.
    const auto blocked = home.Path() / "data";
    // A regular file at `data` keeps the journal folder from being made, and the error is ENOTDIR.
    std::ofstream(blocked) << "in the way";
    const auto root = blocked / "Journals";

    Result created;
    // Create reports the failure through `created` and returns no writer.
    EXPECT_EQ(JournalWriter::Create(root, 10, created), nullptr);
    EXPECT_NE(created.Message().find("cannot create the receive journal"), std::string::npos) << created.Message();

    // Open returns a writer anyway, and that writer keeps trying on each Sync.
    auto writer = JournalWriter::Open(root, 10);
    writer->Append(Record(1));
    writer->Flush();
    EXPECT_FALSE(writer->Sync());
    EXPECT_FALSE(writer->CurrentHealth().writing);
    // The cause is the system's text for ENOTDIR.
    EXPECT_EQ(writer->CurrentHealth().cause, std::strerror(ENOTDIR));

    // Once the file in the way is removed, the next Sync can make the folder and write.
    std::filesystem::remove(blocked);
    writer->Append(Record(2));
    writer->Flush();
    EXPECT_TRUE(writer->Sync());
    // Record 1 was appended while nothing could be written, so only record 2 is in the file.
    EXPECT_EQ(ReadJournalFile(writer->Folder() / "a.rxj").records, Records(2, 1));
}

} // namespace
} // namespace canrx
