// canrx-cli export-signals IN... --symbols [N:]FILE... -o OUT.mf4|OUT.csv
// canrx-cli export-signals IN... --symbols [N:]FILE... --to mf4|csv -o OUTDIR
// Decoded signals out of a recording: every signal of the symbol files (or those
// --signals names) as signal-level MF4 or as wide CSV, read from logs of any format
// merged by time and streamed, so inputs of any length go out whole in bounded memory.
// The symbol files decode as the window's list of files does: in the order given, each
// for every channel or, written N:FILE, for channel N only.

#include "cli/Commands.h"
#include "cli/ConvertFiles.h"
#include "cli/DocumentSession.h"
#include "cli/Interruption.h"
#include "cli/LogTelegrams.h"
#include "cli/SignalExportFiles.h"
#include "document/SignalFile.h"
#include "platform/FileIo.h"
#include "platform/QtPlatform.h"
#include "platform/StringTable.h"
#include "symbols/SymbolDatabaseSet.h"
#include "symbols/SymbolFileKinds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace canrx::cli {

namespace {

// These are the two --to values that mean a batch format rather than an end time.
bool IsFormatName(const std::string& text)
{
    return text == "mf4" || text == "csv";
}

// The whole text has to be a number: "12s" fails because parsing stops before the s. !(value >= 0)
// also turns away negative values and NaN.
std::optional<double> Seconds(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !(value >= 0))
        return std::nullopt;
    return value;
}

// "3:powertrain.dbc" is powertrain.dbc for channel 3 alone; a name without a channel
// number in front decodes every channel.
SymbolDatabaseLayer LayerOf(const std::string& given)
{
    // A channel prefix is one or two digits before the colon and lies in 1..15. Example: "3:a.dbc"
    // gives channel 3 and a.dbc. "16:a.dbc", "0:a.dbc" and "C:a.dbc" fail the checks, so the whole
    // text stays the file name and decodes every channel.
    SymbolDatabaseLayer layer;
    layer.fileName = given;
    const auto colon = given.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2)
        return layer;
    unsigned channel = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + colon, channel);
    if (error != std::errc() || end != given.data() + colon || channel < 1 || channel > 15)
        return layer;
    layer.channel = static_cast<uint8_t>(channel);
    layer.fileName = given.substr(colon + 1);
    return layer;
}

} // namespace

// Each file gets a database of its own, kept in the order given. The first file that fails to read
// stops the rest and yields nullopt; warnings are printed with the file's name.
std::optional<SymbolDatabaseSet> ReadSymbolFiles(const std::vector<std::string>& given, const LocaleFormat& locale)
{
    std::vector<SymbolDatabaseLayer> layers;
    for (const std::string& text : given) {
        SymbolDatabaseLayer layer = LayerOf(text);
        layer.database = std::make_shared<SymbolDatabase>(locale);
        SymbolFileSideData sideData;
        std::vector<std::string> warnings;
        if (const Result read = ReadAnySymbolFile(layer.fileName, *layer.database, sideData, nullptr, &warnings);
            !read) {
            std::fprintf(stderr, "canrx-cli: %s\n%s\n", LoadString(IDS_SYMBOL_READ_FAILED).toStdString().c_str(),
                         read.Message().c_str());
            return std::nullopt;
        }
        for (const std::string& warning : warnings)
            std::fprintf(stderr, "canrx-cli: %s: %s\n", layer.fileName.c_str(), warning.c_str());
        layers.push_back(std::move(layer));
    }
    return SymbolDatabaseSet(std::move(layers));
}

// Any failure returns with written false. The telegram count taken so far is kept for the batch
// summary.
ConvertedFile ExportSignalFile(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& output,
                               const SignalExtractor& extractor, const SignalOptions& options,
                               const LocaleFormat& locale)
{
    ConvertedFile done;
    // This check comes before the inputs are opened or the output is created.
    for (const std::filesystem::path& input : inputs)
        if (IsSameFile(output, input)) {
            std::fprintf(stderr, "canrx-cli: the output %s is the input %s; writing it would destroy the input\n",
                         output.c_str(), input.c_str());
            return done;
        }
    LogTelegrams telegrams;
    if (!telegrams.Open(inputs, options.reporting))
        return done;
    // The output is named before the writer makes it, so that an interruption can remove it.
    SetInterruptedOutput(output);
    Result opened;
    const SystemTimeZone zone;
    const SignalFileOptions fileOptions{{&locale, &zone, options.relative, options.rasterMicros}, options.compress};
    std::unique_ptr<SignalOutput> writer = OpenSignalFile(output, extractor.Signals(), fileOptions, opened);
    if (!writer) {
        Reported(opened);
        return done;
    }
    // Telegrams of other channels are read and skipped, so the extractor sees only the chosen
    // channel.
    const auto next = [&](ListEntry& telegram) {
        while (telegrams.Next(telegram))
            if (!options.channel || telegram.channel == *options.channel)
                return true;
        return false;
    };
    const SignalExportOutcome outcome = ExportSignals(next, extractor, *writer, options.span);
    done.telegrams = outcome.telegrams;
    // The checks run in order and stop at the first failure: the export's result, then the
    // reader's Finish, then the writer's Finish. The interruption output is cleared only when all
    // of them succeed.
    if (!Reported(outcome.result) || !telegrams.Finish() || !Reported(writer->Finish()))
        return done;
    SetInterruptedOutput({});
    if (options.reporting.verbose)
        std::fprintf(stderr, "canrx-cli: %s: telegrams read: %llu, with chosen signals: %llu\n", output.c_str(),
                     static_cast<unsigned long long>(outcome.telegrams),
                     static_cast<unsigned long long>(outcome.carrying));
    done.written = true;
    return done;
}

OptionParser ExportSignalsSyntax()
{
    OptionParser syntax("canrx-cli export-signals",
                        "decoded signals as signal-level MF4 or wide CSV; the output's format comes from its extension");
    syntax.Argument("IN", "a log in any format canrx reads, told by its content; several are merged by time; with "
                          "--to also a folder, whose files are each exported")
        .Repeatable();
    syntax.Value("--symbols", "[N:]FILE", "a symbol file (.symx or .dbc) that decodes every channel, or with N: only "
                                          "channel N; several decode in the order given, as in the window")
        .Repeatable()
        .Required();
    syntax.Value("-o", "OUT", "the file to write, .mf4 or .csv; with --to mf4|csv the folder to write into").Required();
    syntax.Value("--signals", "PATTERN", "only signals whose name, message name or Message.Signal matches; * and ? "
                                         "as wildcards (default: every signal)")
        .Repeatable();
    syntax.Whole("--channel", "N", 1, UINT16_MAX, "take only this channel (default: every channel)")
        .Takes("a channel number from 1");
    syntax.Number("--from", "T", 0, 1e12, "begin T seconds after the recording's first telegram")
        .Takes("a number of seconds, 0 or more");
    // One option serves two uses: the validator takes a batch format name or a number of seconds.
    syntax.Value("--to", "T|FORMAT", "end T seconds after the recording's first telegram; or, mf4 or csv, export each "
                                     "input into the folder OUT under its own name")
        .Takes("a number of seconds, or mf4 or csv")
        .Accepts([](const std::string& value) { return IsFormatName(value) || Seconds(value).has_value(); });
    syntax.Number("--raster", "S", 1e-6, 1e9, "CSV: a row every S seconds holding each signal's last value "
                                              "(default: a row per telegram carrying a chosen signal)")
        .Takes("a number of seconds, at least 0.000001");
    syntax.Switch("--relative", "CSV: the time in seconds from the recording's first telegram (default: local date "
                                "and time)");
    syntax.Value("--separator", "C", "CSV: the decimal separator of the values (default: the desktop's)")
        .Takes("one character other than ;")
        .Accepts([](const std::string& value) { return value.size() == 1 && value != ";"; });
    syntax.Switch("--compress", "MF4: the data deflated in DZ blocks (default: plain DT blocks)");
    DeclareReportingSwitches(syntax);
    syntax.Epilogue("MF4: a channel group per message and bus channel (per multiplexor value, per J1939 sender), "
                    "raw values with their conversion, units, comments and value texts. CSV: a column per signal, "
                    "\"Message.Signal [unit]\", each holding its last value; value texts as text. Exit status: 0 "
                    "when written, 1 when an input, a symbol file or the output failed, 2 for a usage error.");
    return syntax;
}

int ExportSignalsCommand(const ParsedOptions& parsed)
{
    SignalOptions options;
    options.patterns = parsed.All("--signals");
    if (const auto channel = parsed.Whole("--channel"))
        options.channel = static_cast<uint16_t>(*channel);
    options.span.from = parsed.Number("--from");
    const std::optional<std::string> to = parsed.Text("--to");
    // --to mf4 or --to csv selects the batch. Any other value is an end time, set only outside a
    // batch.
    const std::optional<std::string> batch = to && IsFormatName(*to) ? to : std::nullopt;
    if (to && !batch)
        options.span.to = Seconds(*to);
    // Seconds become whole microseconds, rounded, and never less than 1. Example: 0.25 gives
    // 250000, and 0.0000015 gives 2.
    if (const auto raster = parsed.Number("--raster"))
        options.rasterMicros = std::max<uint64_t>(1, static_cast<uint64_t>(*raster * 1e6 + 0.5));
    options.relative = parsed.Has("--relative");
    options.compress = parsed.Has("--compress");
    options.reporting = ReportingSwitchesFrom(parsed);
    const std::filesystem::path output = *parsed.Text("-o");
    std::vector<std::filesystem::path> inputs(parsed.Arguments().begin(), parsed.Arguments().end());

    // In a batch, the format comes from --to; otherwise it comes from the output file's extension.
    const std::string extension = batch ? "." + *batch : LowerExtension(output);
    if (extension != ".mf4" && extension != ".csv") {
        std::fprintf(stderr, "canrx-cli: signals are written as .mf4 or .csv; the output's extension names the "
                             "format\n");
        return ExitUsage;
    }
    if (options.compress && extension != ".mf4") {
        std::fprintf(stderr, "canrx-cli: --compress is for .mf4 outputs\n");
        return ExitUsage;
    }
    // rasterMicros counts as given only when it holds a value.
    if ((options.rasterMicros || options.relative || parsed.Text("--separator")) && extension != ".csv") {
        std::fprintf(stderr, "canrx-cli: --raster, --relative and --separator are for .csv outputs\n");
        return ExitUsage;
    }
    // The order is checked only when both bounds were given.
    if (options.span.from && options.span.to && *options.span.to < *options.span.from) {
        std::fprintf(stderr, "canrx-cli: --to %g lies before --from %g\n", *options.span.to, *options.span.from);
        return ExitUsage;
    }

    const auto separatorText = parsed.Text("--separator");
    const SystemLocaleFormat systemLocale;
    // The fixed locale is built in every case but used only when --separator was given; otherwise
    // the desktop's locale formats the values.
    const FixedLocaleFormat fixedLocale(separatorText ? (*separatorText)[0] : ',');
    const LocaleFormat& locale = separatorText ? static_cast<const LocaleFormat&>(fixedLocale) : systemLocale;
    const std::optional<SymbolDatabaseSet> databases = ReadSymbolFiles(parsed.All("--symbols"), locale);
    if (!databases)
        return ExitFailed;
    // An empty choice is a usage error, since there is nothing to write.
    std::vector<ExportedSignal> chosen = ChooseSignals(*databases, options.patterns);
    if (chosen.empty()) {
        std::fprintf(stderr, options.patterns.empty() ? "canrx-cli: the symbol files define no signal\n"
                                                      : "canrx-cli: --signals matches no signal of the symbol files\n");
        return ExitUsage;
    }
    const SignalExtractor extractor(*databases, std::move(chosen));
    // One extractor serves every file of the batch, and each input is written under its own name.
    if (batch)
        return EachIntoFolder(inputs, output, extension,
                              [&](const std::filesystem::path& input, const std::filesystem::path& into) {
                                  return ExportSignalFile({input}, into, extractor, options, locale);
                              });
    std::error_code ignored;
    // Outside a batch, -o has to name a file. A folder there is a usage error that points to --to.
    if (std::filesystem::is_directory(output, ignored)) {
        std::fprintf(stderr, "canrx-cli: %s is a folder: --to mf4|csv exports each input into it\n", output.c_str());
        return ExitUsage;
    }
    return ExportSignalFile(inputs, output, extractor, options, locale).written ? ExitSuccess : ExitFailed;
}

} // namespace canrx::cli
