/*
 * Declares a command's options and positional arguments, checks a command line against them and
 * writes the matching usage text. Switch, Value, Whole, Number, Choice and Argument fill the
 * declarations; Parse walks the arguments once, filling a ParsedOptions with each option's values,
 * their order of appearance, the positionals and either an error or a help request. Parse seeds an
 * entry for every declared option, which is why ParsedOptions' accessors throw only for undeclared
 * names. Synopsis and Usage render the same declarations, so help text follows whatever is
 * declared.
 */
#include "platform/OptionParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace canrx {

namespace {

// Numbers in messages as a user types them: 1000000, not 1e+06.
std::string NumberText(double value)
{
    char text[32];
    // Whole values below 1e15 print without exponent or fraction, so 1000000 stays 1000000;
    // anything else falls back to %g.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "de or en", "none, all or decoded".
std::string ChoiceList(const std::vector<std::string>& choices, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            text += separator ? separator : (i + 1 == choices.size() ? " or " : ", ");
        text += choices[i];
    }
    return text;
}

bool IsOptionLike(const std::string& argument)
{
    // A lone "-" is not option-like, so Parse treats it as a positional argument.
    return argument.size() > 1 && argument[0] == '-';
}

} // namespace

bool ParsedOptions::Has(const std::string& option) const
{
    // A switch stores one empty string when given, so this also answers for switches.
    return !Values(option).empty();
}

std::optional<std::string> ParsedOptions::Text(const std::string& option) const
{
    const auto& values = Values(option);
    // The last value given wins, even for a repeatable option.
    return values.empty() ? std::nullopt : std::optional<std::string>(values.back());
}

std::vector<std::string> ParsedOptions::All(const std::string& option) const
{
    return Values(option);
}

std::optional<uint64_t> ParsedOptions::Whole(const std::string& option) const
{
    const auto text = Text(option);
    if (!text)
        return std::nullopt;
    uint64_t value = 0;
    // Relies on Parse having checked a Whole option's text with CheckValue; the conversion result
    // is not looked at here.
    std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

std::optional<double> ParsedOptions::Number(const std::string& option) const
{
    const auto text = Text(option);
    if (!text)
        return std::nullopt;
    double value = 0;
    std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

const std::vector<std::string>& ParsedOptions::Values(const std::string& option) const
{
    const auto it = m_values.find(option);
    if (it == m_values.end())
        throw std::logic_error("the program asked for the undeclared option " + option);
    return it->second;
}

OptionParser::OptionParser(std::string command, std::string summary)
    : m_command(std::move(command)), m_summary(std::move(summary))
{
}

OptionParser::Option& OptionParser::Declare(Option option)
{
    // --help and -h are refused because Parse answers them itself before looking up declarations.
    if (Find(option.name) || option.name == "--help" || option.name == "-h" || !IsOptionLike(option.name))
        throw std::logic_error("option declared twice or without a leading '-': " + option.name);
    option.group = m_group;
    // The returned reference is for setting further fields on this option; it stays valid only
    // until the next declaration grows m_options.
    return m_options.emplace_back(std::move(option));
}

OptionParser::Option& OptionParser::Switch(const std::string& name, std::string help)
{
    Option option;
    option.name = name;
    option.help = std::move(help);
    return Declare(std::move(option));
}

OptionParser::Option& OptionParser::Value(const std::string& name, std::string placeholder, std::string help)
{
    Option option;
    option.name = name;
    option.kind = Kind::Value;
    option.placeholder = std::move(placeholder);
    option.help = std::move(help);
    return Declare(std::move(option));
}

OptionParser::Option& OptionParser::Whole(const std::string& name, std::string placeholder, uint64_t minimum,
                                          uint64_t maximum, std::string help)
{
    Option& option = Value(name, std::move(placeholder), std::move(help));
    option.kind = Kind::Whole;
    option.minimum = double(minimum);
    option.maximum = double(maximum);
    return option;
}

OptionParser::Option& OptionParser::Number(const std::string& name, std::string placeholder, double minimum,
                                           double maximum, std::string help)
{
    Option& option = Value(name, std::move(placeholder), std::move(help));
    option.kind = Kind::Number;
    option.minimum = minimum;
    option.maximum = maximum;
    return option;
}

OptionParser::Option& OptionParser::Choice(const std::string& name, std::vector<std::string> choices, std::string help)
{
    // The placeholder shows the choices joined by '|', as a|b|c.
    Option& option = Value(name, ChoiceList(choices, "|"), std::move(help));
    option.kind = Kind::Choice;
    option.choices = std::move(choices);
    return option;
}

OptionParser::Positional& OptionParser::Argument(std::string name, std::string help)
{
    Positional argument;
    argument.name = std::move(name);
    argument.help = std::move(help);
    return m_arguments.emplace_back(std::move(argument));
}

const OptionParser::Option* OptionParser::Find(const std::string& name) const
{
    const auto it = std::find_if(m_options.begin(), m_options.end(), [&](const Option& o) { return o.name == name; });
    return it == m_options.end() ? nullptr : &*it;
}

std::string OptionParser::Takes(const Option& option) const
{
    // An explicit takes text replaces every generated description.
    if (!option.takes.empty())
        return option.takes;
    switch (option.kind) {
    case Kind::Whole:
        // The whole range of the type a command stores it in says nothing to a user.
        if (option.maximum >= double(UINT32_MAX))
            return "a whole number of at least " + NumberText(option.minimum);
        return "a whole number from " + NumberText(option.minimum) + " to " + NumberText(option.maximum);
    case Kind::Number:
        return "a number from " + NumberText(option.minimum) + " to " + NumberText(option.maximum);
    case Kind::Choice:
        return ChoiceList(option.choices, nullptr);
    case Kind::Value:
    case Kind::Switch:
        break;
    }
    return option.placeholder;
}

std::string OptionParser::CheckValue(const Option& option, const std::string& value) const
{
    bool right = true;
    const char* const end = value.data() + value.size();
    if (option.kind == Kind::Whole) {
        uint64_t number = 0;
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        // stop == end rejects trailing text such as "12x"; from_chars also rejects a sign, leading
        // spaces and values that overflow uint64_t.
        right = error == std::errc() && stop == end && double(number) >= option.minimum
                && double(number) <= option.maximum;
    } else if (option.kind == Kind::Number) {
        double number = 0;
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        right = error == std::errc() && stop == end && number >= option.minimum && number <= option.maximum;
    } else if (option.kind == Kind::Choice) {
        right = std::find(option.choices.begin(), option.choices.end(), value) != option.choices.end();
    }
    // The option's own accepts check runs only after the built-in one passed.
    if (right && option.accepts)
        right = option.accepts(value);
    // Empty means valid; otherwise, for instance, "--rate needs a number from 0 to 1, not 'x'".
    return right ? std::string() : option.name + " needs " + Takes(option) + ", not '" + value + "'";
}

ParsedOptions OptionParser::Parse(const std::vector<std::string>& arguments) const
{
    ParsedOptions parsed;
    // Seeding each declared name with an empty list lets Has and Text answer for options never
    // given.
    for (const Option& option : m_options)
        parsed.m_values[option.name];
    std::size_t i = 0;
    // A user who adds --help to a wrong command line wants the usage, not the fault.
    auto fail = [&](std::string error) {
        // Only arguments from the failing one up to a "--" are searched, so a --help after "--"
        // belongs to the command and does not turn an error into a help request.
        const auto end = std::find(arguments.begin() + long(std::min(i, arguments.size())), arguments.end(), "--");
        if (std::find_if(arguments.begin() + long(std::min(i, arguments.size())), end,
                         [](const std::string& a) { return a == "--help" || a == "-h"; })
            != end)
            parsed.m_helpAsked = true;
        else
            parsed.m_error = std::move(error);
        return parsed;
    };
    bool optionsEnded = false;
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || !IsOptionLike(argument)) {
            const std::size_t position = parsed.m_arguments.size();
            // Once the positional marked rest is reached, it and everything after it, options
            // included, are copied unread, so a wrapped command keeps its own options.
            if (position < m_arguments.size() && m_arguments[position].rest) {
                parsed.m_arguments.insert(parsed.m_arguments.end(), arguments.begin() + long(i), arguments.end());
                break;
            }
            parsed.m_arguments.push_back(argument);
            continue;
        }
        // After "--" every argument, even one starting with '-', is positional; a second "--" is
        // then an argument too.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            parsed.m_helpAsked = true;
            return parsed;
        }
        // Only long options split at the first '=', so "--out=a=b" gives value "a=b", while "-o=1"
        // is looked up whole as a name.
        const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const Option* option = Find(name);
        if (!option)
            return fail("unknown option '" + name + "'");
        std::vector<std::string>& values = parsed.m_values[name];
        if (option->kind == Kind::Switch) {
            if (equals != std::string::npos)
                return fail(name + " takes no value, not '" + argument.substr(equals + 1) + "'");
            // A switch given twice still holds one value.
            values.assign(1, std::string());
            parsed.m_sequence.emplace_back(name, std::string());
            continue;
        }
        std::string value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return fail(name + " needs " + Takes(*option));
        if (std::string error = CheckValue(*option, value); !error.empty())
            return fail(std::move(error));
        // A later occurrence of a non-repeatable option replaces the earlier value, while
        // m_sequence keeps both.
        if (!option->repeatable)
            values.clear();
        parsed.m_sequence.emplace_back(name, value);
        values.push_back(std::move(value));
    }
    i = arguments.size();  // a --help among the rest is the command's own
    for (const Option& option : m_options) {
        // Required options are checked only after the whole line was read, so their position does
        // not matter.
        if (option.required && parsed.m_values[option.name].empty())
            return fail("missing option " + option.name + (option.placeholder.empty() ? "" : " " + option.placeholder));
    }
    // The message names the first positional not filled, since positionals are filled in
    // declaration order.
    const std::size_t needed = std::size_t(
        std::count_if(m_arguments.begin(), m_arguments.end(), [](const Positional& a) { return !a.optional; }));
    if (parsed.m_arguments.size() < needed)
        return fail("missing argument " + m_arguments[parsed.m_arguments.size()].name);
    // A repeatable last positional lifts the upper bound on positionals.
    const bool unbounded = !m_arguments.empty() && m_arguments.back().repeatable;
    if (!unbounded && parsed.m_arguments.size() > m_arguments.size()) {
        std::string takes;
        for (const Positional& argument : m_arguments)
            takes += (takes.empty() ? "" : " ") + argument.name;
        // For instance "extra argument 'x' (the command takes FILE)".
        return fail("extra argument '" + parsed.m_arguments[m_arguments.size()] + "' ("
                    + (takes.empty() ? "the command takes none" : "the command takes " + takes) + ")");
    }
    return parsed;
}

std::string OptionParser::Synopsis() const
{
    std::string arguments;
    std::string options;
    auto add = [](std::string& text, const std::string& word) { text += (text.empty() ? "" : " ") + word; };
    for (const Positional& argument : m_arguments) {
        // A rest argument shows " ..." and a repeatable one "...", as in FILE... or COMMAND ....
        const std::string word = argument.name + (argument.rest ? " ..." : argument.repeatable ? "..." : "");
        add(arguments, argument.optional ? "[" + word + "]" : word);
    }
    std::string group;
    for (const Option& option : m_options) {
        // Consecutive options of one group collapse into a single "[group]" word; the group
        // restarts after an ungrouped option.
        if (!option.group.empty()) {
            if (option.group != group)
                add(options, "[" + option.group + "]");
            group = option.group;
            continue;
        }
        group.clear();
        const std::string word = option.name + (option.placeholder.empty() ? "" : " " + option.placeholder);
        add(options, (option.required ? word : "[" + word + "]") + (option.repeatable ? "..." : ""));
    }
    // The options of a program stand before the command that takes the rest.
    const bool rest = !m_arguments.empty() && m_arguments.back().rest;
    const std::string& first = rest ? options : arguments;
    const std::string& second = rest ? arguments : options;
    // The single space goes in only when both halves have text.
    return first + (first.empty() || second.empty() ? "" : " ") + second;
}

namespace {

// The help text broken into lines of at most `width` characters, the later ones indented.
std::string Wrapped(const std::string& text, std::size_t width, std::size_t indent)
{
    std::string wrapped;
    std::size_t lineLength = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Words are split at single spaces; a word longer than the width keeps a line of its own,
        // unbroken.
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t length = end - start;
        // With width 10, "aaaa bbbb cccc" gives "aaaa bbbb" (9 characters) and then cccc on a new
        // line, since 9 + 1 + 4 exceeds 10.
        if (lineLength > 0 && lineLength + 1 + length > width) {
            wrapped += "\n" + std::string(indent, ' ');
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped.append(text, start, length);
        lineLength += length;
        start = end + 1;
    }
    return wrapped;
}

} // namespace

std::string OptionParser::Usage() const
{
    std::vector<std::pair<std::string, const std::string*>> lines;  // left column, help
    std::vector<std::pair<std::size_t, std::string>> headings;      // before line n
    for (const Positional& argument : m_arguments)
        lines.emplace_back(argument.name, &argument.help);
    std::string group;
    for (const Option& option : m_options) {
        if (option.group != group && !option.group.empty())
            headings.emplace_back(lines.size(), option.group + ":");
        group = option.group;
        lines.emplace_back(option.name + (option.placeholder.empty() ? "" : " " + option.placeholder), &option.help);
    }
    // Before the first group, so that it does not seem to belong to it.
    static const std::string helpHelp = "print this text and end";
    // helpLine is the index of the first heading, so every heading sits at or after the inserted
    // line and moves down by one.
    const std::size_t helpLine = headings.empty() ? lines.size() : headings.front().first;
    lines.insert(lines.begin() + long(helpLine), {"--help", &helpHelp});
    for (auto& [before, title] : headings)
        ++before;

    std::size_t width = 0;
    for (const auto& line : lines)
        width = std::max(width, line.first.size());
    // Left columns longer than 24 put their help on the next line instead of widening every row.
    width = std::min<std::size_t>(width, 24);
    const std::string synopsis = Synopsis();
    std::string text = "usage: " + m_command + (synopsis.empty() ? "" : " " + synopsis) + "\n";
    text += Wrapped(m_summary, 88, 0) + "\n\n";
    auto heading = headings.begin();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (heading != headings.end() && heading->first == n)
            text += (n > 0 ? "\n" : "") + (heading++)->second + "\n";
        const auto& [left, help] = lines[n];
        text += "  " + left;
        text += left.size() > width ? "\n" + std::string(width + 4, ' ') : std::string(width - left.size() + 2, ' ');
        // The help column keeps at least 40 characters, however wide the left column grows.
        text += Wrapped(*help, std::max<std::size_t>(88 - (width + 4), 40), width + 4) + "\n";
    }
    if (!m_epilogue.empty())
        text += m_epilogue + (m_epilogue.back() == '\n' ? "" : "\n");
    return text;
}

} // namespace canrx
