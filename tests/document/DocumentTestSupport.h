#pragma once
// Shared pieces of the document tests: a store with a few rows of every kind, file
// helpers, and (from tests/platform) a temporary folder and a file size limit.

#include "tests/platform/CommandRun.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/store/StoreTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace canrx::test {

inline std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Telegrams of every kind, some decoded (0x123 is "Speed" with two signals), a CAN FD
// frame with 64 bytes, and repeated keys so that the overwrite list has counts and
// statistics.
inline void DefineSampleMessages(TestSymbols& symbols)
{
    symbols.Message(0x123, "Speed", {"kmh", "ok"}, 0x00445566);
}

inline void FillSample(TelegramStore& store, TestSymbols& symbols)
{
    DefineSampleMessages(symbols);
    Add(store, EventRecord(EntryKind::Start, Ms(0)));
    Add(store, Telegram(0x123, {1, 2}, Ms(10)));
    Add(store, Telegram(0x456, {5}, Ms(20)));
    Add(store, Telegram(0x123, {1, 3}, Ms(30)));
    Add(store, Telegram(0x18DAF110, {1, 2, 3, 4, 5, 6, 7, 8}, Ms(45), RxInfo::Extended | RxInfo::SelfReceived));
    RxTelegram fd = Telegram(0x7FF, {}, Ms(50), RxInfo::CanFd | RxInfo::BitRateSwitch | 15);
    for (std::size_t i = 0; i < 64; ++i)
        fd.Data()[i] = static_cast<uint8_t>(i + 1);
    Add(store, fd);
    Add(store, Telegram(0x123, {9, 9}, Ms(70)));
    Add(store, Telegram(0x456, {}, Ms(71), RxInfo::Remote | 4));
    Add(store, EventRecord(EntryKind::Error, Ms(80), 0x12));
    Add(store, EventRecord(EntryKind::Overrun, Ms(90)));
    Add(store, EventRecord(EntryKind::BusOff, Ms(95)));
    Add(store, Telegram(0x456, {6}, Ms(120)));
}

} // namespace canrx::test
