// Each file is generated here, then read from memory; the times are medians of passes.
//   20,000 signals      2,000 messages of 10 signals (both byte orders, multiplexing,
//                       value descriptions, comments, attributes): the parser alone
//   one name            1 MB: 20,000 messages, each with a signal COUNTER of its own
//                       length, and same-named signals in one message: the whole .symx
//                       conversion (renaming once took time quadratic in the count)
//   VAL_ lines          3.9 MB: 8 messages of 1,000 signals, a VAL_ line for each: the
//                       whole conversion (the look-up of each signal was linear)
//   attribute lines     100 MB of BA_ lines: the parser, and the peak resident memory
//                       (each skipped line was once a kept warning)

#include "cli/BenchDbcParse.h"

#include "cli/BenchTiming.h"
#include "cli/ProcessMemory.h"

#include "platform/Locale.h"
#include "symbols/DbcParser.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolDatabase.h"

#include <cstdio>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

// Builds a DBC text of `messages` messages with `signalsPerMessage` signals each; the BO_ blocks
// go into `text` and the comment, attribute and value lines into `trailer`, which is joined on at
// the end so that every BO_ block comes before them.
std::string SignalsDbc(int messages, int signalsPerMessage)
{
    std::string text = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tSG_MUL_VAL_\n\nBS_:\n\nBU_: A B\n\n";
    // The attribute is declared, with its default of 100, before any BA_ line sets it per message.
    std::string trailer = "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\nBA_DEF_DEF_ \"GenMsgCycleTime\" 100;\n";
    for (int m = 0; m < messages; ++m) {
        const std::string id = std::to_string(0x100 + m);
        // Every tenth message, starting with message 0, has signal 0 as its multiplexor and the
        // other signals in groups 0 to 3 by s % 4.
        const bool multiplexed = m % 10 == 0;
        text += "BO_ " + id + " Message" + std::to_string(m) + ": 8 A\n";
        for (int s = 0; s < signalsPerMessage; ++s) {
            const std::string name = "M" + std::to_string(m) + "_S" + std::to_string(s);
            text += " SG_ " + name;
            if (multiplexed)
                text += s == 0 ? " M" : " m" + std::to_string(s % 4);
            // Even signals are 6-bit unsigned Intel at bit s * 6, odd ones 12-bit signed Motorola
            // at (s % 7) * 8 + 3: for s = 4 that is 24|6@1+, for s = 3 it is 27|12@0-.
            text += s % 2 == 0 ? " : " + std::to_string(s * 6) + "|6@1+" : " : " + std::to_string((s % 7) * 8 + 3) + "|12@0-";
            text += " (0.25,-40) [-40|1000] \"km/h\" B\n";
            // Signals 0, 3, 6 and 9 get a value description: four in each message of ten.
            if (s % 3 == 0)
                trailer += "VAL_ " + id + " " + name + " 0 \"Off\" 1 \"On\" 2 \"Error\" ;\n";
        }
        text += "\n";
        trailer += "CM_ BO_ " + id + " \"Message " + std::to_string(m) + "\";\n";
        trailer += "CM_ SG_ " + id + " M" + std::to_string(m) + "_S1 \"Second signal\";\n";
        // Cycle times run 10, 20, ... 100 as m goes round each ten messages.
        trailer += "BA_ \"GenMsgCycleTime\" BO_ " + id + " " + std::to_string(10 * (m % 10 + 1)) + ";\n";
    }
    return text + trailer;
}

// Makes 20,000 messages with id m, each holding one COUNTER whose length m % 64 + 1 runs from 1 to
// 64 bits and whose offset is m, then message 30000 with 2,000 signals all named CHECKSUM: 20,001
// messages in all.
std::string OneNameDbc()
{
    std::string text = "BU_: A\n";
    for (int m = 0; m < 20000; ++m)
        text += "BO_ " + std::to_string(m) + " M" + std::to_string(m) + ": 8 A\n SG_ COUNTER : 0|"
              + std::to_string(m % 64 + 1) + "@1+ (1," + std::to_string(m) + ") [0|0] \"\" A\n";
    // And one message of many signals of one name.
    text += "BO_ 30000 Same: 8 A\n";
    for (int s = 0; s < 2000; ++s)
        text += " SG_ CHECKSUM : " + std::to_string(s % 56) + "|8@1+ (1,0) [0|0] \"\" A\n";
    return text;
}

// The eight messages reuse the names Signal0 to Signal999, so a VAL_ line names its signal only
// together with the message id; 8,000 VAL_ lines of 46 values each.
std::string ValueLinesDbc()
{
    std::string text = "BU_: A\n";
    std::string values;
    for (int m = 0; m < 8; ++m) {
        text += "BO_ " + std::to_string(m) + " M" + std::to_string(m) + ": 8 A\n";
        for (int s = 0; s < 1000; ++s) {
            const std::string name = "Signal" + std::to_string(s);
            text += " SG_ " + name + " : " + std::to_string(s % 56) + "|8@1+ (1,0) [0|0] \"\" A\n";
            values += "VAL_ " + std::to_string(m) + " " + name;
            for (int v = 0; v < 46; ++v)
                values += " " + std::to_string(v) + " \"V" + std::to_string(v) + "\"";
            values += " ;\n";
        }
    }
    return text + values;
}

// Makes one message with one signal S, then BA_ lines for S until the text reaches `bytes`; the
// BA_ lines add no signals, so a complete parse counts exactly one.
std::string AttributeLinesDbc(std::size_t bytes)
{
    std::string text = "BU_: A\nBO_ 100 M: 8 A\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" A\n"
                       "BA_DEF_ SG_ \"GenSigStartValue\" INT 0 255;\n";
    // Each line is shorter than 64 bytes, and the loop stops at the first line that reaches
    // `bytes`, so the text never outgrows this reservation and is never reallocated.
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += "BA_ \"GenSigStartValue\" SG_ 100 S " + std::to_string(i % 256) + ";\n";
    return text;
}

// Counts the signals of all messages of the parsed model, so the caller can see whether any were
// dropped.
std::size_t SignalCount(const dbc::DbcModel& model)
{
    std::size_t count = 0;
    for (const auto& message : model.messages)
        count += message.signals.size();
    return count;
}

// Shows the bytes in decimal megabytes and the nanoseconds in milliseconds.
void PrintFigure(const char* what, std::size_t bytes, double ns, const char* target)
{
    std::printf("  %-34s %6.1f MB %9.2f ms (%s)\n", what, static_cast<double>(bytes) / 1e6, ns / 1e6, target);
}

} // namespace

// Runs four measurements, each given a quarter of `seconds`, and returns false when a file reads
// short, with fewer signals or messages than were generated, or when a conversion fails.
bool BenchDbcParse(double seconds)
{
    bool complete = true;
    std::printf("bench dbc, parse:\n");

    const std::string generated = SignalsDbc(2000, 10);
    std::size_t signals = 0;
    const double generatedNs = NanosecondsPerPass(seconds / 4, [&] {
        dbc::Warnings warnings;
        signals = SignalCount(dbc::ParseDbc(generated, warnings));
    });
    complete = complete && signals == 20000;
    PrintFigure("parse 20,000 signals", generated.size(), generatedNs, "target <= 100 ms");

    const FixedLocaleFormat locale;
    // The database, side data and warnings are made anew in each pass, so every pass converts from
    // scratch.
    const auto convert = [&](const std::string& text, std::size_t& messages) {
        SymbolDatabase database(locale);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        // The conversion stands before `complete` so that a failure in an earlier measurement does
        // not skip it by short-circuit.
        complete = ConvertDbc(text, database, side, warnings).Ok() && complete;
        messages = database.Messages().size();
    };
    const std::string oneName = OneNameDbc();
    std::size_t messages = 0;
    const double oneNameNs = NanosecondsPerPass(seconds / 4, [&] { convert(oneName, messages); });
    // 20,000 COUNTER messages plus the one message of CHECKSUM signals.
    complete = complete && messages == 20001;
    PrintFigure("signals of one name, to .symx", oneName.size(), oneNameNs, "target <= 500 ms");

    const std::string valueLines = ValueLinesDbc();
    const double valueLinesNs = NanosecondsPerPass(seconds / 4, [&] { convert(valueLines, messages); });
    complete = complete && messages == 8;
    PrintFigure("VAL_ lines, to .symx", valueLines.size(), valueLinesNs, "target <= 500 ms");

    // The text is generated before the resident memory is read, so its 100 MB counts in
    // residentBefore and not in the figure printed above it.
    const std::string attributes = AttributeLinesDbc(100'000'000);
    const std::size_t residentBefore = ResidentKiB();
    // When the peak cannot be reset, the peak read below covers everything the process has held so
    // far, and the printed line says so.
    const bool peakReset = ResetPeakResident();
    std::size_t warningCount = 0;
    const double attributesNs = NanosecondsPerPass(seconds / 4, [&] {
        dbc::Warnings warnings;
        signals = SignalCount(dbc::ParseDbc(attributes, warnings));
        warningCount = warnings.size();
    });
    complete = complete && signals == 1;
    PrintFigure("attribute lines", attributes.size(), attributesNs, "target <= 500 ms");
    // The min keeps the unsigned subtraction from wrapping when the peak lies below the resident
    // size read earlier.
    std::printf("  %-34s %zu warnings; peak resident %.1f MB, %.1f MB above the text held before%s\n", "",
                warningCount, static_cast<double>(PeakResidentKiB()) / 1024,
                static_cast<double>(PeakResidentKiB() - std::min(PeakResidentKiB(), residentBefore)) / 1024,
                peakReset ? "" : " (peak not reset: the whole run's)");
    if (!complete)
        std::fprintf(stderr, "a generated DBC file did not read completely\n");
    return complete;
}

} // namespace canrx::cli
