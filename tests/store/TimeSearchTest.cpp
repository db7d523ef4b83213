// Going to a time: the text the user types, and the first telegram at or after it in
// the scroll list, held or paged over a recording.

#include "StoreTestSupport.h"
#include "store/TimeEntry.h"

#include <gtest/gtest.h>

namespace canrx {
namespace {

using namespace canrx::test;

// 2023-11-14 22:13:20 UTC, 23:13:20 in a zone one hour east of UTC.
constexpr uint64_t From = 1'700'000'000'000'000ull;
// One second in microseconds, the unit of From and of every time searched.
constexpr uint64_t Second = 1'000'000;

// A short date form that names the month, as the C locale's "14 Nov 2023".
class NamedMonths final : public LocaleFormat {
public:
    char DecimalSeparator() const override { return '.'; }
    std::string ShortDate(int year, int month, int day) const override
    {
        static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // month is 1-based, so 11 gives Nov.
        return std::to_string(day) + " " + names[month - 1] + " " + std::to_string(year);
    }
    std::string Count(uint64_t value) const override { return std::to_string(value); }
};

TEST(TimeEntry, AbsoluteTimesReadAsTheListWritesThem)
{
    const FixedLocaleFormat german{',', "dd.MM.yyyy"};
    const NamedMonths named;
    const FixedLocaleFormat english{'.', "MM/dd/yyyy"};
    const FixedTimeZone east{-60};
    struct Case {
        const char* text;
        const LocaleFormat& locale;
        TimeEntry expected;
    };
    // With the decimal comma, fractions come in groups of three digits, so 23:13:20,123,456 is
    // 123456 µs past the second. A two-digit year is read too: 15.11.23 00:00 is 2800 s after
    // 23:13:20. A time alone means its next coming: 23:13:19,999,999 has already passed on the
    // first telegram's day, so it falls a day later. The named-month locale needs a month name, so
    // 14 11 2023 is no date.
    const Case cases[] = {
        {"14.11.2023  23:13:20,123,456", german, From + 123456},
        {" 14.11.2023 23:13:20,5 ", german, From + 500000},
        {"14.11.2023 23:13:20.123,4", german, From + 123400},
        {"11/14/2023 23:13:20.250", english, From + 250000},
        {"15.11.23 00:00", german, From + 2800 * Second},
        {"14 nov 2023  23:13:20.000.001", named, From + 1},
        {"14 11 2023 23:13:20", named, TimeEntryFault::NoSuchDate},
        // A time of day alone: its next coming from the first telegram on.
        {"23:13:21", german, From + Second},
        {"23:13:19,999,999", german, From - 1 + 86400 * Second},
        {"", german, TimeEntryFault::Empty},
        {"now", german, TimeEntryFault::NotATime},
        {"24:00", german, TimeEntryFault::NotATime},
        {"23:13:20,1234", german, TimeEntryFault::NotATime},
        {"23:13:20,12,3", german, TimeEntryFault::NotATime},
        {"31.02.2023 10:00", german, TimeEntryFault::NoSuchDate},
        {"14.11 10:00", german, TimeEntryFault::NoSuchDate},
        {"01.01.1969 12:00", german, TimeEntryFault::OutOfRange},
        {"01.01.2107 12:00", german, TimeEntryFault::OutOfRange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAbsoluteTime(c.text, From, c.locale, east), c.expected) << c.text;
}

TEST(TimeEntry, RelativeTimesAreSecondsFromTheFirstTelegram)
{
    const FixedLocaleFormat german{',', "dd.MM.yyyy"};
    // Seconds after From use the locale's decimal comma: 1,5 gives 1500000 µs and 0.000,001 gives
    // one microsecond.
    EXPECT_EQ(ParseRelativeTime("12", From, german), TimeEntry(From + 12 * Second));
    EXPECT_EQ(ParseRelativeTime("1,5", From, german), TimeEntry(From + 1'500'000));
    EXPECT_EQ(ParseRelativeTime("0.000,001", From, german), TimeEntry(From + 1));
    // Negative and twice-split numbers are not times, and 9999999999 s is out of range.
    EXPECT_EQ(ParseRelativeTime("-1", From, german), TimeEntry(TimeEntryFault::NotATime));
    EXPECT_EQ(ParseRelativeTime("1,2,3", From, german), TimeEntry(TimeEntryFault::NotATime));
    EXPECT_EQ(ParseRelativeTime("9999999999", From, german), TimeEntry(TimeEntryFault::OutOfRange));
}

// Records read again from memory, counting the pages asked for.
class MemoryRecords final : public ScrollRecordSource {
public:
    std::vector<RxTelegram> records;
    mutable int reads = 0;

    // Copies the records from first up to first + count and counts each call as one page read.
    bool ReadRecords(uint64_t first, std::size_t count, std::vector<RxTelegram>& out, std::string&) const override
    {
        ++reads;
        out.assign(records.begin() + std::ptrdiff_t(first), records.begin() + std::ptrdiff_t(first + count));
        return true;
    }
};

class TimeSearch : public ::testing::Test, public StoreFixture {
protected:
    // Five full pages and a part page.
    static constexpr int Records = 5 * int(PagedScroll::PageRecords) + 100;

    static TimeStamp At(uint64_t micros)
    {
        // Splits microseconds into the time stamp's seconds, milliseconds and microseconds.
        return {uint32_t(micros / Second), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)};
    }
    // Record i 100 µs after record i - 1, unless `time` says otherwise.
    void Fill(const std::function<uint64_t(int)>& time)
    {
        store = MakeStore();
        source = std::make_shared<MemoryRecords>();
        // The store pages its scroll list from source, which keeps a copy of each record added
        // below.
        store->SetPagedScroll(source);
        for (int i = 0; i < Records; ++i) {
            source->records.push_back(Telegram(0x100 + uint32_t(i % 7), {uint8_t(i)}, At(time(i))));
            ASSERT_TRUE(Add(*store, source->records.back()));
        }
        // Reads made while filling are not counted against the searches.
        source->reads = 0;
    }
    // Record i lies at From + i × 100 µs.
    static uint64_t Rising(int i) { return From + uint64_t(i) * 100; }

    std::unique_ptr<TelegramStore> store;
    std::shared_ptr<MemoryRecords> source;
};

TEST_F(TimeSearch, RisingTimesFindTheirPageByThePageTimesAlone)
{
    Fill(Rising);
    struct Case {
        uint64_t micros;
        std::optional<std::size_t> row;
    };
    // Each case is the first row at or after the time: 0 gives row 0, From + 1 gives row 1, 50 µs
    // before row 4096 gives 4096, and a time past the last record gives no row.
    const Case cases[] = {
        {0, 0},
        {From, 0},
        {From + 1, 1},
        {Rising(4096), 4096},
        {Rising(4096) - 50, 4096},
        {Rising(17000) + 99, 17001},
        {Rising(Records - 1), Records - 1},
        {Rising(Records - 1) + 1, std::nullopt},
    };
    for (const Case& c : cases) {
        source->reads = 0;
        store->ForEachShownScrollRow(0, 0, [](const StoredRow&) {});  // another page kept than the one searched
        source->reads = 0;
        EXPECT_EQ(store->FirstShownScrollRowAtTime(c.micros), c.row) << c.micros - From;
        EXPECT_LE(source->reads, 2) << "the search reads no more than the page and the next";
    }
    EXPECT_EQ(store->FirstTelegramTime(), From);
}

TEST_F(TimeSearch, TimesThatFallAreSearchedInListOrderWithProgressAndCancel)
{
    // The 100th telegram is stamped later than any other: the first at or after a late
    // time in the list's order, though the times around it are earlier.
    Fill([](int i) { return i == 100 ? Rising(Records) : Rising(i); });
    // Row 100 holds a time later than any other. The search goes in list order, so a later time is
    // first met at row 100 unless an earlier row already reaches it, as row 50 does for
    // Rising(50).
    EXPECT_EQ(store->FirstShownScrollRowAtTime(Rising(Records - 10)), 100u);
    EXPECT_EQ(store->FirstShownScrollRowAtTime(Rising(150)), 100u);
    EXPECT_EQ(store->FirstShownScrollRowAtTime(Rising(50)), 50u);

    std::vector<double> shares;
    // A time after every record walks the whole list and finds no row, with progress shares that
    // rise and never pass 1.
    const auto walked = store->FirstShownScrollRowAtTime(Rising(Records) + 1, [&](double done) {
        shares.push_back(done);
        return true;
    });
    EXPECT_FALSE(walked);
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LE(shares.back(), 1.0);

    int asked = 0;
    // proceed returns false on its second call, which stops the walk with no row.
    EXPECT_FALSE(store->FirstShownScrollRowAtTime(Rising(Records) + 1, [&](double) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2) << "the walk ends where proceed said no";
}

TEST_F(TimeSearch, AHeldListIsSearchedToo)
{
    // Without a paged scroll the store searches the rows it holds in memory.
    store = MakeStore();
    for (int i = 0; i < 10; ++i)
        Add(*store, Telegram(0x100, {}, At(Rising(i))));
    EXPECT_EQ(store->FirstShownScrollRowAtTime(Rising(3) - 1), 3u);
    EXPECT_FALSE(store->FirstShownScrollRowAtTime(Rising(10)));
}

} // namespace
} // namespace canrx
