// Signal-level MF4 checked with the MDF library asammdf: it opens the file canrx writes
// and reads every signal of it as it reads its own extraction of the same raw bus
// logging with the same DBC files: the same timestamps, values and units; value texts
// through the conversion canrx wrote. Skipped where the shared peers are absent.

#include "document/Mf4Log.h"
#include "document/SignalMf4.h"
#include "store/TelegramStore.h"
#include "tests/document/LogTestSupport.h"
#include "tests/document/Mf4PeerSupport.h"
#include "tests/document/SignalTestSupport.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using test::Mf4Peer;
using test::Telegram;

// Classic and FD, Intel and Motorola, signed, float, 64 bits wide, multiplexed, value
// texts; the J1939 file decodes a parameter group from any sender.
constexpr const char* PlainDbc = R"(VERSION ""
BU_: ECU
BO_ 256 Engine: 8 ECU
 SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "km/h" ECU
 SG_ Gear : 16|4@1+ (1,0) [0|15] "" ECU
 SG_ Temp : 24|8@1- (1,-40) [-100|100] "degC" ECU
BO_ 257 Motor: 8 ECU
 SG_ Rpm : 7|16@0+ (0.25,0) [0|16383.75] "rpm" ECU
 SG_ Torque : 23|12@0- (1,0) [-2048|2047] "Nm" ECU
BO_ 258 Floats: 8 ECU
 SG_ Ratio : 0|32@1- (1,0) [0|0] "" ECU
 SG_ Step : 32|32@1+ (1,0) [0|0] "" ECU
BO_ 259 Wide: 8 ECU
 SG_ Count : 0|64@1+ (1,0) [0|0] "" ECU
BO_ 512 Mux: 8 ECU
 SG_ Sel M : 0|8@1+ (1,0) [0|0] "" ECU
 SG_ A m1 : 8|16@1+ (1,0) [0|0] "" ECU
 SG_ B m2 : 8|32@1- (0.5,0) [0|0] "V" ECU
BO_ 768 Fd: 64 ECU
 SG_ Near : 0|8@1+ (1,0) [0|255] "" ECU
 SG_ Far : 400|16@1+ (1,0) [0|65535] "" ECU
CM_ SG_ 256 Speed "vehicle speed";
VAL_ 256 Gear 0 "N" 1 "D1" 2 "D2" ;
SIG_VALTYPE_ 258 Ratio : 1;
)";

// 2566844926 is 0x18FEF1FE with the extended-frame bit set. Both telegrams below, from senders
// 0x00 and 0x03, decode as EEC1. EngSpeed reads bytes 3 and 4 little-endian: at step 0 that is
// 0x1A20 = 6688 counts, or 836 rpm.
constexpr const char* J1939Dbc = R"(VERSION ""
BU_: ECU
BO_ 2566844926 EEC1: 8 ECU
 SG_ EngSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" ECU
BA_DEF_ BO_ "VFrameFormat" ENUM "StandardCAN","ExtendedCAN","reserved","J1939PG";
BA_ "VFrameFormat" BO_ 2566844926 3;
)";

constexpr uint64_t Start = 1709634030250000;

std::vector<ListEntry> Telegrams()
{
    // Near is byte 0, so 7. Far sits at bit 400, bytes 50 and 51 little-endian, so 0x1234 = 4660.
    // The 64 bytes make this an FD telegram.
    std::vector<uint8_t> fd(64, 0);
    fd[0] = 7;
    fd[50] = 0x34;
    fd[51] = 0x12;
    std::vector<ListEntry> telegrams;
    for (uint64_t i = 0; i < 4; ++i) {
        const uint64_t at = Start + i * 100000;
        const auto step = static_cast<uint8_t>(i);
        // Speed runs from 1000 to 1003 counts, 100.0 to 100.3 km/h. Temp is 10 to 13 counts less
        // 40, so -30 to -27 degC. Gear runs 0,1,2,0 while the channel alternates 1,2,1,2; the
        // expected texts N,D2,D1,N are channel 1's steps 0 and 2 followed by channel 2's steps 1
        // and 3.
        telegrams.push_back(Telegram(at, 0x100, {uint8_t(0xE8 + step), 0x03, uint8_t(step % 3), uint8_t(10 + step),
                                                 0, 0, 0, 0}, 1 + step % 2));
        // Motorola order: Rpm takes bytes 0 and 1, 0x1234 = 4660 counts or 1165 rpm at step 0.
        // Torque takes byte 2 and the high nibble of byte 3, 0xF87, which as a signed 12-bit value
        // is -121 Nm.
        telegrams.push_back(Telegram(at + 1000, 0x101, {0x12, uint8_t(0x34 + step), 0xF8, 0x70, 0, 0, 0, 0}));
        // Ratio is bytes 0 to 3 read as a float, 0x3FC00000 = 1.5 at step 0. Step is bytes 4 to 7,
        // which is 1 at step 0.
        telegrams.push_back(Telegram(at + 2000, 0x102, {0x00, 0x00, 0xC0, uint8_t(0x3F + step), 1, 0, 0, step}));
        // Count keeps its top byte at 0xF0 plus the step, so every value needs all 64 bits.
        telegrams.push_back(Telegram(at + 3000, 0x103, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, uint8_t(0xF0 + step)}));
        // Sel alternates between 1 and 2, so A and B come two times each. A reads 0xFFFE = 65534;
        // B reads 0xFFFFFFFE, -2 counts, so -1 V.
        telegrams.push_back(Telegram(at + 4000, 0x200, {uint8_t(1 + step % 2), 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0}));
        telegrams.push_back(Telegram(at + 5000, 0x300, fd));
        // Adding 3 on odd steps alternates the last byte, the sender, between 0x00 and 0x03.
        telegrams.push_back(Telegram(at + 6000, 0x18FEF100 + step % 2 * 3, {0, 0, 0, uint8_t(0x20 + step), 0x1A, 0,
                                                                          0, 0}, 1, true));
    }
    return telegrams;
}

// The telegrams as a raw bus logging, as a logger writes it.
void WriteRaw(const std::filesystem::path& path, const std::vector<ListEntry>& telegrams)
{
    std::vector<LogRecord> records;
    for (const ListEntry& t : telegrams) {
        // Data is cut to the length the DLC stands for, since the telegram's data array can be
        // longer than the frame; here DLC 15 stands for the 64 FD bytes.
        const uint16_t flags = (t.extended ? RxInfo::Extended : 0) | (t.dlc > 8 ? RxInfo::CanFd : 0);
        records.push_back(test::Frame(t.channel, t.time.TotalMicros(), t.identifier, flags, t.dlc,
                                      std::vector<uint8_t>(t.data.begin(), t.data.begin() + DlcToByteCount(t.dlc))));
    }
    Result result;
    auto writer = OpenMf4Writer(path, false, result);
    ASSERT_TRUE(writer && writer->Write(records) && writer->Finish()) << result.Message();
}

// Every signal of both files, by name: its unit, count and whether asammdf reads
// canrx's samples (value texts compared through their raw values) as it reads its own
// extraction; then the texts canrx's conversions give, the groups, the start.
constexpr const char* CompareScript = R"(
import sys
from asammdf import MDF
ours, raw = MDF(sys.argv[1]), MDF(sys.argv[2])
theirs = raw.extract_bus_logging({"CAN": [(sys.argv[3], 0), (sys.argv[4], 0)]})
results = open(sys.argv[-1], "w")
def signals(mdf, texts=None):
    found = {}
    for index, group in enumerate(mdf.groups):
        for channel in range(1, len(group.channels)):
            physical = mdf.get(group=index, index=channel)
            rawValues = mdf.get(group=index, index=channel, raw=True)
            rows = found.setdefault(physical.name, (physical.unit, []))[1]
            for time, value, plain in zip(physical.timestamps.tolist(), physical.samples.tolist(), rawValues.samples.tolist()):
                if isinstance(value, bytes):
                    texts.setdefault(physical.name, []).append(value.decode())
                    value = plain
                rows.append((time, value))
    return {name: (unit, sorted(rows)) for name, (unit, rows) in found.items()}
texts = {}
mine, peer = signals(ours, texts), signals(theirs)
for name in sorted(set(mine) | set(peer)):
    a, b = mine.get(name), peer.get(name)
    same = a == b
    print(name, a[0] if a else "-", len(a[1]) if a else 0, "same" if same else "differs: %r %r" % (a, b), file=results)
for name in sorted(texts):
    print(name, "texts", ",".join(texts[name]), file=results)
print("groups", " ".join(sorted(group.channel_group.acq_name for group in ours.groups)), file=results)
print("start", ours.header.start_time == raw.header.start_time, file=results)
)";

TEST_F(Mf4Peer, ReadsCanrxSignalFilesAsItsOwnExtractionOfTheSameLogging)
{
    test::TemporaryFolder folder;
    const auto telegrams = Telegrams();
    const auto raw = folder.Path() / "raw.mf4";
    WriteRaw(raw, telegrams);
    const auto plain = folder.Path() / "plain.dbc";
    const auto j1939 = folder.Path() / "j1939.dbc";
    test::WriteText(plain, PlainDbc);
    test::WriteText(j1939, J1939Dbc);
    const SymbolDatabaseSet databases = test::DatabasesFromDbc({PlainDbc, J1939Dbc});
    // Empty patterns choose every signal of both files.
    const SignalExtractor extractor(databases, ChooseSignals(databases, {}));

    // Each line gives the name, the unit (blank between two spaces), the sample count and the
    // verdict. Every message comes four times, once per step, except A and B.
    const std::string expected = "A  2 same\n"
                                 "B V 2 same\n"
                                 "Count  4 same\n"
                                 "EngSpeed rpm 4 same\n"
                                 "Far  4 same\n"
                                 "Gear  4 same\n"
                                 "Near  4 same\n"
                                 "Ratio  4 same\n"
                                 "Rpm rpm 4 same\n"
                                 "Sel  4 same\n"
                                 "Speed km/h 4 same\n"
                                 "Step  4 same\n"
                                 "Temp degC 4 same\n"
                                 "Torque Nm 4 same\n"
                                 "Gear texts N,D2,D1,N\n"
                                 "groups EEC1 EEC1 Engine Engine Fd Floats Motor Mux Mux Mux Wide\n"
                                 "start True\n";
    // Both forms must read the same: each pass writes the same path, once without compression and
    // once with it.
    for (const bool compressed : {false, true}) {
        const auto ours = folder.Path() / "signals.mf4";
        Result opened;
        auto mf4 = OpenSignalMf4(ours, extractor.Signals(), compressed, opened);
        ASSERT_TRUE(mf4) << opened.Message();
        ASSERT_TRUE(test::RunExport(telegrams, extractor, *mf4));
        // The four paths are passed in the order the script reads them, as its first to fourth
        // arguments.
        const PeerRun run =
            Python(CompareScript, ours.string() + " " + raw.string() + " " + plain.string() + " " + j1939.string());
        // A nonzero status means the script itself failed, so its printed output is shown.
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(run.results, expected) << (compressed ? "compressed" : "plain") << "\n" << run.printed;
    }
}

} // namespace
} // namespace canrx
