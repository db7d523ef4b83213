#pragma once
// A document as canrx-cli uses it: the window's document class on in-memory settings,
// with the view switches of the command line, messages on standard error, and inputs
// taken the same way the window takes them (a document loaded, any log the format table
// reads imported, its records through the link's pending queue into the store).

#include "cli/Commands.h"
#include "cli/InputReport.h"
#include "document/CsvExport.h"
#include "document/Document.h"
#include "platform/Locale.h"
#include "platform/Result.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canrx {
class SymbolDatabase;
class MainAppLink;
}

namespace canrx::cli {

// Prints a failure's message to standard error; whether the result was a success.
bool Reported(const Result& result);

// The view switches shared by export-csv and dump.
struct ViewOptions {
    bool overwrite = false;
    std::optional<std::filesystem::path> symbols;
    bool identifierDecimal = false;
    bool dataDecimal = false;
    bool relative = false;
    std::optional<ShowRawMode> showRaw;
    bool hideUndefined = false;
    std::optional<std::string> filter;
    bool invert = false;
};

// Declares the view switches in a group of their own; --symbols is declared by itself
// since import takes it too.
void DeclareSymbolsOption(OptionParser& syntax);
void DeclareViewSwitches(OptionParser& syntax);
// Which of them a command declared.
enum class ViewSwitchSet { None, Symbols, All };
// The switches a command line gave.
ViewOptions ViewOptionsFrom(const ParsedOptions& options, ViewSwitchSet declared);

class DocumentSession {
public:
    DocumentSession();
    ~DocumentSession();

    canrx::Document& Doc() { return *m_document; }
    SymbolDatabase& Symbols();

    // Reads a symbol file and switches decoding on; false (message printed) on failure.
    bool LoadSymbols(const std::filesystem::path& path);
    void SetDecoding(bool on);
    // Applies the switches (after the inputs were read).
    void ApplyView(const ViewOptions& options);
    // The cell format of the list the switches show.
    CellFormat Format() const;
    // How the inputs' warnings are reported, and how many telegrams an input may give
    // the document (the window's most by default); set before the inputs are added.
    void SetReporting(ReportingSwitches switches) { m_warnings = InputWarnings(switches); }
    void SetTelegramLimit(std::size_t limit) { m_keepAtMost = limit; }
    // Takes every telegram of the inputs, whatever their number, into the store as they
    // are read; `follow` runs after each piece entered it, while every row the store
    // dropped so far had been there at an earlier call (ShownRowFollower).
    void Stream(std::function<void()> follow) { m_follow = std::move(follow); }
    // Loads a document or imports a log (the channels chosen) into the document; `first`
    // starts a new document, later inputs add to it. False (message printed) when the
    // input cannot be read at all. What an input left out is printed as a warning, and
    // the rest is kept, as the window keeps it.
    bool AddInput(const std::filesystem::path& path, bool first, const LogChannelChoice& channels = {});
    const InputWarnings& Warnings() const { return m_warnings; }
    // Telegrams the logs added so far gave (a document loaded counts none).
    std::size_t Telegrams() const { return m_telegrams; }

private:
    std::unique_ptr<LocaleFormat> m_locale;
    SystemTimeZone m_timeZone;
    FixedSystemColours m_colours;
    std::unique_ptr<canrx::Document> m_document;
    InputWarnings m_warnings;
    std::size_t m_keepAtMost = TelegramStore::MaxTelegramLimit;
    std::function<void()> m_follow;
    std::size_t m_telegrams = 0;
};

// Reads the inputs (the symbol file loaded and the session's reporting set before) and
// writes the list the view shows as CSV to `output`, row by row as the store takes
// them, so that inputs of any length go out whole. The output takes its place only once
// everything was read and written, and under --strict only when nothing was damaged;
// an interruption leaves it as it was. The exit code.
int StreamCsvExport(DocumentSession& session, const std::vector<std::filesystem::path>& inputs,
                    const LogChannelChoice& channels, const ViewOptions& view, const std::filesystem::path& output,
                    const CsvLayout& layout = {});

// Hands on each row of the list a view shows once, while a session streams its inputs
// into a store that keeps only the newest rows: the scroll list stretch by stretch as
// pieces come, before the store drops them; the overwrite list as it stands at the end.
class ShownRowFollower {
public:
    // `hand` gets the rows first .. end - 1 of the shown list at the time of the call.
    ShownRowFollower(const TelegramStore& store, std::function<void(std::size_t first, std::size_t end)> hand)
        : m_store(store), m_hand(std::move(hand))
    {
    }
    void AfterPiece();
    void Finish();

private:
    const TelegramStore& m_store;
    std::function<void(std::size_t, std::size_t)> m_hand;
    uint64_t m_handed = 0;  // rows of the shown scroll list handed on, the dropped ones included
};

} // namespace canrx::cli
