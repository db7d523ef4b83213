// The DBC model (DbcParser) mapped onto symbol records. This needs the whole file: a
// signal's value descriptions and value type come long after its message.

#include "symbols/DbcToSymx.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/TextCodec.h"
#include "platform/Translatable.h"
#include "symbols/DbcParser.h"
#include "symbols/DbcSymxRecords.h"
#include "symbols/SymbolFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace canrx {

namespace {

using namespace dbc;

constexpr uint32_t DbcExtendedFlag = 0x80000000u;
// Start bits and lengths reach the decoder through the first 8 data bytes only.
constexpr uint64_t DecodedBits = 64;
// A signal multiplexed under a range of values gets one placement per value.
constexpr uint64_t MostPlacementsPerSignal = 256;

// Digits after the point in the shortest fixed-point text that reads back as the value.
int FractionDigits(double value)
{
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return std::numeric_limits<int>::max();
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Maps the parsed records onto symbol records. Marked texts are of the context "DbcToSymx".
// The value descriptions of each signal are let go once converted, so that a file of
// many of them is not held twice.
class SymbolBuilder {
public:
    // `valueCopies`: whether each signal record carries a copy of its table's entries, as
    // decoding needs; writing a symbol file needs only the tables.
    SymbolBuilder(Warnings& warnings, bool valueCopies) : m_warnings(warnings), m_valueCopies(valueCopies) {}

    void Build(DbcModel& model, SymbolDatabase& database, SymbolFileSideData& sideData)
    {
        for (auto& table : model.valueTables) {
            m_records.AddTable(table.name, EnumEntries(table.values, table.line));
            ValueDescriptions().swap(table.values);
        }

        std::vector<std::pair<uint32_t, SymbolMessage>> messages;
        std::unordered_map<uint32_t, std::size_t> lineOfKey;
        for (auto& dbcMessage : model.messages) {
            const uint32_t key = MakeMessageKey(dbcMessage.id, (dbcMessage.id & DbcExtendedFlag) != 0);
            if (const auto earlier = lineOfKey.find(key); earlier != lineOfKey.end())
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "message %1 replaces the one on line %2 with the same identifier"),
                     dbcMessage.line, {dbcMessage.name, std::to_string(earlier->second)});
            if ((dbcMessage.id & DbcExtendedFlag) == 0 && dbcMessage.id > 0x7FF)
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "message %1 has a standard identifier beyond 0x7FF, which no frame "
                                                     "carries; set bit 31 of its identifier for an extended one"),
                     dbcMessage.line, {dbcMessage.name});
            if (dbcMessage.j1939Group)
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "message %1 is a J1939 parameter group; a symbol file decodes "
                                                     "it only under its own identifier, not from every sender of "
                                                     "its PGN"),
                     dbcMessage.line, {dbcMessage.name});
            lineOfKey[key] = dbcMessage.line;
            messages.emplace_back(key, BuildMessage(dbcMessage));
        }

        for (auto& signal : m_records.TakeSignals())
            database.AddSignal(signal.id, std::move(signal));
        for (auto& [key, message] : messages)
            database.SetMessage(key, std::move(message));
        sideData = SymbolFileSideData{};
        sideData.description = Description(model);
        sideData.enumTables = m_records.TakeTables();
    }

private:
    // One warning per kind (the format), with a count once there are several.
    void Warn(const char* format, std::size_t line, std::initializer_list<std::string_view> arguments)
    {
        m_warnings.AddOfKind(format, line, [&] {
            return Warnings::Texts{Substituted(Translated("DbcToSymx", format), arguments),
                                   Translated("DbcToSymx", "%2 (%1 such cases, the first on this line)")};
        });
    }

    void Warn(const char* format, const DbcSignal& signal, std::string_view first = {}, std::string_view second = {})
    {
        Warn(format, signal.line, {signal.name, first, second});
    }

    using ValueDescriptions = std::vector<std::pair<int64_t, std::string>>;

    SymbolMessage BuildMessage(DbcMessage& dbcMessage)
    {
        SymbolMessage message;
        message.name = dbcMessage.name;
        message.dlc = static_cast<uint8_t>(dbcMessage.size);
        const auto multiplexor = std::find_if(dbcMessage.signals.begin(), dbcMessage.signals.end(),
                                              [](const DbcSignal& s) { return s.mux == MuxRole::Multiplexor; });
        for (auto& dbcSignal : dbcMessage.signals) {
            const ValueDescriptions values = std::move(dbcSignal.values);
            std::vector<uint32_t> muxValues;
            if (dbcSignal.mux == MuxRole::Multiplexed || dbcSignal.mux == MuxRole::MultiplexedMultiplexor) {
                if (multiplexor == dbcMessage.signals.end()) {
                    Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is multiplexed in a message without multiplexor "
                                                         "(M); left out"),
                         dbcSignal);
                    continue;
                }
                if (!MuxValues(dbcSignal, multiplexor->name, muxValues))
                    continue;
            }
            const auto startBit = Place(dbcSignal);
            if (!startBit)
                continue;
            std::size_t table = DbcSymxRecords::NoTable;
            auto signal = BuildSignal(dbcSignal, values, table);
            if (!signal)
                continue;
            const uint32_t signalId = SignalId(std::move(*signal), table, dbcSignal, dbcMessage.name);
            const bool isTheMultiplexor = multiplexor != dbcMessage.signals.end() && &dbcSignal == &*multiplexor;
            if (dbcSignal.mux == MuxRole::Multiplexor && !isTheMultiplexor)
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is a second multiplexor of its message; it converts as "
                                                     "a plain signal"),
                     dbcSignal);
            if (dbcSignal.mux == MuxRole::MultiplexedMultiplexor)
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is a multiplexed multiplexor; it converts as a "
                                                     "multiplexed signal, and the signals it selects are left out"),
                     dbcSignal);
            if (muxValues.empty()) {
                const int32_t kind = isTheMultiplexor ? SignalKind::Multiplexor : SignalKind::Plain;
                message.signalRefs.push_back({signalId, *startBit, kind, 0});
            }
            for (const uint32_t value : muxValues)
                message.signalRefs.push_back({signalId, *startBit, SignalKind::Multiplexed, value});
        }
        return message;
    }

    // The multiplexor values under which the signal shows, each a placement of its own in
    // the symbol file; false (with a warning) when the symbol file cannot express them.
    bool MuxValues(const DbcSignal& signal, const std::string& multiplexor, std::vector<uint32_t>& values)
    {
        if (!signal.muxSwitch.empty() && signal.muxSwitch != multiplexor) {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 depends on the multiplexed multiplexor %2, which a symbol "
                                                 "file cannot express; left out"),
                 signal, signal.muxSwitch);
            return false;
        }
        auto ranges = signal.muxRanges;
        if (ranges.empty())
            ranges.emplace_back(signal.muxValue, signal.muxValue);
        uint64_t count = 0;
        for (const auto& [from, to] : ranges) {
            if (to > std::numeric_limits<uint32_t>::max()) {
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 has a multiplexor value beyond 32 bits; left out"), signal);
                return false;
            }
            count += to - from + 1;
        }
        if (count > MostPlacementsPerSignal) {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 shows for %2 multiplexor values; a symbol file holds at most "
                                                 "256 per signal; left out"),
                 signal, std::to_string(count));
            return false;
        }
        for (const auto& [from, to] : ranges)
            for (uint64_t value = from; value <= to; ++value)
                values.push_back(static_cast<uint32_t>(value));
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        return true;
    }

    // Start bit in the symbol file's numbering. Intel signals keep theirs: both count the
    // least significant bit from bit 0 of byte 0 up. A Motorola start bit names the most
    // significant bit (bit 7 of a byte is its most significant); a big-endian symbol
    // signal starts at the lowest bit of its most significant byte and takes the low bits
    // of that byte followed by whole bytes, so only signals that end at bit 0 of a byte
    // (or stay within one byte) have an exact form. The parser has checked that the
    // signal lies within 64 bytes, so nothing below overflows.
    std::optional<uint8_t> Place(const DbcSignal& signal)
    {
        const auto beyond = [&] {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 lies beyond the first 8 data bytes, which are all a symbol "
                                                 "file decodes; left out"),
                 signal);
            return std::nullopt;
        };
        if (!signal.motorola) {
            if (signal.startBit + signal.length > DecodedBits)
                return beyond();
            return static_cast<uint8_t>(signal.startBit);
        }
        const uint64_t msbByte = signal.startBit / 8;
        const uint64_t bitsInFirstByte = signal.startBit % 8 + 1;
        if (signal.length <= bitsInFirstByte) {
            if (msbByte >= 8)
                return beyond();
            return static_cast<uint8_t>(signal.startBit - (signal.length - 1));
        }
        const uint64_t rest = signal.length - bitsInFirstByte;
        if (rest % 8 != 0) {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is a Motorola signal whose least significant bit is bit %2 "
                                                 "of byte %3; a symbol file's big-endian signals end at bit 0 of a byte; "
                                                 "left out"),
                 signal, std::to_string(8 - rest % 8), std::to_string(msbByte + rest / 8 + 1));
            return std::nullopt;
        }
        if (msbByte + rest / 8 >= 8)
            return beyond();
        return static_cast<uint8_t>(msbByte * 8);
    }

    // `values` are the signal's value descriptions; `table` becomes the place of its table.
    std::optional<SymbolSignal> BuildSignal(const DbcSignal& dbcSignal, const ValueDescriptions& values,
                                            std::size_t& table)
    {
        SymbolSignal signal;
        signal.name = dbcSignal.name;
        signal.length = static_cast<uint8_t>(dbcSignal.length);
        signal.byteOrder = dbcSignal.motorola ? ByteOrder::BigEndian : ByteOrder::LittleEndian;
        signal.dataType = dbcSignal.isSigned ? DataType::Signed : DataType::Unsigned;
        if (dbcSignal.valueType == 1 || dbcSignal.valueType == 2) {
            const bool isFloat = dbcSignal.valueType == 1;
            if (dbcSignal.length != (isFloat ? 32u : 64u)) {
                Warn(isFloat ? CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is a float of %2 bits instead of 32; left out")
                             : CANRX_TRANSLATABLE("DbcToSymx", "signal %1 is a double of %2 bits instead of 64; left out"),
                     dbcSignal.valueTypeLine, {dbcSignal.name, std::to_string(dbcSignal.length)});
                return std::nullopt;
            }
            signal.dataType = isFloat ? DataType::Float : DataType::Double;
        } else if (dbcSignal.valueType != 0) {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 has an unknown value type; it converts as an integer"),
                 dbcSignal.valueTypeLine, {dbcSignal.name});
        }
        signal.scale = dbcSignal.factor;
        signal.offset = dbcSignal.offset;
        signal.unit = dbcSignal.unit;
        SetDecimalPlaces(signal, dbcSignal);
        SetRange(signal);
        if (!values.empty()) {
            auto entries = EnumEntries(values, dbcSignal.valuesLine);
            std::tie(signal.enumName, table) = m_records.TableFor(entries, dbcSignal.name);
            if (m_valueCopies)
                signal.enumValues = std::move(entries);
            signal.formatType = FormatType::Enumeration;
            if (dbcSignal.length > 32)
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "value descriptions of signal %1 are kept but not shown: a symbol "
                                                     "file shows them for signals of up to 32 bits"),
                     dbcSignal.valuesLine, {dbcSignal.name});
        }
        return signal;
    }

    // The scale is written with the decimal places the values are shown with, so they
    // must be enough to write the factor exactly; the offset's digits are shown too.
    void SetDecimalPlaces(SymbolSignal& signal, const DbcSignal& dbcSignal)
    {
        const int offsetDigits = FractionDigits(dbcSignal.offset);
        int places = std::max(FractionDigits(dbcSignal.factor), offsetDigits);
        if (places > DecimalPlacesMask) {
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 has a factor or offset with more than 31 decimal places; "
                                                 "it is rounded to 31"),
                 dbcSignal);
            places = DecimalPlacesMask;
        }
        if (offsetDigits > 6)
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 has the offset %2, which a symbol file keeps with 6 decimal "
                                                 "places"),
                 dbcSignal, NumberText(dbcSignal.offset));
        signal.decimals = static_cast<uint8_t>(places);
    }

    // The DBC's minimum and maximum document a range; a symbol file's would clamp the
    // values shown. The automatic range spans every raw value, so nothing is clamped. It
    // assumes a positive factor: a negative one gets the same span written out.
    static void SetRange(SymbolSignal& signal)
    {
        signal.decimals |= AutomaticRangeFlag;
        signal.ApplyAutomaticRange();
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
                Warn(CANRX_TRANSLATABLE("DbcToSymx", "value description %1 lies beyond 32 bits, which a symbol file "
                                                     "cannot hold; left out"),
                     line, {std::to_string(value)});
                continue;
            }
            entries[static_cast<uint32_t>(value)] = text;
        }
        return entries;
    }

    // Symbol files share signals between messages by name. A DBC signal that equals an
    // earlier one in every property shares its record; one that shares only the name
    // gets the message's name appended.
    uint32_t SignalId(SymbolSignal signal, std::size_t table, const DbcSignal& dbcSignal, const std::string& messageName)
    {
        std::string renamedTo;
        const uint32_t id = m_records.SignalId(std::move(signal), table, dbcSignal.name + "_" + messageName, renamedTo);
        if (!renamedTo.empty())
            Warn(CANRX_TRANSLATABLE("DbcToSymx", "signal %1 differs from an earlier signal of that name; it is named %2"),
                 dbcSignal, renamedTo);
        return id;
    }

    // A symbol file has one description: the file's comment followed by the comments of
    // nodes, messages and signals, one per line, each led by what it describes.
    static std::string Description(const DbcModel& model)
    {
        std::string text;
        const auto append = [&text](std::string_view part) {
            for (const char c : part) {
                if (c == '\n')
                    text += '\r';
                text += c;
            }
        };
        append(model.fileComment);
        const auto add = [&](std::string_view subject, std::string_view more, const std::string& comment) {
            if (!text.empty())
                text += "\r\n";
            append(subject);
            append(more);
            text += ": ";
            append(comment);
        };
        for (const auto& [node, comment] : model.nodeComments)
            add("Node ", node, comment);
        for (const auto& message : model.messages) {
            if (!message.comment.empty())
                add(message.name, "", message.comment);
            for (const auto& signal : message.signals)
                if (!signal.comment.empty())
                    add(message.name + ".", signal.name, signal.comment);
        }
        return text;
    }

    Warnings& m_warnings;
    const bool m_valueCopies;
    DbcSymxRecords m_records;
};

} // namespace

namespace {

Result Convert(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
               std::vector<std::string>& warnings, bool valueCopies)
{
    Warnings found;
    DbcModel model;
    if (Result parsed = ParseDbcText(text, model, found); !parsed)
        return parsed;
    SymbolBuilder(found, valueCopies).Build(model, database, sideData);
    AppendWarningTexts(found, warnings);
    return Result::Success();
}

} // namespace

Result ConvertDbc(std::string_view text, SymbolDatabase& database, SymbolFileSideData& sideData,
                  std::vector<std::string>& warnings)
{
    return Convert(text, database, sideData, warnings, true);
}

Result ConvertDbcFile(const std::filesystem::path& dbcFile, const std::filesystem::path& symbolFile,
                      std::vector<std::string>& warnings)
{
    WholeFile file = ReadWholeFile(dbcFile);
    if (!file.result)
        return file.result;
    if (IsSameFile(dbcFile, symbolFile))
        return Result::Failure(Substituted(
            Translated("DbcToSymx", "%1: this is the DBC file itself; the symbol file needs another name"),
            {symbolFile.string()}));

    const FixedLocaleFormat locale;
    SymbolDatabase database(locale);
    SymbolFileSideData sideData;
    std::vector<std::string> found;
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    if (Result converted = Convert(text, database, sideData, found, false); !converted)
        return Result::Failure(dbcFile.string() + ": " + converted.Message());
    // The records hold what is written; the text need not stay beside the file's text.
    std::vector<uint8_t>().swap(file.bytes);
    if (Result written = WriteSymbolFile(symbolFile, database, sideData, std::time(nullptr)); !written)
        return written;
    warnings.insert(warnings.end(), found.begin(), found.end());
    return Result::Success();
}

} // namespace canrx
