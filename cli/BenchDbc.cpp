// canrx-cli bench dbc [--seconds S]
// Measures converting a generated DBC file of 500 messages with 10 signals each (both
// byte orders, signed and unsigned, floats, one multiplexed message in ten, value
// tables, comments and attributes) into a symbol file: the conversion in memory, and
// the whole way from the DBC file to the written symbol file. Then the parse figures
// (BenchDbcParse), loading a generated DBC file of 600 messages and 6,000 signals into
// the database as the window reads it, and the decoding cost per signal under the DBC
// rule beside the .symx rule's; and, first, the files of unusual shape (BenchDbcShapes).

#include "cli/BenchDbcParse.h"
#include "cli/BenchTiming.h"
#include "cli/Commands.h"
#include "cli/DecodeSpeed.h"
#include "cli/DocumentSession.h"
#include "cli/ScratchFolder.h"

#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "symbols/DbcDatabaseBuilder.h"
#include "symbols/DbcParser.h"
#include "symbols/DbcToSymx.h"
#include "symbols/SymbolFileKinds.h"
#include "symbols/SymbolDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace canrx::cli {

namespace {

constexpr int MessageCount = 500;
constexpr int SignalsPerMessage = 10;

std::string SignalLine(int m, int s, bool multiplexed)
{
    std::string line = " SG_ ";
    line += s == 9 ? std::string("Checksum") : "M" + std::to_string(m) + "_S" + std::to_string(s);
    if (multiplexed)
        line += s == 0 ? " M" : " m" + std::to_string(s % 3);
    line += " : ";
    if (s == 9)
        return line + "63|8@0+ (1,0) [0|0] \"\" ECU2\n";
    if (s == 4 && m % 10 == 1)  // a float (SIG_VALTYPE_ below)
        return line + "32|32@1- (1,0) [0|0] \"bar\" ECU2\n";
    if (s % 2 == 0)  // Intel, 6 bits
        line += std::to_string(s * 6) + "|6@1" + (s % 4 == 0 ? "-" : "+");
    else             // Motorola, 16 bits ending at bit 0 of the next byte
        line += std::to_string((s % 7) * 8 + 7) + "|16@0+";
    line += s % 3 == 0 ? " (0.1,-5) [-5|1000] \"km/h\" ECU2\n" : " (1,0) [0|0] \"\" ECU2,ECU3\n";
    return line;
}

std::string GeneratedDbc()
{
    std::string text = "VERSION \"\"\n\nNS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\tSIG_VALTYPE_\n\n"
                       "BS_:\n\nBU_: ECU1 ECU2 ECU3\n"
                       "VAL_TABLE_ Levels 3 \"High\" 2 \"Mid\" 1 \"Low\" 0 \"Off\" ;\n\n";
    std::vector<uint32_t> ids;
    for (int m = 0; m < MessageCount; ++m) {
        const uint32_t id = m % 5 == 4 ? 0x80000000u | (0x18FF0000u + static_cast<uint32_t>(m))
                                       : 0x100u + static_cast<uint32_t>(m);
        ids.push_back(id);
        text += "BO_ " + std::to_string(id) + " Message" + std::to_string(m) + ": 8 ECU1\n";
        for (int s = 0; s < SignalsPerMessage; ++s)
            text += SignalLine(m, s, m % 10 == 0);
        text += "\n";
    }
    text += "CM_ \"Generated for canrx-cli bench dbc\";\n";
    text += "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int m = 0; m < MessageCount; ++m) {
        const std::string id = std::to_string(ids[static_cast<std::size_t>(m)]);
        text += "CM_ BO_ " + id + " \"Message number " + std::to_string(m) + "\";\n";
        text += "CM_ SG_ " + id + " M" + std::to_string(m) + "_S1 \"Second signal\nof two lines\";\n";
        text += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 100;\n";
        text += "VAL_ " + id + " M" + std::to_string(m) + "_S2 3 \"High\" 2 \"Mid\" 1 \"Low\" 0 \"Off\" ;\n";
        text += "VAL_ " + id + " M" + std::to_string(m) + "_S5 1 \"On\" 0 \"Off\" ;\n";
    }
    for (int m = 1; m < MessageCount; m += 10)
        text += "SIG_VALTYPE_ " + std::to_string(ids[static_cast<std::size_t>(m)]) + " M" + std::to_string(m)
              + "_S4 : 1;\n";
    return text;
}

// A DBC file of 600 messages with 10 signals each for loading into the database: every
// fourth message a 64-byte FD frame with signals up to its last byte, Intel and Motorola
// signals at odd bit positions, every tenth message extended-multiplexed, COUNTER in
// every message, value texts, comments and cycle times.
constexpr int LoadMessages = 600;
constexpr int LoadSignalsPerMessage = 10;

std::string LoadSignalLine(int m, int s, bool fd)
{
    const std::string name = s == 9 ? std::string("COUNTER") : "L" + std::to_string(m) + "_S" + std::to_string(s);
    std::string mux;
    if (m % 10 == 0 && s < 9)
        mux = s == 0 ? " M" : s == 1 ? " m1M" : " m" + std::to_string(s % 4);
    const int stride = fd ? 56 : 6;
    const int start = s == 9 ? (fd ? 500 : 60) : s * stride + (s % 2 == 0 ? 1 : 5);
    const int length = s == 9 ? 4 : fd ? 13 : 6;
    return " SG_ " + name + mux + " : " + std::to_string(start) + "|" + std::to_string(length)
         + (s % 2 == 0 ? "@1" : "@0") + (s % 3 == 1 ? "-" : "+") + " (0.0625,-3) [-3|100] \"1/min\" Gateway\n";
}

std::string LoadBenchDbc()
{
    std::string text = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Ecu Gateway\n\n";
    std::string tail = "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\n";
    for (int m = 0; m < LoadMessages; ++m) {
        const bool fd = m % 4 == 0;
        const std::string id = std::to_string(m % 5 == 4 ? 0x80000000u | (0x18DA0000u + static_cast<uint32_t>(m))
                                                         : 0x200u + static_cast<uint32_t>(m));
        text += "BO_ " + id + " Load" + std::to_string(m) + (fd ? ": 64" : ": 8") + " Ecu\n";
        for (int s = 0; s < LoadSignalsPerMessage; ++s)
            text += LoadSignalLine(m, s, fd);
        text += "\n";
        const std::string first = " L" + std::to_string(m) + "_S";
        tail += "CM_ BO_ " + id + " \"Message " + std::to_string(m) + "\";\n";
        tail += "CM_ SG_ " + id + first + "2 \"Third signal\";\n";
        tail += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 20;\n";
        tail += "VAL_ " + id + first + "4 -1 \"Error\" 0 \"Off\" 1 \"On\" ;\n";
        if (m % 10 == 0) {
            tail += "SG_MUL_VAL_ " + id + first + "1 " + first.substr(1) + "0 1-1;\n";
            for (int s = 2; s < 9; ++s)
                tail += "SG_MUL_VAL_ " + id + first + std::to_string(s) + " " + first.substr(1) + "1 "
                      + std::to_string(s % 4) + "-" + std::to_string(s % 4 + 2) + ";\n";
        }
    }
    return text + tail;
}

// Loading the generated file into the database as the window does, and the share of it
// that building the database from the parsed file takes.
void PrintDbcLoad(double seconds)
{
    const std::string text = LoadBenchDbc();
    const FixedLocaleFormat locale;
    std::size_t placements = 0;
    std::size_t warningCount = 0;
    bool ok = true;
    const double loadNs = NanosecondsPerPass(seconds / 2, [&] {
        SymbolDatabase database(locale);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        ok = ReadDbcText(text, database, side, &warnings).Ok() && ok;
        placements = 0;
        for (const auto& message : database.Messages())
            placements += message.signalRefs.size();
        warningCount = warnings.size();
    });
    dbc::Warnings parseWarnings;
    dbc::DbcModel model;
    try {
        model = dbc::ParseDbc(text, parseWarnings);
    } catch (const dbc::SyntaxError&) {
        ok = false;
    }
    const double buildNs = NanosecondsPerPass(seconds / 2, [&] {
        SymbolDatabase database(locale);
        SymbolFileSideData side;
        dbc::Warnings warnings;
        BuildDbcDatabase(model, database, side, warnings);
    });
    std::printf("bench dbc: loading a DBC file of %d messages x %d signals (%zu bytes) into the database\n",
                LoadMessages, LoadSignalsPerMessage, text.size());
    std::printf("  load (parse + build)         %8.2f ms (%zu signals placed, %zu warnings%s; target <= 30)\n",
                loadNs / 1e6, placements, warningCount, ok ? "" : "; FAILED");
    std::printf("  of which building           %8.2f ms\n", buildNs / 1e6);
}

} // namespace

OptionParser BenchDbcSyntax()
{
    OptionParser syntax("canrx-cli bench dbc",
                        "convert a generated DBC file into a symbol file, load one into the database, parse the hard cases, "
                        "and decode per signal under both rules; report the times");
    syntax.Number("--seconds", "S", 0, 3600, "how long the conversions are repeated for their median (default 1)");
    return syntax;
}

int BenchDbc(const ParsedOptions& options)
{
    const double seconds = options.Number("--seconds").value_or(1.0);
    // First, while this process is small: its size would count in the conversions' memory.
    if (!BenchDbcShapes(seconds))
        return 1;

    const std::string text = GeneratedDbc();
    const ScratchFolder folder;
    if (!Reported(folder.Created()))
        return 1;
    const auto dbcPath = folder / "generated.dbc";
    const auto symbolPath = folder / "generated.symx";
    if (!Reported(ReplaceFile(dbcPath, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))))
        return 1;

    const FixedLocaleFormat locale;
    std::size_t messages = 0;
    std::size_t placements = 0;
    std::size_t warningCount = 0;
    bool ok = true;
    const double memoryNs = NanosecondsPerPass(seconds / 2, [&] {
        SymbolDatabase database(locale);
        SymbolFileSideData side;
        std::vector<std::string> warnings;
        ok = ConvertDbc(text, database, side, warnings).Ok() && ok;
        messages = database.Messages().size();
        placements = 0;
        for (const auto& message : database.Messages())
            placements += message.signalRefs.size();
        warningCount = warnings.size();
    });
    const double fileNs = NanosecondsPerPass(seconds / 2, [&] {
        std::vector<std::string> warnings;
        ok = ConvertDbcFile(dbcPath, symbolPath, warnings).Ok() && ok;
    });
    if (!ok || messages != MessageCount || placements != MessageCount * SignalsPerMessage) {
        std::fprintf(stderr, "the generated DBC file did not convert completely (%zu messages, %zu signals)\n",
                     messages, placements);
        return 1;
    }
    std::error_code sizeError;
    const auto symbolBytes = std::filesystem::file_size(symbolPath, sizeError);
    std::printf("bench dbc: %d messages x %d signals, %zu bytes of DBC text, %zu warnings\n", MessageCount,
                SignalsPerMessage, text.size(), warningCount);
    std::printf("  convert in memory            %8.2f ms\n", memoryNs / 1e6);
    std::printf("  DBC file to symbol file      %8.2f ms (%ju bytes written; target <= 50)\n", fileNs / 1e6,
                static_cast<uintmax_t>(symbolBytes));
    PrintDbcLoad(seconds);
    std::printf("bench dbc: decoding per signal, the same generated messages under both rules\n");
    PrintDecodeSpeed(MeasureDecodeSpeed(seconds / 2));
    return BenchDbcParse(seconds) ? 0 : 1;
}

} // namespace canrx::cli
