/*
 * Turns the receive window's arguments into StartupOptions. Each option is found by prefix through
 * RawValue, and Value cuts and trims it; "/StartOps=" goes raw to ApplyStartOps, which splits it
 * at TAB characters into station fields and the port. IsFileArgument keeps every other argument
 * that does not look like an option as a file to show. UnknownDashedOption, ThemeCodeOf and AtoI
 * stand apart from ParseCommandLine: the first checks dashed arguments against the toolkit's
 * option names, the second reads a theme code, and AtoI converts numbers the way atoi does.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

namespace canrx {

namespace {

// Caps each option value, and each "/StartOps=" field, before it is trimmed.
constexpr std::size_t MaxValueLength = 255;
// These are the limits handed to FitText: the host, the first text, and the other three texts.
constexpr std::size_t HostLimit = 63;
constexpr std::size_t FirstTextLimit = 511;
constexpr std::size_t TextLimit = 255;

std::string_view Trim(std::string_view text, std::string_view blanks)
{
    // An empty or all-blank text gives an empty view.
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The value of the first argument that starts with the option's text.
std::optional<std::string_view> RawValue(std::span<const std::string> arguments, std::string_view option)
{
    // The first matching argument wins, and later repeats of the option are ignored.
    for (const std::string& argument : arguments)
        if (std::string_view(argument).starts_with(option))
            return std::string_view(argument).substr(option.size());
    return std::nullopt;
}

std::optional<std::string> Value(std::span<const std::string> arguments, std::string_view option)
{
    const auto raw = RawValue(arguments, option);
    if (!raw)
        return std::nullopt;
    // The value is cut before it is trimmed: 10 leading blanks plus 250 characters are cut to 255,
    // then trimmed to 245 characters.
    return std::string(Trim(raw->substr(0, MaxValueLength), " \t\r\n"));
}

constexpr std::string_view Options[] = {"/DocPathName=", "/LangId=", "/AppName=",
                                        "/StartOps=",    "/VersionGuid=", "/RegKey="};

// "-x", "--x" and "/Name=..." are options, ours or not; anything else names a file.
bool IsFileArgument(std::string_view argument)
{
    // Any argument that starts with '-' is never a file, even a lone "-".
    if (argument.empty() || argument.front() == '-')
        return false;
    for (std::string_view option : Options)
        if (argument.starts_with(option))
            return false;
    // "/lang=x" has a letters-only name and is taken as an option. "/home/u/log.cmr" has no '=',
    // so its name is empty and it is a file; "/a/b=c" has '/' in its name and is also a file.
    if (argument.front() == '/') {
        const auto equals = argument.find('=');
        const auto name = argument.substr(1, equals == std::string_view::npos ? 0 : equals - 1);
        const bool optionName = !name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                         "abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
        if (optionName)
            return false;
    }
    return true;
}

std::vector<std::string_view> SplitAtTabs(std::string_view text)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto tab = text.find('\t');
        // Each field is capped at MaxValueLength. Two TAB characters in a row give an empty field,
        // and a trailing TAB gives an empty last field.
        fields.push_back(text.substr(0, tab).substr(0, MaxValueLength));
        if (tab == std::string_view::npos)
            return fields;
        text.remove_prefix(tab + 1);
    }
}

// Returns false when one of the three required fields is missing.
bool ApplyStartOps(std::string_view value, StartupOptions& options)
{
    // Only blanks are trimmed: TAB characters separate the fields, empty ones included.
    const auto fields = SplitAtTabs(Trim(value, " "));
    // An empty field still counts, so "h\t\t" has three fields and passes.
    if (fields.size() < 3)
        return false;
    StationRecord& station = options.station;
    station.host = FitText(std::string(fields[0]), HostLimit);
    // AtoI's result is cut to 16 bits: 70000 becomes 4464, and "-1" becomes 65535.
    options.port = static_cast<uint16_t>(AtoI(fields[1]));
    station.interfaceKind = static_cast<uint32_t>(AtoI(fields[2]));
    // Fields that are absent leave the StationRecord's own values unchanged.
    auto text = [&](std::size_t index, std::size_t limit, std::string& target) {
        if (index < fields.size())
            target = FitText(std::string(fields[index]), limit);
    };
    text(3, FirstTextLimit, station.firstText);
    text(4, TextLimit, station.serialText);
    text(5, TextLimit, station.deviceName);
    text(6, TextLimit, station.fourthText);
    if (fields.size() > 7)
        station.channelIndex = static_cast<uint16_t>(AtoI(fields[7]));
    if (fields.size() > 8)
        station.canFd = static_cast<uint32_t>(AtoI(fields[8]));
    return true;
}

} // namespace

int AtoI(std::string_view text)
{
    std::size_t i = 0;
    // Skips a space and the characters '\t' through '\r', the same blanks that isspace accepts in
    // the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at INT_MAX+1 keeps the long long from overflowing on long digit runs.
        // "99999999999" then returns INT_MAX, its negative returns -(INT_MAX+1), which is INT_MIN,
        // "12ab" gives 12 and "abc" gives 0.
        if (value > INT_MAX)  // keeps going would overflow; a port or kind that large is garbage anyway
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string CommandLineUsage()
{
    return "usage: canrx [OPTION]... [FILE]...\n"
           "The receive window of one CAN channel, started by the main application. Without\n"
           "/StartOps= no main application started it: the window shows files (.cmr, or a\n"
           ".trc, .xml, .rxj or .log to import) and never connects. Of several files the first\n"
           "opens and the logs after it are added to it. Each option is one argument and may\n"
           "stand anywhere:\n"
           "  /DocPathName=PATH  open this file first instead of a new document\n"
           "  /LangId=ID         language: 1031 German, 1033 English (default: the desktop's)\n"
           "  /AppName=NAME      the application's name, under which its settings are kept\n"
           "  /StartOps=FIELDS   the rest of the argument, fields separated by TAB: host, port,\n"
           "                     interface kind (0-5), first text, serial, device name, fourth\n"
           "                     text, channel index (from 0), CAN FD (nonzero); host, port and\n"
           "                     kind are required.\n"
           "  /VersionGuid=GUID  the main application's interface version\n"
           "  /RegKey=KEY        first part of the settings profile (default: the station's name)\n"
           "  --theme=CODE       look of a theme code of the main application, in hexadecimal\n"
           "                     (0x7448: dark) or decimal, instead of the one kept last\n"
           "  --help             print this text and end\n"
           "  --version          print the version and end\n"
           "Exit status: 0 when the window closed normally; 1 when it could not start (no\n"
           "display, no connection, a file it could not open); 2 for an option it does not\n"
           "know, with this text on standard error.\n";
}

std::optional<StartupOptions> ParseCommandLine(std::span<const std::string> arguments)
{
    StartupOptions options;
    // Each option is looked up on its own, so the order of the arguments does not matter.
    if (auto value = Value(arguments, "/DocPathName="))
        options.docPath = *value;
    if (auto value = Value(arguments, "/LangId="))
        options.langId = static_cast<unsigned>(AtoI(*value));
    // An empty "/AppName=" or "/RegKey=" leaves the option unset, while an empty "/DocPathName="
    // or "/VersionGuid=" is stored as empty.
    if (auto value = Value(arguments, "/AppName="); value && !value->empty())
        options.appName = *value;
    // "/StartOps=" bypasses Value: its TAB characters must survive trimming, and each field is
    // capped separately.
    if (auto raw = RawValue(arguments, "/StartOps=")) {
        if (!ApplyStartOps(*raw, options))
            return std::nullopt;
        options.mainApplication = true;
    }
    if (auto value = Value(arguments, "/VersionGuid="))
        options.versionGuid = *value;
    if (auto value = Value(arguments, "/RegKey="); value && !value->empty())
        options.regKey = *value;
    // The theme is kept as written, untrimmed; ThemeCodeOf reads it.
    if (auto value = RawValue(arguments, "--theme="))
        options.theme = std::string(*value);
    // Every argument that IsFileArgument accepts is kept, in order and with repeats.
    for (const std::string& argument : arguments)
        if (IsFileArgument(argument))
            options.files.push_back(argument);
    return options;
}

std::optional<std::string> UnknownDashedOption(std::span<const std::string> arguments)
{
    // The toolkit's own options, with one dash or two, as it reads them before the window
    // sees its arguments; those of the first list take the next argument unless written
    // with "=".
    constexpr std::string_view withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                              "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon",
                                              "icon", "session", "display", "name", "style", "stylesheet",
                                              "qmljsdebugger", "fontengine", "dialogs"};
    constexpr std::string_view switches[] = {"reverse", "testability", "widgetcount", "nograb", "dograb", "sync"};
    constexpr std::string_view ours[] = {"help", "h", "version", "theme"};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Arguments without a leading dash, and a lone "-", are skipped.
        if (argument.size() < 2 || argument.front() != '-')
            continue;
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const auto among = [name](std::span<const std::string_view> names) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (among(withValue)) {
            // Without '=', the next argument is that option's value and is skipped too, e.g.
            // "offscreen" in "-platform offscreen".
            if (equals == std::string_view::npos)
                ++i;
            continue;
        }
        // A bare "--theme" without '=' is reported as unknown, while "help", "h" and "version"
        // pass with or without a value.
        if (among(switches) || (among(ours) && (name != "theme" || equals != std::string_view::npos)))
            continue;
        // The argument is returned as written, with its dashes.
        return arguments[i];
    }
    return std::nullopt;
}

std::optional<uint32_t> ThemeCodeOf(std::string_view text)
{
    int base = 10;
    // Only the "0x" prefix selects hex: "0x10" gives 16, and "10" gives 10.
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t code = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, base);
    // Rejects "0x" alone, trailing characters as in "12px", a sign, and values beyond 32 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return code;
}

std::vector<std::string> StartFiles(const StartupOptions& options)
{
    std::vector<std::string> files;
    // The "/DocPathName=" file comes first; a file named both ways appears twice.
    if (!options.docPath.empty())
        files.push_back(options.docPath);
    files.insert(files.end(), options.files.begin(), options.files.end());
    return files;
}

} // namespace canrx
