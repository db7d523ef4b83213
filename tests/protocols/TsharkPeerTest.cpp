// Wireshark's tshark reads the same generated traffic, written as a pcap of SocketCAN
// frames: its ISO-TP reassembly gives the same payloads in the same frames, its UDS
// dissector the same services, its J1939 dissector the same PGN, source and destination,
// and the data packets of each transport session the payload we reassembled.

#include "ProtocolTestSupport.h"
#include "document/PcapLog.h"
#include "protocols/J1939.h"
#include "protocols/PayloadText.h"
#include "store/ListEntry.h"
#include "tests/platform/CommandRun.h"
#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>

namespace canrx {
namespace {

using test::Counting;

// SetUp checks this fixed path; when tshark is absent every test here is skipped rather than
// failed.
const char* const Tshark = "/usr/bin/tshark";

// Turns a brace list into a vector, so byte lists can stand where a std::vector<uint8_t> is
// needed, such as inside the exchange pairs below.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> list)
{
    return list;
}

// Seven UDS request and response exchanges over ISO-TP on standard identifiers, then one long
// transfer on extended identifiers. Single-frame and multi-frame messages both occur, so tshark's
// reassembly is checked on each kind.
std::vector<SynthFrame> DiagnosticTraffic()
{
    std::vector<SynthFrame> frames;
    const auto add = [&](const std::vector<SynthFrame>& more) { frames.insert(frames.end(), more.begin(), more.end()); };
    IsoTpSending request;
    IsoTpSending response;
    // Responses go out on 0x7E8 and expect flow control on 0x7E0, the pair named to tshark in the
    // ISO-TP test's preferences.
    response.identifier = 0x7E8;
    response.flowControlIdentifier = 0x7E0;
    // 3 header bytes plus the 17 characters make a 20-byte response, too long for one frame, so it
    // takes several frames.
    std::vector<uint8_t> vin = Bytes({0x62, 0xF1, 0x90});
    for (const char c : std::string("WDB1234567F890123"))
        vin.push_back(static_cast<uint8_t>(c));
    std::vector<uint8_t> codes = Bytes({0x59, 0x02, 0xFF});
    // 10 records of 4 bytes after the 3 header bytes make a 43-byte response.
    for (uint8_t i = 0; i < 10; ++i)
        codes.insert(codes.end(), {0x01, i, 0x33, 0x08});
    const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> exchanges = {
        {Bytes({0x10, 0x03}), Bytes({0x50, 0x03, 0x00, 0x32, 0x01, 0xF4})},
        {Bytes({0x22, 0xF1, 0x90}), vin},
        {Bytes({0x27, 0x01}), Bytes({0x67, 0x01, 0x12, 0x34, 0x56, 0x78})},
        {Bytes({0x31, 0x01, 0xFF, 0x00}), Bytes({0x71, 0x01, 0xFF, 0x00, 0x00})},
        {Bytes({0x19, 0x02, 0xFF}), codes},
        {Bytes({0x11, 0x01}), Bytes({0x51, 0x01})},
        {Bytes({0x3E, 0x00}), Bytes({0x7E, 0x00})},
    };
    // Each request is followed by its response, so the reassembled messages alternate in the same
    // order.
    for (const auto& [asked, answered] : exchanges) {
        add(IsoTpFrames(asked, request));
        add(IsoTpFrames(answered, response));
    }
    IsoTpSending fixed;
    // The transfer gets its own extended identifier and flow-control identifier, both listed among
    // tshark's extended ISO-TP ids in the test.
    fixed.identifier = 0x18DA10F1;
    fixed.extended = true;
    fixed.flowControlIdentifier = 0x18DAF110;
    fixed.blockSize = 4;
    // Two leading bytes followed by the Counting block form one long message.
    std::vector<uint8_t> transfer = Bytes({0x36, 0x01});
    const std::vector<uint8_t> block = Counting(100, 9);
    transfer.insert(transfer.end(), block.begin(), block.end());
    add(IsoTpFrames(transfer, fixed));
    return frames;
}

// Three single frames of one PGN from sources 0, 1 and 2, a three-byte frame on PGN 0xEA00 from
// 0xF9 to 0x00, a broadcast transport session, a connection session between 0x00 and 0xF9, and a
// last single frame on PGN 0xEE00: seven messages in all.
std::vector<SynthFrame> J1939Traffic()
{
    std::vector<SynthFrame> frames;
    const auto add = [&](const std::vector<SynthFrame>& more) { frames.insert(frames.end(), more.begin(), more.end()); };
    for (uint8_t source = 0; source < 3; ++source)
        frames.push_back(test::Raw(J1939IdentifierOf(3, 0xF004, source, 0xFF), Bytes({0xF0, 0x7D, 0x7D, 0, 0x1A, 0, 0x0F, 0x7D}), true));
    frames.push_back(test::Raw(J1939IdentifierOf(6, 0xEA00, 0xF9, 0x00), Bytes({0xCA, 0xFE, 0x00}), true));
    add(J1939BroadcastFrames(Counting(30, 1), 0xFECA, 0x00));
    add(J1939ConnectionFrames(Counting(100, 2), 0xFEEC, 0x00, 0xF9, 4));
    frames.push_back(test::Raw(J1939IdentifierOf(6, 0xEE00, 0x00, 0xFF), Bytes({0x45, 0x23, 0x61, 0x24, 0x11, 0, 0x20, 0x90}), true));
    return frames;
}

// The pcap written for tshark and the messages reassembled from the same frames, so the two can be
// compared frame number by frame number.
struct Captured {
    std::filesystem::path pcap;
    std::vector<TransportMessage> messages;
};

// Writes the frames as a pcap, 1 ms apart, and reassembles them ourselves.
Captured Capture(const test::TemporaryFolder& folder, const std::string& name, const std::vector<SynthFrame>& frames,
                 AssemblerOptions options)
{
    // The pcap is named after the case inside the temporary folder; the messages are filled in
    // only after all frames are sent.
    Captured captured{folder / (name + ".pcap"), {}};
    Result opened;
    auto writer = PcapLogFormat().openWriter(captured.pcap, opened);
    EXPECT_TRUE(opened) << opened.Message();
    std::vector<LogRecord> records;
    MessageAssembler assembler(options);
    test::Bus bus(assembler);
    // Records are written in the order the frames are sent, so tshark's frame numbers line up with
    // the frame numbers each reassembled message lists.
    for (const SynthFrame& frame : frames) {
        bus.Send(frame);
        LogRecord record;
        // The info word holds the extended flag and, for CAN FD, the FD flag with the length code
        // of the data size; for classic frames the data size itself is the DLC.
        uint16_t info = frame.extended ? RxInfo::Extended : 0;
        info |= frame.fd ? static_cast<uint16_t>(RxInfo::CanFd | *FdLengthCode(frame.data.size()))
                         : static_cast<uint16_t>(frame.data.size());
        record.telegram.SetInfo(info);
        record.telegram.SetIdentifier(frame.identifier);
        record.telegram.SetTime(bus.Now());
        // Only the frame's own bytes are copied into the record's data; the remaining bytes stay
        // as the default record holds them.
        std::copy(frame.data.begin(), frame.data.end(), record.telegram.Data().begin());
        records.push_back(record);
    }
    EXPECT_TRUE(writer->Write(records));
    EXPECT_TRUE(writer->Finish());
    // Finishing the bus after the last frame returns the reassembled messages.
    captured.messages = bus.Finish();
    return captured;
}

// tshark's fields, one map per frame number, the fields separated by '|'.
std::map<uint32_t, std::vector<std::string>> TsharkFields(const std::string& options, const std::filesystem::path& pcap,
                                                          const std::vector<std::string>& fields)
{
    // frame.number comes first, so cell 0 of each line is the frame number and the requested
    // fields follow in their given order.
    std::string command = std::string(Tshark) + " -r " + pcap.string() + " " + options + " -T fields -E separator='|' -e frame.number";
    for (const std::string& field : fields)
        command += " -e " + field;
    const test::CommandRun run = test::RunCommand(command);
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<uint32_t, std::vector<std::string>> rows;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
            continue;  // what tshark says on standard error
        std::vector<std::string> cells;
        std::string cell;
        for (std::istringstream split(line); std::getline(split, cell, '|');)
            cells.push_back(cell);
        // getline drops a trailing empty field, so "3|0x22|" splits into two cells; resizing to
        // the field count plus one brings the missing cells back as empty strings and keeps every
        // index below in range.
        cells.resize(fields.size() + 1);
        // Rows are keyed by frame number; a later line with the same number replaces the earlier
        // one.
        rows[static_cast<uint32_t>(std::stoul(cells[0]))] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    return rows;
}

// Drops spaces and lowercases, so "0A 41" and "0a41" compare equal however either side spaces or
// capitalises its hex.
std::string Lower(std::string text)
{
    std::erase(text, ' ');
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class TsharkPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Tshark))
            GTEST_SKIP() << "tshark is not installed (scripts/install-deps)";
    }
    test::TemporaryFolder folder;
};

TEST_F(TsharkPeerTest, IsoTpPayloadsAndUdsServicesAgree)
{
    AssemblerOptions options;
    // J1939 is off here, so the transfer's extended identifiers are left to ISO-TP reassembly.
    options.j1939 = false;
    const Captured captured = Capture(folder, "diagnostics", DiagnosticTraffic(), options);
    // 7 exchanges give 14 messages and the long transfer one more: 15.
    ASSERT_EQ(captured.messages.size(), 15u);
    const std::string isoTp = "-o iso15765.can.ids:0x7e0,0x7e8 -o iso15765.can.extended_ids:0x18da10f1,0x18daf110";
    const auto payloads = TsharkFields(isoTp, captured.pcap, {"data.data"});
    // A second run decodes the ISO-TP payloads as UDS, giving the service id, the reply flag and
    // the Info column as cells 0, 1 and 2.
    const auto services = TsharkFields(isoTp + " -d iso15765.subdissector,uds", captured.pcap, {"uds.sid", "uds.reply", "_ws.col.Info"});
    for (const TransportMessage& message : captured.messages) {
        SCOPED_TRACE(message.name + " ending in frame " + std::to_string(message.frames.back()));
        ASSERT_FALSE(message.IsError()) << message.errorText;
        // tshark reports a reassembled payload on the frame that completes it, which is the last
        // frame of the message.
        const uint32_t last = message.frames.back();
        std::string hex = HexBytes(message.payload);
        EXPECT_EQ(Lower(payloads.at(last)[0]), Lower(hex));
        const auto& uds = services.at(last);
        const bool reply = message.name.ends_with(" response");
        EXPECT_EQ(uds[1], reply ? "0x01" : "0x00");
        // " response" is 9 characters, so "X response" becomes "X", the service name tshark shows
        // for both directions.
        const std::string service = reply ? message.name.substr(0, message.name.size() - 9) : message.name;
        // "Request   Read Data By Identifier   0xf190": the name between the kind and the details.
        std::string info = uds[2].substr(uds[2].find_first_not_of(' ', uds[2].find(' ')));
        // Cutting at the first double space keeps "Read Data By Identifier" and drops the details
        // after it.
        info = info.substr(0, info.find("  "));
        EXPECT_EQ(Lower(info), Lower(service));
    }
}

TEST_F(TsharkPeerTest, J1939GroupsAndTransportPayloadsAgree)
{
    const Captured captured = Capture(folder, "j1939", J1939Traffic(), {});
    // Three single frames, the 0xEA00 frame, the two transport sessions and the 0xEE00 frame: 7
    // messages.
    ASSERT_EQ(captured.messages.size(), 7u);
    const auto frames = TsharkFields("-d can.subdissector,j1939", captured.pcap,
                                     {"j1939.pgn", "j1939.src_addr", "j1939.dst_addr", "j1939.data"});
    for (const TransportMessage& message : captured.messages) {
        SCOPED_TRACE(message.name);
        ASSERT_FALSE(message.IsError()) << message.errorText;
        // PGN and addresses are compared on the message's first frame only.
        const auto& first = frames.at(message.frames.front());
        const J1939Identifier fields = J1939Identifier::From(message.identifier);
        EXPECT_EQ(first[0], std::to_string(fields.pgn));
        EXPECT_EQ(first[1], std::to_string(message.sourceAddress));
        // Only PDU1 identifiers carry a destination address; for PDU2 the destination cell is not
        // compared.
        if (fields.IsPdu1()) {
            EXPECT_EQ(first[2], std::to_string(message.targetAddress));
        }
        if (message.frames.size() == 1) {
            EXPECT_EQ(Lower(first[3]), Lower(HexBytes(message.payload)));
            continue;
        }
        // The data packets' bytes after the sequence number, in order, hold the payload.
        std::string packets;
        for (const uint32_t number : message.frames) {
            const auto& frame = frames.at(number);
            // Only frames on the transport data PGN are packets; other frames of the session are
            // skipped, and substr(2) drops the two hex digits of each packet's sequence number.
            if (frame[0] == std::to_string(J1939Pgn::TransportData))
                packets += frame[3].substr(2);
        }
        // Each packet holds 7 bytes, so the last one may be padded: 100 bytes take 15 packets or
        // 105 bytes, and only the first 200 hex digits are compared.
        EXPECT_EQ(packets.substr(0, message.payload.size() * 2), Lower(HexBytes(message.payload)));
    }
}

} // namespace
} // namespace canrx
