// DBC files of a shape the fuzzer chooses with a few numbers rather than bytes: long
// chains of extended multiplexors listed either way round, messages of more than 65,535
// signals, many signals at one start bit, long value-description and comment runs. Files
// this large lie far beyond what byte-wise mutation of small inputs reaches.
// The input: byte 0 the shape, bytes 1-3 the count, byte 4 a start bit, byte 5 a
// multiplexor value, the rest the telegram's data.
// Every shape loads; each multiplexor slot names the placement that is that multiplexor;
// the converted symbol file reads back, and each of its rows shows its own placement.

#include "fuzz/FuzzCheck.h"

#include "platform/Locale.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolFile.h"
#include "symbols/SymbolFileKinds.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum Shape { ChainDeepestFirst, ChainTopFirst, WideMessage, SharedStart, ValueRuns, CommentRuns, ShapeCount };

constexpr uint32_t MostSignals = 70000;

std::string Generate(Shape shape, uint32_t count, unsigned startBit, unsigned muxValue)
{
    const std::string placement = " : " + std::to_string(startBit % 64) + "|8@1+ (1,0) [0|0] \"\" Ecu\n";
    std::string text = "BU_: Ecu\nBO_ 256 Shape: 8 Ecu\n";
    const auto name = [](uint32_t i) { return "S" + std::to_string(i); };
    switch (shape) {
    case ChainDeepestFirst:
    case ChainTopFirst:
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t i = shape == ChainTopFirst ? n : count - 1 - n;
            text += " SG_ " + name(i) + (i == 0 ? " M" : " m" + std::to_string(muxValue) + "M") + placement;
        }
        for (uint32_t i = 1; i < count; ++i)
            text += "SG_MUL_VAL_ 256 " + name(i) + " " + name(i - 1) + " " + std::to_string(muxValue) + "-"
                  + std::to_string(muxValue) + ";\n";
        break;
    case WideMessage:
        for (uint32_t i = 0; i < count; ++i)
            text += " SG_ " + name(i) + " : " + std::to_string((startBit + i) % 57) + "|" + std::to_string(i % 8 + 1)
                  + "@1+ (1,0) [0|0] \"\" Ecu\n";
        text += " SG_ Sel M : 40|8@1+ (1,0) [0|0] \"\" Ecu\n SG_ X m" + std::to_string(muxValue)
              + " : 48|8@1+ (1,0) [0|0] \"\" Ecu\n";
        break;
    case SharedStart:
        for (uint32_t i = 0; i < count; ++i)
            text += " SG_ " + name(i) + " : " + std::to_string(startBit % 8 + 7) + "|" + std::to_string(i % 64 + 1)
                  + (i % 2 ? "@0+" : "@1-") + " (1,0) [0|0] \"\" Ecu\n";
        break;
    case ValueRuns:
    case CommentRuns:
        text += " SG_ S0" + placement;
        for (uint32_t i = 0; i < count; ++i)
            text += shape == ValueRuns ? "VAL_ 256 S0 " + std::to_string(i) + " \"v" + std::to_string(i % 97) + "\";\n"
                                       : "CM_ SG_ 256 S0 \"c" + std::to_string(i) + "\";\n";
        break;
    case ShapeCount: break;
    }
    return text;
}

void CheckSymbolRows(const canrx::SymbolDatabase& database, const canrx::ListEntry& telegram)
{
    std::vector<canrx::ListEntry> rows;
    if (!database.ExpandRows(telegram, rows))
        return;
    std::vector<const canrx::SymbolSignalRef*> shown;
    for (const auto& row : rows) {
        (void)database.RowText(row);
        if (const canrx::SymbolSignalRef* ref = database.RowPlacement(row))
            shown.push_back(ref);
    }
    std::sort(shown.begin(), shown.end());
    FUZZ_CHECK(std::adjacent_find(shown.begin(), shown.end()) == shown.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const auto shape = static_cast<Shape>(data[0] % ShapeCount);
    const uint32_t count = (uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16) % MostSignals + 1;
    const std::string text = Generate(shape, count, data[4], data[5]);

    static const canrx::FixedLocaleFormat locale(',');
    canrx::ListEntry telegram;
    telegram.identifier = 256;
    telegram.dlc = 8;
    for (std::size_t i = 6; i < size && i - 6 < telegram.data.size(); ++i)
        telegram.data[i - 6] = data[i];

    canrx::SymbolDatabase database(locale);
    canrx::SymbolFileSideData side;
    std::vector<std::string> warnings;
    FUZZ_CHECK(canrx::ReadDbcText(text, database, side, &warnings).Ok());
    FUZZ_CHECK(warnings.size() <= 1100);
    for (const auto& message : database.Messages()) {
        FUZZ_CHECK(message.multiplexors.size() <= canrx::MaxMultiplexSlots);
        for (std::size_t slot = 0; slot < message.multiplexors.size(); ++slot) {
            FUZZ_CHECK(message.multiplexors[slot] < message.signalRefs.size());
            FUZZ_CHECK(message.signalRefs[message.multiplexors[slot]].switchSlot == slot);
        }
    }
    std::vector<canrx::ListEntry> rows;
    FUZZ_CHECK(database.ExpandRows(telegram, rows));
    for (const auto& row : rows)
        (void)database.RowText(row);

    canrx::SymbolDatabase converted(locale);
    canrx::SymbolFileSideData convertedSide;
    warnings.clear();
    FUZZ_CHECK(canrx::ConvertDbc(text, converted, convertedSide, warnings).Ok());
    canrx::SymbolDatabase reread(locale);
    canrx::SymbolFileSideData rereadSide;
    FUZZ_CHECK(canrx::ReadSymbolText(canrx::SymbolFileText(converted, convertedSide, 0), reread, rereadSide).Ok());
    FUZZ_CHECK(reread.Signals().size() == converted.Signals().size());
    // A symbol file's rows are looked up per row among the message's placements; beyond a
    // few thousand a telegram's rows cost more than a fuzzer's run should.
    if (const canrx::SymbolMessage* message = reread.FindMessage(256); message && message->signalRefs.size() <= 4096)
        CheckSymbolRows(reread, telegram);
    return 0;
}
