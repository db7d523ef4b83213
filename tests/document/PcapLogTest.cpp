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

} // namespace
} // namespace canrx
