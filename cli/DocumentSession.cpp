#include "cli/DocumentSession.h"

#include "platform/StringTable.h"
#include "link/MainAppLink.h"
#include "platform/QtPlatform.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <cstdio>

namespace canrx::cli {

bool Reported(const Result& result)
{
    if (!result && !result.Message().empty())
        std::fprintf(stderr, "canrx-cli: %s\n", result.Message().c_str());
    return result.Ok();
}

bool ParseViewOption(const Arguments& arguments, std::size_t& i, ViewOptions& options, bool& ok)
{
    ok = true;
    const std::string& option = arguments[i];
    auto value = [&]() -> const std::string* {
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "canrx-cli: %s needs a value\n", option.c_str());
            ok = false;
            return nullptr;
        }
        return &arguments[++i];
    };
    if (option == "--overwrite") {
        options.overwrite = true;
    } else if (option == "--symbols") {
        if (const std::string* v = value())
            options.symbols = *v;
    } else if (option == "--id-dec") {
        options.identifierDecimal = true;
    } else if (option == "--data-dec") {
        options.dataDecimal = true;
    } else if (option == "--relative") {
        options.relative = true;
    } else if (option == "--show-raw") {
        if (const std::string* v = value()) {
            if (*v == "none")
                options.showRaw = ShowRawMode::None;
            else if (*v == "all")
                options.showRaw = ShowRawMode::All;
            else if (*v == "decoded")
                options.showRaw = ShowRawMode::DecodedOnly;
            else {
                std::fprintf(stderr, "canrx-cli: --show-raw takes none, all or decoded\n");
                ok = false;
            }
        }
    } else if (option == "--hide-undefined") {
        options.hideUndefined = true;
    } else if (option == "--filter") {
        if (const std::string* v = value())
            options.filter = *v;
    } else if (option == "--invert") {
        options.invert = true;
    } else {
        return false;
    }
    return true;
}

DocumentSession::DocumentSession() : m_locale(std::make_unique<SystemLocaleFormat>())
{
    m_document = std::make_unique<Document>(DocumentEnvironment{
        StoreEnvironment{*m_locale, m_timeZone, m_colours}, TheMainAppLink(), nullptr,
        [this] { return std::make_unique<SymbolDatabase>(*m_locale); }});
}

DocumentSession::~DocumentSession() = default;

SymbolDatabase& DocumentSession::Symbols()
{
    return static_cast<SymbolDatabase&>(m_document->Store().Decoder());
}

bool DocumentSession::LoadSymbols(const std::filesystem::path& path)
{
    SymbolFileSideData sideData;
    Symbols().Clear();
    const Result result = ReadAnySymbolFile(path, Symbols(), sideData);
    if (!result) {
        std::fprintf(stderr, "canrx-cli: %s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(),
                     result.Message().c_str());
        return false;
    }
    SetDecoding(true);
    return true;
}

void DocumentSession::ApplyView(const ViewOptions& options)
{
    TelegramStore& store = m_document->Store();
    DisplayOptions display = store.Display();
    display.mode = options.overwrite ? ViewMode::Overwrite : ViewMode::Scroll;
    display.identifierHex = !options.identifierDecimal;
    display.dataHex = !options.dataDecimal;
    display.relativeTime = options.relative;
    if (options.showRaw)
        display.decoding.showRaw = *options.showRaw;
    if (options.hideUndefined)
        display.decoding.showUndefined = false;
    display.filter.text = options.filter.value_or("");
    display.filter.invert = options.invert;
    store.SetDisplay(display);
    store.RebuildFilteredLists();
}

void DocumentSession::SetDecoding(bool on)
{
    DisplayOptions display = m_document->Store().Display();
    display.decoding.showDecoded = on;
    m_document->Store().SetDisplay(display);
}

CellFormat DocumentSession::Format() const
{
    const TelegramStore& store = m_document->Store();
    return store.ShownCellFormat();
}

bool DocumentSession::AddInput(const std::filesystem::path& path, bool first)
{
    using Start = Document::ImportStart;
    const Start start = first ? Start::FromCommand : Start::IntoCurrent;
    const InputFileKind kind = InputFileKindOf(path);
    if (kind == InputFileKind::XmlReceiveList)
        return Reported(m_document->ImportXmlFile(path, start));
    if (kind == InputFileKind::Candump) {
        const Result imported = m_document->ImportCandumpFile(path, start);
        bool fired = false;
        const std::size_t taken = m_document->AddPendingTelegrams(SIZE_MAX, fired);
        Reported(imported);
        // Only a log of which nothing could be read fails; bad lines beside good ones
        // were reported and the good ones kept.
        m_leftOutLines = m_leftOutLines || (!imported && taken > 0);
        return imported || taken > 0;
    }
    if (kind == InputFileKind::Trace || kind == InputFileKind::Journal) {
        const Result imported = kind == InputFileKind::Trace ? m_document->ImportTraceFile(path, start)
                                                             : m_document->ImportJournalFile(path, start);
        bool fired = false;
        const std::size_t taken = m_document->AddPendingTelegrams(SIZE_MAX, fired);
        if (Reported(imported))
            return true;
        // What a damaged journal still gave is kept, as the good lines of a log are.
        m_leftOutLines = m_leftOutLines || (kind == InputFileKind::Journal && taken > 0);
        return kind == InputFileKind::Journal && taken > 0;
    }
    if (!first) {
        std::fprintf(stderr, "canrx-cli: %s: a document can only be the first input\n", path.c_str());
        return false;
    }
    return Reported(m_document->OnOpenDocument(path));
}

} // namespace canrx::cli
