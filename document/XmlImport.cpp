#include "XmlImport.h"

#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/TelegramStore.h"

#include <malloc.h>

namespace canrx {

XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store,
                                     const std::function<void()>& beforeFirstEntry)
{
    XmlImportResult import;
    const auto counted = [&] {
        if (import.entries++ == 0 && beforeFirstEntry)
            beforeFirstEntry();
    };
    const XmlEntrySink sink{
        [&](const ListEntry& entry) {
            counted();
            store.AppendLoadedRow(entry);
        },
        [&](const ListEntry& entry) {
            counted();
            store.AppendLoadedGroup({entry});
        },
    };
    const XmlReceiveList list = ReadXmlReceiveList(path, zone, windowTextColour, &sink);
    // The parsed document's pages lie between the rows made while it lived, where the
    // allocator would keep them resident: half a gigabyte after a list of a million
    // entries. Handing them back keeps the window as small as its rows.
    ::malloc_trim(0);
    if (import.entries == 0) {
        import.result = list.result;
        return import;
    }
    if (list.telegramCounter)
        store.SetTelegramCounter(*list.telegramCounter);
    store.RebuildFilteredLists();
    import.result = list.result;
    return import;
}

namespace {

// The receive list behind the log-format table. An import appends its rows as they
// stand (ListRows); read as a log it gives the scroll list's telegrams and events.
class XmlLogReader final : public LogReader, public LogListRows {
public:
    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, const TimeZoneInfo& zone, Result& result)
    {
        result = CheckRegularFile(path);
        if (!result)
            return nullptr;
        auto reader = std::make_unique<XmlLogReader>();
        reader->m_path = path;
        reader->m_bias = zone.BiasMinutes();
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        reader->m_size = error ? 0 : size;
        return reader;
    }

    static std::unique_ptr<LogReader> OpenUtc(const std::filesystem::path& path, Result& result)
    {
        return Open(path, FixedTimeZone(0), result);
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        if (!m_parsed) {
            m_parsed = true;
            const XmlEntrySink sink{[this](const ListEntry& entry) { m_records.push_back({TelegramOfRow(entry), 0}); },
                                    [](const ListEntry&) {}};
            m_result = ReadXmlReceiveList(m_path, FixedTimeZone(m_bias), 0, &sink).result;
        }
        std::size_t given = 0;
        for (; given < maximum && m_next < m_records.size(); ++given)
            out.push_back(m_records[m_next++]);
        m_report.recordCount += given;
        return m_next < m_records.size();
    }

    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return m_result; }
    uint64_t BytesRead() const override { return m_parsed ? m_size : 0; }
    uint64_t BytesTotal() const override { return m_size; }
    LogListRows* ListRows() override { return this; }

    std::size_t AppendRows(TelegramStore& store, uint32_t windowTextColour, const std::function<void()>& beforeFirst,
                           Result& result) override
    {
        const XmlImportResult import =
            ImportXmlReceiveList(m_path, FixedTimeZone(m_bias), windowTextColour, store, beforeFirst);
        result = import.result;
        m_parsed = true;
        return import.entries;
    }

private:
    std::filesystem::path m_path;
    int m_bias = 0;
    uint64_t m_size = 0;
    bool m_parsed = false;
    std::vector<LogRecord> m_records;
    std::size_t m_next = 0;
    Result m_result;
    LogReadReport m_report;
};

bool IsXmlHead(std::span<const uint8_t> head)
{
    std::size_t at = 0;
    if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        at = 3;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at < head.size() && head[at] == '<';
}

} // namespace

const LogFormat& XmlReceiveListFormat()
{
    static const LogFormat format{
        "receive list", ".xml", IsXmlHead, XmlLogReader::OpenUtc, nullptr, XmlLogReader::Open, false,
        CANRX_TRANSLATABLE("StringTable", "An error has occurred while importing the telegrams from a XML file.")};
    return format;
}

} // namespace canrx
