/*
 * Implements the LogReadReport counters that readers feed while reading, and the user-facing
 * summaries built from them. Skip and Pass keep per-cause and per-kind tallies in first-met order,
 * in short lists scanned linearly. SawChannel keeps a sorted, unique channel list. SkippedPlaces
 * groups the named places by cause, and SkippedReport and PassedReport wrap the groups in a
 * translated sentence with singular and plural forms.
 */
#include "document/LogFormat.h"

#include "platform/Translatable.h"

#include <algorithm>

namespace canrx {

void LogReadReport::Skip(std::size_t place, std::string cause)
{
    ++skippedCount;
    // Causes are few (a reader's literals), so a list serves.
    for (LogSkippedCause& known : skippedCauses)
        if (known.cause == cause) {
            // The count is compared before it is incremented, and a new cause starts at 1 with its
            // place already kept. So the 2nd and 3rd places are kept too, and the 4th onward are
            // only counted.
            if (known.count++ < LogSkippedNamedPerCause)
                skipped.push_back({place, std::move(cause)});
            return;
        }
    // The cause is copied into the tally first, because the next line moves it away.
    skippedCauses.push_back({cause, 1});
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
        // The kind string is a literal, so it is looked up in the translation table as it stands.
        kinds += Substituted(Translated("LogFormat", "%1 x %2"),
                             {std::to_string(kind.count), Translated("LogFormat", kind.kind.c_str())});
    }
    if (passedCount == 1)
        return Substituted(Translated("LogFormat", "1 record of the %1 log carries no telegram and was passed over: %2"),
                           {std::string(formatName), kinds});
    return Substituted(Translated("LogFormat", "%1 records of the %2 log carry no telegram and were passed over: %3"),
                       {std::to_string(passedCount), std::string(formatName), kinds});
}

void LogReadReport::SawChannel(uint16_t channel)
{
    const auto at = std::lower_bound(channels.begin(), channels.end(), channel);
    if (at == channels.end() || *at != channel)
        channels.insert(at, channel);
}

std::string LogReadReport::SkippedPlaces(const char* causeContext) const
{
    std::string groups;
    for (const LogSkippedCause& cause : skippedCauses) {
        std::string places;
        std::size_t named = 0;
        for (const LogSkipped& one : skipped)
            if (one.cause == cause.cause) {
                // Places come out in the order they were skipped, for this cause only.
                places += (named++ ? ", " : "") + std::to_string(one.place);
            }
        // For example, 5 skips of one cause name 3 places and add "and 2 more".
        if (cause.count > named)
            places += " " + Substituted(Translated("LogFormat", "and %1 more"), {std::to_string(cause.count - named)});
        // The singular wording is used only when a cause occurred once. The unit follows
        // placesAreOffsets.
        const char* placeFormat = cause.count == 1 ? (placesAreOffsets ? CANRX_TRANSLATABLE("LogFormat", "offset %1 (%2)")
                                                                       : CANRX_TRANSLATABLE("LogFormat", "line %1 (%2)"))
                                                   : (placesAreOffsets ? CANRX_TRANSLATABLE("LogFormat", "offsets %1 (%2)")
                                                                       : CANRX_TRANSLATABLE("LogFormat", "lines %1 (%2)"));
        if (!groups.empty())
            groups += "; ";
        groups += Substituted(Translated("LogFormat", placeFormat),
                              {places, Translated(causeContext, cause.cause.c_str())});
    }
    return groups;
}

std::string LogReadReport::SkippedReport(std::string_view formatName) const
{
    if (skippedCount == 0)
        return {};
    // The default "LogFormat" context is used, so this generic report translates only causes filed
    // there.
    const std::string groups = SkippedPlaces();
    if (skippedCount == 1)
        return Substituted(Translated("LogFormat", "1 entry of the %1 log was left out: %2"), {std::string(formatName), groups});
    return Substituted(Translated("LogFormat", "%1 entries of the %2 log were left out: %3"),
                       {std::to_string(skippedCount), std::string(formatName), groups});
}

} // namespace canrx
