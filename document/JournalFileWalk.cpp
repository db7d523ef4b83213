#include "JournalFileWalk.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace canrx {

bool IsPlausibleJournalRecord(std::span<const uint8_t, RxTelegram::Size> bytes)
{
    constexpr uint16_t KnownInfo = RxInfo::DlcMask | RxInfo::EventRecord | RxInfo::Trigger | RxInfo::Remote
                                 | RxInfo::Extended | RxInfo::SelfReceived | RxInfo::CanFd | RxInfo::BitRateSwitch
                                 | RxInfo::ChannelMask;
    const RxTelegram record = RxTelegram::FromBytes(bytes);
    const uint16_t info = record.Info();
    if (info & ~KnownInfo)
        return false;
    const TimeStamp time = record.Time();
    if (!time.IsNoTime() && (time.milliseconds >= 1000 || time.microseconds >= 1000))
        return false;
    if (info & RxInfo::EventRecord) {
        switch (record.Kind()) {
        case EntryKind::Overrun:
        case EntryKind::Error:
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Pause:
        case EntryKind::Continue:
        case EntryKind::BusOff: break;
        default: return false;
        }
    }
    // No kind and no time: a hole in the file, not a telegram.
    return info != 0 || !time.IsZero();
}

namespace {

// Files are read in pieces of this size.
constexpr std::size_t PieceSize = 1 << 20;


// Out of step, this many plausible records in a row are where the records go on: one
// alone is found by chance in a few hundred thousand places of noise, three hardly ever.
constexpr std::size_t RecordsInARow = 3;
// Bytes a walk wants ahead of where it stands (but at the end of the file): a record, and
// the records in a row that may start anywhere within it.
constexpr std::size_t Lookahead = (RecordsInARow + 1) * RxTelegram::Size;


// Walks the records as the pieces of a file arrive. Where a record is not plausible the
// walk goes on byte by byte until RecordsInARow records in a row are, so that records after a
// damaged or missing stretch are found again.
class RecordWalk {
public:
    explicit RecordWalk(const JournalRecordSink& sink) : m_sink(sink) {}

    bool Take(std::span<const uint8_t> piece)
    {
        m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
        return Walk(false);
    }

    JournalFileWalk Finish()
    {
        Walk(true);
        if (!m_inSync) {
            Damage(m_offset + m_bytes.size());
        } else if (!m_headerRead && !m_bytes.empty()) {
            // A header cut short: damage unless it is the start of one.
            const std::size_t compared = std::min(m_bytes.size(), JournalMagic.size());
            m_walk.headerDamaged = !std::equal(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(compared),
                                               JournalMagic.begin());
        }
        return std::move(m_walk);
    }

private:
    uint64_t Offset(std::size_t at) const { return m_offset + at; }

    bool Walk(bool atEnd)
    {
        if (m_stopped)
            return false;
        if (!m_headerRead) {
            if (m_bytes.size() < JournalHeaderSize)
                return true;
            m_headerRead = true;
            if (std::equal(JournalMagic.begin(), JournalMagic.end(), m_bytes.begin()))
                m_walk.generation = ReadU32(std::span<const uint8_t>(m_bytes), 8);
            else
                m_walk.headerDamaged = true;
            m_at = JournalHeaderSize;
        }
        for (;;) {
            const std::size_t left = m_bytes.size() - m_at;
            if (left < RxTelegram::Size || (!atEnd && left < Lookahead))
                break;  // more to come, or at the end a record cut short by a crash
            if (m_inSync) {
                if (!Plausible(m_at)) {
                    m_inSync = false;
                    m_damageStart = Offset(m_at);
                    continue;
                }
                // A plausible record before an implausible one may be the head of a record
                // cut short with the next record's start behind it: then the records go on
                // from within it.
                if (left >= 2 * RxTelegram::Size && !Plausible(m_at + RxTelegram::Size)) {
                    std::size_t from = m_at + 1;
                    while (from <= m_at + RxTelegram::Size && !StartsRecords(from, false))
                        ++from;
                    if (from <= m_at + RxTelegram::Size) {
                        m_damageStart = Offset(m_at);
                        m_at = from;
                        Damage(Offset(m_at));
                        continue;
                    }
                }
            } else {
                if (SkipZeros())
                    continue;
                if (!StartsRecords(m_at, atEnd)) {
                    ++m_at;
                    continue;
                }
                Damage(Offset(m_at));
                m_inSync = true;
            }
            ++m_walk.records;
            if (!m_sink(RxTelegram::FromBytes(std::span<const uint8_t, RxTelegram::Size>(m_bytes.data() + m_at,
                                                                                          RxTelegram::Size)))) {
                m_stopped = true;
                return false;
            }
            m_at += RxTelegram::Size;
        }
        // What is walked need not stay: only the bytes from m_at on are kept.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at));
        m_offset += m_at;
        m_at = 0;
        return true;
    }

    // Where records start again: as many plausible records in a row as RecordsInARow, or
    // at the end of the file as many as there are, if they stand where the writer put
    // records (fewer in a row are found by chance where zeros meet a record).
    bool StartsRecords(std::size_t at, bool atEnd) const
    {
        std::size_t count = 0;
        for (; count < RecordsInARow && at + (count + 1) * RxTelegram::Size <= m_bytes.size(); ++count) {
            if (!Plausible(at + count * RxTelegram::Size))
                return false;
        }
        const bool onGrid = (Offset(at) - JournalHeaderSize) % RxTelegram::Size == 0;
        return count == RecordsInARow || (atEnd && count > 0 && onGrid);
    }

    bool Plausible(std::size_t at) const
    {
        return IsPlausibleJournalRecord(std::span<const uint8_t, RxTelegram::Size>(m_bytes.data() + at, RxTelegram::Size));
    }

    // Out of step, a stretch of zeros (a hole in a sparse file) is passed in one step up to
    // where a record could end on its first byte that is not zero.
    bool SkipZeros()
    {
        if (m_bytes[m_at] != 0)
            return false;
        const auto nonZero = std::find_if(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), m_bytes.end(),
                                          [](uint8_t b) { return b != 0; });
        const std::size_t next = static_cast<std::size_t>(nonZero - m_bytes.begin());
        if (next - m_at < RxTelegram::Size)
            return false;
        m_at = next - (RxTelegram::Size - 1);
        return true;
    }

    void Damage(uint64_t end)
    {
        if (m_walk.damagedPlaces++ == 0)
            m_walk.firstDamage = m_damageStart;
        m_walk.damagedBytes += end - m_damageStart;
    }

    const JournalRecordSink& m_sink;
    std::vector<uint8_t> m_bytes;  // the part of the file not walked yet
    std::size_t m_at = 0;          // where the walk stands in m_bytes
    uint64_t m_offset = 0;         // the offset of m_bytes[0] in the file
    bool m_headerRead = false;
    bool m_inSync = true;
    bool m_stopped = false;
    uint64_t m_damageStart = 0;
    JournalFileWalk m_walk;
};

} // namespace

JournalFileWalk WalkJournalFile(const std::filesystem::path& path, const JournalRecordSink& sink)
{
    RecordWalk walk(sink);
    const Result read = ReadFileInPieces(path, PieceSize, [&](std::span<const uint8_t> piece) { return walk.Take(piece); });
    JournalFileWalk walked = walk.Finish();
    if (!read)
        walked.result = read;
    return walked;
}

std::string JournalDamageText(const std::filesystem::path& path, const JournalFileWalk& walk)
{
    std::vector<std::string> causes;
    if (!walk.result)
        causes.push_back(walk.result.Message());
    if (walk.headerDamaged)
        causes.push_back(Substituted(Translated("ReceiveJournal", "the header of %1 is damaged"), {path.string()}));
    if (walk.damagedBytes > 0)
        causes.push_back(Substituted(
            walk.damagedBytes == 1 ? Translated("ReceiveJournal", "%1: 1 byte is not a record of the journal (at byte %4)")
            : walk.damagedPlaces == 1
                ? Translated("ReceiveJournal", "%1: %2 bytes are not records of the journal (one place, at byte %4)")
                : Translated("ReceiveJournal", "%1: %2 bytes are not records of the journal (%3 places, the first at byte %4)"),
            {path.string(), std::to_string(walk.damagedBytes), std::to_string(walk.damagedPlaces),
             std::to_string(walk.firstDamage)}));
    std::string text;
    for (const std::string& cause : causes)
        text += (text.empty() ? "" : "; ") + cause;
    return text;
}


std::optional<uint32_t> ReadJournalGeneration(const std::filesystem::path& path)
{
    std::array<uint8_t, JournalHeaderSize> header{};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header.data()), header.size())
        || !std::equal(JournalMagic.begin(), JournalMagic.end(), header.begin()))
        return std::nullopt;
    return ReadU32(header, 8);
}

std::optional<TimeStamp> FirstJournalRecordTime(const std::filesystem::path& path)
{
    std::optional<TimeStamp> first;
    WalkJournalFile(path, [&](const RxTelegram& record) {
        first = record.Time();
        return false;
    });
    return first;
}

} // namespace canrx
