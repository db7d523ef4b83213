// pcap and pcapng of SocketCAN frames: what the writers write reads back the same (CAN FD
// flags, remote frames, error frames, pcapng's channels); files as other writers make
// them (big-endian, nanoseconds, other link types) read; damaged ones keep what came
// before the damage and name where it is.

#include "document/PcapLog.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Frame;

std::vector<LogRecord> Sample()
{
    std::vector<uint8_t> sixtyFour(64);
    for (std::size_t i = 0; i < sixtyFour.size(); ++i)
        sixtyFour[i] = static_cast<uint8_t>(i * 3);
    return {
        Frame(1, 1000000, 0x123, 0, 3, {1, 2, 3}),
        Frame(1, 1000100, 0x124, RxInfo::SelfReceived, 12, {1, 2, 3, 4, 5, 6, 7, 8}),
        Frame(2, 1000250, 0x18DAF110, RxInfo::Extended, 8, {1, 2, 3, 4, 5, 6, 7, 8}),
        Frame(1, 1000500, 0x7FF, RxInfo::Remote, 5),
        Frame(2, 1000750, 0x7E8, RxInfo::CanFd | RxInfo::BitRateSwitch, 15, sixtyFour),
        Frame(1, 1001000, 0x1ABCDEF, RxInfo::Extended | RxInfo::CanFd, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}),
        test::Event(1, 1001250, EntryKind::Error, 0xFF),
        test::Event(1, 1001500, EntryKind::BusOff),
    };
}

struct Read {
    std::vector<LogRecord> records;
    LogReadReport report;
    Result failure;
};

Read ReadFile(const LogFormat& format, const std::filesystem::path& path)
{
    Result opened;
    auto reader = format.openReader(path, opened);
    EXPECT_TRUE(opened) << opened.Message();
    if (!reader)
        return {};
    Read read;
    read.records = test::ReadAll(*reader);
    read.report = reader->Report();
    read.failure = reader->Failure();
    return read;
}

class PcapRoundTripTest : public testing::TestWithParam<bool> {};

TEST_P(PcapRoundTripTest, WrittenRecordsReadBackTheSame)
{
    const bool next = GetParam();
    const LogFormat& format = next ? PcapngLogFormat() : PcapLogFormat();
    test::TemporaryFolder folder;
    const auto path = folder / ("sample" + std::string(format.extension));
    Result opened;
    auto writer = format.openWriter(path, opened);
    ASSERT_TRUE(opened) << opened.Message();
    std::vector<LogRecord> records = Sample();
    records[4].errorState = true;
    const std::vector<LogRecord> controllerStop = {test::Event(1, 1002000, EntryKind::Stop)};
    ASSERT_TRUE(writer->Write(records));
    ASSERT_TRUE(writer->Write(controllerStop));
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(writer->LeftOutCount(), 1u) << "the controller's stop has no SocketCAN form";

    ASSERT_NE(DetectLogFormat(path), nullptr);
    EXPECT_EQ(DetectLogFormat(path)->name, format.name);
    const Read read = ReadFile(format, path);
    EXPECT_TRUE(read.failure) << read.failure.Message();
    ASSERT_EQ(read.records.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        LogRecord expected = records[i];
        expected.channel = next ? expected.channel : 1;  // pcap has one interface
        if (!next)  // nor a direction, which pcapng keeps in the packet's flags
            expected.telegram.SetInfo(expected.telegram.Info() & ~RxInfo::SelfReceived);
        EXPECT_EQ(test::Told(read.records[i]), test::Told(expected)) << i;
        EXPECT_EQ(read.records[i].errorState, expected.errorState) << i;
    }
    EXPECT_EQ(read.report.channels, next ? std::vector<uint16_t>({1, 2}) : std::vector<uint16_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Formats, PcapRoundTripTest, testing::Values(false, true),
                         [](const auto& caseInfo) { return caseInfo.param ? std::string("pcapng") : std::string("pcap"); });

void Put32(std::vector<uint8_t>& out, uint32_t value, bool big)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (big ? 24 - 8 * i : 8 * i)));
}

std::vector<uint8_t> Packet(uint32_t word, std::vector<uint8_t> data, uint8_t length)
{
    std::vector<uint8_t> packet;
    Put32(packet, word, true);
    packet.insert(packet.end(), {length, 0, 0, 0});
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

std::vector<uint8_t> PcapFile(bool big, bool nanos, uint32_t linkType, const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> file;
    Put32(file, nanos ? 0xA1B23C4D : 0xA1B2C3D4, big);
    file.insert(file.end(), big ? std::initializer_list<uint8_t>{0, 2, 0, 4} : std::initializer_list<uint8_t>{2, 0, 4, 0});
    Put32(file, 0, big);
    Put32(file, 0, big);
    Put32(file, 262144, big);
    Put32(file, linkType, big);
    uint32_t second = 1700000000;
    for (const auto& packet : packets) {
        Put32(file, second++, big);
        Put32(file, nanos ? 123456789 : 123456, big);
        Put32(file, static_cast<uint32_t>(packet.size()), big);
        Put32(file, static_cast<uint32_t>(packet.size()), big);
        file.insert(file.end(), packet.begin(), packet.end());
    }
    return file;
}

TEST(PcapReadTest, BigEndianNanosecondCaptureReads)
{
    test::TemporaryFolder folder;
    test::WriteBytes(folder / "be.pcap", PcapFile(true, true, 227, {Packet(0x80000123, {1, 2, 3, 4, 0, 0, 0, 0}, 4)}));
    const Read read = ReadFile(PcapLogFormat(), folder / "be.pcap");
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(test::Told(read.records[0]).substr(0, 30), "1 1700000000.123456 123x Rx dl");
}

TEST(PcapReadTest, OtherLinkTypesArePassedOverAndBadPacketsSkippedWithTheirOffset)
{
    test::TemporaryFolder folder;
    test::WriteBytes(folder / "ethernet.pcap", PcapFile(false, false, 1, {std::vector<uint8_t>(60, 0)}));
    const Read ethernet = ReadFile(PcapLogFormat(), folder / "ethernet.pcap");
    EXPECT_TRUE(ethernet.records.empty());
    EXPECT_TRUE(ethernet.failure);
    EXPECT_EQ(ethernet.report.passedCount, 1u);

    // A classic frame claiming 9 bytes, then a good one.
    test::WriteBytes(folder / "lie.pcap", PcapFile(false, false, 227, {Packet(0x123, std::vector<uint8_t>(8, 0), 9),
                                                                       Packet(0x124, std::vector<uint8_t>(8, 0), 8)}));
    const Read lie = ReadFile(PcapLogFormat(), folder / "lie.pcap");
    ASSERT_EQ(lie.records.size(), 1u);
    ASSERT_EQ(lie.report.skipped.size(), 1u);
    EXPECT_EQ(lie.report.skipped[0].place, 24u);
    EXPECT_EQ(lie.report.skipped[0].cause, "a CAN frame whose length its packet cannot hold");
}

TEST(PcapReadTest, DamageStopsReadingAndKeepsTheRecordsBefore)
{
    test::TemporaryFolder folder;
    std::vector<uint8_t> cut = PcapFile(false, false, 227, {Packet(0x123, std::vector<uint8_t>(8, 0), 8),
                                                            Packet(0x124, std::vector<uint8_t>(8, 0), 8)});
    cut.resize(cut.size() - 5);
    test::WriteBytes(folder / "cut.pcap", cut);
    const Read read = ReadFile(PcapLogFormat(), folder / "cut.pcap");
    EXPECT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.failure.Message(),
              "cannot read " + (folder / "cut.pcap").string() + " beyond offset 56: the file ends within a record");

    // A pcapng whose second block's length is no multiple of four.
    test::TemporaryFolder other;
    const auto path = other / "good.pcapng";
    Result opened;
    auto writer = PcapngLogFormat().openWriter(path, opened);
    ASSERT_TRUE(writer->Write(Sample()));
    ASSERT_TRUE(writer->Finish());
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[28 + 4] = 0x27;  // the interface block after the 28-byte section header
    test::WriteBytes(other / "bad.pcapng", bytes);
    const Read bad = ReadFile(PcapngLogFormat(), other / "bad.pcapng");
    EXPECT_TRUE(bad.records.empty());
    EXPECT_EQ(bad.failure.Message(),
              "cannot read " + (other / "bad.pcapng").string() + " beyond offset 28: a block whose length cannot be");
}

// A block of the given type in either byte order, padded, with its length at both ends.
std::vector<uint8_t> Block(uint32_t type, const std::vector<uint8_t>& content, bool big)
{
    std::vector<uint8_t> block;
    const uint32_t length = static_cast<uint32_t>(12 + ((content.size() + 3) & ~std::size_t(3)));
    Put32(block, type, big);
    Put32(block, length, big);
    block.insert(block.end(), content.begin(), content.end());
    block.resize(length - 4, 0);
    Put32(block, length, big);
    return block;
}

// A second section, big-endian, after the first our writer wrote: its interface at
// nanoseconds, an enhanced and a simple packet, and a block of a kind nobody knows.
std::vector<uint8_t> BigEndianSection()
{
    std::vector<uint8_t> section;
    const auto add = [&](const std::vector<uint8_t>& block) { section.insert(section.end(), block.begin(), block.end()); };
    add(Block(0x0A0D0D0A, {0x1A, 0x2B, 0x3C, 0x4D, 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true));
    std::vector<uint8_t> interface = {0, 227, 0, 0};
    Put32(interface, 72, true);
    interface.insert(interface.end(), {0, 9, 0, 1, 9, 0, 0, 0, 0, 0, 0, 0});  // if_tsresol 10^-9, end of options
    add(Block(1, interface, true));
    std::vector<uint8_t> enhanced;
    const std::vector<uint8_t> packet = Packet(0x80ABCDEF, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
    const uint64_t nanos = 1700000001123456789ull;
    Put32(enhanced, 0, true);
    Put32(enhanced, static_cast<uint32_t>(nanos >> 32), true);
    Put32(enhanced, static_cast<uint32_t>(nanos), true);
    Put32(enhanced, static_cast<uint32_t>(packet.size()), true);
    Put32(enhanced, static_cast<uint32_t>(packet.size()), true);
    enhanced.insert(enhanced.end(), packet.begin(), packet.end());
    add(Block(6, enhanced, true));
    std::vector<uint8_t> simple;
    const std::vector<uint8_t> other = Packet(0x456, {9, 9}, 2);
    Put32(simple, static_cast<uint32_t>(other.size()), true);
    simple.insert(simple.end(), other.begin(), other.end());
    add(Block(3, simple, true));
    add(Block(0x0BAD, {1, 2, 3, 4, 5}, true));
    return section;
}

std::vector<std::string> ToldAll(const std::vector<LogRecord>& records)
{
    std::vector<std::string> told;
    for (const LogRecord& record : records)
        told.push_back(test::Told(record) + " channel " + std::to_string(record.channel));
    return told;
}

// A second section header at offset 262,136 was read from the wrong bytes once the buffer
// refilled (tshark read 16,380 frames, canrx 5,458 and a warning). With a read buffer of
// 1 to 48 bytes and the blocks shifted 4 bytes at a time by a block in front of them,
// every byte of every block's fixed head lands on a buffer boundary in some row: each row
// reads what the whole-file buffer reads, in both formats.
TEST(PcapReadTest, EveryBlockAcrossEveryBufferBoundaryReadsTheSame)
{
    test::TemporaryFolder folder;
    std::vector<uint8_t> written;
    for (const bool next : {false, true}) {
        const LogFormat& format = next ? PcapngLogFormat() : PcapLogFormat();
        const auto path = folder / ("written" + std::string(format.extension));
        Result opened;
        auto writer = format.openWriter(path, opened);
        ASSERT_TRUE(writer->Write(Sample()));
        ASSERT_TRUE(writer->Finish());
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        std::size_t rows = 0;
        for (std::size_t shift = 0; shift < 48; shift += next ? 4 : 16) {
            std::vector<uint8_t> file = bytes;
            if (next) {
                // A block nobody knows after the first section header moves the rest.
                const auto pad = Block(0x0BAD, std::vector<uint8_t>(shift, 0xEE), false);
                file.insert(file.begin() + 28, pad.begin(), pad.end());
                const auto section = BigEndianSection();
                file.insert(file.end(), section.begin(), section.end());
            } else {
                // Frames more in front move the rest by 32 bytes each.
                for (std::size_t n = 0; n <= shift / 16; ++n) {
                    std::vector<uint8_t> record;
                    Put32(record, 1700000000, false);
                    Put32(record, 0, false);
                    Put32(record, 16, false);
                    Put32(record, 16, false);
                    const auto packet = Packet(0x7AB, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
                    record.insert(record.end(), packet.begin(), packet.end());
                    file.insert(file.begin() + 24, record.begin(), record.end());
                }
            }
            const auto shifted = folder / ("shifted" + std::string(format.extension));
            test::WriteBytes(shifted, file);
            Result whole;
            auto reference = next ? OpenPcapngReader(shifted, whole) : OpenPcapReader(shifted, whole);
            ASSERT_TRUE(whole) << whole.Message();
            const std::vector<std::string> expected = ToldAll(test::ReadAll(*reference));
            ASSERT_TRUE(reference->Failure()) << reference->Failure().Message();
            ASSERT_EQ(expected.size(), next ? Sample().size() + 2 : Sample().size() + 1 + shift / 16);
            for (std::size_t piece = 1; piece <= 48; ++piece, ++rows) {
                Result opened2;
                auto reader = next ? OpenPcapngReader(shifted, opened2, piece) : OpenPcapReader(shifted, opened2, piece);
                ASSERT_TRUE(opened2) << opened2.Message();
                const std::vector<std::string> got = ToldAll(test::ReadAll(*reader));
                EXPECT_TRUE(reader->Failure()) << format.name << " shift " << shift << " piece " << piece << ": "
                                               << reader->Failure().Message();
                EXPECT_EQ(got, expected) << format.name << " shift " << shift << " piece " << piece;
                EXPECT_EQ(reader->Report().skippedCount, reference->Report().skippedCount);
                EXPECT_EQ(reader->Report().passedCount, reference->Report().passedCount);
            }
        }
        EXPECT_GE(rows, next ? 576u : 144u);
    }
}

// An interface that counts whole seconds (if_tsresol 2^0) with a tick count far beyond
// what microseconds hold: the latest time, not an undefined conversion (fuzz_pcap).
TEST(PcapReadTest, CoarseTicksOfAFarTimeTakeTheLatestTime)
{
    std::vector<uint8_t> file = Block(0x0A0D0D0A, {0x4D, 0x3C, 0x2B, 0x1A, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF}, false);
    std::vector<uint8_t> interface = {227, 0, 0, 0, 72, 0, 0, 0, 9, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const auto described = Block(1, interface, false);
    file.insert(file.end(), described.begin(), described.end());
    std::vector<uint8_t> enhanced;
    const std::vector<uint8_t> packet = Packet(0x123, {1, 2, 3, 4, 5, 6, 7, 8}, 8);
    Put32(enhanced, 0, false);
    Put32(enhanced, 0x40000000, false);  // 2^62 seconds
    Put32(enhanced, 0, false);
    Put32(enhanced, static_cast<uint32_t>(packet.size()), false);
    Put32(enhanced, static_cast<uint32_t>(packet.size()), false);
    enhanced.insert(enhanced.end(), packet.begin(), packet.end());
    const auto block = Block(6, enhanced, false);
    file.insert(file.end(), block.begin(), block.end());
    test::TemporaryFolder folder;
    test::WriteBytes(folder / "far.pcapng", file);
    const Read read = ReadFile(PcapngLogFormat(), folder / "far.pcapng");
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].telegram.Time().seconds, 0xFFFFFFFFu);
}

// A pcap holds one interface and no direction: writing several channels or sent
// telegrams to it used to merge them silently (can0, can1 and can3 all came back as can0).
// The writer counts what it cannot keep and points to pcapng; pcapng keeps them all.
TEST(PcapWriteTest, SeveralChannelsOrSentTelegramsInAPcapAreCountedAndNamed)
{
    test::TemporaryFolder folder;
    std::vector<LogRecord> records = Sample();  // channels 1 and 2, one sent telegram
    records.push_back(Frame(4, 1001600, 0x321, 0, 1, {7}));
    for (const bool next : {false, true}) {
        const LogFormat& format = next ? PcapngLogFormat() : PcapLogFormat();
        Result opened;
        auto writer = format.openWriter(folder / ("several" + std::string(format.extension)), opened);
        ASSERT_TRUE(writer->Write(records));
        ASSERT_TRUE(writer->Finish());
        EXPECT_EQ(writer->LeftOutCount(), 0u);
        if (next) {
            EXPECT_EQ(writer->ChangedText(), "");
        } else {
            EXPECT_EQ(writer->ChangedText(),
                      "3 telegrams of channels 2, 4 were written as channel 1; 1 sent telegram was written as received: "
                      "a pcap file holds one interface and no direction; write a .pcapng file to keep them");
        }
    }
    // One channel, received only: nothing to say.
    Result opened;
    auto writer = PcapLogFormat().openWriter(folder / "one.pcap", opened);
    ASSERT_TRUE(writer->Write(std::vector<LogRecord>{Frame(3, 1000000, 0x123, 0, 1, {1}), Frame(3, 1000100, 0x124, 0, 1, {2})}));
    ASSERT_TRUE(writer->Finish());
    EXPECT_EQ(writer->ChangedText(), "");
}

} // namespace
} // namespace canrx
