// MF4 with the open-source MDF library asammdf as the peer: it reads the files canrx
// writes (plain and deflated) and writes files canrx reads (in each of its compression
// modes: DT, DZ deflated, DZ transposed). It is built once into the build tree from the
// team's shared peers; where those are absent the tests are skipped and say so.

#include "document/LogFormat.h"
#include "document/Mf4Log.h"
#include "document/Mf4ShapedFile.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/LogTestSupport.h"
#include "tests/document/Mf4PeerSupport.h"
#include "tests/platform/CommandRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace canrx {
namespace {

using test::Frame;
using test::Mf4Peer;
using test::TemporaryFolder;

// Every frame of the groups, one line each: group, time, channel, ID, IDE, DLC, length,
// direction, EDL, BRS, ESI, the data bytes.
constexpr const char* ReadScript = R"(
import sys
from asammdf import MDF
mdf = MDF(sys.argv[1])
results = open(sys.argv[-1], "w")
for index, group in enumerate(mdf.groups):
    name = group.channel_group.acq_name
    members = {}
    for member in ("BusChannel", "ID", "IDE", "DLC", "DataLength", "Dir", "EDL", "BRS", "ESI", "DataBytes"):
        try:
            signal = mdf.get(name + "." + member, group=index, raw=True)
            members[member], times = signal.samples, signal.timestamps
        except Exception:
            pass
    for row, time in enumerate(times):
        get = lambda member: int(members[member][row]) if member in members else 0
        payload = bytes(members["DataBytes"][row])[: get("DataLength")].hex() if "DataBytes" in members else ""
        print(name, "%.6f" % time, get("BusChannel"), hex(get("ID")), get("IDE"), get("DLC"), get("DataLength"),
              get("Dir"), get("EDL"), get("BRS"), get("ESI"), payload, file=results)
print("start", int(mdf.header.start_time.timestamp()), file=results)
)";

// Writes five records with canrx's own MF4 writer, once plain and once deflated, and checks that
// asammdf reads back the same text for both: one line per frame in each group, then the header's
// start second.
TEST_F(Mf4Peer, ReadsCanrxFilesInEitherForm)
{
    TemporaryFolder folder;
    // Microseconds since the epoch, so the start is 1709634030.5 s: the peer prints whole seconds
    // for the header (1709634030) and frame times relative to it, so Start is 0.500000 and Start +
    // 250000 is 0.750000.
    constexpr uint64_t Start = 1709634030500000;
    std::vector<uint8_t> counting(64);
    for (std::size_t i = 0; i < 64; ++i)
        counting[i] = uint8_t(i);
    // An extended CAN FD frame with bit-rate switch and DLC 15, which the expected line shows as
    // IDE 1, DLC 15, length 64, EDL 1, BRS 1.
    LogRecord fd = Frame(2, Start + 250000, 0x18DAF110, RxInfo::Extended | RxInfo::CanFd | RxInfo::BitRateSwitch, 15,
                         counting);
    // The error state is expected back as the peer's ESI member, the 1 at the end of the FD line.
    fd.errorState = true;
    // The expected text is grouped by the peer's groups, data frames, then the error frame, then
    // the remote frame, and ordered by time only within a group: 0x7FF at Start + 900000 prints as
    // 1.400000 after the FD frame, with Dir 1 for the self-received frame.
    const std::vector<LogRecord> records = {
        Frame(1, Start, 0x123, 0, 3, {1, 2, 3}),
        fd,
        Frame(1, Start + 500000, 0x456, RxInfo::Remote, 3),
        test::Event(1, Start + 750000, EntryKind::Error, 0xFF),
        Frame(1, Start + 900000, 0x7FF, RxInfo::SelfReceived, 8, {8, 7, 6, 5, 4, 3, 2, 1}),
    };
    // Two lowercase hex digits for each byte 0 to 63, matching Python's bytes.hex(): byte 17 gives
    // "11".
    std::string bytes64;
    for (int i = 0; i < 64; ++i)
        bytes64 += "0123456789abcdef"[i / 16] + std::string(1, "0123456789abcdef"[i % 16]);
    const std::string expected = "CAN_DataFrame 0.500000 1 0x123 0 3 3 0 0 0 0 010203\n"
                                 "CAN_DataFrame 0.750000 2 0x18daf110 1 15 64 0 1 1 1 "
                               + bytes64 + "\n"
                                 "CAN_DataFrame 1.400000 1 0x7ff 0 8 8 1 0 0 0 0807060504030201\n"
                                 "CAN_ErrorFrame 1.250000 1 0x0 0 0 0 0 0 0 0 \n"
                                 "CAN_RemoteFrame 1.000000 1 0x456 0 3 0 0 0 0 0 \n"
                                 "start 1709634030\n";
    // Both forms must give the same text, so one expected string serves both passes.
    for (const bool compressed : {false, true}) {
        const auto path = folder.Path() / "ours.mf4";
        Result result;
        auto writer = OpenMf4Writer(path, compressed, result);
        // The file is only complete after Finish, and the peer reads it only then.
        ASSERT_TRUE(writer && writer->Write(records) && writer->Finish());
        // Python appends the results file after the MF4 path, so the script's sys.argv[1] is the
        // log and sys.argv[-1] is where it writes.
        const PeerRun run = Python(ReadScript, path.string());
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(run.results, expected) << (compressed ? "compressed" : "plain") << "\n" << run.printed;
    }
}

// Frames of every group at 1709634030.5 and after, as the Python tools lay bus logging out.
constexpr const char* WriteScript = R"(
import sys, datetime, numpy as np
from asammdf import MDF, Signal
from asammdf.blocks.source_utils import Source
from asammdf.blocks import v4_constants as v4c
def records(prefix, fields, rows):
    out = np.zeros(rows, dtype=[(prefix + "." + name, kind) for name, kind, _ in fields])
    for name, _, values in fields:
        out[prefix + "." + name] = values
    return out
rows = 3000
data = np.zeros((rows, 64), dtype=np.uint8)
data[:, 0] = np.arange(rows) % 256
data[1::3, :12] = np.arange(12)
frames = records("CAN_DataFrame", [("BusChannel", "u1", 1 + np.arange(rows) % 2),
    ("ID", "<u4", np.where(np.arange(rows) % 3 == 1, 0x80000000 | 0x18DAF110, 0x123)),
    ("IDE", "u1", np.arange(rows) % 3 == 1), ("DLC", "u1", np.where(np.arange(rows) % 3 == 1, 9, 1)),
    ("DataLength", "u1", np.where(np.arange(rows) % 3 == 1, 12, 1)), ("DataBytes", "(64,)u1", data),
    ("Dir", "u1", 0), ("EDL", "u1", np.arange(rows) % 3 == 1), ("BRS", "u1", np.arange(rows) % 3 == 1),
    ("ESI", "u1", 0)], rows)
errors = records("CAN_ErrorFrame", [("BusChannel", "u1", [1])], 1)
remotes = records("CAN_RemoteFrame", [("BusChannel", "u1", [2]), ("ID", "<u4", [0x456]), ("DLC", "u1", [3])], 1)
source = Source(name="CAN", path="CAN", comment="", source_type=v4c.SOURCE_BUS, bus_type=v4c.BUS_TYPE_CAN)
mdf = MDF(version="4.10")
mdf.header.start_time = datetime.datetime.fromtimestamp(1709634030.5, datetime.timezone.utc)
for name, samples, times in (("CAN_DataFrame", frames, np.arange(rows) * 0.001), ("CAN_ErrorFrame", errors, [0.0105]),
                             ("CAN_RemoteFrame", remotes, [0.0205])):
    mdf.append([Signal(samples, np.array(times), name=name, source=source)], acq_name=name, acq_source=source)
mdf.save(sys.argv[1], compression=int(sys.argv[2]), overwrite=True)
)";

// asammdf writes 3000 data frames 1 ms apart, one error frame at 10.5 ms and one remote frame at
// 20.5 ms, in each of its three save modes; canrx must detect MF4 and read all 3002 records merged
// in time order.
TEST_F(Mf4Peer, WritesFilesCanrxReadsInEachCompressionMode)
{
    TemporaryFolder folder;
    // The mode reaches the script as sys.argv[2], the compression argument of mdf.save.
    for (const char* mode : {"0", "1", "2"}) {  // DT; DZ deflated; DZ transposed and deflated
        const auto path = folder.Path() / (std::string("theirs") + mode + ".mf4");
        const PeerRun run = Python(WriteScript, path.string() + " " + mode);
        ASSERT_EQ(run.status, 0) << run.printed;
        ASSERT_EQ(DetectLogFormat(path)->name, "MF4");
        Result result;
        auto reader = OpenMf4Reader(path, result);
        ASSERT_TRUE(reader) << result.Message();
        const std::vector<LogRecord> records = test::ReadAll(*reader);
        // Like an opened Result, the reader's Failure tests true when reading ended without a
        // failure.
        EXPECT_TRUE(reader->Failure()) << reader->Failure().Message();
        EXPECT_EQ(reader->Report().skippedCount, 0u);
        // 3000 data frames plus the one error and the one remote frame.
        ASSERT_EQ(records.size(), 3002u) << mode;
        // Row r has channel 1 + r % 2; every third row from row 1 is an extended FD frame (the
        // ID's top bit set, DLC 9, 12 bytes 00 to 0B); the others are 0x123 with one byte r % 256.
        const std::vector<std::string> told = test::ToldAll(records);
        EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 4),
                  (std::vector<std::string>{"1 1709634030.500000 123 Rx dlc1 00",
                                            "2 1709634030.501000 18DAF110x Rx fd brs dlc9 000102030405060708090A0B",
                                            "1 1709634030.502000 123 Rx dlc1 02",
                                            "2 1709634030.503000 123 Rx dlc1 03"}))
            << mode;
        // The error and the remote frame, each in a group of its own, merged in by time.
        EXPECT_EQ(told[11], "1 1709634030.510500 error FF") << mode;
        // Row 11 of the data group at 11 ms: channel 2, 11 % 3 is 2 so a classic frame, byte 0x0B.
        EXPECT_EQ(told[12], "2 1709634030.511000 123 Rx dlc1 0B") << mode;
        // At 20.5 ms: 21 data rows (0 to 20 ms) and the error frame come before it, so it is the
        // 23rd record, on channel 2.
        EXPECT_EQ(told[22], "2 1709634030.520500 456 Rx r dlc3") << mode;
        // Row 2999 at 2.999 s: channel 2, 2999 % 3 is 2 so classic, and 2999 % 256 = 183 = 0xB7.
        EXPECT_EQ(told.back(), "2 1709634033.499000 123 Rx dlc1 B7") << mode;
    }
}

// The raw values of the frame's integer members as the peer reads them.
constexpr const char* MembersScript = R"(
import sys
from asammdf import MDF
mdf = MDF(sys.argv[1])
results = open(sys.argv[-1], "w")
for member in ("ID", "DLC", "DataLength"):
    signal = mdf.get("CAN_DataFrame." + member, raw=True)
    print(member, " ".join(str(int(value)) for value in signal.samples), file=results)
)";

// Builds a shaped MF4 with its ID at an unusual bit offset, in little- then big-endian order, and
// checks that canrx and asammdf read the same raw ID, DLC and data length for every frame.
TEST_F(Mf4Peer, ReadsFieldsAtBitOffsetsAndInBigEndianOrderAsCanrxDoes)
{
    TemporaryFolder folder;
    const auto path = folder.Path() / "fields.mf4";
    for (const bool bigEndian : {false, true}) {
        Mf4Shape shape;
        shape.frames = 6;
        shape.idBitOffset = bigEndian ? 5 : 3;
        shape.bigEndian = bigEndian;  // with every bit around the fields set
        test::WriteBytes(path, Mf4ShapedFile(shape));
        Result result;
        auto reader = OpenMf4Reader(path, result);
        ASSERT_TRUE(reader) << result.Message();
        // One string per member, each a space before every value, so that "ID" + ours[0] reads
        // like the peer's line "ID 0 1 2 ...".
        std::string ours[3];
        for (const LogRecord& record : test::ReadAll(*reader)) {
            const RxTelegram& t = record.telegram;
            ours[0] += " " + std::to_string(t.Identifier());
            ours[1] += " " + std::to_string(t.Info() & RxInfo::DlcMask);
            // A classic frame carries at most 8 bytes, so DLC 9 to 15 counts as length 8 here.
            ours[2] += " " + std::to_string(std::min<int>(t.Info() & RxInfo::DlcMask, 8));  // classic frames
        }
        const PeerRun run = Python(MembersScript, path.string());
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(run.results, "ID" + ours[0] + "\nDLC" + ours[1] + "\nDataLength" + ours[2] + "\n") << bigEndian;
        // Agreeing with the peer is not enough: both could misread the same way, so the
        // identifiers are also pinned to the frame numbers 0 to 5.
        EXPECT_EQ(ours[0], " 0 1 2 3 4 5");
    }
}

} // namespace
} // namespace canrx
