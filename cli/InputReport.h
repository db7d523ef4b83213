#pragma once
// How every canrx-cli command that reads logs reports what they held besides telegrams.
// Damaged records (and telegrams beyond a limit) are warnings: printed on standard error
// as they come, after which the command writes its output and ends well, unless
// --strict asks it to write nothing and fail. Records that carry no telegram are named
// only under --verbose. A file that cannot be read at all is a failure of its own,
// reported where it happens.

#include "platform/OptionParser.h"

#include <cstddef>
#include <string>

namespace canrx {
struct LogImportOutcome;
}

namespace canrx::cli {

struct ReportingSwitches {
    bool strict = false;
    bool verbose = false;
};

void DeclareReportingSwitches(OptionParser& syntax);
ReportingSwitches ReportingSwitchesFrom(const ParsedOptions& options);

class InputWarnings {
public:
    InputWarnings() = default;
    explicit InputWarnings(ReportingSwitches switches) : m_switches(switches) {}

    // Printed at once, on a line of its own per line of the text.
    void Warn(const std::string& warning);
    // A summary of records passed over; printed only under --verbose.
    void Passed(const std::string& summary);
    // An import's warnings and summary; its failure is the caller's to report.
    void Take(const LogImportOutcome& outcome);

    std::size_t Count() const { return m_count; }
    bool Strict() const { return m_switches.strict; }
    // Whether the command may write its output: not under --strict once a warning came,
    // which it then says once.
    bool MayWrite() const;

private:
    ReportingSwitches m_switches;
    std::size_t m_count = 0;
};

} // namespace canrx::cli
