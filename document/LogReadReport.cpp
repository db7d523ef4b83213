#include "document/LogFormat.h"

#include "platform/Translatable.h"

#include <algorithm>

namespace canrx {

void LogReadReport::Skip(std::size_t place, std::string cause)
{
    ++skippedCount;
    if (skipped.size() < LogSkippedNamed)
        skipped.push_back({place, std::move(cause)});
}

void LogReadReport::Pass(std::string_view kind)
{
    ++passedCount;
    for (LogPassed& known : passed)
        if (known.kind == kind) {
            ++known.count;
            return;
        }
    passed.push_back({std::string(kind), 1});
}

std::string LogReadReport::PassedReport(std::string_view formatName) const
{
    if (passedCount == 0)
        return {};
    std::string kinds;
    for (const LogPassed& kind : passed) {
        if (!kinds.empty())
            kinds += "; ";
        kinds += Substituted(Translated("LogFormat", "%1 x %2"),
                             {std::to_string(kind.count), Translated("LogFormat", kind.kind.c_str())});
    }
    return Substituted(Translated("LogFormat", "%1 records of the %2 log carry no telegram and were passed over: %3"),
                       {std::to_string(passedCount), std::string(formatName), kinds});
}

void LogReadReport::SawChannel(uint16_t channel)
{
    const auto at = std::lower_bound(channels.begin(), channels.end(), channel);
    if (at == channels.end() || *at != channel)
        channels.insert(at, channel);
}

std::string LogReadReport::SkippedReport(std::string_view formatName) const
{
    if (skippedCount == 0)
        return {};
    const std::string placeFormat = placesAreOffsets ? Translated("LogFormat", "offset %1 (%2)")
                                                     : Translated("LogFormat", "line %1 (%2)");
    std::string named;
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        if (i)
            named += "; ";
        named += Substituted(placeFormat,
                             {std::to_string(skipped[i].place), Translated("LogFormat", skipped[i].cause.c_str())});
    }
    if (skippedCount > skipped.size())
        named += "; " + Substituted(Translated("LogFormat", "and %1 more"), {std::to_string(skippedCount - skipped.size())});
    if (skippedCount == 1)
        return Substituted(Translated("LogFormat", "1 entry of the %1 log was left out: %2"), {std::string(formatName), named});
    return Substituted(Translated("LogFormat", "%1 entries of the %2 log were left out: %3"),
                       {std::to_string(skippedCount), std::string(formatName), named});
}

} // namespace canrx
