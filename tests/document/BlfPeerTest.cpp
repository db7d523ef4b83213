// BLF with python-can, the peer that reads and writes it: it reads our files frame for
// frame, and we read the files it writes.

#include "store/ListEntry.h"
#include "tests/document/BlfTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace canrx {
namespace {

using test::At;
using test::EveryKind;
using test::Frame;
using test::ReadAll;
using test::ReadBack;
using test::TemporaryFolder;

// Both tests run this interpreter through test::RunCommand and compare what it prints with lines
// built here.
const char* const Python = "/usr/bin/python3";

bool HavePythonCan()
{
    // Only a zero exit status from importing the can module counts as installed; without it both
    // tests skip instead of failing.
    return test::RunCommand(std::string(Python) + " -c 'import can'").status == 0;
}

// One line per frame as both sides print it: channel, microseconds since 1970, then the
// frame or "E" for an error frame.
std::string LineOf(const LogRecord& record)
{
    const RxTelegram& t = record.telegram;
    std::ostringstream line;
    // Time is printed as whole microseconds, matching the script's round(m.timestamp * 1e6).
    line << record.channel << ' ' << t.Time().TotalMicros() << ' ';
    // An error frame prints only "E" after the head, so the error code it carries is never
    // compared.
    if (t.Kind() == EntryKind::Error)
        return line.str() + "E\n";
    const uint16_t info = t.Info();
    const bool fd = info & RxInfo::CanFd;
    const uint8_t dlc = info & RxInfo::DlcMask;
    // FD frames take their byte count from the length code, and classic frames cap at 8, so the
    // classic DLC 12 in EveryKind still prints 8 data bytes.
    const std::size_t length = fd ? DlcToByteCount(dlc) : std::min<std::size_t>(dlc, 8);
    // The field order and the 0/1 flags follow PythonLine, with self-received opposite to not
    // m.is_rx. The count is the byte count for FD frames and the raw code otherwise: FD DLC 9
    // prints 12, classic DLC 12 prints 12.
    line << std::hex << std::uppercase << t.Identifier() << std::dec << ' ' << t.IsExtended() << ' '
         << bool(info & RxInfo::Remote) << ' ' << fd << ' ' << bool(info & RxInfo::BitRateSwitch) << ' '
         << bool(info & RxInfo::SelfReceived) << ' ' << std::size_t(fd ? length : dlc) << ' ';
    // Lower-case digits so the data compares equal to Python's bytes.hex().
    static constexpr char Hex[] = "0123456789abcdef";
    // A remote frame prints an empty data field even when its length code is above zero.
    if (!(info & RxInfo::Remote))
        for (std::size_t i = 0; i < length; ++i)
            line << Hex[t.Data()[i] >> 4] << Hex[t.Data()[i] & 15];
    return line.str() + "\n";
}

// The script's channel + 1 makes python-can's channel 0 compare equal to our channel 1.
constexpr const char* PythonLine =
    "def line(m):\n"
    "    head = '%d %d ' % (m.channel + 1, round(m.timestamp * 1e6))\n"
    "    if m.is_error_frame:\n"
    "        return head + 'E'\n"
    "    return head + '%X %d %d %d %d %d %d %s' % (m.arbitration_id, m.is_extended_id, m.is_remote_frame, m.is_fd,"
    " m.bitrate_switch, not m.is_rx, m.dlc, bytes(m.data).hex())\n";

TEST(BlfPeer, PythonCanReadsOurFileFrameForFrame)
{
    if (!HavePythonCan())
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    // Generated frame i = 150 gets identifier 0x200 + 22 = 0x216 and six bytes of 0x96. Its time
    // is 1709634041 s plus 500003 µs, and it goes on channel 1.
    std::vector<LogRecord> records = EveryKind();
    // Enough frames for several containers, so that frames span their ends.
    for (uint32_t i = 0; i < 6000; ++i)
        records.push_back(Frame(test::Telegram(0x200 + i % 64, std::vector<uint8_t>(i % 9, uint8_t(i)),
                                               At(1709634040 + i / 100, i % 100 * 10000 + i % 7)),
                                uint16_t(1 + i % 2)));
    Result opened;
    // Finish must succeed before the peer reads, so the file is complete when the script opens it.
    auto writer = BlfLogFormat().openWriter(folder / "ours.blf", opened);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(writer->Write(records));
    ASSERT_TRUE(writer->Finish());
    // The script sits in shell double quotes with real line breaks, and the path sits in Python
    // single quotes.
    const test::CommandRun run = test::RunCommand(std::string(Python) + " -c \"import can\n" + PythonLine
                                                  + "for m in can.BLFReader('" + (folder / "ours.blf").string()
                                                  + "'):\n    print(line(m))\"");
    ASSERT_EQ(run.status, 0) << run.output;
    // Lines are joined in write order, so any reordering or lost frame on the peer's side fails
    // the comparison.
    std::string expected;
    for (const LogRecord& record : records)
        expected += LineOf(record);
    // python-can reads the error code capture byte not; an error frame is "E" on both sides.
    EXPECT_EQ(run.output, expected);
}

TEST(BlfPeer, WeReadWhatPythonCanWrites)
{
    if (!HavePythonCan())
        GTEST_SKIP() << "python3-can is not installed (scripts/install-deps installs it)";
    TemporaryFolder folder;
    // The script writes each message to this file and prints its line, so its output is the
    // expected text.
    const std::string path = (folder / "theirs.blf").string();
    // The frames python-can writes, printed by the script as it wrote them.
    const test::CommandRun run = test::RunCommand(
        std::string(Python) + " -c \"import can\n" + PythonLine
        + "w = can.BLFWriter('" + path + "')\n"
          "t = 1709634030.5\n"
          "ms = [can.Message(timestamp=t, arbitration_id=0x123, data=[1, 2, 3], channel=0),\n"
          "      can.Message(timestamp=t + 0.000123, arbitration_id=0x18DAF110, is_extended_id=True, data=[8] * 8, channel=1, is_rx=False),\n"
          "      can.Message(timestamp=t + 0.5, arbitration_id=0x456, is_remote_frame=True, dlc=3, channel=0),\n"
          "      can.Message(timestamp=t + 0.6, arbitration_id=0x7FF, is_fd=True, bitrate_switch=True, data=list(range(12)), channel=2),\n"
          "      can.Message(timestamp=t + 0.7, arbitration_id=0x1ABCDE, is_extended_id=True, is_fd=True, data=list(range(64)), channel=0),\n"
          "      can.Message(timestamp=t + 0.8, is_error_frame=True, channel=1)]\n"
          "ms += [can.Message(timestamp=t + 1 + i * 0.000101, arbitration_id=i % 0x800, data=[i % 256] * (i % 9), channel=i % 2) for i in range(5000)]\n"
          "for m in ms:\n"
          "    w.on_message_received(m)\n"
          "    print(line(m))\n"
          "w.stop()\"");
    ASSERT_EQ(run.status, 0) << run.output;
    const SystemTimeZone machine;
    // ReadAll reads 1000 records at a time until Read returns false, then takes the failure and
    // report.
    const ReadBack back = ReadAll(path, machine);
    ASSERT_TRUE(back.open) << back.open.Message();
    // A Result is true on success, so this asserts reading ended without failure.
    EXPECT_TRUE(back.failure) << back.failure.Message();
    std::string ours;
    for (const LogRecord& record : back.records)
        ours += LineOf(record);
    // Python's channels 0, 1 and 2 appear here as 1, 2 and 3 through PythonLine's + 1, and the
    // error frame prints "E" on both sides.
    EXPECT_EQ(ours, run.output);
    // Not one of the 5006 frames the peer wrote may be skipped.
    EXPECT_EQ(back.report.skippedCount, 0u);
}

} // namespace
} // namespace canrx
