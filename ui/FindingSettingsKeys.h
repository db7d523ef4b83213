#pragma once
// The settings keys of the tools that help find a signal (change highlighting, the watch
// panel, the signal plot), apart from their classes so that a benchmark can prepare a window's profile
// without linking the window.

namespace canrx::FindingSettingsKey {

// 1 when changed bytes light up in the overwrite list.
inline constexpr const char* HighlightOn = "FindingHighlightChanges";
// How long a change stays lit, in milliseconds (0: it does not light up at all).
inline constexpr const char* HighlightFadeMs = "FindingHighlightFadeMs";
// 1 when each changed bit is marked under its byte.
inline constexpr const char* HighlightBits = "FindingHighlightBits";
// 1 when bytes that never changed since "reset marks" are drawn dim.
inline constexpr const char* DimUnchanged = "FindingDimUnchanged";
// 1 when the signal plot stacks its signals, a band each; 0 when they share one area.
inline constexpr const char* PlotStacked = "FindingPlotStacked";
// The watched signals, one "message<TAB>signal" a line.
inline constexpr const char* WatchedSignals = "FindingWatchedSignals";
// The signals the plot showed when the window closed, as WatchedSignals: plotted again
// once the symbol files are read at the next start.
inline constexpr const char* PlottedSignals = "FindingPlottedSignals";

} // namespace canrx::FindingSettingsKey
