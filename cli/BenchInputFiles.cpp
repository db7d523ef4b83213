/*
 * Writes the benchmark's input files into a given folder: a binary trace and three XML receive
 * lists built straight as bytes or text, and, from one set of frames made by BenchLogFrames, one
 * file per log format. WriteBenchLogs writes the candump, ASC and BLF files through the log-format
 * table's writers, then a text trace, a receive journal and a document. After each file is written
 * it appends a BenchInputFile with the record count a read should give. Writers report failure
 * through Failed, which prints to stderr and tells whether the Result failed, so callers return
 * its negation as their own success.
 */
#include "cli/BenchInputFiles.h"

#include "cli/BenchLogs.h"
#include "cli/BenchPlatform.h"
#include "document/DocumentFile.h"
#include "document/ReceiveJournal.h"
#include "document/TraceFile.h"
#include "store/IdentifierFilter.h"

#include <cstdio>
#include <fstream>

namespace canrx::cli {

namespace {

// Returns true only when result failed, after printing which input could not be written; a
// successful result prints nothing.
bool Failed(const std::string& what, const Result& result)
{
    if (result)
        return false;
    std::fprintf(stderr, "canrx-cli: cannot write the %s input: %s\n", what.c_str(), result.Message().c_str());
    return true;
}

// Picks the writer by the path's extension; with no format or no writer it reports a failure and
// returns false.
bool WriteWithFormat(const std::filesystem::path& path, const std::vector<LogRecord>& records)
{
    const LogFormat* format = LogFormatForExtension(path);
    Result result;
    auto writer = format ? format->openWriter(path, result) : nullptr;
    if (!writer)
        return !Failed(path.filename().string(), format ? result : Result::Failure("no writer"));
    // Records go to the writer in spans of at most 4096; for example, 10,000 records give spans of
    // 4096, 4096 and 1808. The loop stops at the first failed Write, and Finish runs only when
    // every Write succeeded.
    constexpr std::size_t Batch = 4096;
    for (std::size_t at = 0; at < records.size() && result; at += Batch)
        result = writer->Write(std::span(records).subspan(at, std::min(Batch, records.size() - at)));
    if (result)
        result = writer->Finish();
    return !Failed(path.filename().string(), result);
}

// Version 1.1 of the text trace: number, milliseconds from the start, direction,
// identifier (four hexadecimal digits, eight for extended ones), length, data.
bool WriteTextTrace(const std::filesystem::path& path, const std::vector<LogRecord>& records)
{
    std::ofstream out(path, std::ios::binary);
    out << ";$FILEVERSION=1.1\r\n;$STARTTIME=46004.5\r\n";
    // Times are printed relative to the first record, so the first line shows 0.0; an empty list
    // writes only the two header lines.
    const uint64_t start = records.empty() ? 0 : records.front().telegram.Time().TotalMicros();
    char line[128];
    for (std::size_t i = 0; i < records.size(); ++i) {
        const RxTelegram& t = records[i].telegram;
        // The length is the info bits under DlcMask; the data loop below prints at most eight
        // bytes even when it is larger.
        const unsigned dlc = unsigned(t.Info() & RxInfo::DlcMask);
        // %*X pads the identifier to width 8 for extended identifiers and 4 otherwise. snprintf
        // returns the characters it wrote, and length adds them up so each later field is appended
        // at line + length.
        int length = std::snprintf(line, sizeof line, "%7zu) %11.1f  %s  %*X  %u", i + 1,
                                   double(t.Time().TotalMicros() - start) / 1000.0,
                                   (t.Info() & RxInfo::SelfReceived) ? "Tx" : "Rx", t.IsExtended() ? 8 : 4,
                                   unsigned(t.Identifier()), dlc);
        // Remote frames print RTR in place of data bytes.
        if (t.Info() & RxInfo::Remote) {
            length += std::snprintf(line + length, sizeof line - std::size_t(length), "  RTR");
        } else {
            for (unsigned b = 0; b < dlc && b < 8; ++b)
                length += std::snprintf(line + length, sizeof line - std::size_t(length), " %02X", unsigned(t.Data()[b]));
        }
        out.write(line, length);
        out << "\r\n";
    }
    // Returns the stream's state, so a failed open or write gives false.
    return static_cast<bool>(out);
}

// Appends every record to a journal created under root with room for one more than the record
// count, then stores in file the path of the journal's file found in its folder.
bool WriteJournal(const std::filesystem::path& root, const std::vector<LogRecord>& records, std::filesystem::path& file)
{
    Result created;
    auto journal = JournalWriter::Create(root, records.size() + 1, created);
    if (!journal)
        return !Failed("receive journal", created);
    for (const LogRecord& record : records)
        journal->Append(StoreRecord(record));
    if (Failed("receive journal", journal->Sync()))
        return false;
    const std::filesystem::path folder = journal->Folder();
    // The writer is destroyed only after Sync succeeded and its folder was noted; if several files
    // carry JournalExtension, file ends as the last one the iterator yields, in an unspecified
    // order.
    journal.reset();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == JournalExtension)
            file = entry.path();
    }
    // False when no file with the journal extension was found.
    return !file.empty();
}

// The store's limit is raised to MaxTelegramLimit before filling, so WriteBenchLogs expects
// min(records, MaxTelegramLimit) records when the document is read back.
bool WriteDocument(const std::filesystem::path& path, const std::vector<LogRecord>& records)
{
    BenchPlatform platform;
    TelegramStore store(platform.Environment());
    store.SetTelegramLimit(TelegramStore::MaxTelegramLimit);
    bool fired = false;
    for (const LogRecord& record : records)
        store.AddTelegram(StoreRecord(record), fired);
    return !Failed("document", SaveDocumentFile(path, store, IdentifierFilterBlock()));
}

} // namespace

// Records go into a byte block after the header; the block is written and cleared when it reaches
// 1 MiB and after the last record, so memory stays near one block.
bool WriteBenchTrace(const std::filesystem::path& path, std::size_t records)
{
    std::ofstream out(path, std::ios::binary);
    std::vector<uint8_t> block = TraceHeader(1'700'000'000'000);
    for (std::size_t i = 0; i < records; ++i) {
        // Keys cycle through 2000 values. The data length is key % 9 (0 to 8) and the identifier
        // is 0x100 plus key % 0x600: i = 2005 gives key 5, length 5, identifier 0x105. Offsets
        // grow by one millisecond per record.
        const auto key = static_cast<uint32_t>(i % 2000);
        AppendTraceRecord(block, {.offsetMs = static_cast<uint32_t>(i), .dlc = static_cast<uint8_t>(key % 9),
                                  .identifier = 0x100u + key % 0x600, .data = {1, 2, 3, 4, 5, 6, 7, 8}});
        if (block.size() >= 1 << 20 || i + 1 == records) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    return static_cast<bool>(out);
}

bool WriteBenchReceiveList(const std::filesystem::path& path, std::size_t entries)
{
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<VantikReceiveWindow Version=\"1\">\n<ScrollList>\n";
    for (std::size_t i = 0; i < entries; ++i) {
        // Every fourth entry is an event: i % 8 == 3 gives Overrun and i % 8 == 7 gives Error. The
        // rest are messages of length i % 9 whose data bytes are (i + d) % 256.
        if (i % 4 == 3) {
            out << "<Entry FrameType=\"" << (i % 8 == 3 ? "Overrun" : "Error") << "\" TimeMs=\"-\" DiffTimeMs=\"-\"/>\n";
            continue;
        }
        // Identifiers and data bytes are written in hexadecimal, and the stream is switched back
        // to decimal for the counts that follow.
        out << "<Entry RxCount=\"" << i + 1 << "\" FrameType=\"Message\" TimeMs=\"" << 1'700'000'000'000 + i
            << "\" DiffTimeMs=\"1\"><Telegram Identifier=\"" << std::hex << 0x100 + i % 0x600 << std::dec << "\" DLC=\""
            << i % 9 << "\"";
        for (std::size_t d = 1; d <= i % 9; ++d)
            out << " D" << d << "=\"" << std::hex << (i + d) % 256 << std::dec << "\"";
        out << "/></Entry>\n";
    }
    out << "</ScrollList>\n<OverwriteList>\n";
    // One overwrite entry for each identifier from 0x100 to 0x6FF, each with one data byte.
    for (std::size_t i = 0; i < 0x600; ++i) {
        out << "<Entry Count=\"1\" FrameType=\"Message\" TimeMs=\"1700000000000\" DiffTimeMs=\"-\"><Telegram Identifier=\""
            << std::hex << 0x100 + i << std::dec << "\" DLC=\"1\" D1=\"AA\"/></Entry>\n";
    }
    out << "</OverwriteList>\n</VantikReceiveWindow>\n";
    return static_cast<bool>(out);
}

bool WriteEmptyEntryList(const std::filesystem::path& path, std::size_t entries)
{
    std::ofstream out(path, std::ios::binary);
    out << "<L><ScrollList>\n";
    const std::string block = [] {
        std::string text;
        for (int i = 0; i < 4096; ++i)
            text += "<E/>\n";
        return text;
    }();
    // Each full group writes the whole 4096-entry block; the last writes only the remainder, five
    // bytes per entry. For example, 5000 entries write 4096 entries, then 904 entries (4520
    // bytes).
    for (std::size_t i = 0; i < entries; i += 4096)
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::size_t>(4096, entries - i) * 5));
    out << "</ScrollList><OverwriteList/></L>\n";
    return static_cast<bool>(out);
}

bool WriteOneKeyOverwriteList(const std::filesystem::path& path, std::size_t entries)
{
    std::ofstream out(path, std::ios::binary);
    out << "<L><ScrollList/><OverwriteList>\n";
    // Every entry uses identifier 123; counts cycle from 1 to 100 and times are one millisecond
    // apart.
    for (std::size_t i = 0; i < entries; ++i)
        out << "<E Count=\"" << i % 100 + 1 << "\" FrameType=\"Message\" TimeMs=\"" << 1'700'000'000'000 + i
            << "\"><T Identifier=\"123\" DLC=\"1\" D1=\"AA\"/></E>\n";
    out << "</OverwriteList></L>\n";
    return static_cast<bool>(out);
}

bool WriteBenchLogs(const std::filesystem::path& folder, std::size_t records, std::vector<BenchInputFile>& files)
{
    // The frames are generated once and shared by all six writers; the first failure returns
    // false, and files keeps the entries of the inputs already written.
    const std::vector<LogRecord> frames = BenchLogFrames(records);
    for (const char* name : {"bench.log", "bench.asc", "bench.blf"}) {
        if (!WriteWithFormat(folder / name, frames))
            return false;
    }
    files.push_back({"candump", folder / "bench.log", records});
    files.push_back({"ASC", folder / "bench.asc", records});
    files.push_back({"BLF", folder / "bench.blf", records});
    // WriteTextTrace prints nothing itself, so its failure message is produced here.
    if (!WriteTextTrace(folder / "bench-text.trc", frames))
        return !Failed("text trace", Result::Failure("cannot write " + (folder / "bench-text.trc").string()));
    files.push_back({"text trace", folder / "bench-text.trc", records});
    std::filesystem::path journal;
    if (!WriteJournal(folder / "journal", frames, journal))
        return false;
    files.push_back({"receive journal", journal, records});
    if (!WriteDocument(folder / "bench.cmr", frames))
        return false;
    files.push_back({"document (.cmr)", folder / "bench.cmr", std::min<std::size_t>(records, TelegramStore::MaxTelegramLimit)});
    return true;
}

} // namespace canrx::cli
