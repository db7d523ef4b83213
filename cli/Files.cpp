// canrx-cli import IN... -o OUT.cmr [--symbols F.symx] [--channel N]
// canrx-cli export-csv IN -o OUT.csv [view switches] [--channel N]
// canrx-cli dump IN [view switches] [--channel N] (control characters in cells printed as \xNN)
// canrx-cli export-candump IN -o OUT.log [--channel N]
// Without --channel every channel of a log with several is taken.
// Inputs are read the way the window reads them; a missing, unreadable or malformed
// input prints the program's message, writes nothing and exits with 1. A candump log
// with bad lines is the exception, as in the window: its good lines are read, the bad
// ones named on standard error, the output written, and the exit code is 1.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/OptionValues.h"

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
};

// False (with the reason printed) on a usage error.
bool ParseFileArguments(const Arguments& arguments, bool viewSwitches, FileArguments& parsed)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-o") {
            if (i + 1 >= arguments.size()) {
                std::fprintf(stderr, "canrx-cli: -o needs a file\n");
                return false;
            }
            parsed.output = arguments[++i];
            continue;
        }
        if (argument == "--channel") {
            const auto channel = NumberOption(arguments, i, 1, UINT16_MAX, "a channel number from 1");
            if (!channel)
                return false;
            parsed.channels.channel = static_cast<uint16_t>(*channel);
            continue;
        }
        bool ok = true;
        const std::size_t before = i;
        if (ParseViewOption(arguments, i, parsed.view, ok)) {
            if (!ok)
                return false;
            if (!viewSwitches && arguments[before] != "--symbols") {
                std::fprintf(stderr, "canrx-cli: %s is not an option of this command\n", arguments[before].c_str());
                return false;
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-') {
            std::fprintf(stderr, "canrx-cli: unknown option '%s'\n", argument.c_str());
            return false;
        }
        parsed.inputs.emplace_back(argument);
    }
    if (parsed.inputs.empty()) {
        std::fprintf(stderr, "canrx-cli: no input file\n");
        return false;
    }
    return true;
}

bool ReadInputs(DocumentSession& session, const FileArguments& parsed)
{
    if (parsed.view.symbols && !session.LoadSymbols(*parsed.view.symbols))
        return false;
    for (std::size_t i = 0; i < parsed.inputs.size(); ++i) {
        if (!session.AddInput(parsed.inputs[i], i == 0, parsed.channels))
            return false;
    }
    return true;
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

// 0 when everything went well; 1 when it failed or lines of an input were left out.
int ExitCode(const DocumentSession& session, bool ok)
{
    return ok && !session.LeftOutLines() ? 0 : 1;
}

// One input read as the window reads it, written by `write` to the output (-o), which
// must not be the input.
int Export(const Arguments& arguments, bool viewSwitches, const char* usage,
           const std::function<Result(DocumentSession&, const FileArguments&)>& write)
{
    FileArguments parsed;
    if (!ParseFileArguments(arguments, viewSwitches, parsed))
        return 2;
    if (!parsed.output || parsed.inputs.size() != 1) {
        std::fprintf(stderr, "canrx-cli: %s\n", usage);
        return 2;
    }
    if (!OutputSparesInputs(parsed, false))
        return 1;
    DocumentSession session;
    if (!ReadInputs(session, parsed))
        return 1;
    return ExitCode(session, Reported(write(session, parsed)));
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

int Import(const Arguments& arguments)
{
    FileArguments parsed;
    if (!ParseFileArguments(arguments, false, parsed))
        return 2;
    if (!parsed.output) {
        std::fprintf(stderr, "canrx-cli: import needs -o OUT.cmr\n");
        return 2;
    }
    if (!OutputSparesInputs(parsed, true))
        return 1;
    DocumentSession session;
    if (!ReadInputs(session, parsed))
        return 1;
    return ExitCode(session, Reported(session.Doc().OnSaveDocument(*parsed.output)));
}

int ExportCsvCommand(const Arguments& arguments)
{
    return Export(arguments, true, "export-csv needs one input and -o OUT.csv",
                  [](DocumentSession& session, const FileArguments& parsed) {
                      session.ApplyView(parsed.view);
                      return session.Doc().ExportCsv(*parsed.output, session.Format());
                  });
}

int ExportCandumpCommand(const Arguments& arguments)
{
    return Export(arguments, false, "export-candump needs one input and -o OUT.log",
                  [](DocumentSession& session, const FileArguments& parsed) {
                      return session.Doc().ExportCandump(*parsed.output);
                  });
}

int Dump(const Arguments& arguments)
{
    FileArguments parsed;
    if (!ParseFileArguments(arguments, true, parsed))
        return 2;
    if (parsed.output || parsed.inputs.size() != 1) {
        std::fprintf(stderr, "canrx-cli: dump takes one input and writes to standard output\n");
        return 2;
    }
    DocumentSession session;
    if (!ReadInputs(session, parsed))
        return 1;
    session.ApplyView(parsed.view);
    const TelegramStore& store = session.Doc().Store();
    const CellFormat format = session.Format();
    const std::vector<CellColumn> columns = Columns(format.mode);
    std::string line;
    const int rows = store.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        line.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                line += '\t';
            // The ASCII column holds the data bytes as Latin-1 characters.
            const std::string cell = store.GetCellText(columns[c], row, format);
            AppendEscapingControlCharacters(line, columns[c] == CellColumn::Ascii ? Latin1ToUtf8(cell) : cell);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return ExitCode(session, std::fflush(stdout) == 0);
}

} // namespace canrx::cli
