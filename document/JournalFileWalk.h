#pragma once
// One receive-journal file read in pieces, so that memory stays the same whatever the
// file's size: the walk hands each record on, steps over bytes that cannot be a record
// the journal wrote and counts them as damage. The journal's readers share it.

#include "document/ReceiveJournal.h"
#include "platform/Result.h"
#include "store/RxTelegram.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace canrx {

inline constexpr std::array<uint8_t, 8> JournalMagic = {'C', 'A', 'N', 'R', 'X', 'J', '0', '1'};

// What one walk over a journal file found.
struct JournalFileWalk {
    Result result;                        // the file could not be read (from where it says)
    std::optional<uint32_t> generation;   // empty when the header is damaged or missing
    bool headerDamaged = false;
    uint64_t records = 0;
    uint64_t damagedBytes = 0;
    uint64_t firstDamage = 0;  // offset in the file
    std::size_t damagedPlaces = 0;
};

// Returns false to end the walk early.
using JournalRecordSink = std::function<bool(const RxTelegram& record)>;

JournalFileWalk WalkJournalFile(const std::filesystem::path& path, const JournalRecordSink& sink);
// What went wrong with one file, naming it; empty when it was read whole.
std::string JournalDamageText(const std::filesystem::path& path, const JournalFileWalk& walk);
// The generation in a file's header; empty when the header is damaged or missing.
std::optional<uint32_t> ReadJournalGeneration(const std::filesystem::path& path);
// The time of a file's first record, to order two files whose headers cannot.
std::optional<TimeStamp> FirstJournalRecordTime(const std::filesystem::path& path);

// Keeps the newest `limit` records of those handed to it, in a ring that never grows
// beyond the limit.
class NewestRecords {
public:
    explicit NewestRecords(std::size_t limit) : m_limit(limit) {}

    void Add(const RxTelegram& record)
    {
        if (m_limit == 0)
            return;
        if (m_records.size() < m_limit) {
            m_records.push_back(record);
            return;
        }
        m_records[m_next] = record;
        m_next = (m_next + 1) % m_limit;
    }

    std::vector<RxTelegram> Take()
    {
        std::rotate(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(m_next), m_records.end());
        m_next = 0;
        return std::move(m_records);
    }

private:
    std::size_t m_limit;
    std::vector<RxTelegram> m_records;
    std::size_t m_next = 0;  // the oldest record once the ring is full
};

} // namespace canrx
