// canrx-cli messages: the same traffic written in every log format the table writes
// gives the same messages; each output format's shape; what the command refuses.

#include "ProtocolTestSupport.h"
#include "document/LogFormat.h"
#include "protocols/MessageRecords.h"
#include "store/ListEntry.h"
#include "tests/platform/CommandRun.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace canrx {
namespace {

// The traffic mixes a UDS request with default settings and a VIN answer on 0x7E8, and a
// functional OBD request on 0x7DF with its answer. It adds a 150-byte answer in 64-byte CAN FD
// frames, an answer missing a consecutive frame, a J1939 DM1 broadcast, a single J1939 frame and a
// plain 11-bit frame.
std::vector<SynthFrame> Traffic()
{
    std::vector<SynthFrame> frames;
    const auto add = [&](const std::vector<SynthFrame>& more) { frames.insert(frames.end(), more.begin(), more.end()); };
    IsoTpSending request;
    IsoTpSending response;
    response.identifier = 0x7E8;
    response.flowControlIdentifier = 0x7E0;
    add(IsoTpFrames(std::vector<uint8_t>{0x22, 0xF1, 0x90}, request));
    std::vector<uint8_t> vin{0x62, 0xF1, 0x90};
    for (const char c : std::string("WDB1234567F890123"))
        vin.push_back(static_cast<uint8_t>(c));
    add(IsoTpFrames(vin, response));
    IsoTpSending obd;
    obd.identifier = 0x7DF;
    obd.flowControlIdentifier.reset();
    add(IsoTpFrames(std::vector<uint8_t>{0x01, 0x0D}, obd));
    add(IsoTpFrames(std::vector<uint8_t>{0x41, 0x0D, 0x32}, response));
    IsoTpSending fd = response;
    fd.fd = true;
    fd.frameBytes = 64;
    add(IsoTpFrames(test::Counting(150, 0x62), fd));
    // A 40-byte answer with a frame dropped gives the sequence-number error the CSV test looks
    // for.
    auto broken = IsoTpFrames(test::Counting(40, 0x62), response);
    broken.erase(broken.begin() + 3);  // a consecutive frame lost
    add(broken);
    add(J1939BroadcastFrames(std::vector<uint8_t>{0x44, 0xFF, 0x64, 0x00, 0x01, 0x03, 0x9C, 0xF0, 0xE4, 0x85}, 0xFECA, 0x00));
    frames.push_back(test::Raw(0x0CF00400, {0xF0, 0x7D, 0x7D, 0x00, 0x1A, 0x00, 0x0F, 0x7D}, true));
    frames.push_back(test::Raw(0x123, {1, 2, 3}));
    return frames;
}

// Each frame gets channel 1 and a time 1 ms after the previous one, starting from 1700000000 s, so
// frame 2 is stamped 1700000000.002000. The info word holds the extended flag. For FD frames it
// adds the FD flag with the length code of the byte count; otherwise it holds the byte count
// itself.
std::vector<LogRecord> Records(const std::vector<SynthFrame>& frames)
{
    std::vector<LogRecord> records;
    uint64_t micros = 1700000000000000;
    for (const SynthFrame& frame : frames) {
        micros += 1000;
        LogRecord record;
        record.channel = 1;
        uint16_t info = frame.extended ? RxInfo::Extended : 0;
        info |= frame.fd ? static_cast<uint16_t>(RxInfo::CanFd | *FdLengthCode(frame.data.size()))
                         : static_cast<uint16_t>(frame.data.size());
        record.telegram.SetInfo(info);
        record.telegram.SetIdentifier(frame.identifier);
        // The time is split into seconds, milliseconds and microseconds: 1700000000002000 µs gives
        // {1700000000, 2, 0}.
        record.telegram.SetTime({uint32_t(micros / 1000000), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)});
        std::copy(frame.data.begin(), frame.data.end(), record.telegram.Data().begin());
        records.push_back(record);
    }
    return records;
}

// What the command must print: the same traffic through the assembler here.
std::string Expected(const std::vector<LogRecord>& records, MessageRecordFormat format, const std::string& protocol = {})
{
    // Frames are numbered from 1 with channel 1, as the command reads them. Each is cut to the
    // byte count of its length code, since the telegram's data buffer can be longer.
    MessageAssembler assembler;
    for (std::size_t i = 0; i < records.size(); ++i) {
        TransportFrame frame;
        frame.number = static_cast<uint32_t>(i + 1);
        frame.time = records[i].telegram.Time();
        frame.channel = 1;
        frame.identifier = records[i].telegram.Identifier();
        frame.extended = records[i].telegram.IsExtended();
        frame.data = records[i].telegram.Data().first(DlcToByteCount(records[i].telegram.Info() & RxInfo::DlcMask));
        assembler.Feed(frame);
    }
    // Finishing hands out sessions still open at the end of the traffic.
    assembler.Finish();
    std::string text = MessageRecordHeader(format);
    if (!text.empty())
        text += "\n";
    // With a protocol given, only messages whose ProtocolKeyword matches it are printed, matching
    // what --protocol is compared against.
    for (const TransportMessage& message : assembler.TakeMessages())
        if (protocol.empty() || protocol == ProtocolKeyword(message.protocol))
            text += MessageRecord(message, format) + "\n";
    return text;
}

class MessagesCliTest : public testing::Test {
protected:
    test::TemporaryFolder folder;
    // The records are built once per test from the same traffic, so every file and every expected
    // text start from identical records.
    const std::vector<LogRecord> records = Records(Traffic());
};

TEST_F(MessagesCliTest, EveryLogFormatGivesTheSameMessages)
{
    // These asserts make sure the expected text holds the VIN answer and the broken answer's
    // error, so an empty or partial assembly cannot pass the comparisons.
    const std::string expected = Expected(records, MessageRecordFormat::Csv);
    ASSERT_NE(expected.find("WDB1234567F890123"), std::string::npos);
    ASSERT_NE(expected.find("sequence number"), std::string::npos);
    std::size_t formats = 0;
    for (const LogFormat& format : LogFormats()) {
        if (!format.openWriter || format.isDocument)
            continue;
        SCOPED_TRACE(std::string(format.name));
        const auto path = folder / ("traffic" + std::string(format.extension));
        Result opened;
        auto writer = format.openWriter(path, opened);
        ASSERT_TRUE(writer) << opened.Message();
        ASSERT_TRUE(writer->Write(records));
        ASSERT_TRUE(writer->Finish());
        // Each file is read back by the command, which must print exactly the assembler's CSV.
        const test::CommandRun run = test::Cli("messages " + path.string() + " --format csv");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, expected);
        ++formats;
    }
    EXPECT_GE(formats, 5u) << "candump, ASC, BLF, pcap, pcapng at least";
}

TEST_F(MessagesCliTest, TextAndJsonOutputAndTheProtocolChoice)
{
    const auto path = folder / "traffic.log";
    Result opened;
    std::unique_ptr<LogWriter> writer;
    // If several formats use .log with a writer, the last one is used.
    for (const LogFormat& format : LogFormats())
        if (format.extension == ".log" && format.openWriter)
            writer = format.openWriter(path, opened);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(records));
    ASSERT_TRUE(writer->Finish());

    const test::CommandRun text = test::Cli("messages " + path.string());
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.output, Expected(records, MessageRecordFormat::Text));
    // The VIN answer is the second frame, 1 ms after the first, hence .002000. Its 20 bytes are 62
    // F1 90 followed by the 17 VIN characters.
    EXPECT_NE(text.output.find("1700000000.002000  1  UDS  7E8 -> 7E0  ReadDataByIdentifier response  [20] 62 F1 90 57"),
              std::string::npos)
        << text.output;
    const test::CommandRun json = test::Cli("messages " + path.string() + " --format json --protocol j1939");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.output, Expected(records, MessageRecordFormat::Json, "j1939"));
    EXPECT_NE(json.output.find("{\"time\":1700000000.0"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"name\":\"DM1\""), std::string::npos);
    // Two files: each read on its own, the second's messages after the first's.
    const test::CommandRun twice = test::Cli("messages " + path.string() + " " + path.string() + " --protocol obd");
    EXPECT_EQ(twice.output, Expected(records, MessageRecordFormat::Text, "obd") + Expected(records, MessageRecordFormat::Text, "obd"));
}

TEST_F(MessagesCliTest, DeclaredPairsAndRefusals)
{
    const auto path = folder / "pair.log";
    {
        std::ofstream out(path);
        // In both candump lines the first data byte is an address: 0x12 before the single frame 02
        // 10 03, and 0xF1 before 06 50 03 00 32 01 F4.
        out << "(1700000000.000100) can0 6F1#1202100300000000\n(1700000000.000200) can0 612#F1065003003201F4\n";
    }
    // Without --pair, nothing here is read as UDS.
    const test::CommandRun none = test::Cli("messages " + path.string() + " --protocol uds");
    EXPECT_EQ(none.output, "");
    // 6F1:612x pairs the two identifiers, and the trailing x makes the first byte the address.
    // That is why the rows show 6F1 -> 12 and 612 -> F1 and read [2] and [6] bytes.
    const test::CommandRun paired = test::Cli("messages " + path.string() + " --pair 6F1:612x --protocol uds");
    EXPECT_EQ(paired.status, 0);
    EXPECT_EQ(paired.output,
              "1700000000.000100  1  UDS  6F1 -> 12  DiagnosticSessionControl  [2] 10 03  extendedDiagnosticSession\n"
              "1700000000.000200  1  UDS  612 -> F1  DiagnosticSessionControl response  [6] 50 03 00 32 01 F4  "
              "extendedDiagnosticSession\n");

    // A malformed pair exits with status 2, and a missing file exits with status 1 with the file's
    // name in the output.
    const test::CommandRun badPair = test::Cli("messages " + path.string() + " --pair 6F1");
    EXPECT_EQ(badPair.status, 2);
    EXPECT_NE(badPair.output.find("--pair needs two hexadecimal identifiers TX:RX, optionally followed by x, not '6F1'"),
              std::string::npos);
    const test::CommandRun missing = test::Cli("messages " + (folder / "absent.log").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("absent.log"), std::string::npos);
}

} // namespace
} // namespace canrx
