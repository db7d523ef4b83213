#pragma once
// Telegrams lost on the way from the bus to the window, by cause, and when the last
// loss was noticed. Rows the telegram limit cuts from the scroll list are no loss: the
// user chose to keep only so many.

#include "store/TimeStamp.h"

#include <chrono>
#include <cstdint>

namespace canrx {

// The wall clock as a stamp (seconds since 1970), for the time of a loss.
inline TimeStamp WallClockNow()
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return {uint32_t(micros / 1000000), uint16_t(micros / 1000 % 1000), uint16_t(micros % 1000)};
}

struct TelegramLosses {
    // Packages of the main application that the receive queue dropped because the
    // window did not take them in time.
    uint64_t droppedPackages = 0;
    // Receive overruns the CAN controller or its interface reported.
    uint64_t overruns = 0;
    // Wall-clock time (seconds since 1970) the last loss was noticed; no-time before.
    TimeStamp lastLoss = TimeStamp::NoTime();
    // Telegrams the main application withheld because the window's backlog was full; it
    // says so with an overrun record that carries the count.
    uint64_t withheld = 0;

    uint64_t Total() const { return droppedPackages + overruns + withheld; }
    void AddDroppedPackages(uint64_t count, const TimeStamp& now)
    {
        droppedPackages += count;
        lastLoss = now;
    }
    void AddOverrun(const TimeStamp& now)
    {
        ++overruns;
        lastLoss = now;
    }
    void AddWithheld(uint64_t count, const TimeStamp& now)
    {
        withheld += count;
        lastLoss = now;
    }
    friend bool operator==(const TelegramLosses&, const TelegramLosses&) = default;
};

} // namespace canrx
