// canrx-cli bench decode [--seconds S]
// Measures symbolic decoding on a generated symbol file of 500 messages with 10 signals
// each (both byte orders, signed and unsigned, some enumerations, one multiplexed
// message): bit extraction plus physical value per signal, the full row text, the whole
// per-telegram decoding the store asks for, and reading and writing the symbol file.

#include "cli/BenchTiming.h"
#include "cli/Commands.h"
#include "cli/DecodeSpeed.h"
#include "cli/DocumentSession.h"
#include "cli/ScratchFolder.h"

#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/Redecoding.h"
#include "store/TelegramStore.h"

#include "platform/Locale.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SignalExtraction.h"
#include "symbols/SymbolFile.h"
#include "symbols/SymbolFileKinds.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

// Shared by Generate(), GeneratedDbc() and Telegrams(), so both databases and every telegram cover
// the same 500 keys; the reads are also checked against this count.
constexpr int MessageCount = 500;
// Each signal outside the multiplexed message is 6 bits wide at start bit s * 6, so the ten of
// them end at bit 59 and fit one 8-byte frame.
constexpr int SignalsPerMessage = 10;

// Maps a message index to its key, distinct for all 500: index 3 gives the standard key for 0x103,
// index 4 the extended key for 0x18FF0004, so 100 of the 500 messages are extended.
uint32_t KeyOf(int message)
{
    // Every fifth message is extended.
    return message % 5 == 4 ? MakeMessageKey(0x18FF0000u + static_cast<uint32_t>(message), true)
                            : MakeMessageKey(0x100u + static_cast<uint32_t>(message), false);
}

// Builds the .symx-rule database directly. Each signal's properties follow its index modulo 2, 3
// or 4, so every message mixes byte orders, signed and unsigned types, offsets and enumerations.
// Message 0 alone is multiplexed.
void Generate(SymbolDatabase& database, SymbolFileSideData& side)
{
    side.description = "Generated for canrx-cli bench decode";
    // The table is pushed before the loop because each enumeration signal copies its entries from
    // enumTables[0]. Value 4 is left out.
    side.enumTables.push_back({"Levels", {{0, "Off"}, {1, "Low"}, {2, "Mid"}, {3, "High"}, {5, "Fault"}}});
    for (int m = 0; m < MessageCount; ++m) {
        SymbolMessage message;
        message.name = "Message" + std::to_string(m);
        const bool multiplexed = m == 0;
        for (int s = 0; s < SignalsPerMessage; ++s) {
            SymbolSignal signal;
            signal.name = message.name + "_Signal" + std::to_string(s);
            signal.byteOrder = s % 2 == 0 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
            signal.dataType = s % 3 == 1 ? DataType::Signed : DataType::Unsigned;
            signal.length = 6;
            signal.scale = s % 2 == 0 ? 0.1 : 1.0;
            // The automatic-range flag is combined with a decimal count: 1 for the even signals,
            // which are scaled by 0.1, and 0 for the others.
            signal.decimals = static_cast<uint8_t>(AutomaticRangeFlag | (s % 2 == 0 ? 1 : 0));
            signal.offset = s % 4 == 3 ? -10.0 : 0.0;
            signal.unit = s % 2 == 0 ? "km/h" : "";
            if (s % 4 == 2) {
                signal.formatType = FormatType::Enumeration;
                signal.enumName = "Levels";
                signal.enumValues = side.enumTables[0].entries;
            }
            // The signal id of 0 is a placeholder that is replaced below. The start bit is s * 6,
            // e.g. 18 for signal 3.
            SymbolSignalRef ref{0, static_cast<uint8_t>(s * 6), SignalKind::Plain, 0};
            if (multiplexed) {
                // In message 0, signal 0 is an 8-bit multiplexor at bit 0 and the others are 16
                // bits wide. Signals 1-3 start at bit 8, 4-6 at 24 and 7-9 at 40, and carry
                // multiplex values 0, 1, 2 in turn. So each multiplexor value selects one signal
                // at each of the three positions.
                signal.length = s == 0 ? 8 : 16;
                ref.startBit = static_cast<uint8_t>(s == 0 ? 0 : 8 + ((s - 1) / 3) * 16);
                ref.kind = s == 0 ? SignalKind::Multiplexor : SignalKind::Multiplexed;
                ref.multiplexValue = s == 0 ? 0 : static_cast<uint32_t>((s - 1) % 3);
            }
            signal.ApplyAutomaticRange();
            // The id comes from the database, and the signal is stored under it before the ref is
            // kept. The message is set only once all ten of its refs exist.
            ref.signalId = database.NextSignalId();
            database.AddSignal(ref.signalId, signal);
            message.signalRefs.push_back(ref);
        }
        database.SetMessage(KeyOf(m), message);
    }
}

// The same messages as Generate() as DBC text: 6-bit signals, Intel at the even
// positions and Motorola at the odd ones, the first message multiplexed.
std::string GeneratedDbc()
{
    // Value descriptions are gathered in `values` and appended after every BO_ block.
    std::string text = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Ecu\n\n";
    std::string values;
    for (int m = 0; m < MessageCount; ++m) {
        const uint32_t key = KeyOf(m);
        // DBC marks an extended identifier with bit 31, so message 4 is written as 0x18FF0004 |
        // 0x80000000 in decimal. A standard key is written as it stands.
        const std::string id = std::to_string((key & ExtendedKeyFlag) ? (key & IdentifierMask) | 0x80000000u : key);
        text += "BO_ " + id + " Message" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < SignalsPerMessage; ++s) {
            const std::string name = "Signal" + std::to_string(s);
            std::string mux;
            // "@1" (Intel) for the even signals and "@0" (Motorola) for the odd ones, each 6 bits
            // at s * 6, as in Generate().
            std::string placement = std::to_string(s * 6) + (s % 2 == 0 ? "|6@1" : "|6@0");
            if (m == 0) {
                // Message 0 uses the same mux layout as Generate(): " M" for signal 0, " m0" to "
                // m2" for the rest, at bits 0, 8, 24 and 40.
                mux = s == 0 ? " M" : " m" + std::to_string((s - 1) % 3);
                placement = s == 0 ? "0|8@1" : std::to_string(8 + ((s - 1) / 3) * 16) + "|16@1";
            }
            // A "-" marks the signed signals (s % 3 == 1). The factor, offset and unit match the
            // scale, offset and unit that Generate() sets.
            text += " SG_ " + name + mux + " : " + placement + (s % 3 == 1 ? "-" : "+") + " ("
                  + (s % 2 == 0 ? "0.1" : "1") + "," + (s % 4 == 3 ? "-10" : "0") + ") [0|0] \""
                  + (s % 2 == 0 ? "km/h" : "") + "\" Ecu\n";
            // Only the signals where s % 4 == 2 get value descriptions, the same five entries as
            // the "Levels" table.
            if (s % 4 == 2)
                values += "VAL_ " + id + " " + name + " 0 \"Off\" 1 \"Low\" 2 \"Mid\" 3 \"High\" 5 \"Fault\" ;\n";
        }
        text += "\n";
    }
    return text + values;
}

// The fixed seed gives every run the same sequence of telegrams. Each telegram picks a random
// message and takes its eight data bytes from one 64-bit draw, lowest byte first.
std::vector<ListEntry> Telegrams(std::size_t count)
{
    std::mt19937_64 random(42);
    std::vector<ListEntry> telegrams(count);
    for (auto& telegram : telegrams) {
        const int message = static_cast<int>(random() % MessageCount);
        const uint32_t key = KeyOf(message);
        // The key is split back into the extended flag and the identifier that a received telegram
        // carries.
        telegram.extended = (key & ExtendedKeyFlag) ? 1 : 0;
        telegram.identifier = key & IdentifierMask;
        telegram.dlc = 8;
        const uint64_t word = random();
        for (int i = 0; i < 8; ++i)
            telegram.data[static_cast<std::size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
        if (message == 0)
            telegram.data[0] %= 3;  // a multiplexor value the message defines
    }
    return telegrams;
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A store that received `count` telegrams with decoding off, now switched on.
std::unique_ptr<TelegramStore> UndecodedStore(const SymbolDatabase& database, const StoreEnvironment& environment,
                                              const std::vector<RxTelegram>& records, std::size_t count)
{
    // The store decodes with a clone of `database`. The records are added in turn and wrap around,
    // so 80,000 telegrams from 4,096 records repeats each record about 19.5 times. Decoding is
    // switched on only afterwards, so every stored telegram is still undecoded.
    auto store = std::make_unique<TelegramStore>(environment, database.Clone(environment.locale));
    store->SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    bool fired = false;
    for (std::size_t i = 0; i < count; ++i)
        store->AddTelegram(records[i % records.size()], fired);
    DisplayOptions decoding;
    decoding.decoding.showDecoded = true;
    store->SetDisplay(decoding);
    return store;
}

// Decoding a recording afresh as the window does after another symbol file was chosen:
// the snapshot and the install on the window's thread, the decoding on `threads`.
void PrintRedecode(const SymbolDatabase& database, const StoreEnvironment& environment,
                   const std::vector<RxTelegram>& records, std::size_t count)
{
    // hardware_concurrency() may report 0, so at least one thread is used.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto store = UndecodedStore(database, environment, records, count);
    // A single decoder is cloned once and shared by every pass below.
    const std::unique_ptr<TelegramDecoder> decoder = store->Decoder().Clone(environment.locale);
    double decodeMs[2] = {};
    std::size_t made = 0;
    // Each pass takes its own snapshot, so the store is unchanged between passes. The rows are
    // thrown away; only the time and the count of decoded telegrams are kept.
    for (const unsigned threads : {1u, cores}) {
        RedecodeProgress progress;
        RedecodeSnapshot snapshot = store->TakeRedecodeSnapshot();
        const auto start = Clock::now();
        const RedecodedRows rows = RedecodeRows(std::move(snapshot), *decoder, progress, threads);
        decodeMs[threads == 1 ? 0 : 1] = MillisecondsSince(start);
        made = progress.done.load();
    }
    // The final pass is timed in the window's three steps: snapshot, decode on all cores, then
    // install into the store. Install is the only step that changes the store.
    RedecodeProgress progress;
    auto start = Clock::now();
    RedecodeSnapshot snapshot = store->TakeRedecodeSnapshot();
    const double snapshotMs = MillisecondsSince(start);
    start = Clock::now();
    RedecodedRows rows = RedecodeRows(std::move(snapshot), *decoder, progress, cores);
    const double decodeNowMs = MillisecondsSince(start);
    start = Clock::now();
    const bool installed = store->InstallRedecoded(std::move(rows));
    const double installMs = MillisecondsSince(start);
    std::printf("  re-decode %7zu telegrams   %8.1f ms in all (%zu of them decoded; the list keeps the newest %zu rows):\n"
                "      snapshot %.1f ms + decode %.1f ms on %u threads (1 thread: %.1f ms) + install %.1f ms%s\n",
                count, snapshotMs + decodeNowMs + installMs, made, TelegramStore::RingBufferCap, snapshotMs,
                decodeNowMs, cores, decodeMs[0], installMs, installed ? "" : "  NOT INSTALLED");
}

// A .symx-rule placement: the signal and its start bit.
struct Placement {
    const SymbolSignal* signal;
    unsigned startBit;
};

// A DBC-rule placement. It points into a telegram's data, the database's signal and the ref's bit
// placement, so these must outlive the work list.
struct DbcPlacementWork {
    const uint8_t* data;
    const SymbolSignal* signal;
    const DbcBitPlacement* bits;
};

// Extraction and physical value alone, over the placements each telegram defines.
double PhysicalValueNanoseconds(const SymbolDatabase& database, const std::vector<ListEntry>& telegrams, double seconds)
{
    // The work is gathered before timing, so the timed loop holds only extraction and physical
    // value, not the message lookup. The message's rule selects which decoder each placement goes
    // to. The code relies on every telegram's message being in `database`.
    std::vector<std::pair<uint64_t, Placement>> symxWork;
    std::vector<DbcPlacementWork> dbcWork;
    for (const auto& telegram : telegrams) {
        const SymbolMessage* message = database.FindMessage(MessageKey(telegram));
        for (const auto& ref : message->signalRefs) {
            if (message->rule == PlacementRule::Dbc)
                dbcWork.push_back({telegram.data.data(), database.FindSignal(ref.signalId), &ref.bits});
            else
                symxWork.push_back({DataWord(telegram.data), {database.FindSignal(ref.signalId), ref.startBit}});
        }
    }
    double sink = 0;
    // The pass time is divided by the number of placements, giving nanoseconds per signal.
    const double ns = NanosecondsPerPass(seconds, [&] {
        for (const auto& [word, placement] : symxWork)
            sink += DecodePhysical(word, *placement.signal, placement.startBit).value;
        for (const auto& work : dbcWork)
            sink += DecodeDbcPhysical(work.data, *work.signal, *work.bits).value;
    }) / static_cast<double>(symxWork.size() + dbcWork.size());
    // Keeps the measured work from being optimised away.
    if (sink == 0.123456789)
        std::printf(" \n");
    return ns;
}

} // namespace

// Builds the same 500 messages twice, once under the .symx rule and once read from DBC text, and
// times both on the same 4,096 telegrams. A failed DBC load is reported but the measurement still
// runs. `signals` counts the placements over all telegrams.
DecodeSpeed MeasureDecodeSpeed(double seconds)
{
    const FixedLocaleFormat locale(',');
    SymbolDatabase symx(locale);
    SymbolFileSideData side;
    Generate(symx, side);
    SymbolDatabase dbc(locale);
    std::vector<std::string> warnings;
    if (!ReadDbcText(GeneratedDbc(), dbc, side, &warnings).Ok() || dbc.Messages().size() != MessageCount)
        std::fprintf(stderr, "the generated DBC text did not load completely\n");
    const std::vector<ListEntry> telegrams = Telegrams(4096);
    DecodeSpeed speed;
    speed.symxNs = PhysicalValueNanoseconds(symx, telegrams, seconds);
    speed.dbcNs = PhysicalValueNanoseconds(dbc, telegrams, seconds);
    for (const auto& telegram : telegrams)
        speed.signals += symx.FindMessage(MessageKey(telegram))->signalRefs.size();
    return speed;
}

void PrintDecodeSpeed(const DecodeSpeed& speed)
{
    // The DBC figure is also printed as a ratio to the .symx figure, e.g. 12 ns against 10 ns
    // prints 1.20 x.
    std::printf("  extraction + physical value  %8.2f ns/signal   .symx rule (target < 10)\n", speed.symxNs);
    std::printf("  extraction + physical value  %8.2f ns/signal   DBC rule, %.2f x the .symx rule (target <= 1.5)\n",
                speed.dbcNs, speed.dbcNs / speed.symxNs);
}

OptionParser BenchDecodeSyntax()
{
    OptionParser syntax("canrx-cli bench decode",
                        "decode telegrams through a generated symbol file and report its speed");
    // Accepts 0 to 3600 seconds.
    syntax.Number("--seconds", "S", 0, 3600, "how long each measurement is repeated for its median (default 1)");
    return syntax;
}

int BenchDecode(const ParsedOptions& options)
{
    const double seconds = options.Number("--seconds").value_or(1.0);

    const FixedLocaleFormat locale(',');
    SymbolDatabase generated(locale);
    SymbolFileSideData generatedSide;
    Generate(generated, generatedSide);

    const ScratchFolder folder;
    if (!Reported(folder.Created()))
        return 1;
    const auto path = folder / "generated.symx";
    bool fileOk = true;
    // fileOk is ANDed after the call, so every pass still writes and a single failure stays
    // recorded.
    const double writeNs = NanosecondsPerPass(seconds / 2, [&] {
        fileOk = WriteSymbolFile(path, generated, generatedSide, 0).Ok() && fileOk;
    });
    SymbolDatabase database(locale);
    SymbolFileSideData side;
    // Each pass clears the database and side data so that passes do not pile up entries. The later
    // measurements use this read-back database.
    const double readNs = NanosecondsPerPass(seconds / 2, [&] {
        database.Clear();
        side = {};
        fileOk = ReadSymbolFile(path, database, side).Ok() && fileOk;
    });
    // The error_code overload keeps a missing file from throwing. The result is only printed.
    std::error_code sizeError;
    const auto fileBytes = std::filesystem::file_size(path, sizeError);
    // The generated file must round-trip all 500 messages, or the bench stops here.
    if (!fileOk || database.Messages().size() != MessageCount) {
        std::fprintf(stderr, "the generated symbol file could not be written and read back\n");
        return 1;
    }

    const std::vector<ListEntry> telegrams = Telegrams(4096);

    const DecodeSpeed speed = MeasureDecodeSpeed(seconds);

    // Row text of every decoded row.
    std::vector<ListEntry> rows;
    // ExpandRows appends each telegram's rows, so `rows` collects the rows of all 4,096 telegrams.
    for (const auto& telegram : telegrams)
        database.ExpandRows(telegram, rows);
    std::size_t textBytes = 0;
    // Summing the text sizes keeps the work in use. The time is then divided per row.
    const double rowTextNs = NanosecondsPerPass(seconds, [&] {
        for (const auto& row : rows)
            textBytes += database.RowText(row).size();
    }) / static_cast<double>(rows.size());

    // Finding the message of each telegram, the step every decoding call starts with.
    std::size_t decodedTelegrams = 0;
    const double lookupNs = NanosecondsPerPass(seconds, [&] {
        for (const auto& telegram : telegrams)
            decodedTelegrams += database.IsDecodedMessage(MessageKey(telegram)) ? 1 : 0;
    }) / static_cast<double>(telegrams.size());

    // The same with the extended messages flagged as J1939 groups and their telegrams sent
    // at another priority, so that each of them is found by its PGN.
    const double groupLookupNs = [&] {
        // A copy of the database in which only the extended messages are flagged as J1939 groups.
        // Signals are added first so that the messages' refs find them.
        SymbolDatabase groups(locale);
        for (const auto& signal : database.Signals())
            groups.AddSignal(signal.id, signal);
        for (SymbolMessage message : database.Messages()) {
            message.j1939Group = (message.key & ExtendedKeyFlag) != 0;
            groups.SetMessage(message.key, std::move(message));
        }
        std::vector<ListEntry> resent = telegrams;
        for (ListEntry& telegram : resent)
            if (telegram.extended)
                telegram.identifier = (telegram.identifier & 0x03FFFFFFu) | (3u << 26);
        return NanosecondsPerPass(seconds, [&] {
            for (const auto& telegram : resent)
                decodedTelegrams += groups.IsDecodedMessage(MessageKey(telegram)) ? 1 : 0;
        }) / static_cast<double>(resent.size());
    }();

    // Everything the store asks per telegram: rows, their texts, the name and the colours.
    std::vector<ListEntry> scratch;
    // `scratch` is cleared and reused for each telegram, so the timing holds the decoding rather
    // than list growth. The name goes on the first row only, and only when the telegram has rows.
    const double telegramNs = NanosecondsPerPass(seconds, [&] {
        for (const auto& telegram : telegrams) {
            scratch.clear();
            database.ExpandRows(telegram, scratch);
            for (auto& row : scratch) {
                row.decodedText = database.RowText(row);
                row.textColour = database.RowColour(row);
            }
            if (!scratch.empty())
                scratch.front().name = database.MessageName(telegram);
        }
    }) / static_cast<double>(telegrams.size());

    // The store adding telegrams with decoding on, as the window does.
    auto owned = std::make_unique<SymbolDatabase>(locale);
    for (const auto& message : database.Messages())
        owned->SetMessage(message.key, message);
    for (const auto& signal : database.Signals())
        owned->AddSignal(signal.id, signal);
    // A zero time zone and fixed colours keep the store independent of the host's settings.
    const FixedTimeZone zone(0);
    const FixedSystemColours colours;
    std::vector<RxTelegram> records;
    for (const auto& telegram : telegrams) {
        RxTelegram record;
        // Every record gets the same time; only identifier and data vary.
        record.SetTime({1700000000, 0, 0});
        record.SetInfo(static_cast<uint16_t>(8 | (telegram.extended ? RxInfo::Extended : 0)));
        record.SetIdentifier(telegram.identifier);
        std::copy_n(telegram.data.begin(), 8, record.Data().begin());
        records.push_back(record);
    }
    double addNs = 0;
    {
        // The store takes ownership of the copied database. The scope ends it before the re-decode
        // runs.
        TelegramStore store({locale, zone, colours}, std::move(owned));
        store.SetTelegramLimit(TelegramStore::MaxTelegramLimit);
        DisplayOptions decoding;
        decoding.decoding.showDecoded = true;
        store.SetDisplay(decoding);
        bool fired = false;
        // Measured with the ring buffer full, as after the first seconds at bus load: its
        // growth to the cap is a one-time cost that would otherwise dominate a short run.
        while (store.ScrollSize() < TelegramStore::RingBufferCap) {
            for (const auto& record : records)
                store.AddTelegram(record, fired);
        }
        // Measured after the fill loop, dividing one pass over the 4,096 records into a time per
        // telegram.
        addNs = NanosecondsPerPass(seconds, [&] {
            for (const auto& record : records)
                store.AddTelegram(record, fired);
        }) / static_cast<double>(records.size());
    }

    // Decoding a recording afresh: a million telegrams (only the newest fit the list once
    // decoded), and as many as fit decoded, where every telegram is decoded.
    {
        const StoreEnvironment environment{locale, zone, colours};
        std::printf("bench decode: re-decoding a recording (target: 1,000,000 telegrams in at most 2 s)\n");
        // The first run stores as many telegrams as the ring buffer's cap, and the second stores
        // 80,000.
        PrintRedecode(database, environment, records, TelegramStore::RingBufferCap);
        PrintRedecode(database, environment, records, 80000);
    }

    std::printf("bench decode: %d messages x %d signals, %zu telegrams, %zu decoded rows\n", MessageCount,
                SignalsPerMessage, telegrams.size(), rows.size());
    PrintDecodeSpeed(speed);
    std::printf("  message lookup               %8.2f ns/telegram\n", lookupNs);
    std::printf("  message lookup, J1939        %8.2f ns/telegram (each extended one by the group of its PGN)\n",
                groupLookupNs);
    std::printf("  full row text                %8.1f ns/row\n", rowTextNs);
    std::printf("  decode one telegram          %8.1f ns/telegram (%.0f telegrams/s; rows, texts, name, colours)\n",
                telegramNs, 1e9 / telegramNs);
    // The size is cast to uintmax_t to match %ju.
    std::printf("  write symbol file            %8.2f ms (%ju bytes)\n", writeNs / 1e6, static_cast<uintmax_t>(fileBytes));
    std::printf("  read symbol file             %8.2f ms\n", readNs / 1e6);
    std::printf("  AddTelegram with decoding    %8.1f ns/telegram (%.0f telegrams/s, ring buffer full; target >= 300000)\n", addNs,
                1e9 / addNs);
    // Keeps the measured work from being optimised away.
    if (textBytes == 0 || decodedTelegrams == 0)
        std::printf(" \n");
    return 0;
}

} // namespace canrx::cli
