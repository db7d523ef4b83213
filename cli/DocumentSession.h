#pragma once
// A document as canrx-cli uses it: the window's document class on in-memory settings,
// with the view switches of the command line, messages on standard error, and inputs
// taken the same way the window takes them (a document loaded, any log the format table
// reads imported, its records through the link's pending queue into the store).

#include "cli/Commands.h"
#include "document/Document.h"
#include "platform/Locale.h"
#include "platform/Result.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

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
    // Loads a document or imports a log (the channels chosen) into the document; `first`
    // starts a new document, later inputs add to it. False (message printed) on
    // failure. A log with entries left out, or one that could be read only in part, is
    // a success with what could be read: the message names what was left out and
    // LeftOutLines() says so.
    bool AddInput(const std::filesystem::path& path, bool first, const LogChannelChoice& channels = {});
    bool LeftOutLines() const { return m_leftOutLines; }

private:
    std::unique_ptr<LocaleFormat> m_locale;
    SystemTimeZone m_timeZone;
    FixedSystemColours m_colours;
    std::unique_ptr<canrx::Document> m_document;
    bool m_leftOutLines = false;
};

} // namespace canrx::cli
