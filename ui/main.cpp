// canrx: the receive window of one CAN channel, started by the main application, or by a
// user on files to look at without one.

#include "app/CommandLine.h"
#include "app/DisplayEnvironment.h"
#include "app/Version.h"
#include "link/MainAppLink.h"
#include "platform/ProgramBoundary.h"
#include "ui/Application.h"
#include "ui/Themes.h"

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Answers that need neither a display nor the main application, given before Qt starts.
// The window's own options all start with "/", so these never take one's place.
std::optional<int> AnswerOnTerminal(const std::vector<std::string>& arguments)
{
    const auto given = [&](std::initializer_list<const char*> names) {
        return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
            return std::find(names.begin(), names.end(), argument) != names.end();
        });
    };
    if (given({"--help", "-h"})) {
        std::fputs(canrx::CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (given({"--version"})) {
        std::fputs(canrx::VersionLine("canrx").c_str(), stdout);
        return 0;
    }
    // A wrong command line is the user's to correct wherever the window would show.
    const auto usageError = [](const std::string& fault) {
        std::fprintf(stderr, "canrx: %s\n", fault.c_str());
        std::fputs(canrx::CommandLineUsage().c_str(), stderr);
        return 2;
    };
    if (const auto unknown = canrx::UnknownDashedOption(arguments))
        return usageError("unknown option '" + *unknown + "'");
    if (const auto options = canrx::ParseCommandLine(arguments); options && options->theme) {
        const auto code = canrx::ThemeCodeOf(*options->theme);
        if (!code || !canrx::ThemeFamilyOf(*code))
            return usageError("--theme needs a theme code of the main application (0x7448: dark), not '"
                              + *options->theme + "'");
    }
    if (!canrx::DisplayEnvironment::OfProcess(arguments).CanShowWindow()) {
        std::fputs("canrx: no display to show the window on (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
        return 1;
    }
    return std::nullopt;
}

// The window's own options start with "/" and files need no dash; a dashed word left after
// Qt took its options is meant for another program or mistyped.
std::optional<std::string> UnknownOption(const std::vector<std::string>& arguments)
{
    const auto unknown = std::find_if(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument.size() > 1 && argument[0] == '-';
    });
    return unknown == arguments.end() ? std::nullopt : std::optional<std::string>(*unknown);
}

int Run(int argc, char** argv)
{
    if (const auto answered = AnswerOnTerminal(std::vector<std::string>(argv + 1, argv + argc)))
        return *answered;
    QApplication application(argc, argv);
    // Qt took its own options (-platform, -style, ...) off the command line.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    if (const auto unknown = UnknownOption(arguments)) {
        std::fprintf(stderr, "canrx: unknown option '%s'\n", unknown->c_str());
        std::fputs(canrx::CommandLineUsage().c_str(), stderr);
        return 2;
    }
    int result = 0;
    {
        canrx::Application window(canrx::TheMainAppLink());
        if (!window.InitInstance(arguments))
            return 1;
        result = QApplication::exec();
        window.ExitInstance();
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Beyond a file-size limit a write fails and says so (the receive journal goes off,
    // an export reports it) instead of the signal ending the window without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    return canrx::RunAtBoundary("canrx", [&] { return Run(argc, argv); });
}
