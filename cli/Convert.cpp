// canrx-cli convert IN... -o OUT [--channel N] [--compress]
// canrx-cli convert IN... --to asc|blf|mf4|log|csv|cmr -o OUTDIR
// Converts logs: each input's format is told by its content, the output's by OUT's
// extension. Several inputs into one output are merged by time. Logs stream from the
// readers into the format table's writer and the view's CSV streams row by row, so
// inputs of any length convert whole in bounded memory; a document (.cmr) is written as
// import writes it and keeps at most --limit telegrams, the window's limit. A file no
// format takes, an output that is an input or an extension no format writes stops
// before anything is written. Damaged records are named on standard error and the rest
// is written; under --strict nothing is.

#include "cli/Commands.h"
#include "cli/ConvertFiles.h"
#include "cli/DocumentSession.h"
#include "cli/Interruption.h"

#include "document/LogMerge.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace canrx::cli {

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

namespace {

bool IsCsv(const std::filesystem::path& path)
{
    return LowerExtension(path) == ".csv";
}

// Through a document, as import writes it.
ConvertedFile ConvertThroughDocument(const std::vector<std::filesystem::path>& inputs,
                                     const std::filesystem::path& output, const ConvertOptions& options)
{
    ConvertedFile done;
    DocumentSession session;
    session.SetReporting(options.reporting);
    session.SetTelegramLimit(options.limit);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!session.AddInput(inputs[i], i == 0, options.channels))
            return done;
    done.telegrams = session.Telegrams();
    done.warnings = session.Warnings().Count();
    if (!session.Warnings().MayWrite())
        return done;
    SetInterruptedOutput(output);
    done.written = Reported(session.Doc().OnSaveDocument(output));
    SetInterruptedOutput({});
    return done;
}

ConvertedFile ConvertToCsv(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                           const ConvertOptions& options)
{
    ConvertedFile done;
    DocumentSession session;
    session.SetReporting(options.reporting);
    done.written = StreamCsvExport(session, inputs, options.channels, ViewOptions{}, output) == ExitSuccess;
    done.telegrams = session.Telegrams();
    done.warnings = session.Warnings().Count();
    return done;
}

// The inputs merged by time into the writer. An input that cannot be read at all leaves
// the output as it was: the writer is never finished, and its temporary file goes.
ConvertedFile ConvertByWriter(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                              const LogFormat& format, const ConvertOptions& options)
{
    ConvertedFile done;
    const SystemTimeZone zone;
    std::vector<std::unique_ptr<LogReader>> readers;
    std::vector<const LogFormat*> formats;
    for (const std::filesystem::path& path : inputs) {
        Result why;
        const LogFormat* inputFormat = DetectLogFormat(path, why);
        std::unique_ptr<LogReader> reader = inputFormat ? OpenLogReader(*inputFormat, path, zone, why) : nullptr;
        if (!reader) {
            Reported(why);
            return done;
        }
        readers.push_back(std::move(reader));
        formats.push_back(inputFormat);
    }
    // Named before the writer makes its temporary file, which an interruption removes.
    SetInterruptedOutput(output);
    Result opened;
    std::unique_ptr<LogWriter> writer =
        options.compress ? format.openCompressedWriter(output, opened) : format.openWriter(output, opened);
    if (!writer) {
        Reported(opened);
        return done;
    }
    LogMerge merge(std::move(readers));
    std::vector<LogRecord> piece;
    std::vector<LogRecord> taken;
    bool more = true;
    while (more) {
        piece.clear();
        more = merge.Read(piece, 4096);
        taken.clear();
        std::copy_if(piece.begin(), piece.end(), std::back_inserter(taken),
                     [&](const LogRecord& record) { return options.channels.Takes(record.channel); });
        done.telegrams += taken.size();
        if (const Result written = writer->Write(taken); !written) {
            Reported(written);
            return done;
        }
    }
    InputWarnings warnings(options.reporting);
    std::size_t records = 0;
    for (std::size_t i = 0; i < merge.InputCount(); ++i) {
        const LogReader& reader = merge.Input(i);
        records += reader.Report().recordCount;
        if (const Result failure = reader.Failure(); !failure) {
            // A file that gave nothing before it could not be read was not read at all.
            if (merge.RecordsOf(i) == 0) {
                Reported(failure);
                return done;
            }
            warnings.Warn(failure.Message());
        }
        if (const std::string skipped = reader.SkippedText(formats[i]->name); !skipped.empty())
            warnings.Warn(inputs[i].string() + ": " + skipped);
        warnings.Passed(reader.Report().PassedReport(formats[i]->name));
    }
    done.warnings = warnings.Count();
    if (done.telegrams == 0 && options.channels.channel && records > 0) {
        std::string named;
        for (const std::filesystem::path& input : inputs)
            named += (named.empty() ? "" : ", ") + input.string();
        std::fprintf(stderr, "canrx-cli: %s holds no telegram on channel %u\n", named.c_str(),
                     unsigned(*options.channels.channel));
        return done;
    }
    if (!warnings.MayWrite())
        return done;
    if (!Reported(writer->Finish()))
        return done;
    SetInterruptedOutput({});
    if (const std::size_t leftOut = writer->LeftOutCount(); leftOut == 1)
        std::fprintf(stderr, "canrx-cli: 1 record has no form in the %.*s log and was left out\n",
                     int(format.name.size()), format.name.data());
    else if (leftOut > 1)
        std::fprintf(stderr, "canrx-cli: %zu records have no form in the %.*s log and were left out\n", leftOut,
                     int(format.name.size()), format.name.data());
    if (const std::string changed = writer->ChangedText(); !changed.empty())
        std::fprintf(stderr, "canrx-cli: %s: %s\n", output.string().c_str(), changed.c_str());
    done.written = true;
    return done;
}

} // namespace

bool OutputKnown(const std::filesystem::path& output, bool compress)
{
    const LogFormat* format = LogFormatForExtension(output);
    if (!IsCsv(output) && !format) {
        std::fprintf(stderr, "canrx-cli: no format writes '%s' files; the output's extension names the format\n",
                     output.extension().c_str());
        return false;
    }
    if (compress && (!format || !format->openCompressedWriter)) {
        std::fprintf(stderr, "canrx-cli: --compress: '%s' files are written in one form only; only .mf4 files are "
                             "written compressed or not\n",
                     output.extension().c_str());
        return false;
    }
    return true;
}

ConvertedFile ConvertInto(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                          const ConvertOptions& options)
{
    for (const std::filesystem::path& input : inputs)
        if (IsSameFile(output, input)) {
            std::fprintf(stderr, "canrx-cli: the output %s is the input %s; writing it would destroy the input\n",
                         output.c_str(), input.c_str());
            return {};
        }
    if (IsCsv(output))
        return ConvertToCsv(inputs, output, options);
    const LogFormat* format = LogFormatForExtension(output);
    if (format->isDocument)
        return ConvertThroughDocument(inputs, output, options);
    return ConvertByWriter(inputs, output, *format, options);
}

OptionParser ConvertSyntax()
{
    OptionParser syntax("canrx-cli convert", "convert logs; the output's format comes from its extension");
    syntax.Argument("IN", "a document or a log in any format canrx reads, told by its content; with --to also a "
                          "folder, whose files are each converted")
        .Repeatable();
    syntax.Value("-o", "OUT", "the file to write: .cmr, .csv, .log (candump), .asc, .blf or .mf4; several inputs are "
                              "merged by time. With --to the folder the files are written into")
        .Required();
    syntax.Choice("--to", {"asc", "blf", "mf4", "log", "csv", "cmr"},
                  "convert each input into the folder OUT, under its own name with this extension");
    syntax.Whole("--channel", "N", 1, UINT16_MAX, "take only this channel (default: every channel)")
        .Takes("a channel number from 1");
    syntax.Whole("--limit", "N", 1, TelegramStore::MaxTelegramLimit,
                 "a .cmr keeps at most N telegrams, as the window's telegram limit does (default and most: 1000000); "
                 "those left out are counted in a warning")
        .Takes("a number of telegrams from 1 to 1000000");
    syntax.Switch("--compress", "an .mf4 file's data deflated in DZ blocks (default: plain DT blocks, which every "
                                "reader takes)");
    DeclareReportingSwitches(syntax);
    return syntax;
}

int Convert(const ParsedOptions& parsed)
{
    ConvertOptions options;
    for (const std::string& input : parsed.Arguments())
        options.inputs.emplace_back(input);
    options.output = parsed.Text("-o").value_or("");
    options.to = parsed.Text("--to");
    if (const auto channel = parsed.Whole("--channel"))
        options.channels.channel = static_cast<uint16_t>(*channel);
    options.reporting = ReportingSwitchesFrom(parsed);
    options.limit = static_cast<std::size_t>(parsed.Whole("--limit").value_or(TelegramStore::MaxTelegramLimit));
    options.compress = parsed.Has("--compress");
    if (options.to)
        return ConvertBatch(options);
    std::error_code ignored;
    if (std::filesystem::is_directory(options.output, ignored)) {
        std::fprintf(stderr, "canrx-cli: %s is a folder: --to names the format of the files written into it\n",
                     options.output.c_str());
        return ExitUsage;
    }
    if (!OutputKnown(options.output, options.compress))
        return ExitUsage;
    return ConvertInto(options.inputs, options.output, options).written ? ExitSuccess : ExitFailed;
}

} // namespace canrx::cli
