/*
 * Runs canrx-cli's inputs through the window's Document class. A session owns the locale, time
 * zone and colours that the document's environment refers to. It loads symbol files into the
 * store's decoder, opens a document or imports logs through AddInput, and turns the command line's
 * view switches into the store's display options. When Stream has set a callback, AddInput moves
 * each imported piece into the store and then runs the callback. StreamCsvExport uses this,
 * through a ShownRowFollower, to write CSV rows before the store drops them, and only then commits
 * the replacement file.
 */
#include "cli/DocumentSession.h"

#include "cli/Interruption.h"
#include "document/TextPieces.h"
#include "platform/FileIo.h"
#include "platform/StringTable.h"
#include "link/MainAppLink.h"
#include "platform/QtPlatform.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <cstdio>

namespace canrx::cli {

// A failure whose message is empty prints nothing, yet it still yields false.
bool Reported(const Result& result)
{
    if (!result && !result.Message().empty())
        std::fprintf(stderr, "canrx-cli: %s\n", result.Message().c_str());
    return result.Ok();
}

void DeclareSymbolsOption(OptionParser& syntax)
{
    syntax.Value("--symbols", "F.symx", "decode through this symbol file");
}

void DeclareViewSwitches(OptionParser& syntax)
{
    syntax.Group("view switches");
    DeclareSymbolsOption(syntax);
    syntax.Switch("--overwrite", "the overwrite view: one row per identifier, its newest data and a count");
    syntax.Switch("--id-dec", "identifiers in decimal");
    syntax.Switch("--data-dec", "data bytes in decimal");
    syntax.Switch("--relative", "the time column relative (the window's relative time stamps)");
    syntax.Choice("--show-raw", {"none", "all", "decoded"},
                  "which CAN telegram rows show beside decoded rows: none, all, or those of decoded messages");
    syntax.Switch("--hide-undefined", "leave out the telegrams the symbol file does not define");
    syntax.Value("--filter", "TEXT", "with --symbols: only decoded rows whose name or decoded data hold TEXT");
    syntax.Switch("--invert", "the decoded rows --filter leaves out instead");
    syntax.Group("");
}

// Only the switches the command declared are looked up: None leaves every default, and Symbols
// reads --symbols alone.
ViewOptions ViewOptionsFrom(const ParsedOptions& options, ViewSwitchSet declared)
{
    ViewOptions view;
    if (declared == ViewSwitchSet::None)
        return view;
    if (const auto symbols = options.Text("--symbols"))
        view.symbols = *symbols;
    if (declared == ViewSwitchSet::Symbols)
        return view;
    view.overwrite = options.Has("--overwrite");
    view.identifierDecimal = options.Has("--id-dec");
    view.dataDecimal = options.Has("--data-dec");
    view.relative = options.Has("--relative");
    // The parser's choice list admits only none, all and decoded, so any value other than the
    // first two is decoded.
    if (const auto raw = options.Text("--show-raw"))
        view.showRaw = *raw == "none" ? ShowRawMode::None : *raw == "all" ? ShowRawMode::All : ShowRawMode::DecodedOnly;
    view.hideUndefined = options.Has("--hide-undefined");
    view.filter = options.Text("--filter");
    view.invert = options.Has("--invert");
    return view;
}

// m_locale is made in the initializer, before the document whose environment and decoder factory
// refer to it. m_timeZone and m_colours are declared ahead of m_document, so they outlive it when
// the session is destroyed.
DocumentSession::DocumentSession() : m_locale(std::make_unique<SystemLocaleFormat>())
{
    m_document = std::make_unique<Document>(DocumentEnvironment{
        StoreEnvironment{*m_locale, m_timeZone, m_colours}, TheMainAppLink(), nullptr,
        [this] { return std::make_unique<SymbolDatabase>(*m_locale); }});
}

DocumentSession::~DocumentSession() = default;

SymbolDatabase& DocumentSession::Symbols()
{
    // The cast holds because the decoder comes from the factory in the constructor, which makes a
    // SymbolDatabase.
    return static_cast<SymbolDatabase&>(m_document->Store().Decoder());
}

bool DocumentSession::LoadSymbols(const std::filesystem::path& path)
{
    SymbolFileSideData sideData;
    // Clearing first keeps a second call from mixing the definitions of two files.
    Symbols().Clear();
    std::vector<std::string> warnings;
    const Result result = ReadAnySymbolFile(path, Symbols(), sideData, nullptr, &warnings);
    if (!result) {
        std::fprintf(stderr, "canrx-cli: %s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(),
                     result.Message().c_str());
        return false;
    }
    for (const auto& warning : warnings)
        std::fprintf(stderr, "canrx-cli: %s: %s\n", path.string().c_str(), warning.c_str());
    // Decoding is switched on only once the file was read.
    SetDecoding(true);
    return true;
}

void DocumentSession::ApplyView(const ViewOptions& options)
{
    TelegramStore& store = m_document->Store();
    // Starting from the store's current display keeps what is not set here, such as showDecoded
    // from LoadSymbols. showRaw and showUndefined change only when their switch was given, while
    // the filter text is always replaced (empty without --filter).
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
    // The lists are rebuilt so that rows already in the store follow the new display.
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
    // A document replaces the session's content, so it is accepted only as the first input.
    if (IsDocumentFile(path)) {
        if (!first) {
            std::fprintf(stderr, "canrx-cli: %s: a document can only be the first input\n", path.c_str());
            return false;
        }
        return Reported(m_document->OnOpenDocument(path));
    }
    using Start = Document::ImportStart;
    bool fired = false;
    std::function<void()> afterPiece;
    // While streaming, each piece is moved into the store and handed to the follower at once. The
    // import is then given no limit (SIZE_MAX), since the follower sees the rows before the store
    // drops them.
    if (m_follow)
        afterPiece = [this, &fired] {
            m_document->AddPendingTelegrams(SIZE_MAX, fired);
            m_follow();
        };
    const LogImportOutcome imported =
        m_document->ImportLogFile(path, first ? Start::FromCommand : Start::IntoCurrent, channels,
                                  m_follow ? SIZE_MAX : m_keepAtMost, afterPiece);
    // Moves what the last piece left pending. This runs with or without a follower, and the
    // follower picks these rows up in Finish.
    m_document->AddPendingTelegrams(SIZE_MAX, fired);
    if (!Reported(imported.result))
        return false;
    // Warnings and telegram counts are taken only from an import that succeeded.
    m_warnings.Take(imported);
    m_telegrams += imported.telegrams;
    return true;
}

int StreamCsvExport(DocumentSession& session, const std::vector<std::filesystem::path>& inputs,
                    const LogChannelChoice& channels, const ViewOptions& view, const std::filesystem::path& output,
                    const CsvLayout& layout)
{
    const std::string failed = LoadString(IDS_EXPORT_CSV_FAILED).toStdString();
    // The view is applied before the inputs, so that the follower hands rows of the list the
    // switches show.
    session.ApplyView(view);
    // Named before the temporary file is made, which an interruption removes.
    SetInterruptedOutput(output);
    FileReplacement file;
    // A file another program holds locked is in use there: the user learns so.
    Result status = FileReplacement::Begin(output, file, LockedTarget::Refuse);
    if (!status) {
        Reported(Result::Failure(failed + "\n" + status.Message()));
        return ExitFailed;
    }
    const TelegramStore& store = session.Doc().Store();
    CsvRows csv(session.Format(), TranslatedCsvTexts(), layout);
    csv.Header();
    // Rows collect in the CSV text until it reaches TextPieceSize, and are flushed then or at the
    // end (all). After a failed write, status keeps that first error: later text is dropped, but
    // the rows are still taken so the store can go on.
    auto writeOut = [&](bool all) {
        std::string& text = csv.Text();
        if (!all && text.size() < TextPieceSize)
            return;
        if (status)
            status = file.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        text.clear();
    };
    ShownRowFollower follower(store, [&](std::size_t first, std::size_t end) {
        csv.Rows(store, first, end);
        writeOut(false);
    });
    session.Stream([&] { follower.AfterPiece(); });
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!session.AddInput(inputs[i], i == 0, channels))
            return ExitFailed;
    follower.Finish();
    writeOut(true);
    // Under --strict, MayWrite is false for damaged input, and the replacement is then never
    // committed.
    if (status && !session.Warnings().MayWrite())
        return ExitFailed;
    if (status)
        status = file.Commit();
    SetInterruptedOutput({});
    if (!status) {
        Reported(Result::Failure(failed + "\n" + status.Message()));
        return ExitFailed;
    }
    return ExitSuccess;
}

// m_handed counts every scroll row handed on since the start, including those the store has
// dropped since. Example: 100 handed, 30 dropped and 90 shown give first = 70, so rows 70..89 (the
// 20 new ones) are handed and m_handed becomes 120. Overwrite rows change in place, so they are
// handed only once, by Finish.
void ShownRowFollower::AfterPiece()
{
    if (m_store.Display().mode == ViewMode::Overwrite)
        return;
    const uint64_t dropped = m_store.ShownScrollFront().dropped;
    const std::size_t size = static_cast<std::size_t>(m_store.GetItemCount());
    // The store keeps far more rows than a piece brings, so nothing unseen was dropped.
    const std::size_t first = m_handed > dropped ? static_cast<std::size_t>(m_handed - dropped) : 0;
    if (first < size)
        m_hand(first, size);
    m_handed = dropped + size;
}

// Finish hands the whole overwrite list as it ends up, or the scroll rows that arrived after the
// last piece.
void ShownRowFollower::Finish()
{
    if (m_store.Display().mode == ViewMode::Overwrite)
        m_hand(0, static_cast<std::size_t>(m_store.GetItemCount()));
    else
        AfterPiece();
}

} // namespace canrx::cli
