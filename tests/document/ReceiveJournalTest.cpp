// The receive journal: what a writer appended is there for whoever finds the journal
// left behind, within its bound, while a live writer's journal is left alone.

#include "document/ReceiveJournal.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace canrx {
namespace {

using test::TemporaryFolder;

// A CAN FD telegram whose every data byte tells it apart.
RxTelegram Record(uint32_t number)
{
    RxTelegram record;
    record.SetTime({1700000000 + number, uint16_t(number % 1000), uint16_t(number % 997)});
    record.SetInfo(uint16_t(15 | RxInfo::CanFd | RxInfo::Extended));
    record.SetIdentifier(0x1000000 + number);
    for (std::size_t i = 0; i < RxTelegram::DataSize; ++i)
        record.Data()[i] = uint8_t(number * 7 + i);
    return record;
}

std::vector<RxTelegram> Records(uint32_t first, uint32_t count)
{
    std::vector<RxTelegram> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back(Record(first + i));
    return records;
}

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
        auto writer = Writer(root.Path(), 100);
        for (const RxTelegram& record : Records(1, 10))
            writer->Append(record);
        writer->Flush();
        ASSERT_TRUE(writer->Sync());
        EXPECT_TRUE(ClaimAbandonedJournals(root.Path()).empty()) << "its writer still holds it";
        // The process ends here without saving; only a normal close discards.
    }
    auto left = ClaimAbandonedJournals(root.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(ClaimAbandonedJournals(root.Path()).empty()) << "one window offers it at a time";
    const TraceRecords read = left[0].Read(TraceRecordLimit);
    ASSERT_TRUE(read.result);
    EXPECT_EQ(read.records, Records(1, 10));
    left[0].Remove();
    EXPECT_FALSE(std::filesystem::exists(left[0].Folder()));
}

TEST(ReceiveJournal, TwoFilesInTurnKeepTheNewestRecordsInOrder)
{
    struct Case {
        const char* name;
        uint32_t appended;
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
            auto writer = Writer(root.Path(), 3);
            for (const RxTelegram& record : Records(1, c.appended))
                writer->Append(record);
        }
        auto left = ClaimAbandonedJournals(root.Path());
        ASSERT_EQ(left.size(), 1u) << c.name;
        EXPECT_EQ(left[0].Read(TraceRecordLimit).records, Records(c.firstKept, c.appended - c.firstKept + 1)) << c.name;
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
    writer.reset();
    auto left = ClaimAbandonedJournals(root.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Read(TraceRecordLimit).records, Records(6, 1));
    left.clear();

    auto discarded = Writer(root.Path(), 3);
    discarded->Append(Record(1));
    const std::filesystem::path gone = discarded->Folder();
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
    std::filesystem::resize_file(file, size - 10);
    const TraceRecords read = ReadJournalFile(file);
    ASSERT_TRUE(read.result) << read.result.Message();
    EXPECT_EQ(read.records, Records(1, 3));

    const auto other = root.Path() / "other.rxj";
    std::ofstream(other) << "@TESKA-CANTRACE and more";
    const TraceRecords refused = ReadJournalFile(other);
    EXPECT_FALSE(refused.result);
    EXPECT_NE(refused.result.Message().find("not a receive journal"), std::string::npos);
}

} // namespace
} // namespace canrx
