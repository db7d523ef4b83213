#pragma once
// The search of the find dialog: the next or previous row of the shown list that
// matches a key (an identifier, a data pattern or a kind of event), wrapping around.

#include "store/ListEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace canrx {

enum class FindKind : int {
    Identifier = 2,
    Data = 3,
    ErrorFrame = 4,
    Overrun = 5,
    ControllerStarted = 6,
    ControllerStopped = 7,
    ReceptionStopped = 8,
    ReceptionContinued = 9,
    BusOff = 10,
};

constexpr uint8_t FindWildcard = 0x58;  // "X": matches any data byte

struct FindKey {
    FindKind kind = FindKind::Identifier;
    bool found = false;
    uint32_t identifier = 0;
    uint32_t frameFormat = 0;  // 0 standard, 1 extended
    uint32_t remote = 0;
    int direction = 0;  // 0 downwards (Find Next), 1 upwards (Find Previous)
    std::array<uint8_t, 8> data{FindWildcard, FindWildcard, FindWildcard, FindWildcard,
                                FindWildcard, FindWildcard, FindWildcard, FindWildcard};
    bool hexadecimal = true;
};

bool RowMatchesFindKey(const ListEntry& row, const FindKey& key);

// Searches rowCount rows from the one after (or before) selectedRow, wrapping around,
// and stops when it reaches its starting row again. rowAt fills a row by index.
std::optional<int> FindRow(const FindKey& key, int selectedRow, int rowCount,
                           const std::function<bool(int, ListEntry&)>& rowAt,
                           const std::function<bool(int visited)>& proceed = {});
// The same walk for any test of a row, such as a condition on its signals
// (store/TelegramCondition.h); direction 0 downwards, 1 upwards.
// `proceed`, when given, is asked every few thousand rows with the count visited so far;
// the search stops, finding nothing, once it answers false (the user cancelled a search
// over a recording read from its files).
std::optional<int> FindRowWhere(const std::function<bool(const ListEntry&)>& matches, int direction, int selectedRow,
                                int rowCount, const std::function<bool(int, ListEntry&)>& rowAt,
                                const std::function<bool(int visited)>& proceed = {});

} // namespace canrx
