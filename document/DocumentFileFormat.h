#pragma once
// The records of a ".cmr" file, for the codec in DocumentFile.cpp and the reader of the
// earlier schemas in DocumentFileEarlierSchemas.cpp. Each record's fields are listed once,
// in file order, by a template that an ArchiveReader fills the record through (Record is
// mutable) and an ArchiveWriter writes it through (Record may be const).

#include "document/Archive.h"
#include "platform/Translatable.h"
#include "store/IdentifierFilter.h"
#include "store/ListEntry.h"
#include "store/TelegramStore.h"
#include "store/Trigger.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace canrx {

// CAN FD entries carry all 64 data bytes, the others 8.
inline std::size_t StoredDataBytes(FrameType type)
{
    return type == FrameType::CanFd || type == FrameType::CanFdBitRateSwitch ? 64 : 8;
}

template <typename Io, typename Stamp>
void StampFields(Io& io, Stamp& stamp)
{
    io.U32(stamp.seconds);
    io.U16(stamp.milliseconds);
    io.U16(stamp.microseconds);
}

// A list entry of schema 6.
template <typename Io, typename Entry>
void EntryFields(Io& io, Entry& e)
{
    io.U32(e.number);
    io.U32(e.count);
    StampFields(io, e.time);
    StampFields(io, e.deltaTime);
    io.EnumU32(e.kind);
    io.U8(e.errorCode);
    io.U32(e.extended);
    io.U32(e.identifier);
    io.EnumU32(e.frameType);
    io.U32(e.selfReceived);
    io.U8(e.dlc);
    io.PaddedBytes(e.data, StoredDataBytes(e.frameType));
    io.Bytes(e.reserved2);
    io.U16Pair(e.flags, e.subIndex);
    io.U8(e.decodeGroup);
    io.U32(e.textColour);
    io.String(e.decodedText);
}

// Up to schema 3 the trigger ended after the identifier; the rest came with schema 4.
template <typename Io, typename Trigger>
void TriggerStartFields(Io& io, Trigger& t)
{
    io.U32(t.enabled);
    io.U32(t.condition);
    io.U32(t.behaviour);
    io.U16(t.after);
    io.U32(t.identifierType);
    io.U32(t.identifier);
}

template <typename Io, typename Trigger>
void TriggerEndFields(Io& io, Trigger& t)
{
    io.U32(t.remote);
    io.U8(t.dlc);
    io.Bytes(t.data);
}

template <typename Io, typename Filter>
void FilterFields(Io& io, Filter& f)
{
    io.U8(f.maskOn);
    io.U16(f.mask);
    io.U16(f.value);
    io.U8(f.mask2On);
    io.U16(f.mask2);
    io.U16(f.value2);
    io.U8(f.listEdited);
    io.Bytes(f.accepted);
    io.U8(f.enabled);
}

// The store's settings as the file keeps them; the defaults stand for files that end
// before a field.
struct StoreSettings {
    uint32_t recordInteractions = 1;
    uint32_t recordErrorFrames = 1;
    uint32_t telegramLimit = TelegramStore::DefaultTelegramLimit;
    TriggerSettings trigger;
    bool hasTail = false;  // trigger number and marks: schema 6
    uint32_t triggerNumber = 0xFFFFFFFFu;
    uint32_t markChanges = 1;
    uint32_t markColour = 0;
};

// The settings section of schema 6, which follows the lists.
template <typename Io, typename Settings>
void SettingsFields(Io& io, Settings& s)
{
    io.U32(s.recordInteractions);
    io.U32(s.recordErrorFrames);
    io.U32(s.telegramLimit);
    TriggerStartFields(io, s.trigger);
    TriggerEndFields(io, s.trigger);
    io.U32(s.triggerNumber);
    io.U32(s.markChanges);
    io.U32(s.markColour);
}

// A statistics record is kept in two halves: the first halves of all records, then the
// second halves. The average, the standard deviation and the mean copy are written for
// other readers; this program derives them from the rest.
struct StatisticsHead {
    uint32_t key = 0;
    TimeStamp minimum;
    TimeStamp maximum;
    TimeStamp average;
    uint64_t sumMicros = 0;
    uint32_t count = 0;
};

struct StatisticsTail {
    TimeStamp standardDeviation;
    double meanCopy = 0;
    double mean = 0;
    double variance = 0;
};

template <typename Io, typename Head>
void StatisticsHeadFields(Io& io, Head& h)
{
    io.U32(h.key);
    StampFields(io, h.minimum);
    StampFields(io, h.maximum);
    StampFields(io, h.average);
    io.U64(h.sumMicros);
    io.U32(h.count);
}

template <typename Io, typename Tail>
void StatisticsTailFields(Io& io, Tail& t)
{
    StampFields(io, t.standardDeviation);
    io.F64(t.meanCopy);
    io.F64(t.mean);
    io.F64(t.variance);
}

// What this program adds after the statistics, as an object of its own class: the
// channel's bit rates and the telegrams lost on the way. Readers that do not know it stop
// after the statistics and never see it; it is written only when it differs from the
// defaults, so other documents stay byte for byte what they were.
inline constexpr const char* ReceptionClassName = "CanrxReceptionFigures";
// Schema 2 appends the telegrams the main application withheld.
inline constexpr uint16_t ReceptionSchema = 2;

struct ReceptionFigures {
    BitRates bitRates;
    TelegramLosses losses;
    bool IsDefault() const { return bitRates == BitRates{} && losses == TelegramLosses{}; }
};

// Later schemas of the record may append fields; a reader takes the ones it knows.
template <typename Io, typename Figures>
void ReceptionFields(Io& io, Figures& r, uint16_t schema)
{
    io.U32(r.bitRates.nominal);
    io.U32(r.bitRates.data);
    io.U64(r.losses.droppedPackages);
    io.U64(r.losses.overruns);
    StampFields(io, r.losses.lastLoss);
    if (schema >= 2)
        io.U64(r.losses.withheld);
}

// `section` is a marked text of the context "DocumentFile".
inline std::string Damaged(const char* section)
{
    return Substituted(Translated("DocumentFile", "the file is damaged or truncated (%1)"),
                       {Translated("DocumentFile", section)});
}

// ---- schemas 1 to 5 (DocumentFileEarlierSchemas.cpp) ----

inline constexpr std::size_t MinimumEarlierEntryBytes = 39;  // schema 1 and 2 entries

// What these schemas put before the lists.
void ReadEarlierPrefix(ArchiveReader& in, StoreSettings& settings);
// Entries without microseconds, count, flags or texts; rows get the given text colour.
void ReadEarlierEntry(ArchiveReader& in, uint16_t schema, uint32_t windowTextColour, ListEntry& e);
// What follows the lists; an error text when the file cannot be loaded.
std::string ReadEarlierSettings(ArchiveReader& in, uint16_t schema, StoreSettings& settings);

} // namespace canrx
