/*
 * Adds the document to the log-format table. A file is recognised by its first class record. It is
 * then loaded whole into a private TelegramStore and handed out row by row as log records. Open
 * loads the file and takes its size, and each Read call then walks the scroll list onward from
 * m_next.
 */
#include "DocumentLogFormat.h"

#include "document/Archive.h"
#include "document/DocumentFile.h"
#include "platform/FileIo.h"
#include "platform/SystemColours.h"
#include "store/TelegramStore.h"

namespace canrx {

bool IsDocumentHead(std::span<const uint8_t> head)
{
    // The head bytes are read only as far as the first class record; if that cannot be read, or it
    // names another class, the answer is false.
    ArchiveReader in(head);
    const auto documentClass = in.ClassRecord();
    return documentClass && documentClass->name == DocumentDataClassName;
}

namespace {

// The document loaded whole into a store of its own, its rows handed out as records.
class DocumentLogReader final : public LogReader {
public:
    // m_store is built from m_locale, m_zone and m_colours, which are declared before it and so
    // are constructed first; declaring m_store above them would hand it unconstructed objects.
    DocumentLogReader() : m_store(StoreEnvironment{m_locale, m_zone, m_colours}) {}

    static std::unique_ptr<LogReader> Open(const std::filesystem::path& path, Result& result)
    {
        auto reader = std::make_unique<DocumentLogReader>();
        IdentifierFilterBlock filter;
        // The identifier filter that the load fills is thrown away; only the load's result matters
        // here.
        result = LoadDocumentFile(path, reader->m_store, filter, 0).result;
        if (!result)
            return nullptr;
        std::error_code error;
        // A size that cannot be read gives 0 instead of failing the open, and BytesRead and
        // BytesTotal both report that one figure.
        const auto size = std::filesystem::file_size(path, error);
        reader->m_size = error ? 0 : size;
        return reader;
    }

    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        ListEntry row;
        std::size_t given = 0;
        // A row that GetEntry cannot give is skipped and does not count toward `maximum`.
        while (given < maximum && m_next < m_store.ScrollSize()) {
            if (!m_store.GetEntry(static_cast<int>(m_next++), row, true))
                continue;
            // A decoded row repeats the telegram its raw row gave.
            if (row.Has(EntryFlags::DecodingApplied) && !row.Has(EntryFlags::RawRow))
                continue;
            out.push_back({TelegramOfRow(row), row.channel});
            m_report.SawChannel(row.channel);
            ++given;
        }
        m_report.recordCount += given;
        // True while rows remain for a later call.
        return m_next < m_store.ScrollSize();
    }

    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return Result::Success(); }
    uint64_t BytesRead() const override { return m_size; }
    uint64_t BytesTotal() const override { return m_size; }

private:
    FixedLocaleFormat m_locale;
    FixedTimeZone m_zone;
    FixedSystemColours m_colours;
    TelegramStore m_store;
    std::size_t m_next = 0;
    uint64_t m_size = 0;
    LogReadReport m_report;
};

} // namespace

const LogFormat& DocumentLogFormat()
{
    static const LogFormat format{"document", ".cmr", IsDocumentHead, DocumentLogReader::Open, nullptr, nullptr, true,
                                  nullptr};
    return format;
}

} // namespace canrx
