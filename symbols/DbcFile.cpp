// DBC text is read in two passes. The parser (DbcParser) turns the statements into plain
// records; the builder here maps those records onto symbol records, which needs the whole
// file: a signal's value descriptions and value type come long after its message.

#include "symbols/DbcFile.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcParser.h"
#include "symbols/SymbolFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace canrx {

namespace {

// The pseudo message in which DBC editors keep signals that belong to no message.
constexpr uint32_t IndependentSignalsId = 0xC0000000u;
// In DBC identifiers, bit 31 marks an extended frame; it decides the message key and the 0x7FF
// warning below.
constexpr uint32_t DbcExtendedFlag = 0x80000000u;
// Start bits and lengths reach the decoder through the first 8 data bytes only.
constexpr uint64_t DecodedBits = 64;

using namespace dbc;

// Digits after the point in the shortest fixed-point text that reads back as the value.
int FractionDigits(double value)
{
    // The fixed notation of a very large or very small double runs to hundreds of characters,
    // hence the large buffer.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // A failed conversion yields the largest int, which SetDecimalPlaces then clamps with a
    // warning.
    if (result.ec != std::errc())
        return std::numeric_limits<int>::max();
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = text.find('.');
    // Counts the characters after the point in the shortest fixed text. For example, 0.125 gives
    // "0.125", that is, 3; and 100 gives 0.
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The shortest text that reads back as the value, used only to show numbers in warnings.
std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Maps the parsed records onto symbol records.
class SymbolBuilder {
public:
    // Build moves its side data out at the end, so one builder serves one model.
    explicit SymbolBuilder(Warnings& warnings) : m_warnings(warnings) {}

    void Build(const DbcModel& model, SymbolDatabase& database, SymbolFileSideData& sideData)
    {
        // Value tables are registered first, so a signal whose value descriptions equal a table's
        // entries reuses that table's name.
        for (const auto& table : model.valueTables) {
            const auto entries = EnumEntries(table.values, table.line);
            // emplace keeps the first table's name when two tables have identical entries.
            m_tableByEntries.emplace(entries, table.name);
            m_tableNames.insert(table.name);
            m_sideData.enumTables.push_back({table.name, entries});
        }

        std::vector<std::pair<uint32_t, SymbolMessage>> messages;
        std::unordered_map<uint32_t, std::size_t> lineOfKey;
        for (const auto& dbcMessage : model.messages) {
            // The pseudo message is never converted; a warning appears only if it actually holds
            // signals.
            if (dbcMessage.id == IndependentSignalsId) {
                if (!dbcMessage.signals.empty())
                    AddWarning(m_warnings, dbcMessage.line,
                               Substituted(Translated("DbcFile", "the signals of %1, which belong to no message, left out"),
                                           {dbcMessage.name}));
                continue;
            }
            // Duplicates are detected by this key, which is built from the identifier and its bit
            // 31 flag.
            const uint32_t key = MakeMessageKey(dbcMessage.id, (dbcMessage.id & DbcExtendedFlag) != 0);
            // Both messages stay in `messages` and are set in file order, so the later one is set
            // last under the same key.
            if (const auto earlier = lineOfKey.find(key); earlier != lineOfKey.end())
                AddWarning(m_warnings, dbcMessage.line,
                           Substituted(Translated("DbcFile",
                                                  "message %1 replaces the one on line %2 with the same identifier"),
                                       {dbcMessage.name, std::to_string(earlier->second)}));
            // A standard identifier above 0x7FF is still converted; only a warning is given.
            if ((dbcMessage.id & DbcExtendedFlag) == 0 && dbcMessage.id > 0x7FF)
                AddWarning(m_warnings, dbcMessage.line,
                           Substituted(Translated("DbcFile", "message %1 has a standard identifier beyond 0x7FF, which "
                                                             "no frame carries; set bit 31 of its identifier for an "
                                                             "extended one"),
                                       {dbcMessage.name}));
            // The line is recorded after the check, so a third duplicate names the second one's
            // line.
            lineOfKey[key] = dbcMessage.line;
            messages.emplace_back(key, BuildMessage(dbcMessage));
        }

        // All signals are added before any message that refers to them by id.
        for (const auto& signal : m_signals)
            database.AddSignal(signal.id, signal);
        for (auto& [key, message] : messages)
            database.SetMessage(key, std::move(message));
        m_sideData.description = Description(model);
        sideData = std::move(m_sideData);
    }

private:
    SymbolMessage BuildMessage(const DbcMessage& dbcMessage)
    {
        SymbolMessage message;
        message.name = dbcMessage.name;
        // The DBC byte count is clamped to 255 to fit the 8-bit dlc.
        message.dlc = static_cast<uint8_t>(std::min<uint64_t>(dbcMessage.size, 255));
        // This is computed over all signals, including a multiplexor that Place or BuildSignal
        // later leaves out.
        const bool hasMultiplexor = std::any_of(dbcMessage.signals.begin(), dbcMessage.signals.end(),
                                                [](const DbcSignal& s) { return s.mux == MuxRole::Multiplexor; });
        bool multiplexorPlaced = false;
        for (const auto& dbcSignal : dbcMessage.signals) {
            // Place and BuildSignal warn on their own; a signal either refuses is simply left out
            // of the message.
            const auto startBit = Place(dbcSignal);
            if (!startBit)
                continue;
            auto signal = BuildSignal(dbcSignal);
            if (!signal)
                continue;
            // The signal id stays 0 until SignalId assigns it below; kind and multiplex value
            // default to a plain signal.
            SymbolSignalRef ref{0, *startBit, SignalKind::Plain, 0};
            if (dbcSignal.mux == MuxRole::Multiplexor) {
                // Only the first converted multiplexor keeps its role. multiplexorPlaced is set in
                // both branches, so any later one converts as plain.
                if (multiplexorPlaced)
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is a second multiplexor of its message; "
                                                                  "it converts as a plain signal"));
                else
                    ref.kind = SignalKind::Multiplexor;
                multiplexorPlaced = true;
            } else if (dbcSignal.mux != MuxRole::None) {
                // Without any multiplexor in the message, a multiplexed signal has nothing to
                // select it, so it is dropped.
                if (!hasMultiplexor) {
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is multiplexed in a message without "
                                                                  "multiplexor (M); left out"));
                    continue;
                }
                // The multiplex value must fit in 32 bits before it is narrowed into
                // ref.multiplexValue.
                if (dbcSignal.muxValue > std::numeric_limits<uint32_t>::max()) {
                    Warn(dbcSignal,
                         CANRX_TRANSLATABLE("DbcFile", "signal %1 has a multiplexor value beyond 32 bits; left out"));
                    continue;
                }
                // Only muxValue is carried over; the signal keeps its place as a multiplexed
                // signal.
                if (dbcSignal.mux == MuxRole::MultiplexedMultiplexor)
                    Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 is a multiplexed multiplexor; it converts as "
                                                                  "a multiplexed signal, and the signals it selects need "
                                                                  "extended multiplexing, which a symbol file cannot hold"));
                ref.kind = SignalKind::Multiplexed;
                ref.multiplexValue = static_cast<uint32_t>(dbcSignal.muxValue);
            }
            // The id is assigned last, so an identical signal already seen in another message
            // shares its record.
            ref.signalId = SignalId(std::move(*signal), dbcSignal, dbcMessage.name);
            message.signalRefs.push_back(ref);
        }
        return message;
    }

    // `format` is a marked text of the context "DbcFile": %1 the signal's name, %2 and %3
    // `first` and `second`.
    void Warn(const DbcSignal& signal, const char* format, std::string_view first = {}, std::string_view second = {})
    {
        // The signal's name always fills %1, matching the convention in the comment above.
        AddWarning(m_warnings, signal.line, Substituted(Translated("DbcFile", format), {signal.name, first, second}));
    }

    // Start bit in the symbol file's numbering. Intel signals keep theirs: both count the
    // least significant bit from bit 0 of byte 0 up. A Motorola start bit names the most
    // significant bit (bit 7 of a byte is its most significant); a big-endian symbol
    // signal starts at the lowest bit of its most significant byte and takes the low bits
    // of that byte followed by whole bytes, so only signals that end at bit 0 of a byte
    // (or stay within one byte) have an exact form.
    std::optional<uint8_t> Place(const DbcSignal& signal)
    {
        // This length check runs before BuildSignal, which relies on it when narrowing the length
        // to 8 bits.
        if (signal.length == 0 || signal.length > 64) {
            Warn(signal, CANRX_TRANSLATABLE("DbcFile", "signal %1 has %2 bits; a symbol file holds 1 to 64; left out"),
                 std::to_string(signal.length));
            return std::nullopt;
        }
        const auto beyond = [&] {
            Warn(signal, CANRX_TRANSLATABLE("DbcFile", "signal %1 lies beyond the first 8 data bytes, which are all a "
                                                       "symbol file decodes; left out"));
            return std::nullopt;
        };
        if (!signal.motorola) {
            // An Intel signal must end by bit 63. For example, start 56 with length 8 fits, while
            // start 60 with length 8 does not.
            if (signal.startBit + signal.length > DecodedBits)
                return beyond();
            return static_cast<uint8_t>(signal.startBit);
        }
        const uint64_t msbByte = signal.startBit / 8;
        const uint64_t bitsInFirstByte = signal.startBit % 8 + 1;
        // The signal stays within one byte, so its lowest bit is startBit - (length - 1). For
        // example, start 7 with length 4 returns 4.
        if (signal.length <= bitsInFirstByte) {
            if (msbByte >= 8)
                return beyond();
            return static_cast<uint8_t>(signal.startBit - (signal.length - 1));
        }
        const uint64_t rest = signal.length - bitsInFirstByte;
        // Bits left after the first byte must fill whole bytes. For example, start 3 with length 6
        // leaves 2, so its lowest bit is bit 6 of byte 1, and it is refused.
        if (rest % 8 != 0) {
            Warn(signal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 is a Motorola signal whose least significant bit is bit %2 "
                                               "of byte %3; a symbol file's big-endian signals end at bit 0 of a byte; "
                                               "left out"),
                 std::to_string(8 - rest % 8), std::to_string(msbByte + rest / 8 + 1));
            return std::nullopt;
        }
        // The last byte is msbByte + rest/8. For example, start 7 with length 16 reaches byte 1
        // and returns 0.
        if (msbByte + rest / 8 >= 8)
            return beyond();
        return static_cast<uint8_t>(msbByte * 8);
    }

    std::optional<SymbolSignal> BuildSignal(const DbcSignal& dbcSignal)
    {
        SymbolSignal signal;
        signal.name = dbcSignal.name;
        // The narrowing is exact, because Place has already limited the length to 1 to 64.
        signal.length = static_cast<uint8_t>(dbcSignal.length);
        signal.byteOrder = dbcSignal.motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        signal.dataType = dbcSignal.isSigned ? DataType::Signed : DataType::Unsigned;
        // Value type 1 is float and 2 is double. A wrong length drops the signal and warns on the
        // line that set the value type.
        if (dbcSignal.valueType == 1 || dbcSignal.valueType == 2) {
            const bool isFloat = dbcSignal.valueType == 1;
            if (dbcSignal.length != (isFloat ? 32u : 64u)) {
                const char* const format =
                    isFloat ? CANRX_TRANSLATABLE("DbcFile", "signal %1 is a float of %2 bits instead of 32; left out")
                            : CANRX_TRANSLATABLE("DbcFile", "signal %1 is a double of %2 bits instead of 64; left out");
                AddWarning(m_warnings, dbcSignal.valueTypeLine,
                           Substituted(Translated("DbcFile", format), {dbcSignal.name, std::to_string(dbcSignal.length)}));
                return std::nullopt;
            }
            signal.dataType = isFloat ? DataType::Float : DataType::Double;
        } else if (dbcSignal.valueType != 0) {
            AddWarning(m_warnings, dbcSignal.valueTypeLine,
                       Substituted(Translated("DbcFile",
                                              "signal %1 has the unknown value type %2; it converts as an integer"),
                                   {dbcSignal.name, std::to_string(dbcSignal.valueType)}));
        }
        signal.scale = dbcSignal.factor;
        signal.offset = dbcSignal.offset;
        signal.unit = dbcSignal.unit;
        // SetDecimalPlaces must run first, because it assigns `decimals` and SetRange then ORs a
        // flag into it.
        SetDecimalPlaces(signal, dbcSignal);
        SetRange(signal, dbcSignal);
        if (!dbcSignal.values.empty()) {
            signal.enumValues = EnumEntries(dbcSignal.values, dbcSignal.valuesLine);
            signal.enumName = EnumTableName(signal.enumValues, dbcSignal.name);
            signal.formatType = FormatType::Enumeration;
            // Value descriptions are kept for signals longer than 32 bits; the warning only says
            // they will not be shown.
            if (dbcSignal.length > 32)
                AddWarning(m_warnings, dbcSignal.valuesLine,
                           Substituted(Translated("DbcFile", "value descriptions of signal %1 are kept but not shown: a "
                                                             "symbol file shows them for signals of up to 32 bits"),
                                       {dbcSignal.name}));
        }
        return signal;
    }

    // The scale is written with the decimal places the values are shown with, so they
    // must be enough to write the factor exactly; the offset's digits are shown too.
    void SetDecimalPlaces(SymbolSignal& signal, const DbcSignal& dbcSignal)
    {
        const int offsetDigits = FractionDigits(dbcSignal.offset);
        // Takes the larger count of the factor's and the offset's digits. For example, factor
        // 0.125 and offset 0.5 give 3 places.
        int places = std::max(FractionDigits(dbcSignal.factor), offsetDigits);
        if (places > DecimalPlacesMask) {
            Warn(dbcSignal, CANRX_TRANSLATABLE("DbcFile", "signal %1 has a factor or offset with more than 31 decimal "
                                                          "places; it is rounded to 31"));
            places = DecimalPlacesMask;
        }
        // Offset digits beyond 6 only warn; places is still set from them, up to the clamp.
        if (offsetDigits > 6)
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile",
                                    "signal %1 has the offset %2, which a symbol file keeps with 6 decimal places"),
                 NumberText(dbcSignal.offset));
        signal.decimals = static_cast<uint8_t>(places);
    }

    // A range of [0|0] means none is given: the whole raw range then applies. The
    // automatic range assumes a positive factor; a negative one gets its range written.
    void SetRange(SymbolSignal& signal, const DbcSignal& dbcSignal)
    {
        // Either bound being nonzero counts as given, so [5|5] is a range, while [0|0] is not.
        const bool given = dbcSignal.minimum != 0.0 || dbcSignal.maximum != 0.0;
        if (given && dbcSignal.minimum <= dbcSignal.maximum) {
            signal.minimum = dbcSignal.minimum;
            signal.maximum = dbcSignal.maximum;
            return;
        }
        // A reversed range such as [10|2] is treated as absent after a warning.
        if (given)
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 has the empty range [%2|%3]; the whole raw range applies"),
                 NumberText(dbcSignal.minimum), NumberText(dbcSignal.maximum));
        signal.decimals |= AutomaticRangeFlag;
        signal.ApplyAutomaticRange();
        // When the computed bounds come out reversed, they are swapped and the flag is cleared, so
        // the range is kept as an explicit one.
        if (signal.minimum > signal.maximum) {
            std::swap(signal.minimum, signal.maximum);
            signal.decimals &= static_cast<uint8_t>(~AutomaticRangeFlag);
        }
    }

    std::map<uint32_t, std::string> EnumEntries(const std::vector<std::pair<int64_t, std::string>>& values,
                                                std::size_t line)
    {
        std::map<uint32_t, std::string> entries;
        for (const auto& [value, text] : values) {
            // Negative values meet the low 32 bits of a sign-extended raw value.
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<uint32_t>::max()) {
                AddWarning(m_warnings, line,
                           Substituted(Translated("DbcFile", "value description %1 lies beyond 32 bits, which a symbol file "
                                                             "cannot hold; left out"),
                                       {std::to_string(value)}));
                continue;
            }
            // When two descriptions map to the same 32-bit value, the later text wins.
            entries[static_cast<uint32_t>(value)] = text;
        }
        return entries;
    }

    // A value table with these entries, or a new one named after the signal.
    std::string EnumTableName(const std::map<uint32_t, std::string>& entries, const std::string& signalName)
    {
        // An exact match on the whole entry set reuses that table; a partial match does not.
        if (const auto found = m_tableByEntries.find(entries); found != m_tableByEntries.end())
            return found->second;
        // The new name is registered in all three places, so later signals with the same entries
        // reuse it.
        const std::string name = UnusedName(signalName, m_tableNames);
        m_tableByEntries.emplace(entries, name);
        m_tableNames.insert(name);
        m_sideData.enumTables.push_back({name, entries});
        return name;
    }

    static std::string UnusedName(const std::string& wanted, const std::unordered_set<std::string>& used)
    {
        std::string name = wanted;
        // Suffixes start at 2. For example, with "Gear" and "Gear_2" taken, the result is
        // "Gear_3".
        for (int suffix = 2; used.count(name) != 0; ++suffix)
            name = wanted + "_" + std::to_string(suffix);
        return name;
    }

    // Symbol files share signals between messages by name. A DBC signal that matches an
    // earlier one of the same name in every property shares its record; one that differs
    // gets the message's name appended.
    uint32_t SignalId(SymbolSignal signal, const DbcSignal& dbcSignal, const std::string& messageName)
    {
        auto& sameName = m_signalsByDbcName[dbcSignal.name];
        for (const std::size_t index : sameName) {
            // The comparison uses a copy with the new signal's id and name, so only the remaining
            // properties decide.
            SymbolSignal candidate = m_signals[index];
            candidate.id = signal.id;
            candidate.name = signal.name;
            if (candidate == signal)
                return m_signals[index].id;
        }
        // A signal is renamed when its DBC name was seen before with other properties, or when a
        // renamed signal already took the name. For example, a differing Speed in message B
        // becomes "Speed_B".
        if (!sameName.empty() || m_signalNames.count(signal.name) != 0) {
            signal.name = UnusedName(dbcSignal.name + "_" + messageName, m_signalNames);
            Warn(dbcSignal,
                 CANRX_TRANSLATABLE("DbcFile", "signal %1 differs from an earlier signal of that name; it is named %2"),
                 signal.name);
        }
        // Ids are 1-based positions in m_signals, so index i holds id i + 1.
        signal.id = static_cast<uint32_t>(m_signals.size() + 1);
        m_signalNames.insert(signal.name);
        // The index is filed under the DBC name, not the final name, so later signals of that DBC
        // name compare against it too.
        sameName.push_back(m_signals.size());
        m_signals.push_back(std::move(signal));
        return m_signals.back().id;
    }

    // A symbol file has one description: the file's comment followed by the comments of
    // nodes, messages and signals, one per line, each led by what it describes.
    static std::string Description(const DbcModel& model)
    {
        std::string text = model.fileComment;
        const auto add = [&text](const std::string& subject, const std::string& comment) {
            if (!text.empty())
                text += '\n';
            text += subject + ": " + comment;
        };
        for (const auto& [node, comment] : model.nodeComments)
            add("Node " + node, comment);
        for (const auto& message : model.messages) {
            if (!message.comment.empty())
                add(message.name, message.comment);
            for (const auto& signal : message.signals)
                if (!signal.comment.empty())
                    add(message.name + "." + signal.name, signal.comment);
        }
        std::string lines;
        lines.reserve(text.size());
        // Each '\n', including any inside a comment, becomes "\r\n".
        for (const char c : text) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        return lines;
    }

    Warnings& m_warnings;
    SymbolFileSideData m_sideData;
    std::vector<SymbolSignal> m_signals;  // ids 1, 2, 3, ... in this order
    std::unordered_map<std::string, std::vector<std::size_t>> m_signalsByDbcName;
    std::unordered_set<std::string> m_signalNames;
    std::map<std::map<uint32_t, std::string>, std::string> m_tableByEntries;
    std::unordered_set<std::string> m_tableNames;
};

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        // NextCodePoint is relied on to advance i past the sequence; a negative result marks bytes
        // that are not UTF-8.
        if (NextCodePoint(text, i) < 0)
            return false;
    }
    return true;
}

} // namespace

Result ConvertDbc(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                  std::vector<std::string>& warnings)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    // A leading UTF-8 byte order mark is dropped before the encoding test.
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    std::string latin1Converted;
    // Text that is not valid UTF-8 is read as Latin-1. The converted copy must outlive `text`,
    // which now views it.
    if (!IsValidUtf8(text)) {
        latin1Converted = Latin1ToUtf8(text);
        text = latin1Converted;
    }

    Warnings found;
    DbcModel model;
    try {
        // A syntax error ends the conversion before the builder runs, so the database and side
        // data stay untouched.
        model = ParseDbc(text, found);
    } catch (const SyntaxError& error) {
        return Result::Failure(Substituted(Translated("DbcFile", "line %1, column %2: %3"),
                                           {std::to_string(error.line), std::to_string(error.column), error.what}));
    }
    SymbolBuilder(found).Build(model, database, sideData);
    // A stable sort orders builder and parser warnings by line and keeps their order within a
    // line.
    std::stable_sort(found.begin(), found.end(), [](const Warning& a, const Warning& b) { return a.line < b.line; });
    const std::string lineFormat = Translated("DbcFile", "line %1: %2");
    for (const auto& warning : found)
        warnings.push_back(Substituted(lineFormat, {std::to_string(warning.line), warning.text}));
    return Result::Success();
}

Result ConvertDbcFile(const std::filesystem::path& dbcFile, const std::filesystem::path& symbolFile,
                      std::vector<std::string>& warnings)
{
    const WholeFile file = ReadWholeFile(dbcFile);
    if (!file.result)
        return file.result;
    // The input is read first, so an unreadable DBC file reports its own error before the
    // same-file check.
    if (IsSameFile(dbcFile, symbolFile))
        return Result::Failure(Substituted(
            Translated("DbcFile", "%1: this is the DBC file itself; the symbol file needs another name"),
            {symbolFile.string()}));

    // The database is built with a fixed locale rather than the user's.
    const FixedLocaleFormat locale;
    SymbolDatabase database(locale);
    SymbolFileSideData sideData;
    std::vector<std::string> found;
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    if (Result converted = ConvertDbc(text, database, sideData, found); !converted)
        return Result::Failure(dbcFile.string() + ": " + converted.Message());
    // Stamped with the current time; conversion warnings are added only if the write succeeds.
    if (Result written = WriteSymbolFile(symbolFile, database, sideData, std::time(nullptr)); !written)
        return written;
    warnings.insert(warnings.end(), found.begin(), found.end());
    return Result::Success();
}

} // namespace canrx
