/*
 * Converts symbol files between the .symx and DBC forms, picking the direction from the extensions
 * of the input and output paths. SymxToDbcModel walks each message's signal references in order
 * and builds a DBC model, merging repeated multiplexed placements and dropping placements DBC
 * cannot express. ConvertSymbolFile reads the input as a DBC document or as a .symx database,
 * produces the output bytes, and writes them only as its last step. Every loss found along the way
 * is appended to the caller's warnings vector.
 */
#include "symbols/SymbolFileConversion.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/Translatable.h"
#include "symbols/DbcDocument.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolFile.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

namespace canrx {

namespace {

// The DBC start bit of a big-endian .symx placement, which names the lowest bit of the
// most significant byte; nothing when the bits do not lie as DBC's Motorola order lays them.
std::optional<uint64_t> MotorolaStartBit(unsigned startBit, unsigned length)
{
    // A placement that stays inside its byte ends length - 1 bits higher; for example, start bit 2
    // with length 4 gives 5.
    if (startBit % 8 + length <= 8)
        return startBit + length - 1;
    // A placement that crosses a byte boundary has a DBC form only when it starts on bit 0 of a
    // byte.
    if (startBit % 8 != 0)
        return std::nullopt;
    // The start bit moves up by the bits that fall into the last byte; for example, start bit 8
    // with length 12 gives 8 + 11 % 8 = 11.
    return startBit + (length - 1) % 8;
}

// Merges the values, sorted, into inclusive runs of consecutive numbers and skips duplicates; for
// example, {5, 3, 4, 4, 9} gives (3,5) and (9,9), and an empty input gives no ranges.
std::vector<std::pair<uint64_t, uint64_t>> Ranges(std::vector<uint32_t> values)
{
    std::sort(values.begin(), values.end());
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const uint32_t value : values) {
        // The end is widened in 64 bits, so a run ending at the largest 32-bit value cannot wrap
        // around to 0.
        if (!ranges.empty() && ranges.back().second + 1 == value)
            ranges.back().second = value;
        else if (ranges.empty() || ranges.back().second != value)
            ranges.emplace_back(value, value);
    }
    return ranges;
}

bool IsDbcFile(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    // The extension is lowercased, so ".DBC" and ".Dbc" count as DBC files too.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".dbc";
}

Result WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The string's characters are viewed as unsigned bytes without a copy and handed to
    // ReplaceFile.
    return ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace

dbc::DbcModel SymxToDbcModel(const SymbolDatabase& database, const SymbolFileSideData& sideData,
                             std::vector<std::string>& warnings)
{
    dbc::DbcModel model;
    model.fileComment = sideData.description;
    for (const auto& table : sideData.enumTables) {
        dbc::DbcValueTable dbcTable{0, table.name, {}};
        for (const auto& [value, text] : table.entries)
            dbcTable.values.emplace_back(value, text);
        model.valueTables.push_back(std::move(dbcTable));
    }
    // One flag collects every message and signal whose display settings DBC cannot hold, so at
    // most one warning covers them all.
    bool displayLost = false;
    for (const auto& message : database.Messages()) {
        dbc::DbcMessage dbcMessage;
        dbcMessage.id = message.key;
        dbcMessage.name = message.name;
        dbcMessage.size = message.dlc;
        dbcMessage.comment = message.comment;
        dbcMessage.cycleTime = message.cycleTime;
        displayLost = displayLost || message.colour != NoMessageColour || !message.enabled || message.singleLine;
        std::string multiplexorName;
        // One DBC signal per signal and start bit: placements under several multiplexor values join.
        std::map<std::pair<uint32_t, unsigned>, std::size_t> placed;
        std::vector<std::vector<uint32_t>> muxValues;
        // Names used so far in this message; a repeat gets "_2", "_3" and so on, so two placements
        // of "Speed" become "Speed" and "Speed_2".
        std::set<std::string> names;
        for (const auto& ref : message.signalRefs) {
            const SymbolSignal* signal = database.FindSignal(ref.signalId);
            // References to a signal id that the database does not hold are left out without a
            // warning.
            if (!signal)
                continue;
            const auto key = std::make_pair(ref.signalId, unsigned{ref.startBit});
            // Only a multiplexed reference joins an earlier placement with the same signal and
            // start bit, and its value goes to that first placement's list. Any other repeat
            // becomes a separate DBC signal under a suffixed name.
            if (const auto found = placed.find(key); found != placed.end() && ref.kind == SignalKind::Multiplexed) {
                muxValues[found->second].push_back(ref.multiplexValue);
                continue;
            }
            dbc::DbcSignal dbcSignal;
            dbcSignal.name = signal->name;
            for (int suffix = 2; !names.insert(dbcSignal.name).second; ++suffix)
                dbcSignal.name = signal->name + "_" + std::to_string(suffix);
            dbcSignal.length = signal->length;
            dbcSignal.motorola = signal->byteOrder == ByteOrder::BigEndian;
            // A little-endian placement keeps the .symx start bit unchanged.
            dbcSignal.startBit = ref.startBit;
            if (dbcSignal.motorola) {
                const auto start = MotorolaStartBit(ref.startBit, signal->length);
                if (!start) {
                    warnings.push_back(Substituted(
                        Translated("SymbolFileConversion", "signal %1 of message %2 is big-endian from bit %3 of a byte "
                                                           "into the next, which a DBC file cannot place; left out"),
                        {signal->name, message.name, std::to_string(ref.startBit % 8)}));
                    // Skipping here happens before anything is added to placed and muxValues, so
                    // both stay aligned with dbcMessage.signals.
                    continue;
                }
                dbcSignal.startBit = *start;
            }
            // Signed, Float and Double all count as signed. valueType is 1 for Float, 2 for Double
            // and 0 for the integer types.
            dbcSignal.isSigned = signal->dataType != DataType::Unsigned;
            dbcSignal.valueType = signal->dataType == DataType::Float ? 1 : signal->dataType == DataType::Double ? 2 : 0;
            dbcSignal.factor = signal->scale;
            dbcSignal.offset = signal->offset;
            dbcSignal.minimum = signal->minimum;
            dbcSignal.maximum = signal->maximum;
            dbcSignal.unit = signal->unit;
            dbcSignal.comment = signal->comment;
            displayLost = displayLost || signal->formatType == FormatType::Hexadecimal;
            // The loop has no break, so the last side-data table with the signal's enumeration
            // name is the one used.
            const SymbolEnumTable* table = nullptr;
            for (const auto& candidate : sideData.enumTables)
                if (candidate.name == signal->enumName)
                    table = &candidate;
            // The signal's own enumeration values are used when it has any; otherwise the named
            // table's entries are used. The value texts follow either way, so a value can appear
            // twice.
            for (const auto& [value, text] : signal->enumValues.empty() && table ? table->entries : signal->enumValues)
                dbcSignal.values.emplace_back(value, text);
            for (const auto& [value, text] : signal->valueTexts)
                dbcSignal.values.emplace_back(value, text);
            // Only the first multiplexor reference in a message becomes the DBC multiplexor and
            // supplies the switch name. Later multiplexor references get no multiplexor role here.
            if (ref.kind == SignalKind::Multiplexor && multiplexorName.empty()) {
                dbcSignal.mux = dbc::MuxRole::Multiplexor;
                multiplexorName = dbcSignal.name;
            } else if (ref.kind == SignalKind::Multiplexed) {
                dbcSignal.mux = dbc::MuxRole::Multiplexed;
                dbcSignal.muxValue = ref.multiplexValue;
            }
            // The index is recorded before the push, so it equals the new signal's position. Every
            // placement seeds its value list, even a non-multiplexed one, to keep the two vectors
            // aligned.
            placed.emplace(key, dbcMessage.signals.size());
            muxValues.push_back({ref.multiplexValue});
            dbcMessage.signals.push_back(std::move(dbcSignal));
        }
        for (std::size_t i = 0; i < dbcMessage.signals.size(); ++i) {
            dbc::DbcSignal& signal = dbcMessage.signals[i];
            auto ranges = Ranges(muxValues[i]);
            // A multiplexed signal with a single value keeps the muxValue set when it was placed.
            // Values {4} or {4, 4} both reduce to one one-value range and are skipped.
            if (signal.mux != dbc::MuxRole::Multiplexed || (ranges.size() == 1 && ranges[0].first == ranges[0].second))
                continue;
            // For several values, the lowest becomes muxValue and the merged ranges name the
            // multiplexor; for example, {1, 2, 3, 7} gives muxValue 1 with ranges (1,3) and (7,7).
            // The switch name is empty when the message has no multiplexor.
            signal.muxValue = ranges[0].first;
            signal.muxSwitch = multiplexorName;
            signal.muxRanges = std::move(ranges);
        }
        model.messages.push_back(std::move(dbcMessage));
    }
    if (displayLost)
        warnings.push_back(Translated("SymbolFileConversion", "colours, hexadecimal display and the enabled and "
                                                              "single-line settings of messages are not kept in a DBC file"));
    if (!sideData.watchlists.empty())
        warnings.push_back(Translated("SymbolFileConversion", "watchlists are not kept in a DBC file"));
    return model;
}

Result ConvertSymbolFile(const std::filesystem::path& input, const std::filesystem::path& output,
                         std::vector<std::string>& warnings)
{
    // When the output is not a DBC file, the input must be one, and ConvertDbcFile does the
    // conversion; two .symx paths are refused.
    if (!IsDbcFile(output)) {
        if (!IsDbcFile(input))
            return Result::Failure(Substituted(
                Translated("SymbolFileConversion", "%1 and %2 are both symbol files (.symx); one of them must be a DBC file (.dbc)"),
                {input.string(), output.string()}));
        return ConvertDbcFile(input, output, warnings);
    }
    std::string bytes;
    // A DBC-to-DBC conversion loads and saves the document again. The loader's warnings in found
    // are not added to the caller's warnings.
    if (IsDbcFile(input)) {
        WholeFile file = ReadWholeFile(input);
        if (!file.result)
            return file.result;
        dbc::DbcDocument document;
        dbc::Warnings found;
        // A view over the file's bytes, made without a copy; file outlives every use of it.
        const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (Result loaded = dbc::DbcDocument::Load(text, document, found); !loaded)
            return Result::Failure(input.string() + ": " + loaded.Message());
        if (Result saved = document.Save(bytes); !saved)
            return saved;
    } else {
        const FixedLocaleFormat locale;
        SymbolDatabase database(locale);
        SymbolFileSideData sideData;
        if (Result read = ReadSymbolFile(input, database, sideData); !read)
            return Result::Failure(input.string() + ": " + read.Message());
        if (Result saved = dbc::DbcDocument::FromModel(SymxToDbcModel(database, sideData, warnings)).Save(bytes); !saved)
            return saved;
    }
    // Every failure above returns before this point, so the output file is touched only once all
    // its bytes exist.
    return WriteBytes(output, bytes);
}

} // namespace canrx
