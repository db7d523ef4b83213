// Editing a DBC file: what a decoder could not read back is refused with the reason,
// a signal added to a message the file lacks creates it and decodes once saved, and
// undo and redo walk back and forth through whole states.

#include "platform/Locale.h"
#include "symbols/DbcBitGrid.h"
#include "symbols/DbcEditor.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace canrx::dbc {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Mode is the multiplexor in byte 0. Speed fills bits 8 to 23 only while Mode is 1. Word is
// Motorola from bit 32, so by the walk in the first test it takes bit 0 of byte 4 and then bits 47
// down to 41. That leaves bits 48 to 63 free, which is where the accepted new signals below go.
constexpr std::string_view MultiplexedFile = "BO_ 256 Diag: 8 Ecu\n"
                                             " SG_ Mode M : 0|8@1+ (1,0) [0|0] \"\" Ecu\n"
                                             " SG_ Speed m1 : 8|16@1+ (1,0) [0|0] \"\" Ecu\n"
                                             " SG_ Word : 32|8@0+ (1,0) [0|0] \"\" Ecu\n";

// EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's fatal assertions return from the
// function, so they only work in functions returning void. A failed load still fails the test, and
// the editor is built from whatever the document holds.
DbcEditor Editor(std::string_view text)
{
    DbcDocument document;
    Warnings warnings;
    EXPECT_TRUE(DbcDocument::Load(text, document, warnings));
    return DbcEditor(std::move(document));
}

// Sets only name and placement; every other field keeps DbcSignal's defaults, and motorola
// defaults to false, the Intel order.
DbcSignal Signal(std::string name, uint64_t startBit, uint64_t length, bool motorola = false)
{
    DbcSignal signal;
    signal.name = std::move(name);
    signal.startBit = startBit;
    signal.length = length;
    signal.motorola = motorola;
    return signal;
}

// Serialises the current document. Comparing these strings is how the tests judge whether an edit
// changed anything, and whether undo restored a state exactly.
std::string Saved(const DbcEditor& editor)
{
    std::string bytes;
    EXPECT_TRUE(editor.Document().Save(bytes));
    return bytes;
}

TEST(DbcSignalBits, FollowTheByteOrder)
{
    // Intel walks upward: 4 bits from bit 6 cross from byte 0 into byte 1 as 6, 7, 8, 9.
    EXPECT_THAT(SignalBits(Signal("I", 6, 4)), ElementsAre(6, 7, 8, 9));
    // Motorola from its most significant bit down, and on from bit 7 of the next byte.
    EXPECT_THAT(SignalBits(Signal("M", 1, 4, true)), ElementsAre(1, 0, 15, 14));
}

TEST(DbcBitGrid, ShowsOnlyTheSignalsThatCanShareAFrameAndMarksWhereTheyMeet)
{
    const DbcEditor editor = Editor(MultiplexedFile);
    const DbcMessage& message = *editor.Document().FindMessage(256);
    // Probe takes bits 8 to 15, the first byte of Speed.
    DbcSignal probe = Signal("Probe", 8, 8);
    probe.mux = MuxRole::Multiplexed;
    probe.muxValue = 2;
    // Under another value of the multiplexor, Speed's bits are free for it.
    std::vector<GridBit> grid = MessageBitGrid(message, probe, std::nullopt);
    // One entry per bit of the 8-byte message, 8 times 8 = 64, indexed by the same bit numbers as
    // DBC start bits.
    ASSERT_EQ(grid.size(), 64u);
    EXPECT_EQ(grid[0].use, BitUse::Other);
    EXPECT_EQ(grid[0].otherName, "Mode");
    EXPECT_EQ(grid[8].use, BitUse::Edited);
    // Bit 16 lies inside Speed yet shows free, because Speed is only present while Mode is 1 and
    // the probe is placed under Mode 2.
    EXPECT_EQ(grid[16].use, BitUse::Free);

    // Always present, it meets Speed; edited in Speed's own place, it meets nothing.
    probe.mux = MuxRole::None;
    grid = MessageBitGrid(message, probe, std::nullopt);
    EXPECT_EQ(grid[8].use, BitUse::Overlap);
    EXPECT_EQ(grid[8].otherName, "Speed");
    EXPECT_EQ(grid[23].use, BitUse::Other);
    // Passing 1, Speed's index among the message's signals, makes the grid treat Speed as the
    // signal being edited. Speed's old bits no longer count, so bit 23, Speed's last bit, becomes
    // free.
    grid = MessageBitGrid(message, probe, 1);
    EXPECT_EQ(grid[8].use, BitUse::Edited);
    EXPECT_EQ(grid[23].use, BitUse::Free);
}

TEST(DbcBitGrid, ADragSpansTheBitsBetweenItsEndsInTheByteOrdersWalk)
{
    struct Case {
        unsigned from, to;
        bool motorola;
        uint64_t startBit, length;
    };
    // Each drag gives the same span whichever end it starts from. For Motorola 7 to 8 the walk
    // runs from 7 down to 0 in byte 0, then from 15 down to 8 in byte 1: 16 bits starting at 7.
    const Case cases[] = {
        {3, 12, false, 3, 10},  {12, 3, false, 3, 10},
        {1, 5, true, 5, 5},     // within a byte: the start is the higher bit
        {7, 8, true, 7, 16},    // from bit 7 of byte 0 on to bit 0 of byte 1
        {8, 7, true, 7, 16},    {20, 20, true, 20, 1},
    };
    for (const Case& c : cases) {
        const BitSpan span = SpanBetween(c.from, c.to, c.motorola);
        EXPECT_EQ(span.startBit, c.startBit) << c.from << "->" << c.to;
        EXPECT_EQ(span.length, c.length) << c.from << "->" << c.to;
        // Both dragged ends must lie on the resulting signal's walk, which catches spans that have
        // the right length but are shifted.
        const std::vector<unsigned> bits = SignalBits(Signal("S", span.startBit, span.length, c.motorola));
        EXPECT_NE(std::find(bits.begin(), bits.end(), c.from), bits.end());
        EXPECT_NE(std::find(bits.begin(), bits.end(), c.to), bits.end());
    }
}

TEST(DbcEditor, RefusesWhatADecoderCouldNotReadBackWithTheReason)
{
    // One editor serves all cases. Each refused edit must leave the saved text unchanged, and the
    // only accepted case comes last, so it cannot disturb the cases before it.
    DbcEditor editor = Editor(MultiplexedFile);
    DbcSignal floatSignal = Signal("Ratio", 40, 16);
    floatSignal.valueType = 1;
    DbcSignal underOtherValue = Signal("Temperature", 8, 8);
    underOtherValue.mux = MuxRole::Multiplexed;
    underOtherValue.muxValue = 2;
    DbcSignal underSameValue = underOtherValue;
    underSameValue.muxValue = 1;
    // Worked numbers: Found at 20 with 10 bits covers 20 to 29 and first meets Speed at bit 20,
    // which is bit 4 of byte 2. Found at 24 first meets Word at bit 32, bit 0 of byte 4. From 60,
    // 8 bits end at 67, past the 64 bits of 8 bytes. Temperature at 8 sits on Speed's first bit,
    // bit 0 of byte 1, which clashes under Mode 1 but not under Mode 2.
    const struct {
        const char* what;
        DbcSignal signal;
        const char* reason;  // empty: accepted
    } cases[] = {
        {"plain over a multiplexed one", Signal("Found", 20, 10), "signal Found overlaps signal Speed at bit 4 of byte 2"},
        {"over a Motorola one", Signal("Found", 24, 10), "signal Found overlaps signal Word at bit 0 of byte 4"},
        {"beyond the data", Signal("Found", 60, 8), "signal Found reaches beyond the data bytes of message Diag"},
        {"a name twice", Signal("Speed", 48, 8), "message Diag already has a signal named Speed"},
        {"not a name", Signal("2nd", 48, 8), "'2nd' is not a name"},
        {"a float of 16 bits", floatSignal, "a float signal has 32 bits, a double 64"},
        {"under the same multiplexor value", underSameValue, "overlaps signal Speed at bit 0 of byte 1"},
        {"under another multiplexor value", underOtherValue, ""},
    };
    for (const auto& edit : cases) {
        const std::string before = Saved(editor);
        const Result result = editor.SetSignal(256, std::nullopt, edit.signal);
        // An empty reason marks the case that must be accepted; the result's message is printed
        // only to explain a failure.
        if (*edit.reason == '\0') {
            EXPECT_TRUE(result) << edit.what << ": " << result.Message();
            continue;
        }
        EXPECT_FALSE(result) << edit.what;
        EXPECT_THAT(result.Message(), HasSubstr(edit.reason)) << edit.what;
        // A refusal is all or nothing: the document must serialise exactly as it did before the
        // attempt.
        EXPECT_EQ(Saved(editor), before) << edit.what;
    }
    DbcMessage clash = *editor.Document().FindMessage(256);
    // 0x800 = 2048 is one above the largest 11-bit identifier. Without the 0x80000000 flag used
    // for the extended frame below, it is judged as a standard identifier.
    clash.id = 0x800u;
    EXPECT_THAT(editor.SetMessage(256, clash).Message(), HasSubstr("a standard identifier lies from 0x000 to 0x7FF"));
}

TEST(DbcEditor, ASignalForAMessageTheFileLacksCreatesItAndDecodesOnceSaved)
{
    DbcEditor editor = Editor(MultiplexedFile);
    DbcMessage found;
    found.name = "Found_18FEF100";
    found.size = 8;
    DbcSignal signal = Signal("Level", 20, 10);
    signal.factor = 0.5;
    // The top bit marks a 29-bit extended identifier, the form in which DBC files write such
    // messages.
    const uint32_t extended = 0x80000000u | 0x18FEF100u;
    // found supplies the message to create, since the document has no message with this
    // identifier. Reading the file back below shows the signal is that message's only signal.
    ASSERT_TRUE(editor.SetSignal(extended, std::nullopt, signal, &found));
    ASSERT_NE(editor.Document().FindMessage(extended), nullptr);

    const FixedLocaleFormat locale('.');
    SymbolDatabase database(locale);
    SymbolFileSideData sideData;
    // Reading the saved text back through the symbol reader, rather than through the editor's own
    // document, shows that the decoder can use the file.
    ASSERT_TRUE(ReadDbcText(Saved(editor), database, sideData));
    const SymbolMessage* message = database.FindMessage(extended);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->signalRefs.size(), 1u);
    std::array<uint8_t, 64> data{};
    data[2] = 0x50;  // raw value 0x305 = 773 from bit 20 on
    data[3] = 0x30;
    // Level's bits 20 to 23 are the upper nibble 5 of byte 2, and bits 24 to 29 are the low six
    // bits 0x30 of byte 3. So the raw value is 0x30 << 4 | 5 = 0x305, and with factor 0.5 that
    // gives 386.5. The 8 passed with the 64-byte buffer matches the message's size.
    const auto value = database.PlacementValue(*message, message->signalRefs[0],
                                               *database.FindSignal(message->signalRefs[0].signalId), data, 8);
    ASSERT_TRUE(value);
    EXPECT_DOUBLE_EQ(*value, 386.5);
}

TEST(DbcEditor, UndoAndRedoWalkThroughWholeStatesAndKnowTheSavedOne)
{
    DbcEditor editor = Editor(MultiplexedFile);
    const std::string original = Saved(editor);
    EXPECT_FALSE(editor.Modified());
    ASSERT_TRUE(editor.SetSignal(256, std::nullopt, Signal("Found", 48, 8)));
    const std::string added = Saved(editor);
    // Removes the signal at index 0, so this is a third state, distinct from both original and
    // added.
    ASSERT_TRUE(editor.RemoveSignal(256, 0));
    EXPECT_TRUE(editor.Modified());

    // Each undo must restore a whole earlier document, checked against its full saved text.
    editor.Undo();
    EXPECT_EQ(Saved(editor), added);
    editor.Undo();
    EXPECT_EQ(Saved(editor), original);
    // Modified is false again even though two edits were made, because undoing led back to the
    // loaded text.
    EXPECT_FALSE(editor.Modified());
    EXPECT_FALSE(editor.CanUndo());
    editor.Redo();
    EXPECT_EQ(Saved(editor), added);
    // From here the added state counts as saved. The undo below leaves it, and the removal after
    // that clears the redo history, so added can no longer be reached.
    editor.MarkSaved();
    editor.Undo();
    ASSERT_TRUE(editor.RemoveMessage(256));
    EXPECT_TRUE(editor.Modified()) << "an edit after an undo is never the saved state";
    EXPECT_FALSE(editor.CanRedo());
}

} // namespace
} // namespace canrx::dbc
