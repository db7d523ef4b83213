#pragma once
// The telegrams a behaviour search needs of a recording too large to copy whole (one
// read from its files): those of the spans its conditions name, read again from the
// store's full scroll list for each condition. The recording it fills declares every
// identifier of the store and the time of its first telegram up front, so that the
// search's candidates and seconds stay those of the whole recording whichever spans are
// read. What it holds is bounded: spans of more than MaxTelegrams telegrams are refused.

#include "analysis/BehaviourSearch.h"
#include "platform/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace canrx {

class TelegramStore;

class BehaviourSpans {
public:
    // About 170 MB of classic telegrams, 730 MB of CAN FD ones of 64 bytes.
    static constexpr std::size_t MaxTelegrams = 10'000'000;

    // Takes the identifiers from the store's overwrite list and its first telegram's time.
    explicit BehaviourSpans(const TelegramStore& store);

    // An empty recording with the identifiers and the first time declared.
    void Prepare(BehaviourRecording& recording) const;
    // The telegrams of the spans read so far and of [from, to] (seconds from the first
    // telegram), into `recording` made afresh. Fails, the spans read before kept, when they
    // hold more than MaxTelegrams telegrams; is cancelled when `proceed` answers false.
    Result Read(double from, double to, BehaviourRecording& recording, const std::function<bool(double done)>& proceed);

    std::size_t IdentifierCount() const { return m_keys.size(); }
    // Seconds from the first telegram to the last row of the list.
    double Duration() const { return m_duration; }

private:
    const TelegramStore& m_store;
    std::vector<uint32_t> m_keys;
    uint64_t m_firstMicros = 0;
    double m_duration = 0.0;
    std::vector<std::pair<double, double>> m_spans;  // read so far, in order, apart
};

} // namespace canrx
