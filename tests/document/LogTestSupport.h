#pragma once
// Shared pieces of the log format tests: records built in a line, read back in small
// batches, and told as one short text that a table of cases can spell out by hand.

#include "document/LogFormat.h"
#include "store/EntryKind.h"
#include "store/ListEntry.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace canrx::test {

// "1 0.000200 7FF Rx r dlc4", "2 1.500000 18DAF110x Tx fd brs dlc9 000102...",
// "1 0.800000 error A2": channel, seconds.micros, then the frame or the error code.
inline std::string Told(const LogRecord& record)
{
    const RxTelegram& t = record.telegram;
    const TimeStamp time = t.Time();
    char head[64];
    std::snprintf(head, sizeof head, "%u %u.%06u ", unsigned(record.channel), unsigned(time.seconds),
                  unsigned(time.SubSecondMicros()));
    std::string text = head;
    const uint16_t info = t.Info();
    char field[32];
    if (info & RxInfo::EventRecord) {
        if (t.Kind() == EntryKind::Error)
            std::snprintf(field, sizeof field, "error %02X", unsigned(t[11]));
        else
            std::snprintf(field, sizeof field, "event %u", unsigned(t[10]));
        return text + field;
    }
    std::snprintf(field, sizeof field, "%X", unsigned(t.Identifier()));
    text += field;
    if (t.IsExtended())
        text += 'x';
    text += (info & RxInfo::SelfReceived) ? " Tx" : " Rx";
    if (info & RxInfo::Remote)
        text += " r";
    if (info & RxInfo::CanFd)
        text += " fd";
    if (info & RxInfo::BitRateSwitch)
        text += " brs";
    const auto dlc = static_cast<uint8_t>(info & RxInfo::DlcMask);
    text += " dlc" + std::to_string(dlc);
    const std::size_t bytes = (info & RxInfo::Remote) ? 0 : (info & RxInfo::CanFd) ? DlcToByteCount(dlc) : std::min<std::size_t>(dlc, 8);
    if (bytes)
        text += ' ';
    for (std::size_t i = 0; i < bytes; ++i) {
        std::snprintf(field, sizeof field, "%02X", unsigned(t.Data()[i]));
        text += field;
    }
    return text;
}

inline LogRecord Frame(uint16_t channel, uint64_t micros, uint32_t identifier, uint16_t flags, uint8_t dlc,
                       std::vector<uint8_t> data = {})
{
    LogRecord record;
    record.channel = channel;
    record.telegram.SetTime({uint32_t(micros / 1000000), uint16_t(micros % 1000000 / 1000), uint16_t(micros % 1000)});
    record.telegram.SetInfo(static_cast<uint16_t>(flags | dlc));
    record.telegram.SetIdentifier(identifier);
    for (std::size_t i = 0; i < data.size(); ++i)
        record.telegram.Data()[i] = data[i];
    return record;
}

inline LogRecord Event(uint16_t channel, uint64_t micros, EntryKind kind, uint8_t code = 0)
{
    LogRecord record;
    record.channel = channel;
    record.telegram.SetTime({uint32_t(micros / 1000000), uint16_t(micros % 1000000 / 1000), uint16_t(micros % 1000)});
    record.telegram.SetInfo(RxInfo::EventRecord);
    record.telegram[10] = static_cast<uint8_t>(kind);
    if (kind == EntryKind::Error)
        record.telegram[11] = code;
    return record;
}

// Every record, read in batches of three so that batch ends fall everywhere.
inline std::vector<LogRecord> ReadAll(LogReader& reader)
{
    std::vector<LogRecord> records;
    while (reader.Read(records, 3)) {
    }
    return records;
}

inline std::vector<std::string> ToldAll(const std::vector<LogRecord>& records)
{
    std::vector<std::string> told;
    for (const LogRecord& record : records)
        told.push_back(Told(record));
    return told;
}

// "line 3: cause" for each named skip.
inline std::vector<std::string> SkippedPlaces(const LogReadReport& report)
{
    std::vector<std::string> places;
    for (const LogSkipped& skipped : report.skipped)
        places.push_back("line " + std::to_string(skipped.place) + ": " + skipped.cause);
    return places;
}

// Pins the local time zone for a test (dates in the logs are local) and restores it.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_had = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace canrx::test
