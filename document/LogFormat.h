#pragma once
// The table of log formats the window, the hub's replay and canrx-cli exchange
// recordings in. Each format is one reader and, where the format can be written, one
// writer behind the small interface below; a file's format is told by its content (its
// first bytes), never by its name alone. Nothing outside this table branches on the
// kind of a log file.
//
// Readers hand out records a piece at a time so that a log of any size is never held
// whole: what a window keeps is bounded by its store, not by the file. What a reader
// meets besides telegrams is reported in LogReadReport; only a file that cannot be read
// at all fails.

#include "platform/Locale.h"
#include "platform/Result.h"
#include "store/RxTelegram.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace canrx {

class TelegramStore;
class LogListRows;
struct ListEntry;

// A telegram or event as a log holds it: the store's record and the channel it came on.
struct LogRecord {
    RxTelegram telegram;
    // 1-based as the logs count channels; 0 when the format names no channel.
    uint16_t channel = 0;
    // The error state indicator of a CAN FD frame, which the store has no place for but
    // a conversion from log to log keeps.
    bool errorState = false;

    friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// A damaged record a reader left out: where, and why.
struct LogSkipped {
    std::size_t place = 0;  // 1-based line of a text log, byte offset of a binary one
    std::string cause;      // English; reports put it in the user's language
    friend bool operator==(const LogSkipped&, const LogSkipped&) = default;
};

// How many places of each cause a report names; the rest of that cause are counted. A
// file damaged throughout in one way then reads as one cause, not as its first lines.
inline constexpr std::size_t LogSkippedNamedPerCause = 3;

struct LogSkippedCause {
    std::string cause;
    std::size_t count = 0;
    friend bool operator==(const LogSkippedCause&, const LogSkippedCause&) = default;
};

// What a reader met besides telegrams falls in two kinds, never mixed: records the format
// defines that carry no telegram (the start of a measurement, statistics, status lines,
// objects of other buses), passed over silently and counted only for a verbose summary;
// and damaged records (a line or object that claims to be a frame and cannot be read),
// skipped with a warning naming the place. A file that cannot be read at all is the
// reader's Failure(), not part of this report.
struct LogPassed {
    std::string kind;  // English, as for a cause
    std::size_t count = 0;
    friend bool operator==(const LogPassed&, const LogPassed&) = default;
};

struct LogReadReport {
    std::size_t recordCount = 0;    // records handed out so far
    std::size_t skippedCount = 0;   // damaged lines or objects left out so far
    std::vector<LogSkipped> skipped;  // the first LogSkippedNamedPerCause of each cause
    std::vector<LogSkippedCause> skippedCauses;  // every cause met, in order, with its count
    std::size_t passedCount = 0;    // records without a telegram passed over so far
    std::vector<LogPassed> passed;  // their counts by kind, in the order first met
    std::vector<uint16_t> channels; // every channel seen so far, ascending
    bool placesAreOffsets = false;  // binary formats name byte offsets, text ones lines

    // A damaged record: warned about.
    void Skip(std::size_t place, std::string cause);
    // A record the format defines that carries no telegram: silent. `kind` is a
    // literal ("the start of the measurement"); kinds are few, so a list serves.
    void Pass(std::string_view kind);
    // "12 records without a telegram were passed over: 10 status lines, ..." for a
    // verbose summary, in the user's language; empty when none were.
    std::string PassedReport(std::string_view formatName) const;
    void SawChannel(uint16_t channel);
    // "7 entries of the ASC log were left out: lines 3, 8, 9 and 2 more (cause); line 5
    // (cause)" in the user's language, a group per cause; empty when nothing was skipped.
    std::string SkippedReport(std::string_view formatName) const;
    // The places and causes of that report alone: "lines 3, 8, 9 and 2 more (cause);
    // line 5 (cause)", for a format that words its report's head in its own terms (and
    // files its causes' translations under its own context).
    std::string SkippedPlaces(const char* causeContext = "LogFormat") const;
};

// What a format's reader had learnt of a file before a place it can start again at (the
// names of the interfaces met so far, the header's settings): shared by the places that
// follow it until it changes, and read only by the format that made it.
class LogResumeContext {
public:
    virtual ~LogResumeContext() = default;
};

// A place where a reader can start again so that it hands out exactly the records it
// would have handed out next when reading from the start: a line start, a container
// and the place in it, a data block and a record, a packet. Only the format that made
// it reads its fields.
struct LogResumePoint {
    uint64_t offset = 0;  // a byte offset of the file
    uint64_t inner = 0;   // a place within what starts at `offset` (a container's bytes, a record)
    uint64_t place = 0;   // the number of the last line or object before it, for reports
    std::shared_ptr<const LogResumeContext> context;
};

class LogReader {
public:
    virtual ~LogReader() = default;
    // Appends up to `maximum` records to `out`. False at the end of the file, after
    // which Failure() tells whether it ended because the rest could not be read (the
    // records handed out before it stay good).
    virtual bool Read(std::vector<LogRecord>& out, std::size_t maximum) = 0;
    virtual const LogReadReport& Report() const = 0;
    // Success, or why reading stopped early, naming the file and the place.
    virtual Result Failure() const = 0;
    // How far reading got, for a progress bar: bytes of the file consumed and its size.
    virtual uint64_t BytesRead() const = 0;
    virtual uint64_t BytesTotal() const = 0;

    // What was left out, in the user's language, for a message; empty when nothing was.
    // A format whose users know its own words for it says it in them.
    virtual std::string SkippedText(std::string_view formatName) const { return Report().SkippedReport(formatName); }
    // Non-null for a log that holds a receive window's lists rather than telegrams as
    // they came (the tester's XML receive list): an import takes its rows as they stand.
    virtual LogListRows* ListRows() { return nullptr; }
    // Where reading stands, when the reader can start again exactly there (the format's
    // openReaderAt); nothing between such places, or for a format that cannot. A reader
    // that can stops a Read at such a place now and then, so that one is met at least
    // every few thousand records.
    virtual std::optional<LogResumePoint> ResumePoint() const { return std::nullopt; }
    // Whether this file's reader names such places at all: a format that can start again
    // may have files laid out so that it cannot.
    virtual bool CanResume() const { return true; }
};

// The rows of a log that holds a receive window's lists: appended to a store as they
// stand, numbers, counts and overwrite groups included, without the add operation.
class LogListRows {
public:
    virtual ~LogListRows() = default;
    // Appends every row; `beforeFirst` runs once just before the first goes in, so that
    // a log without one changes nothing. Rows appended before a failure stay. The count
    // of rows appended.
    virtual std::size_t AppendRows(TelegramStore& store, uint32_t windowTextColour,
                                   const std::function<void()>& beforeFirst, Result& result) = 0;
};

class LogWriter {
public:
    virtual ~LogWriter() = default;
    // Records without a form in the format (the controller's start and stop, say) are
    // left out and counted.
    virtual Result Write(std::span<const LogRecord> records) = 0;
    // Completes the file; nothing written is final before it returns success.
    virtual Result Finish() = 0;
    virtual std::size_t LeftOutCount() const = 0;
    // What the format could not keep of records it did write (a pcap file's one interface
    // and no direction), counted, in the user's language, naming the format that keeps
    // it; empty when nothing was changed.
    virtual std::string ChangedText() const { return {}; }
};

struct LogFormat {
    std::string_view name;       // "ASC", "BLF", shown to users
    std::string_view extension;  // ".asc", the extension a written file gets
    // Whether the first bytes of a file (up to LogHeadSize) are of this format.
    bool (*detect)(std::span<const uint8_t> head) = nullptr;
    // A failure names the file and the cause.
    std::unique_ptr<LogReader> (*openReader)(const std::filesystem::path& path, Result& result) = nullptr;
    // Null for a format that is only read.
    std::unique_ptr<LogWriter> (*openWriter)(const std::filesystem::path& path, Result& result) = nullptr;
    // For a format that stamps local time (the tester's trace and receive list): opens
    // the reader for the zone the times were recorded in; openReader then reads them as
    // UTC. Null for the others. OpenLogReader chooses.
    std::unique_ptr<LogReader> (*openLocalReader)(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                                  Result& result) = nullptr;
    // The window's own document: opened (it replaces the recording), never imported.
    bool isDocument = false;
    // The message a failed import starts with, in English as the string table holds it
    // (context "StringTable"); null for the general one naming the format.
    const char* importFailedText = nullptr;
    // For a format whose data may be written compressed or not (MF4): the writer of the
    // compressed form, which a conversion asks for; openWriter writes the plain one. Null
    // for the others.
    std::unique_ptr<LogWriter> (*openCompressedWriter)(const std::filesystem::path& path, Result& result) = nullptr;
    // Opens the reader at a place a reader of the same file gave (ResumePoint); null for
    // a format whose readers cannot start again within a file.
    std::unique_ptr<LogReader> (*openReaderAt)(const std::filesystem::path& path, const LogResumePoint& point,
                                               Result& result) = nullptr;
};

inline constexpr std::size_t LogHeadSize = 4096;

// Every format, the most specific detection first.
std::span<const LogFormat> LogFormats();
// The format of the file's content; null when no format takes it.
const LogFormat* DetectLogFormat(const std::filesystem::path& path);
const LogFormat* DetectLogFormat(std::span<const uint8_t> head);
// The writable format for an output file's extension (any case); null when none.
const LogFormat* LogFormatForExtension(const std::filesystem::path& path);

// The format of the file's content; null, with `why` naming the file and the cause,
// when the file cannot be read or no format takes it.
const LogFormat* DetectLogFormat(const std::filesystem::path& path, Result& why);
// A reader of the format for the file, with local times read in `zone` where the format
// has them.
std::unique_ptr<LogReader> OpenLogReader(const LogFormat& format, const std::filesystem::path& path,
                                         const TimeZoneInfo& zone, Result& result);
// The formats' names and extensions, for a message and an open dialog: "*.cmr *.xml ...".
std::string LogFormatNames();
std::string LogFilePatterns();

// Every channel the log's records name, ascending (0 for records that name none); empty
// for a log of lists or one that cannot be read (`result` says why). Reads the whole log.
std::vector<uint16_t> LogChannels(const std::filesystem::path& path, Result& result);

// Which channels of a log to take: one (1-based) or, without a number, all of them.
struct LogChannelChoice {
    std::optional<uint16_t> channel;
    bool Takes(uint16_t recordChannel) const { return !channel || *channel == recordChannel; }
};

// The record as the store takes it, carrying its channel when channels are told apart
// (RxTelegram::SetChannel).
RxTelegram StoreRecord(const LogRecord& record);
// The record a list row was made of (its telegram or event), for formats that hold rows.
RxTelegram TelegramOfRow(const ListEntry& row);

} // namespace canrx
