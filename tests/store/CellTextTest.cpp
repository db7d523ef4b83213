/*
 * Checks the text each list column shows for a stored row: telegrams in hex and decimal, remote
 * and CAN FD frames, overrun, error and event rows, absolute and relative times, and the rows of
 * decoded messages. A fixed locale with a comma decimal mark and a zero-offset time zone pin every
 * date and number format. Frame builds rows with the same number, count and times, so only the
 * field under test changes. The last fixture drives a whole store and reads its cells after
 * display changes.
 */
#include "StoreTestSupport.h"
#include "store/CellText.h"
#include "tests/platform/MarkingCatalogue.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

class CellTexts : public ::testing::Test {
protected:
    // The comma separates seconds, milliseconds and microseconds, and the pattern puts the date as
    // day, month, year.
    FixedLocaleFormat locale{',', "dd.MM.yyyy"};
    FixedTimeZone utc{0};

    CellFormat Format(ViewMode mode = ViewMode::Scroll, bool hex = true)
    {
        CellFormat format;
        format.mode = mode;
        format.identifierHex = hex;
        format.dataHex = hex;
        format.locale = &locale;
        format.timeZone = &utc;
        return format;
    }

    // Every row gets number 12, count 3, a time of 1700000000 s 123 ms 456 µs and a delta of 1 s 2
    // ms 3 µs; only identifier, data and DLC vary.
    static ListEntry Frame(uint32_t identifier, std::vector<uint8_t> data, uint8_t dlc)
    {
        ListEntry e;
        e.number = 12;
        e.count = 3;
        e.time = {1700000000, 123, 456};
        e.deltaTime = {1, 2, 3};
        e.identifier = identifier;
        e.dlc = dlc;
        std::copy(data.begin(), data.end(), e.data.begin());
        return e;
    }

    // One text per column in display order, the order of the expected Texts lists.
    std::vector<std::string> Row(const ListEntry& e, const CellFormat& format)
    {
        std::vector<std::string> texts;
        for (const CellColumn c : {CellColumn::Number, CellColumn::Time, CellColumn::Count, CellColumn::Type,
                                   CellColumn::IdOrName, CellColumn::Dlc, CellColumn::Data, CellColumn::Ascii})
            texts.push_back(CellText(e, c, format));
        return texts;
    }
    using Texts = std::vector<std::string>;
};

TEST_F(CellTexts, TelegramRowsInHexAndDecimal)
{
    const ListEntry standard = Frame(0x12, {0x0A, 0x41}, 2);
    const std::string time = "14.11.2023  22:13:20,123,456";
    // In scroll mode the count column stays empty and in overwrite mode it shows 3; decimal data
    // is three digits a byte, 0x0A as 010 and 0x41 as 065, and the identifier 0x12 is 18.
    EXPECT_EQ(Row(standard, Format()), (Texts{"12", time, "", "", "012", "2", "0A 41", ".A"}));
    EXPECT_EQ(Row(standard, Format(ViewMode::Overwrite, false)),
              (Texts{"12", time, "3", "", "18", "2", "010 065", ".A"}));

    ListEntry extended = standard;
    extended.extended = 1;
    // Extended identifiers take 8 hex or 9 decimal digits, standard ones 3 hex digits.
    EXPECT_EQ(CellText(extended, CellColumn::IdOrName, Format()), "00000012");
    EXPECT_EQ(CellText(extended, CellColumn::IdOrName, Format(ViewMode::Scroll, false)), "000000018");

    // Control characters of Latin-1 show as dots; 0x7E and 0xA0 are printable.
    const ListEntry controls = Frame(0x10, {0x1F, 0x20, 0x7E, 0x7F, 0x80, 0x9F, 0xA0, 0xFF}, 8);
    EXPECT_EQ(CellText(controls, CellColumn::Ascii, Format()), ". ~...\xA0\xFF");

    ListEntry empty = Frame(0x7FF, {}, 0);
    EXPECT_EQ(CellText(empty, CellColumn::Data, Format()), "");
    EXPECT_EQ(CellText(empty, CellColumn::Dlc, Format()), "0");
}

TEST_F(CellTexts, RemoteFramesAndCanFdLengths)
{
    ListEntry remote = Frame(0x12, {0x41}, 4);
    remote.frameType = FrameType::Remote;
    EXPECT_EQ(CellText(remote, CellColumn::Data, Format()), "Remote frame (length = 4)");
    EXPECT_EQ(CellText(remote, CellColumn::Ascii, Format()), "");
    EXPECT_EQ(CellText(remote, CellColumn::Dlc, Format()), "4");

    ListEntry fd = Frame(0x12, {}, 13);
    fd.frameType = FrameType::CanFd;
    fd.data.fill(0xFF);
    // DLC 13 means 32 bytes; at three characters a byte less the last space, the hex data is 95
    // characters.
    EXPECT_EQ(CellText(fd, CellColumn::Dlc, Format()), "32");
    EXPECT_EQ(CellText(fd, CellColumn::Data, Format()).size(), 32u * 3 - 1);
    EXPECT_EQ(CellText(fd, CellColumn::Ascii, Format()), std::string(32, '\xFF'));
    fd.dlc = 15;
    EXPECT_EQ(CellText(fd, CellColumn::Dlc, Format()), "64");
    // DLC 15 means 64 bytes; at four characters a decimal byte less the last space, 255
    // characters.
    EXPECT_EQ(CellText(fd, CellColumn::Data, Format(ViewMode::Scroll, false)).size(), 64u * 4 - 1);
}

TEST_F(CellTexts, OverrunErrorAndEventRows)
{
    ListEntry overrun = Frame(0, {}, 0);
    overrun.kind = EntryKind::Overrun;
    overrun.time = TimeStamp::NoTime();
    // In scroll mode an overrun shows "-" for number, time, DLC and data; overwrite mode shows its
    // number and count and leaves the DLC empty.
    EXPECT_EQ(Row(overrun, Format()), (Texts{"-", "-", "", "", "Overrun", "-", "-", "-"}));
    EXPECT_EQ(Row(overrun, Format(ViewMode::Overwrite)), (Texts{"12", "-", "3", "", "Overrun", "", "-", "-"}));

    ListEntry error = Frame(0x79, {}, 0);
    error.kind = EntryKind::Error;
    error.errorCode = 0x79;
    EXPECT_EQ(Row(error, Format(ViewMode::Overwrite)),
              (Texts{"12", "14.11.2023  22:13:20,123,456", "3", "", "Error", "", "RX: form error (acknowledge slot)", ""}));

    ListEntry pause = Frame(0, {}, 0);
    pause.kind = EntryKind::Pause;
    pause.number = 0;
    // With number 0 a pause row shows only -5 in the Number column, and a bus-off row -8.
    EXPECT_EQ(Row(pause, Format()), (Texts{"-5", "", "", "", "", "", "", ""}));
    pause.kind = EntryKind::BusOff;
    EXPECT_EQ(CellText(pause, CellColumn::Number, Format()), "-8");
}

TEST_F(CellTexts, AbsoluteAndRelativeTimeWithThePinnedLocale)
{
    // A log may hold the start of the epoch; only the lack of a time is "-".
    EXPECT_EQ(AbsoluteTimeText({0, 0, 0}, locale, utc), "01.01.1970  00:00:00,000,000");
    EXPECT_EQ(AbsoluteTimeText(TimeStamp::NoTime(), locale, utc), "-");
    EXPECT_EQ(AbsoluteTimeText({1, 0, 0}, locale, utc), "01.01.1970  00:00:01,000,000");
    const FixedLocaleFormat us('.', "MM/dd/yyyy");
    // The offset -60 gives a time one hour ahead of UTC, so 22:13:20 becomes 23:13:20.
    const FixedTimeZone berlin(-60);
    EXPECT_EQ(AbsoluteTimeText({1700000000, 5, 7}, us, berlin), "11/14/2023  23:13:20.005.007");
    // Relative seconds are padded to three places, so 1 becomes "  1" while 1234 is shown whole.
    EXPECT_EQ(RelativeTimeText({1, 2, 3}, locale), "  1,002,003");
    EXPECT_EQ(RelativeTimeText({1234, 0, 999}, us), "1234.000.999");
    EXPECT_EQ(RelativeTimeText(TimeStamp::NoTime(), locale), "-");
    EXPECT_EQ(RelativeTimeText({0, 0, 0}, locale), "  0,000,000");

    CellFormat relative = Format();
    relative.relativeTime = true;
    // With relativeTime set the Time column shows the row's delta time, not its absolute time.
    EXPECT_EQ(CellText(Frame(1, {}, 0), CellColumn::Time, relative), "  1,002,003");
}

TEST_F(CellTexts, DecodedRowsShowNameDecodedTextAndRawForm)
{
    ListEntry raw = Frame(0x12, {0x0A, 0x41}, 2);
    raw.flags = EntryFlags::DecodingApplied | EntryFlags::RawRow;
    ListEntry first = raw;
    first.flags = EntryFlags::DecodingApplied;
    first.name = "Motor";
    first.decodedText = "rpm = 800";
    ListEntry second = first;
    second.name.clear();
    second.decodedText = "temp = 90";
    second.subIndex = 1;
    const CellFormat all = Format();
    // The raw row carries number and time and shows identifier and data together in the Data
    // column; decoded rows show only name and decoded text, and the second one, subIndex 1, has no
    // name.
    EXPECT_EQ(Row(raw, all), (Texts{"12", "14.11.2023  22:13:20,123,456", "", "", "", "", "ID:012  0A 41", ".A"}));
    EXPECT_EQ(Row(first, all), (Texts{"", "", "", "", "Motor", "", "rpm = 800", ""}));
    EXPECT_EQ(Row(second, all), (Texts{"", "", "", "", "", "", "temp = 90", ""}));

    // Without raw rows the first decoded row carries number and time.
    CellFormat none = Format();
    none.showRaw = ShowRawMode::None;
    // Only the row with subIndex 0 takes the number.
    EXPECT_EQ(CellText(first, CellColumn::Number, none), "12");
    EXPECT_EQ(CellText(second, CellColumn::Number, none), "");

    // An undefined copy shows the raw form and, unless all raw rows are shown, number and time.
    ListEntry undefined = raw;
    undefined.flags = EntryFlags::DecodingApplied | EntryFlags::Undefined;
    undefined.name = "UNDEFINED";
    EXPECT_EQ(CellText(undefined, CellColumn::Data, all), "ID:012  0A 41");
    EXPECT_EQ(CellText(undefined, CellColumn::Number, all), "");
    CellFormat decodedOnly = Format();
    decodedOnly.showRaw = ShowRawMode::DecodedOnly;
    EXPECT_EQ(CellText(undefined, CellColumn::Number, decodedOnly), "12");
}

// The words of a cell come from the user's catalogue wherever they stand, the remote frame
// text inside a decoded row's raw form included; names, numbers and decoded texts do not.
TEST_F(CellTexts, WordsComeFromTheCatalogueNumbersAndNamesDoNot)
{
    const MarkingCatalogue marked;
    ListEntry remote = Frame(0x12, {}, 4);
    remote.frameType = FrameType::Remote;
    // The marking catalogue wraps each word it supplies in angle brackets, which shows which texts
    // pass through it.
    EXPECT_EQ(CellText(remote, CellColumn::Data, Format()), "<Remote frame (length = 4)>");
    for (const uint16_t flag : {EntryFlags::RawRow, EntryFlags::Undefined}) {
        ListEntry decoded = remote;
        decoded.flags = EntryFlags::DecodingApplied | flag;
        decoded.name = "UNDEFINED";
        EXPECT_EQ(CellText(decoded, CellColumn::Data, Format()), "ID:012  <Remote frame (length = 4)>");
    }

    ListEntry error = Frame(0, {}, 0);
    error.kind = EntryKind::Error;
    error.errorCode = 0x79;
    EXPECT_EQ(CellText(error, CellColumn::IdOrName, Format()), "<Error>");
    // The error text is built from three catalogue pieces, each marked on its own.
    EXPECT_EQ(CellText(error, CellColumn::Data, Format()), "<RX: ><form error> <(acknowledge slot)>");
    error.kind = EntryKind::Overrun;
    EXPECT_EQ(CellText(error, CellColumn::IdOrName, Format()), "<Overrun>");

    ListEntry named = Frame(0x12, {0x0A}, 1);
    named.flags = EntryFlags::DecodingApplied;
    named.name = "Error";
    named.decodedText = "Overrun = 1";
    // A name or decoded text that reads like a catalogue word stays unmarked.
    EXPECT_EQ(Row(named, Format()), (Texts{"", "", "", "", "Error", "", "Overrun = 1", ""}));
}

class StoreCells : public ::testing::Test, public StoreFixture {};

TEST_F(StoreCells, GetCellTextFollowsViewModeAndSwitches)
{
    auto store = MakeStore();
    Add(*store, Telegram(0x1A, {0x20}, {1, 0, 0}));
    Add(*store, Telegram(0x1A, {0x21}, {2, 0, 0}));
    EXPECT_EQ(store->GetItemCount(), 2);
    // Rows are indexed from 0: row 1 is the second telegram, data 0x21.
    EXPECT_EQ(Cell(*store, CellColumn::Data, 1), "21");
    EXPECT_EQ(Cell(*store, CellColumn::Data, 2), "") << "outside the range";
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.dataHex = false; });
    // Decimal display turns 0x21 into 033.
    EXPECT_EQ(Cell(*store, CellColumn::Data, 1), "033");
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.mode = ViewMode::Overwrite; });
    // Overwrite mode folds the two telegrams of identifier 0x1A into one row with count 2.
    EXPECT_EQ(store->GetItemCount(), 1);
    EXPECT_EQ(Cell(*store, CellColumn::Count, 0), "2");
    ChangeDisplay(*store, [&](DisplayOptions& d) { d.relativeTime = true; });
    // The folded row's relative time is the gap between its two telegrams, 1 s.
    EXPECT_EQ(Cell(*store, CellColumn::Time, 0), "  1,000,000");
    store->SetSuspended(true);
    // A suspended store reports no rows, and cells beyond the count are empty.
    EXPECT_EQ(store->GetItemCount(), 0);
    EXPECT_EQ(Cell(*store, CellColumn::Count, 0), "");
}

} // namespace
} // namespace canrx
