// canrx-cli messages FILE... [--protocol isotp|uds|obd|j1939] [--pair TX:RX]... [--format text|csv|json]
//   The messages the transport layer reassembles from the recordings' telegrams: ISO-TP
//   (named as UDS or OBD-II where they are) on the diagnostic identifiers and the declared
//   pairs, and J1939 on 29-bit identifiers; one line (text), row (CSV, after a header) or
//   record (JSON, one object per line) per message, in the order they ended, failed ones
//   with their cause. Each file is read on its own: no message spans two. --protocol keeps
//   one protocol (isotp: every ISO-TP message, UDS and OBD-II included). --symbols names
//   J1939 groups from a DBC. Exit codes: 2 for a usage error (a pair that is none), 1 when
//   an input cannot be read. Damaged records in the inputs are warnings (--strict, --verbose).

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "protocols/MessageAssembler.h"
#include "protocols/MessageRecords.h"
#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

#include <cstdio>
#include <optional>
#include <string>

namespace canrx::cli {

namespace {

struct ProtocolChoice {
    std::optional<std::string> keyword;

    bool Keeps(const TransportMessage& message) const
    {
        if (!keyword)
            return true;
        if (*keyword == "isotp")
            return message.protocol != TransportProtocol::J1939;
        return *keyword == ProtocolKeyword(message.protocol);
    }
};

MessageRecordFormat FormatFrom(const ParsedOptions& options)
{
    const std::string format = options.Text("--format").value_or("text");
    return format == "csv" ? MessageRecordFormat::Csv : format == "json" ? MessageRecordFormat::Json : MessageRecordFormat::Text;
}

} // namespace

OptionParser MessagesSyntax()
{
    OptionParser syntax("canrx-cli messages", "ISO-TP, UDS, OBD-II and J1939 messages reassembled from recordings");
    syntax.Argument("FILE", "a document or a log in any format canrx reads").Repeatable();
    syntax.Choice("--protocol", {"isotp", "uds", "obd", "j1939"},
                  "only messages of this protocol (isotp: UDS and OBD-II included)");
    syntax.Value("--pair", "TX:RX",
                 "an ISO-TP pair beside the diagnostic conventions, identifiers in hexadecimal (eight digits: "
                 "29-bit); an x after it for extended or mixed addressing (6F1:612x)")
        .Repeatable()
        .Takes("two hexadecimal identifiers TX:RX, optionally followed by x")
        .Accepts([](const std::string& text) { return ParseDeclaredPair(text).has_value(); });
    syntax.Choice("--format", {"text", "csv", "json"}, "one line, CSV row or JSON object per message (default: text)");
    DeclareSymbolsOption(syntax);
    DeclareReportingSwitches(syntax);
    return syntax;
}

int Messages(const ParsedOptions& options)
{
    AssemblerOptions assembler;
    for (const std::string& text : options.All("--pair"))
        assembler.declaredPairs.push_back(*ParseDeclaredPair(text));
    const ProtocolChoice choice{options.Text("--protocol")};
    if (choice.keyword) {
        assembler.j1939 = *choice.keyword == "j1939";
        assembler.isoTp = !assembler.j1939;
    }
    const MessageRecordFormat format = FormatFrom(options);
    const std::string header = MessageRecordHeader(format);
    if (!header.empty())
        std::printf("%s\n", header.c_str());

    DocumentSession session;
    session.SetReporting(ReportingSwitchesFrom(options));
    const std::optional<std::string> symbols = options.Text("--symbols");
    if (symbols && !session.LoadSymbols(*symbols))
        return ExitFailed;
    MessageAssembler messages(assembler);
    if (symbols)
        messages.SetSymbols(&session.Symbols());
    const TelegramStore& store = session.Doc().Store();
    // Under --strict nothing is written once a warning came; messages wait for the end.
    std::vector<std::string> held;
    const bool hold = ReportingSwitchesFrom(options).strict;
    const auto print = [&] {
        for (const TransportMessage& message : messages.TakeMessages()) {
            if (!choice.Keeps(message))
                continue;
            std::string line = MessageRecord(message, format);
            if (hold)
                held.push_back(std::move(line));
            else
                std::printf("%s\n", line.c_str());
        }
    };
    for (const std::string& input : options.Arguments()) {
        // A new document for each input: its rows are followed from the first.
        ShownRowFollower follower(store, [&](std::size_t first, std::size_t end) {
            if (first < end)
                store.ForEachShownScrollRow(first, end - 1, [&](const StoredRow& row) { messages.Feed(row); });
            print();
        });
        session.Stream([&] { follower.AfterPiece(); });
        if (!session.AddInput(input, true))
            return ExitFailed;
        follower.Finish();
        messages.Finish();
        print();
        messages.Reset();
    }
    if (!session.Warnings().MayWrite())
        return ExitFailed;
    for (const std::string& line : held)
        std::printf("%s\n", line.c_str());
    return ExitSuccess;
}

} // namespace canrx::cli
