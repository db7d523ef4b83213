#pragma once
// What the BLF tests share: the zone the hand-laid files' wall clock is in, reading a
// whole file back, and one record of every kind the format holds.

#include "document/BlfLog.h"
#include "platform/Locale.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace canrx::test {

// Central European standard time: the header's wall clock is an hour ahead of UTC.
inline const FixedTimeZone Cet(-60);
struct ReadBack {
    Result open;
    Result failure;
    std::vector<LogRecord> records;
    LogReadReport report;
};

inline ReadBack ReadAll(const std::filesystem::path& path, const TimeZoneInfo& zone = Cet, std::size_t piece = 1000)
{
    ReadBack back;
    auto reader = OpenBlfReader(path, zone, back.open);
    if (!reader)
        return back;
    while (reader->Read(back.records, piece)) {
    }
    back.failure = reader->Failure();
    back.report = reader->Report();
    EXPECT_LE(reader->BytesRead(), reader->BytesTotal());
    return back;
}

inline LogRecord Frame(RxTelegram telegram, uint16_t channel = 1)
{
    return {telegram, channel};
}

inline TimeStamp At(uint32_t seconds, uint32_t micros)
{
    return {seconds, uint16_t(micros / 1000), uint16_t(micros % 1000)};
}


inline std::vector<LogRecord> EveryKind()
{
    using test::EventRecord;
    using test::Telegram;
    RxTelegram fd = Telegram(0x7FF, {}, At(1709634030, 400123), RxInfo::CanFd | RxInfo::BitRateSwitch | 15);
    RxTelegram fdSlow = Telegram(0x1ABCDE, {}, At(1709634030, 400124), RxInfo::CanFd | RxInfo::Extended | 9);
    for (std::size_t i = 0; i < 64; ++i)
        fd.Data()[i] = uint8_t(i + 1);
    for (std::size_t i = 0; i < 12; ++i)
        fdSlow.Data()[i] = uint8_t(0xF0 + i);
    RxTelegram longDlc = Telegram(0x100, {1, 2, 3, 4, 5, 6, 7, 8}, At(1709634031, 999999));
    longDlc.SetInfo(12);  // a classic frame may name DLC 9 to 15 for its 8 bytes
    return {
        Frame(Telegram(0x123, {1, 2}, At(1709634030, 400001))),
        Frame(Telegram(0x123, {}, At(1709634030, 400002)), 2),
        Frame(Telegram(0x18DAF110, {1, 2, 3, 4, 5, 6, 7, 8}, At(1709634030, 400003), RxInfo::Extended | RxInfo::SelfReceived), 3),
        Frame(Telegram(0x456, {}, At(1709634030, 400004), RxInfo::Remote | 4)),
        Frame(Telegram(0x1FFFFFFF, {}, At(1709634030, 400005), RxInfo::Extended | RxInfo::Remote | 8), 2),
        Frame(fd),
        Frame(fdSlow, 4),
        Frame(Telegram(0x7FF, {}, At(1709634030, 400125), RxInfo::CanFd | RxInfo::SelfReceived | 0)),
        Frame(EventRecord(EntryKind::Error, At(1709634031, 7), 0x12)),
        Frame(EventRecord(EntryKind::Error, At(1709634031, 8), 0xFF), 2),
        Frame(longDlc),
    };
}

} // namespace canrx::test
