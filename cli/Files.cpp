// canrx-cli import IN... -o OUT.cmr [--symbols F.symx] [--channel N]
// canrx-cli export-csv IN -o OUT.csv [view switches] [--channel N]
// canrx-cli dump IN [view switches] [--channel N] (control characters in cells printed as \xNN)
// canrx-cli export-candump IN -o OUT.log [--channel N]
// Without --channel every channel of a log with several is taken.
// Inputs are read the way the window reads them; an input that cannot be read at all
// prints the program's message, writes nothing and exits with 1. Damaged records are
// named on standard error and the rest is written (exit 0), or under --strict nothing is
// written (exit 1). import takes at most --limit telegrams of the inputs, as the window
// does, and says how many it left out.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/Interruption.h"

#include "platform/FileIo.h"
#include "platform/TextCodec.h"
#include "store/CellText.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace canrx::cli {

namespace {

struct FileArguments {
    std::vector<std::filesystem::path> inputs;
    std::optional<std::filesystem::path> output;
    ViewOptions view;
    LogChannelChoice channels;  // every channel without --channel
    ReportingSwitches reporting;
    std::size_t limit = TelegramStore::MaxTelegramLimit;
};

// What the command line of import, export-csv, export-candump and dump names.
// `writesFile`: the command declared -o; `takesLimit`: --limit.
FileArguments FileArgumentsFrom(const ParsedOptions& options, bool writesFile, ViewSwitchSet view,
                                bool takesLimit = false)
{
    FileArguments parsed;
    for (const std::string& input : options.Arguments())
        parsed.inputs.emplace_back(input);
    if (writesFile)
        parsed.output = options.Text("-o");
    parsed.view = ViewOptionsFrom(options, view);
    if (const auto channel = options.Whole("--channel"))
        parsed.channels.channel = static_cast<uint16_t>(*channel);
    parsed.reporting = ReportingSwitchesFrom(options);
    if (const auto limit = takesLimit ? options.Whole("--limit") : std::nullopt)
        parsed.limit = static_cast<std::size_t>(*limit);
    return parsed;
}

bool ReadInputs(DocumentSession& session, const FileArguments& parsed)
{
    session.SetReporting(parsed.reporting);
    session.SetTelegramLimit(parsed.limit);
    if (parsed.view.symbols && !session.LoadSymbols(*parsed.view.symbols))
        return false;
    for (std::size_t i = 0; i < parsed.inputs.size(); ++i) {
        if (!session.AddInput(parsed.inputs[i], i == 0, parsed.channels))
            return false;
    }
    return session.Warnings().MayWrite();
}

// An output that is one of the inputs, under any name or link, would be replaced by what
// was read from it. Only saving a document onto the document it was loaded from keeps
// what the input held, as the window's Save does.
bool OutputSparesInputs(const FileArguments& parsed, bool savesDocument)
{
    std::vector<std::filesystem::path> inputs = parsed.inputs;
    if (parsed.view.symbols)
        inputs.push_back(*parsed.view.symbols);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!IsSameFile(*parsed.output, inputs[i]))
            continue;
        // The parser made sure there is a first input; a document can only be that one.
        if (savesDocument && i == 0 && IsDocumentFile(inputs[0]))
            continue;
        std::fprintf(stderr, "canrx-cli: the output %s is the input %s; writing it would destroy the input\n",
                     parsed.output->c_str(), inputs[i].c_str());
        return false;
    }
    return true;
}

int ExitCode(bool ok)
{
    return ok ? ExitSuccess : ExitFailed;
}

// One input read as the window reads it, written by `write` to the output (-o), which
// must not be the input.
int Export(const ParsedOptions& options, ViewSwitchSet view,
           const std::function<Result(DocumentSession&, const FileArguments&)>& write)
{
    const FileArguments parsed = FileArgumentsFrom(options, true, view);
    if (!OutputSparesInputs(parsed, false))
        return 1;
    DocumentSession session;
    if (!ReadInputs(session, parsed))
        return 1;
    SetInterruptedOutput(*parsed.output);
    return ExitCode(Reported(write(session, parsed)));
}

std::vector<CellColumn> Columns(ViewMode mode)
{
    if (mode == ViewMode::Overwrite)
        return {CellColumn::Number, CellColumn::Time, CellColumn::Count, CellColumn::Type, CellColumn::IdOrName,
                CellColumn::Dlc, CellColumn::Data, CellColumn::Ascii};
    return {CellColumn::Number, CellColumn::Time, CellColumn::Type, CellColumn::IdOrName, CellColumn::Dlc,
            CellColumn::Data, CellColumn::Ascii};
}

} // namespace

void DeclareChannelOption(OptionParser& syntax)
{
    syntax.Whole("--channel", "N", 1, UINT16_MAX, "take only this channel of a log of several (default: every channel)")
        .Takes("a channel number from 1");
    DeclareReportingSwitches(syntax);
}

void DeclareLimitOption(OptionParser& syntax)
{
    syntax.Whole("--limit", "N", 1, TelegramStore::MaxTelegramLimit,
                 "keep at most N telegrams in the document, as the window's telegram limit does (default and most: "
                 "1000000); those left out are counted in a warning")
        .Takes("a number of telegrams from 1 to 1000000");
}

OptionParser ImportSyntax()
{
    OptionParser syntax("canrx-cli import", "import into a new document");
    syntax.Argument("IN", "a document (.cmr) or a log in any format canrx reads (trace, receive list, journal, "
                          "candump, ASC, BLF, text trace); later ones are added to the first")
        .Repeatable();
    syntax.Value("-o", "OUT.cmr", "the document to write").Required();
    DeclareSymbolsOption(syntax);
    DeclareChannelOption(syntax);
    DeclareLimitOption(syntax);
    return syntax;
}

int Import(const ParsedOptions& options)
{
    const FileArguments parsed = FileArgumentsFrom(options, true, ViewSwitchSet::Symbols, true);
    if (!OutputSparesInputs(parsed, true))
        return 1;
    DocumentSession session;
    if (!ReadInputs(session, parsed))
        return 1;
    SetInterruptedOutput(*parsed.output);
    return ExitCode(Reported(session.Doc().OnSaveDocument(*parsed.output)));
}

OptionParser ExportCsvSyntax()
{
    OptionParser syntax("canrx-cli export-csv", "export the list a view shows as CSV");
    syntax.Argument("IN", "the recording: a document or a log in any format canrx reads");
    syntax.Value("-o", "OUT.csv", "the CSV file to write").Required();
    syntax.Switch("--all-data-bytes", "a data column for every byte of a CAN FD frame (up to 64), not only the first 8");
    DeclareViewSwitches(syntax);
    DeclareChannelOption(syntax);
    return syntax;
}

int ExportCsvCommand(const ParsedOptions& options)
{
    const FileArguments parsed = FileArgumentsFrom(options, true, ViewSwitchSet::All);
    if (!OutputSparesInputs(parsed, false))
        return ExitFailed;
    DocumentSession session;
    session.SetReporting(parsed.reporting);
    if (parsed.view.symbols && !session.LoadSymbols(*parsed.view.symbols))
        return ExitFailed;
    return StreamCsvExport(session, parsed.inputs, parsed.channels, parsed.view, *parsed.output,
                           CsvLayout{.allDataBytes = options.Has("--all-data-bytes")});
}

OptionParser ExportCandumpSyntax()
{
    OptionParser syntax("canrx-cli export-candump", "export the telegrams and error frames as a candump log");
    syntax.Argument("IN", "the recording: a document or a log in any format canrx reads");
    syntax.Value("-o", "OUT.log", "the candump log to write").Required();
    DeclareChannelOption(syntax);
    return syntax;
}

int ExportCandumpCommand(const ParsedOptions& options)
{
    return Export(options, ViewSwitchSet::None, [](DocumentSession& session, const FileArguments& parsed) {
        return session.Doc().ExportCandump(*parsed.output);
    });
}

OptionParser DumpSyntax()
{
    OptionParser syntax("canrx-cli dump", "print the list a view shows, cells separated by TAB");
    syntax.Argument("IN", "the recording: a document or a log in any format canrx reads");
    DeclareViewSwitches(syntax);
    DeclareChannelOption(syntax);
    return syntax;
}

int Dump(const ParsedOptions& options)
{
    const FileArguments parsed = FileArgumentsFrom(options, false, ViewSwitchSet::All);
    DocumentSession session;
    const TelegramStore& store = session.Doc().Store();
    std::vector<CellColumn> columns;
    CellFormat format;
    std::string line;
    auto print = [&](std::size_t first, std::size_t end) {
        for (std::size_t row = first; row < end; ++row) {
            line.clear();
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (c)
                    line += '\t';
                // The ASCII column holds the data bytes as Latin-1 characters.
                const std::string cell = store.GetCellText(columns[c], static_cast<int>(row), format);
                AppendEscapingControlCharacters(line, columns[c] == CellColumn::Ascii ? Latin1ToUtf8(cell) : cell);
            }
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    };
    ShownRowFollower follower(store, print);
    if (parsed.reporting.strict) {
        // Nothing may be printed before every input proved sound: the list is held whole.
        if (!ReadInputs(session, parsed))
            return ExitFailed;
        session.ApplyView(parsed.view);
        format = session.Format();
        columns = Columns(format.mode);
    } else {
        session.SetReporting(parsed.reporting);
        if (parsed.view.symbols && !session.LoadSymbols(*parsed.view.symbols))
            return ExitFailed;
        session.ApplyView(parsed.view);
        format = session.Format();
        columns = Columns(format.mode);
        session.Stream([&] { follower.AfterPiece(); });
        for (std::size_t i = 0; i < parsed.inputs.size(); ++i)
            if (!session.AddInput(parsed.inputs[i], i == 0, parsed.channels))
                return ExitFailed;
    }
    follower.Finish();
    // Whether standard output took it all shows when the program closes it.
    return ExitSuccess;
}

} // namespace canrx::cli
