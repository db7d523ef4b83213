/*
 * Turns the reporting switches into an InputWarnings that commands feed as they read. Warnings
 * print at once and are counted, summaries of passed-over records print only under verbose, and
 * MayWrite decides at the end from strict and the count.
 */
#include "cli/InputReport.h"

#include "document/Document.h"

#include <cstdio>
#include <sstream>

namespace canrx::cli {

void DeclareReportingSwitches(OptionParser& syntax)
{
    syntax.Switch("--strict", "damaged records in an input make the command fail (exit status 1) and write nothing; "
                              "without it they are named on standard error and the rest is written");
    syntax.Switch("--verbose", "also name the records the inputs hold that carry no telegram (measurement start, "
                               "statistics, status lines, objects of other buses), passed over silently otherwise");
}

ReportingSwitches ReportingSwitchesFrom(const ParsedOptions& options)
{
    return {options.Has("--strict"), options.Has("--verbose")};
}

void InputWarnings::Warn(const std::string& warning)
{
    // The count goes up once per warning, however many lines it spans, and MayWrite reads only
    // this count.
    ++m_count;
    std::istringstream lines(warning);
    // A text "a\nb" prints as two lines, each with its own prefix.
    for (std::string line; std::getline(lines, line);)
        std::fprintf(stderr, "canrx-cli: %s\n", line.c_str());
}

void InputWarnings::Passed(const std::string& summary)
{
    if (m_switches.verbose && !summary.empty())
        std::fprintf(stderr, "canrx-cli: %s\n", summary.c_str());
}

void InputWarnings::Take(const LogImportOutcome& outcome)
{
    for (const std::string& warning : outcome.warnings)
        Warn(warning);
    Passed(outcome.passedOver);
}

bool InputWarnings::MayWrite() const
{
    // Without strict, or with no warning, writing is allowed and nothing is printed. With strict
    // and 2 warnings it prints "2 warnings" and refuses.
    if (!m_switches.strict || m_count == 0)
        return true;
    std::fprintf(stderr, "canrx-cli: --strict: %zu warning%s about the inputs; nothing was written\n", m_count,
                 m_count == 1 ? "" : "s");
    return false;
}

} // namespace canrx::cli
