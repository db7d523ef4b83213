#include "cli/DocumentSession.h"

#include "platform/StringTable.h"
#include "link/MainAppLink.h"
#include "platform/QtPlatform.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"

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
    const Result result = ReadSymbolFile(path, Symbols(), sideData);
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

bool DocumentSession::AddInput(const std::filesystem::path& path, bool first, const LogChannelChoice& channels)
{
    if (IsDocumentFile(path)) {
        if (!first) {
            std::fprintf(stderr, "canrx-cli: %s: a document can only be the first input\n", path.c_str());
            return false;
        }
        return Reported(m_document->OnOpenDocument(path));
    }
    using Start = Document::ImportStart;
    const std::size_t before = m_document->ImportsTaken();
    const Result imported = m_document->ImportLogFile(path, first ? Start::FromCommand : Start::IntoCurrent, channels);
    bool fired = false;
    m_document->AddPendingTelegrams(SIZE_MAX, fired);
    if (Reported(imported))
        return true;
    // What a log gave beside entries left out, or before the part that could not be
    // read, is kept, as the window keeps it; only a log that gave nothing fails.
    const bool took = m_document->ImportsTaken() != before;
    m_leftOutLines = m_leftOutLines || took;
    return took;
}

} // namespace canrx::cli
