// canrx-cli convert IN... -o OUT [--channel N]
// Converts logs: each input's format is told by its content, the output's by OUT's
// extension. A document (.cmr) and the view's CSV (.csv) are written as import and
// export-csv write them, through a document; every other output streams the inputs'
// records through the format table's writer, so a log of any size converts in bounded
// memory. A file no format takes, an output that is an input or an extension no format
// writes stops before anything is written; entries an input could not give are named
// on standard error, the rest written, and the exit code is 1.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"

#include "document/LogFormat.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace canrx::cli {

namespace {

// The options of convert, read apart from any other command's.
struct ConvertOptions {
    std::vector<std::filesystem::path> inputs;
    std::filesystem::path output;
    LogChannelChoice channels;
};

bool IsCsv(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// Through a document, as import and export-csv go.
int ConvertThroughDocument(const ConvertOptions& options, bool csv)
{
    DocumentSession session;
    for (std::size_t i = 0; i < options.inputs.size(); ++i)
        if (!session.AddInput(options.inputs[i], i == 0, options.channels))
            return ExitFailed;
    const Result written = csv ? session.Doc().ExportCsv(options.output, session.Format())
                               : session.Doc().OnSaveDocument(options.output);
    return Reported(written) && !session.LeftOutLines() ? ExitSuccess : ExitFailed;
}

// The records of one input into the writer; false when the input cannot be read at
// all. `leftOut` tells that part of it could not be given.
bool StreamInput(const std::filesystem::path& path, const LogChannelChoice& channels, const TimeZoneInfo& zone,
                 LogWriter& writer, bool& leftOut)
{
    Result why;
    const LogFormat* format = DetectLogFormat(path, why);
    std::unique_ptr<LogReader> reader = format ? OpenLogReader(*format, path, zone, why) : nullptr;
    if (!reader)
        return Reported(why);
    std::vector<LogRecord> piece;
    std::vector<LogRecord> taken;
    std::size_t count = 0;
    bool more = true;
    while (more) {
        piece.clear();
        more = reader->Read(piece, 4096);
        taken.clear();
        std::copy_if(piece.begin(), piece.end(), std::back_inserter(taken),
                     [&](const LogRecord& record) { return channels.Takes(record.channel); });
        count += taken.size();
        if (const Result written = writer.Write(taken); !written)
            return Reported(written);
    }
    if (const Result failure = reader->Failure(); !failure) {
        Reported(failure);
        leftOut = true;
    }
    if (const std::string skipped = reader->SkippedText(format->name); !skipped.empty()) {
        std::fprintf(stderr, "canrx-cli: %s: %s\n", path.c_str(), skipped.c_str());
        leftOut = true;
    }
    if (count == 0) {
        if (channels.channel)
            std::fprintf(stderr, "canrx-cli: %s holds no telegram on channel %u\n", path.c_str(),
                         unsigned(*channels.channel));
        else
            std::fprintf(stderr, "canrx-cli: %s holds no telegram\n", path.c_str());
        return false;
    }
    return true;
}

int ConvertByWriter(const ConvertOptions& options, const LogFormat& format)
{
    Result opened;
    std::unique_ptr<LogWriter> writer = format.openWriter(options.output, opened);
    if (!writer) {
        Reported(opened);
        return ExitFailed;
    }
    const SystemTimeZone zone;
    bool leftOut = false;
    // An input that cannot be read leaves the output as it was: the writer is never
    // finished, and its temporary file goes with it.
    for (const std::filesystem::path& input : options.inputs)
        if (!StreamInput(input, options.channels, zone, *writer, leftOut))
            return ExitFailed;
    if (!Reported(writer->Finish()))
        return ExitFailed;
    if (writer->LeftOutCount() > 0)
        std::fprintf(stderr, "canrx-cli: %zu records have no form in the %.*s log and were left out\n",
                     writer->LeftOutCount(), int(format.name.size()), format.name.data());
    return leftOut ? ExitFailed : ExitSuccess;
}

} // namespace

OptionParser ConvertSyntax()
{
    OptionParser syntax("canrx-cli convert", "convert logs; the output's format comes from its extension");
    syntax.Argument("IN", "a document or a log in any format canrx reads, told by its content").Repeatable();
    syntax.Value("-o", "OUT", "the file to write: .cmr, .csv, .log (candump), .asc or .blf").Required();
    syntax.Whole("--channel", "N", 1, UINT16_MAX, "take only this channel (default: every channel)")
        .Takes("a channel number from 1");
    return syntax;
}

int Convert(const ParsedOptions& parsed)
{
    ConvertOptions options;
    for (const std::string& input : parsed.Arguments())
        options.inputs.emplace_back(input);
    options.output = parsed.Text("-o").value_or("");
    if (const auto channel = parsed.Whole("--channel"))
        options.channels.channel = static_cast<uint16_t>(*channel);
    const bool csv = IsCsv(options.output);
    const LogFormat* format = csv ? nullptr : LogFormatForExtension(options.output);
    if (!csv && !format) {
        std::fprintf(stderr, "canrx-cli: no format writes '%s' files; the output's extension names the format\n",
                     options.output.extension().c_str());
        return ExitUsage;
    }
    for (const std::filesystem::path& input : options.inputs)
        if (IsSameFile(options.output, input)) {
            std::fprintf(stderr, "canrx-cli: the output %s is the input %s; writing it would destroy the input\n",
                         options.output.c_str(), input.c_str());
            return ExitFailed;
        }
    if (csv || format->isDocument)
        return ConvertThroughDocument(options, csv);
    return ConvertByWriter(options, *format);
}

} // namespace canrx::cli
