#pragma once
// The command lines of canrx-cli's commands and of canrx-hub, read one way. A command
// declares its options and arguments once; the same declaration reads the command line,
// names what is wrong with it, and writes the usage text, so the two never disagree.
//
//     OptionParser StatsSyntax()
//     {
//         OptionParser syntax("canrx-cli stats", "bus load and statistics of telegrams NO to NO");
//         syntax.Argument("IN", "the recording to read");
//         syntax.Whole("--from", "NO", 1, UINT32_MAX, "the first telegram").Takes("a positive number");
//         syntax.Value("-o", "OUT.csv", "the file to write").Required();
//         syntax.Switch("--relative", "times relative to the first telegram");
//         syntax.Choice("--show-raw", {"none", "all", "decoded"}, "raw rows beside decoded ones");
//         return syntax;
//     }
//
//     const ParsedOptions options = StatsSyntax().Parse(arguments);
//     if (!options.Error().empty()) ...            // print it and the usage; exit 2
//     const uint64_t from = options.Whole("--from").value_or(1);
//     const std::string& input = options.Arguments()[0];
//
// The forms read: `--opt value`, `--opt=value` (options whose name starts with "--"),
// switches alone, `--` ending the options (all after it are arguments, even "-x"), and
// `-` alone as an argument. An option's value is the next argument whatever it looks
// like, so `--filter -x` works. An option given again replaces the earlier value, so a
// wrapper script can put defaults first and let its caller's options override them;
// a Repeatable() option keeps every value. `--help` and `-h` are known to every command.
//
// The errors, one line each naming the option or argument and the cause:
//     unknown option '--frm'
//     --from needs a positive number                    (the value is missing)
//     --from needs a positive number, not 'x'           (not a number, or out of range)
//     --relative takes no value, not 'yes'              (`--relative=yes`)
//     missing argument IN    /    missing option -o OUT.csv
//     extra argument 'b.trc' (the command takes IN)

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace canrx {

// What a command line holds after a successful parse, or the one error that stopped it.
class ParsedOptions {
public:
    // Empty when the command line is right; otherwise the line to print before the usage.
    const std::string& Error() const { return m_error; }
    // `--help` or `-h` was given: print the usage on standard output and do nothing else.
    bool HelpAsked() const { return m_helpAsked; }

    // Whether the option was given (a switch, or an option with its value).
    bool Has(const std::string& option) const;
    // The option's value (the last one given); nothing when it was not given.
    std::optional<std::string> Text(const std::string& option) const;
    // Every value of a Repeatable() option, in the order given.
    std::vector<std::string> All(const std::string& option) const;
    // The value of a Whole() or Number() option, checked against its range by the parse.
    std::optional<uint64_t> Whole(const std::string& option) const;
    std::optional<double> Number(const std::string& option) const;

    // The arguments that are not options, in order; their count is what was declared.
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    // Every option given, with its value (empty for a switch), in the order of the command
    // line: for a command whose options are steps taken in turn.
    const std::vector<std::pair<std::string, std::string>>& Sequence() const { return m_sequence; }

private:
    friend class OptionParser;
    // Asking for an option the command never declared is a fault of the program.
    const std::vector<std::string>& Values(const std::string& option) const;

    std::string m_error;
    bool m_helpAsked = false;
    std::map<std::string, std::vector<std::string>> m_values;  // every declared option
    std::vector<std::string> m_arguments;
    std::vector<std::pair<std::string, std::string>> m_sequence;
};

class OptionParser {
public:
    enum class Kind { Switch, Value, Whole, Number, Choice };

    // One declared option; the declaring calls return it for the refinements below.
    struct Option {
        std::string name;         // "--from", "-o"
        Kind kind = Kind::Switch;
        std::string placeholder;  // the value in the usage: "NO", "FILE"
        std::string help;
        std::string takes;        // what the errors say it needs: "a positive number"
        double minimum = 0;
        double maximum = 0;
        std::vector<std::string> choices;
        bool required = false;
        bool repeatable = false;
        std::string group;        // shown as "[group]" in the synopsis
        std::function<bool(const std::string&)> accepts;

        // The command fails without it.
        Option& Required() { required = true; return *this; }
        // Each value is kept (ParsedOptions::All), not replaced.
        Option& Repeatable() { repeatable = true; return *this; }
        // Replaces what the errors say the option needs ("a bit rate from 5000 to ...").
        Option& Takes(std::string phrase) { takes = std::move(phrase); return *this; }
        // A further test of the value (after the kind's own); a value it refuses is an
        // error like a number out of range, worded by Takes().
        Option& Accepts(std::function<bool(const std::string&)> test) { accepts = std::move(test); return *this; }
    };

    // One declared argument (not an option).
    struct Positional {
        std::string name;  // "IN"
        std::string help;
        bool optional = false;
        bool repeatable = false;
        bool rest = false;

        // May be left out (only the last arguments may be).
        Positional& Optional() { optional = true; return *this; }
        // Takes every further argument too ("IN...").
        Positional& Repeatable() { repeatable = true; return *this; }
        // Takes this and everything after it as arguments, options included: for a
        // program whose first argument names a command with options of its own.
        Positional& Rest() { rest = true; repeatable = true; return *this; }
    };

    // `command` is how the usage names it ("canrx-cli stats"); `summary` says in a line
    // what it does.
    OptionParser(std::string command, std::string summary);

    // An option without a value.
    Option& Switch(const std::string& name, std::string help);
    // An option with a text value.
    Option& Value(const std::string& name, std::string placeholder, std::string help);
    // An option with a whole decimal number from `minimum` to `maximum`.
    Option& Whole(const std::string& name, std::string placeholder, uint64_t minimum, uint64_t maximum,
                  std::string help);
    // An option with a decimal number (fractions and exponents allowed) in the range.
    Option& Number(const std::string& name, std::string placeholder, double minimum, double maximum,
                   std::string help);
    // An option whose value is one of `choices`.
    Option& Choice(const std::string& name, std::vector<std::string> choices, std::string help);
    // The options declared after this call are shown as "[title]" in the synopsis and
    // under the title in the usage; an empty title ends the group.
    void Group(std::string title) { m_group = std::move(title); }
    // Arguments in their order on the command line.
    Positional& Argument(std::string name, std::string help);
    // Lines printed after the options in the usage (commands, exit codes).
    void Epilogue(std::string text) { m_epilogue = std::move(text); }

    ParsedOptions Parse(const std::vector<std::string>& arguments) const;

    const std::string& Summary() const { return m_summary; }
    // The arguments of the usage line: "IN [--from NO] [view switches]".
    std::string Synopsis() const;
    // "usage: COMMAND SYNOPSIS", the summary, one line per argument and option with its
    // help, and the epilogue.
    std::string Usage() const;

private:
    Option& Declare(Option option);
    const Option* Find(const std::string& name) const;
    // The value's check; empty when it is right.
    std::string CheckValue(const Option& option, const std::string& value) const;
    std::string Takes(const Option& option) const;

    std::string m_command;
    std::string m_summary;
    std::string m_group;
    std::string m_epilogue;
    std::deque<Option> m_options;  // a deque: the references handed out stay valid
    std::deque<Positional> m_arguments;
};

} // namespace canrx
