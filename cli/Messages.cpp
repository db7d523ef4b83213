// canrx-cli messages FILE... [--protocol isotp|uds|obd|j1939] [--pair TX:RX]... [--format text|csv|json]
//   The messages the transport layer reassembles from the recordings' telegrams: ISO-TP
//   (named as UDS or OBD-II where they are) on the diagnostic identifiers and the declared
//   pairs, and J1939 on 29-bit identifiers; one line (text), row (CSV, after a header) or
//   record (JSON, one object per line) per message, in the order they ended, failed ones
//   with their cause. Each file is read on its own: no message spans two. --protocol keeps
//   one protocol (isotp: every ISO-TP message, UDS and OBD-II included). --symbols names
//   J1939 groups from a DBC. Exit codes: 2 for a usage error (a pair that is none), 1 when
//   an input cannot be read. Damaged records in the inputs are warnings (--strict, --verbose).
//   Logs stream through the assembler, so memory stays the same whatever their length.

#include "cli/Commands.h"
#include "cli/DocumentSession.h"
#include "cli/LogTelegrams.h"
#include "protocols/MessageAssembler.h"
#include "protocols/MessageRecords.h"
#include "store/StoredRow.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// Each message kept is printed as it ends, or under --strict held until every input was
// read without a warning.
struct MessageOutput {
    ProtocolChoice choice;
    MessageRecordFormat format;
    bool hold = false;
    std::vector<std::string> held;

    void Header() const
    {
        const std::string header = MessageRecordHeader(format);
        if (!header.empty())
            std::printf("%s\n", header.c_str());
    }
    void Take(MessageAssembler& messages)
    {
        if (!messages.HasMessages())
            return;
        for (const TransportMessage& message : messages.TakeMessages()) {
            if (!choice.Keeps(message))
                continue;
            std::string line = MessageRecord(message, format);
            line += '\n';
            if (hold)
                held.push_back(std::move(line));
            else
                std::fwrite(line.data(), 1, line.size(), stdout);
        }
    }
    void Release()
    {
        for (const std::string& line : held)
            std::fwrite(line.data(), 1, line.size(), stdout);
        held.clear();
    }
};

// A recording streams from its reader into the assembler: nothing is kept of it but the
// sessions still open, so that a log of any length takes the same memory.
bool FeedRecording(const std::filesystem::path& input, ReportingSwitches reporting, MessageAssembler& messages,
                   MessageOutput& output)
{
    constexpr uint32_t TelegramsBetweenOutputs = 4096;
    LogTelegrams telegrams;
    if (!telegrams.Open({input}, reporting))
        return false;
    LogTelegrams::NumberedRecord telegram;
    uint32_t sinceOutput = 0;
    while (telegrams.NextRecord(telegram)) {
        if (const auto frame = FrameOf(telegram.record->telegram, telegram.number, telegram.channel))
            messages.Feed(*frame);
        if (++sinceOutput == TelegramsBetweenOutputs) {
            output.Take(messages);
            sinceOutput = 0;
        }
    }
    return telegrams.Finish();
}

// A document or a log of the window's lists is read as the window holds it: its shown
// scroll list (or overwrite list) row by row.
bool FeedDocument(DocumentSession& session, const std::filesystem::path& input, MessageAssembler& messages,
                  MessageOutput& output)
{
    const TelegramStore& store = session.Doc().Store();
    ShownRowFollower follower(store, [&](std::size_t first, std::size_t end) {
        if (first < end)
            store.ForEachShownScrollRow(first, end - 1, [&](const StoredRow& row) { messages.Feed(row); });
        output.Take(messages);
    });
    session.Stream([&] { follower.AfterPiece(); });
    if (!session.AddInput(input, true))
        return false;
    follower.Finish();
    return true;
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
    const ReportingSwitches reporting = ReportingSwitchesFrom(options);
    MessageOutput output{choice, FormatFrom(options), reporting.strict};
    output.Header();

    DocumentSession session;
    session.SetReporting(reporting);
    const std::optional<std::string> symbols = options.Text("--symbols");
    if (symbols && !session.LoadSymbols(*symbols))
        return ExitFailed;
    MessageAssembler messages(assembler);
    if (symbols)
        messages.SetSymbols(&session.Symbols());
    for (const std::string& input : options.Arguments()) {
        const bool read = LogTelegrams::HoldsLists(input) ? FeedDocument(session, input, messages, output)
                                                          : FeedRecording(input, reporting, messages, output);
        if (!read)
            return ExitFailed;
        messages.Finish();
        output.Take(messages);
        messages.Reset();
    }
    if (!session.Warnings().MayWrite())
        return ExitFailed;
    output.Release();
    return ExitSuccess;
}

} // namespace canrx::cli
