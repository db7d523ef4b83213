/*
 * Connects the XML receive-list reader to the store and to the log-format table.
 * ImportXmlReceiveList streams entries through a sink into the store and counts them, so a list
 * with no entries leaves the store untouched. XmlLogReader offers the same file two ways: as a log
 * read in pieces, where it walks only the scroll list one entry ahead of the caller and frees the
 * file once the walk ends, and as list rows, where it hands the whole import to
 * ImportXmlReceiveList. IsXmlHead decides which files the format table offers to it.
 */
#include "XmlImport.h"

#include "document/XmlScanner.h"
#include "platform/FileIo.h"
#include "platform/Translatable.h"
#include "store/TelegramStore.h"

#include <algorithm>

namespace canrx {

XmlImportResult ImportXmlReceiveList(const std::filesystem::path& path, const TimeZoneInfo& zone,
                                     uint32_t windowTextColour, TelegramStore& store,
                                     const std::function<void()>& beforeFirstEntry)
{
    XmlImportResult import;
    // The post-increment compares the count from before this entry, so the callback fires only for
    // the first entry, before its row is appended.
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
            // Each overwrite entry becomes a group of one entry.
            store.AppendLoadedGroup({entry});
        },
    };
    const XmlReceiveList list = ReadXmlReceiveList(path, zone, windowTextColour, &sink);
    // Nothing was appended, so the store is left as it was: no counter set and no filtered lists
    // rebuilt. The result can still be a failure, such as a malformed file.
    if (import.entries == 0) {
        import.result = list.result;
        return import;
    }
    // Entries did arrive, so a failure after some of them, for example a missing overwrite list,
    // still keeps the rows and rebuilds the filtered lists before the result is passed on.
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
        // Only the bias is kept; Start and AppendRows rebuild a fixed zone from it.
        reader->m_bias = zone.BiasMinutes();
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        // A size that cannot be read counts as 0, so progress shows nothing rather than failing
        // the open.
        reader->m_size = error ? 0 : size;
        return reader;
    }

    static std::unique_ptr<LogReader> OpenUtc(const std::filesystem::path& path, Result& result)
    {
        return Open(path, FixedTimeZone(0), result);
    }

    // Entry by entry from the file's text, never the whole list at once: a list of
    // short entries would otherwise cost its records beside the text.
    bool Read(std::vector<LogRecord>& out, std::size_t maximum) override
    {
        // The file is loaded on the first Read rather than at open. AppendRows marks the reader
        // started, so a Read after it does not load the file and finds nothing.
        if (!m_started) {
            m_started = true;
            Start();
        }
        std::size_t given = 0;
        for (; given < maximum && m_pending; ++given) {
            // Each record is built from the held-back entry, with its second member always 0.
            out.push_back({TelegramOfRow(*m_pending), 0});
            Advance();
        }
        m_report.recordCount += given;
        // True while an entry is held back, which is how the caller learns that more follow; the
        // next call hands that entry out first.
        return m_pending.has_value();
    }

    const LogReadReport& Report() const override { return m_report; }
    Result Failure() const override { return m_result; }
    uint64_t BytesRead() const override
    {
        // No walk means either not started, or finished or failed, after Start or Advance dropped
        // it; in the second case the whole size counts as read.
        if (!m_walk)
            return m_started ? m_size : 0;
        return std::min<uint64_t>(m_walk->Offset(), m_size);
    }
    uint64_t BytesTotal() const override { return m_size; }
    LogListRows* ListRows() override { return this; }

    std::size_t AppendRows(TelegramStore& store, uint32_t windowTextColour, const std::function<void()>& beforeFirst,
                           Result& result) override
    {
        // Reads the file again from the start, independent of any walk begun by Read.
        const XmlImportResult import =
            ImportXmlReceiveList(m_path, FixedTimeZone(m_bias), windowTextColour, store, beforeFirst);
        result = import.result;
        m_started = true;
        return import.entries;
    }

private:
    void Start()
    {
        m_file = ReadWholeFile(m_path);
        if (!m_file.result) {
            m_result = m_file.result;
            return;
        }
        // Colour 0 means records made from scroll entries get no text colour. The walk views
        // m_file's bytes or m_converted, so both are members that outlive it.
        m_walk = std::make_unique<XmlReceiveListWalk>(XmlDocumentText(m_file.bytes, m_converted), FixedTimeZone(m_bias), 0);
        // The walk's Result tests false when it failed; its message gains the path here because
        // the walk's own message lacks it. A missing overwrite list also ends up here, while
        // scroll entries still follow.
        if (!m_walk->Failure())
            m_result = Result::Failure(m_path.string() + ": " + m_walk->Failure().Message());
        // Primes the one-entry look-ahead; if the walk found no scroll list this yields nothing,
        // and Read returns false at once.
        Advance();
    }

    // One entry ahead, so that Read can tell whether another follows.
    void Advance()
    {
        ListEntry entry;
        if (m_walk && m_walk->NextScroll(entry)) {
            m_pending = entry;
            return;
        }
        m_pending.reset();
        // The walk goes before the buffers it views. All three are released once the last entry is
        // taken, so a finished reader holds no file.
        m_walk.reset();
        m_file = WholeFile();
        m_converted = std::string();
    }

    std::filesystem::path m_path;
    int m_bias = 0;
    uint64_t m_size = 0;
    bool m_started = false;
    WholeFile m_file;
    std::string m_converted;
    std::unique_ptr<XmlReceiveListWalk> m_walk;
    std::optional<ListEntry> m_pending;
    Result m_result;
    LogReadReport m_report;
};

// Accepts a head whose first byte after an optional UTF-8 mark and ASCII whitespace is '<': EF BB
// BF 0A 3C passes, while an empty head or one of whitespace only does not.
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
    // Built once, on the first call, and returned by reference from then on.
    static const LogFormat format{
        "receive list", ".xml", IsXmlHead, XmlLogReader::OpenUtc, nullptr, XmlLogReader::Open, false,
        CANRX_TRANSLATABLE("StringTable", "An error has occurred while importing the telegrams from a XML file.")};
    return format;
}

} // namespace canrx
