/*
 * Gathers statistics over a range of telegram numbers in the shown scroll list and formats them as
 * text. ForEachSpanRow maps the number range to shown rows, walks them in steps and hands on one
 * SpanRow per telegram, skipping its decoded copies. CopySpanRows stores these rows for later, and
 * WalkSpanStatistics feeds them straight into a SpanAccumulator. The accumulator tracks the
 * earliest and latest time, the telegram count and the bus time, and for each key (identifier,
 * kind, frame type, format) it keeps a count and the intervals between rows. The text functions
 * turn the result into a summary line, table cells or CSV.
 */
#include "SpanStatistics.h"

#include "store/OverwriteList.h"
#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "platform/Translatable.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <unordered_map>

namespace canrx {

namespace {

// Identifier in bits 0-31, kind from bit 32, frame type from bit 40 and the extended flag at bit
// 48; the fields are 8 bits wide, so they cannot overlap, and two rows share a key only when all
// four match.
uint64_t PackedKey(const SpanRow& row)
{
    return uint64_t(row.identifier) | uint64_t(row.kind) << 32 | uint64_t(row.frameType) << 40
         | uint64_t(row.extended ? 1 : 0) << 48;
}

// Bus time of every frame shape (type, format, DLC) at the span's rates.
class FrameTimes {
public:
    // Fills all 4 × 2 × 16 = 128 entries once, so Add needs a single lookup per telegram.
    explicit FrameTimes(const BitRates& rates)
    {
        for (uint8_t type = 0; type < 4; ++type)
            for (uint8_t extended = 0; extended < 2; ++extended)
                for (uint8_t dlc = 0; dlc < 16; ++dlc)
                    m_nanos[Index(type, extended, dlc)] =
                        FrameNanoseconds(FrameBitCount(FrameType(type), extended != 0, dlc), rates);
    }
    uint64_t Of(const SpanRow& row) const
    {
        // The frame type is masked to 2 bits and a DLC above 15 is read as 15, keeping the index
        // inside the table.
        return m_nanos[Index(row.frameType & 3u, row.extended ? 1 : 0, row.dlc > 15 ? 15 : row.dlc)];
    }

private:
    // Type first, then format, then DLC: type 2, extended, DLC 8 gives (2*2+1)*16+8 = 88.
    static std::size_t Index(unsigned type, unsigned extended, unsigned dlc) { return (type * 2 + extended) * 16 + dlc; }
    std::array<uint64_t, 4 * 2 * 16> m_nanos{};
};

// Prints whole milliseconds, the separator and three microsecond digits, e.g. 1 s 250 ms 7 µs
// gives 1250,007 with a comma; given nanos, its three digits follow.
std::string Milliseconds(const TimeStamp& stamp, char separator, int nanos = -1)
{
    if (stamp.IsNoTime())
        return "-";
    char text[48];
    const uint64_t ms = uint64_t(stamp.seconds) * 1000u + stamp.milliseconds;
    if (nanos >= 0)
        std::snprintf(text, sizeof text, "%" PRIu64 "%c%03u%03d", ms, separator, unsigned(stamp.microseconds), nanos);
    else
        std::snprintf(text, sizeof text, "%" PRIu64 "%c%03u", ms, separator, unsigned(stamp.microseconds));
    return text;
}

// printf writes the C locale's point whatever the user's convention.
std::string WithSeparator(std::string text, char separator)
{
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// Data and Remote go through translation, the FD names stay as written, and any other value gives
// a question mark.
std::string FrameText(uint32_t frameType)
{
    switch (FrameType(frameType)) {
    case FrameType::Data: return Translated("SpanStatistics", "Data");
    case FrameType::Remote: return Translated("SpanStatistics", "Remote");
    case FrameType::CanFd: return "FD";
    case FrameType::CanFdBitRateSwitch: return "FD BRS";
    }
    return "?";
}

// Whether `row` is one more of the decoded rows of the telegram `before` belongs to:
// a decoded copy after the telegram's raw row or after an earlier decoded row of it
// (the display filter may hide either).
bool SameTelegram(const StoredRow& before, const StoredRow& row)
{
    // A row numbered 0 (an event or overrun) never joins the row before it, even when that row
    // also carries 0.
    if (!row.IsDecodedCopy() || row.Number() == 0 || row.Number() != before.Number())
        return false;
    // After a raw row, a decoded copy with the same number belongs to it. After another decoded
    // copy it belongs only with a higher sub-index, so a new telegram that reuses the number
    // starts afresh.
    if (before.Flags() & EntryFlags::RawRow)
        return true;
    return before.IsDecodedCopy() && before.SubIndex() < row.SubIndex();
}

} // namespace

namespace {

// Rows of the span handed on between two calls of `proceed`.
constexpr std::size_t WalkStepRows = 4096;

// The rows of the span as the statistics read them, in list order, with the numbers of
// the span's first and last telegram set in `span`; false when `proceed` ended the walk.
bool ForEachSpanRow(const TelegramStore& store, SpanRows& span, std::size_t firstNumber, std::size_t lastNumber,
                    const std::function<void(const SpanRow&)>& visit,
                    const std::function<void(std::size_t rows)>& sized,
                    const std::function<bool(double done)>& proceed)
{
    // The requested numbers are stored first, clamped to 32 bits, so an empty span still reports
    // the range asked for.
    span.firstNumber = uint32_t(std::min<std::size_t>(firstNumber, UINT32_MAX));
    span.lastNumber = uint32_t(std::min<std::size_t>(lastNumber, UINT32_MAX));
    const std::size_t size = store.IsDisplayFilterInUse() ? store.FilteredScrollSize() : store.ScrollSize();
    const std::optional<std::size_t> listStart = store.FirstShownScrollRowFrom(0);
    std::optional<std::size_t> first = store.FirstShownScrollRowFrom(span.firstNumber);
    // No shown row from the first number on, or a reversed range, gives an empty span.
    if (!first || span.firstNumber > span.lastNumber)
        return true;
    // The span ends before the first shown row numbered above lastNumber; at UINT32_MAX no such
    // number exists, so it runs to the end of the list.
    const std::optional<std::size_t> after =
        span.lastNumber == UINT32_MAX ? std::nullopt : store.FirstShownScrollRowFrom(span.lastNumber + 1);
    const std::size_t end = after ? *after : size;
    if (*first >= end)
        return true;  // no telegram is numbered within the span
    // When the span starts at the list's first match, the walk starts at row 0, so any rows ahead
    // of that match are taken in too.
    if (first == listStart)
        first = 0;
    if (sized)
        sized(end - *first);
    // The rows decoding built from one telegram follow its raw row and share its number;
    // events and overruns carry 0. The number alone does not tell telegrams apart: an
    // imported receive list numbers its rows as the tester counted, so that many
    // telegrams in a row may carry the same one. The row before stays readable: of a
    // paged list, its page is the one read last, which the next page never replaces.
    const StoredRow* previous = nullptr;
    bool anyNumber = false;
    // Steps of up to WalkStepRows rows, each followed by a call to proceed with the share done;
    // 10000 rows from row 0 report 0.4096, 0.8192 and 1.0.
    for (std::size_t from = *first; from < end; from += WalkStepRows) {
        const std::size_t to = std::min(end, from + WalkStepRows) - 1;
        store.ForEachShownScrollRow(from, to, [&](const StoredRow& stored) {
            // previous carries over between steps, so a telegram whose decoded rows straddle a
            // step boundary is still visited once.
            const bool sameTelegram = previous && SameTelegram(*previous, stored);
            previous = &stored;
            if (sameTelegram)
                return;
            const uint32_t number = stored.Number();
            if (number != 0) {
                // The reported numbers become the first and last nonzero numbers actually met,
                // replacing the requested ones.
                span.firstNumber = anyNumber ? span.firstNumber : number;
                span.lastNumber = number;
                anyNumber = true;
            }
            visit(SpanRowOf(stored));
        });
        if (proceed && !proceed(double(to + 1 - *first) / double(end - *first)))
            return false;
    }
    return true;
}

} // namespace

SpanRows CopySpanRows(const TelegramStore& store, std::size_t firstNumber, std::size_t lastNumber)
{
    SpanRows span;
    ForEachSpanRow(
        store, span, firstNumber, lastNumber, [&span](const SpanRow& row) { span.rows.push_back(row); },
        [&span](std::size_t rows) { span.rows.reserve(rows); }, {});
    return span;
}

// The same walk as CopySpanRows, but without storing rows: numbers only collects the first and
// last numbers. nullopt means proceed ended the walk.
std::optional<SpanStatistics> WalkSpanStatistics(const TelegramStore& store, std::size_t firstNumber,
                                                 std::size_t lastNumber, const BitRates& rates,
                                                 const std::function<bool(double done)>& proceed)
{
    SpanAccumulator accumulator(rates);
    SpanRows numbers;
    if (!ForEachSpanRow(
            store, numbers, firstNumber, lastNumber, [&accumulator](const SpanRow& row) { accumulator.Add(row); }, {},
            proceed))
        return std::nullopt;
    SpanStatistics result = std::move(accumulator.Statistics());
    result.firstNumber = numbers.firstNumber;
    result.lastNumber = numbers.lastNumber;
    return result;
}

std::optional<NumberRange> ShownNumberRange(const TelegramStore& store)
{
    // Both ends start as the first shown row's number; the loop below then looks backward for the
    // last nonzero number.
    const std::optional<std::size_t> first = store.FirstShownScrollRowFrom(0);
    if (!first)
        return std::nullopt;
    NumberRange range;
    store.ForEachShownScrollRow(*first, *first, [&](const StoredRow& row) { range.first = range.last = row.Number(); });
    // Events may close the list; the last telegram is a few rows above them at most.
    const std::size_t size = store.IsDisplayFilterInUse() ? store.FilteredScrollSize() : store.ScrollSize();
    // The condition row-- > *first stops before *first itself, whose number is already in range.
    for (std::size_t row = size; row-- > *first;) {
        uint32_t number = 0;
        store.ForEachShownScrollRow(row, row, [&](const StoredRow& stored) { number = stored.Number(); });
        if (number != 0) {
            range.last = number;
            break;
        }
    }
    return range;
}

// Zero when either end has no time; both rates below then give 0 rather than divide.
uint64_t SpanStatistics::SpanMicros() const
{
    if (firstTime.IsNoTime() || lastTime.IsNoTime())
        return 0;
    return TimeDifference(lastTime, firstTime).TotalMicros();
}

double SpanStatistics::TelegramsPerSecond() const
{
    const uint64_t micros = SpanMicros();
    // E.g. 500 telegrams in 250000 µs give 2000 per second.
    return micros == 0 ? 0.0 : double(telegrams) * 1e6 / double(micros);
}

double SpanStatistics::BusLoadPercent() const
{
    const uint64_t micros = SpanMicros();
    // busNanos over micros·1000 is the busy share, and times 100 gives percent; 125 ms of frames
    // in 1 s gives 125e6 / 1e7 = 12.5.
    return micros == 0 ? 0.0 : double(busNanos) / (double(micros) * 10.0);
}

// The time of each key's previous telegram beside its statistics, as the key row of its
// overwrite group keeps it, and where each key stands in the result.
struct SpanAccumulator::Keys {
    explicit Keys(const BitRates& rates) : frameTimes(rates) {}
    FrameTimes frameTimes;
    std::vector<TimeStamp> previous;
    std::unordered_map<uint64_t, uint32_t> index;
    // UINT64_MAX matches no packed key, because PackedKey sets no bit above 48.
    uint64_t lastPacked = UINT64_MAX;
    uint32_t lastIndex = 0;
};

SpanAccumulator::SpanAccumulator(const BitRates& rates) : m_keys(std::make_unique<Keys>(rates)) {}

SpanAccumulator::~SpanAccumulator() = default;

void SpanAccumulator::Add(const SpanRow& row)
{
    SpanStatistics& result = m_statistics;
    Keys& keys = *m_keys;
    // Every row widens the time bounds. Only the kinds the overwrite list groups go on to key
    // statistics, and only messages count as telegrams and add bus time.
    if (!row.time.IsNoTime()) {
        if (result.firstTime.IsNoTime() || CompareStamps(row.time, result.firstTime) < 0)
            result.firstTime = row.time;
        if (result.lastTime.IsNoTime() || CompareStamps(row.time, result.lastTime) > 0)
            result.lastTime = row.time;
    }
    if (!OverwriteList::HasGroups(EntryKind(row.kind)))
        return;
    if (row.kind == uint8_t(EntryKind::Message)) {
        ++result.telegrams;
        result.busNanos += keys.frameTimes.Of(row);
    }
    const uint64_t packed = PackedKey(row);
    // Consecutive rows with the same key reuse the last index and skip the hash lookup.
    if (packed != keys.lastPacked) {
        const auto [it, added] = keys.index.try_emplace(packed, uint32_t(result.keys.size()));
        keys.lastPacked = packed;
        keys.lastIndex = it->second;
        // A key's first row opens it with count 1 and saves its time; intervals start with the
        // key's second row.
        if (added) {
            result.keys.push_back({{row.kind, row.extended, row.identifier, row.frameType}, 1, {}});
            keys.previous.push_back(row.time);
            return;
        }
    }
    KeyStatistics& key = result.keys[keys.lastIndex];
    ++key.count;
    // Rows of one key at 10, 30 and 35 ms give count 3 and intervals of 20 and 5 ms.
    key.intervals.Add(TimeDifference(row.time, keys.previous[keys.lastIndex]));
    keys.previous[keys.lastIndex] = row.time;
}

SpanRow SpanRowOf(const StoredRow& stored)
{
    // Kind and frame type are narrowed to the 8 bits that PackedKey and FrameTimes expect.
    return {stored.Time(), stored.Identifier(), static_cast<uint8_t>(stored.Kind()),
            static_cast<uint8_t>(stored.Frame()), stored.Dlc(), uint8_t(stored.IsExtended() ? 1 : 0)};
}

std::optional<SpanStatistics> ComputeSpanStatistics(const SpanRows& span, const BitRates& rates,
                                                    const SpanProgress& progress)
{
    const std::vector<SpanRow>& rows = span.rows;
    SpanAccumulator accumulator(rates);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Progress is asked every SpanProgressStep rows (never at row 0), and once more with the
        // full count at the end; a false answer discards the partial result.
        if (progress && i % SpanProgressStep == 0 && i != 0 && !progress(i))
            return std::nullopt;
        accumulator.Add(rows[i]);
    }
    if (progress && !progress(rows.size()))
        return std::nullopt;
    SpanStatistics result = std::move(accumulator.Statistics());
    result.firstNumber = span.firstNumber;
    result.lastNumber = span.lastNumber;
    return result;
}

std::string SpanSummaryText(const SpanStatistics& s, char separator)
{
    const uint64_t micros = s.SpanMicros();
    char span[48];
    // Seconds with six fraction digits: 1234567 µs prints as 1,234567 with a comma.
    std::snprintf(span, sizeof span, "%" PRIu64 "%c%06" PRIu64, micros / 1000000u, separator, micros % 1000000u);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", s.TelegramsPerSecond());
    char load[32];
    std::snprintf(load, sizeof load, "%.2f", s.BusLoadPercent());
    // A count of exactly 1 selects the singular text, which has no %3.
    return Substituted(s.telegrams == 1 ? Translated("SpanStatistics", "No. %1 to %2: 1 telegram in %4 s (%5/s), bus load %6 %")
                                        : Translated("SpanStatistics", "No. %1 to %2: %3 telegrams in %4 s (%5/s), bus load %6 %"),
                       {std::to_string(s.firstNumber), std::to_string(s.lastNumber), std::to_string(s.telegrams),
                        span, WithSeparator(rate, separator), WithSeparator(load, separator)});
}

std::vector<std::string> SpanKeyHeaders()
{
    return {Translated("SpanStatistics", "Identifier"), Translated("SpanStatistics", "Frame"),
            Translated("SpanStatistics", "Count"),      Translated("SpanStatistics", "Min (ms)"),
            Translated("SpanStatistics", "Max (ms)"),   Translated("SpanStatistics", "Mean (ms)"),
            Translated("SpanStatistics", "Std-Dev (ms)")};
}

std::vector<std::string> SpanKeyCells(const KeyStatistics& k, char separator)
{
    std::string identifier;
    std::string frame;
    switch (EntryKind(k.key.kind)) {
    case EntryKind::Overrun: identifier = Translated("SpanStatistics", "Overrun"); break;
    case EntryKind::Error: {
        // Error frames are told apart by their error code capture byte, as in the overwrite list.
        char code[4];
        // Only the low byte of the identifier is shown, as two hex digits.
        std::snprintf(code, sizeof code, "%02X", unsigned(k.key.identifier & 0xFFu));
        identifier = Substituted(Translated("SpanStatistics", "Error %1"), {code});
        break;
    }
    default: {
        char text[16];
        // Standard identifiers show as three hex digits and extended ones as eight; overruns and
        // error frames leave the frame cell empty.
        std::snprintf(text, sizeof text, k.key.extended ? "%08X" : "%03X", unsigned(k.key.identifier));
        identifier = text;
        frame = FrameText(k.key.frameType) + (k.key.extended ? " ext" : "");
    }
    }
    const IntervalStatistics& s = k.intervals;
    // Only the standard deviation gets the extra nanosecond digits.
    return {identifier,
            frame,
            std::to_string(k.count),
            Milliseconds(s.Minimum(), separator),
            Milliseconds(s.Maximum(), separator),
            Milliseconds(s.Average(), separator),
            Milliseconds(s.StandardDeviation(), separator, s.StandardDeviationNanos())};
}

std::string SpanStatisticsCsv(const SpanStatistics& statistics)
{
    std::string text;
    // Fields are joined with semicolons and each line ends in CRLF, with no quoting. SpanKeyCells
    // runs without a separator argument, so its default applies.
    auto line = [&text](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i)
                text += ';';
            text += fields[i];
        }
        text += "\r\n";
    };
    line(SpanKeyHeaders());
    for (const KeyStatistics& key : statistics.keys)
        line(SpanKeyCells(key));
    return text;
}

} // namespace canrx
