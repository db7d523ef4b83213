#pragma once
// What a list row stands for. Kinds 3 to 6 and 8 are events: a time, no identifier or data.

#include <cstdint>

namespace canrx {

enum class EntryKind : uint32_t {
    Message = 0,   // data, remote or CAN FD frame
    Overrun = 1,   // receive overrun reported by the interface
    Error = 2,     // CAN error frame
    Start = 3,     // controller started
    Stop = 4,      // controller stopped
    Pause = 5,     // reception paused by the user
    Continue = 6,  // reception continued by the user
    BusOff = 8,    // controller went bus-off
};

// Frames and error frames take a telegram number; the telegram limit counts them alone.
constexpr bool TakesTelegramNumber(EntryKind kind)
{
    return kind == EntryKind::Message || kind == EntryKind::Error;
}

constexpr bool IsEvent(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Start:
    case EntryKind::Stop:
    case EntryKind::Pause:
    case EntryKind::Continue:
    case EntryKind::BusOff:
        return true;
    default:
        return false;
    }
}

} // namespace canrx
