#pragma once
// File > Export > Signals: the decoded signals of the recording shown, as signal-level
// MF4 or wide CSV (document/SignalFile.h), each value the one the window's decoder shows
// for its telegram. It asks what to export (SignalExportDialog) and where, then walks the
// telegrams: a recording read from its files with progress and Cancel, its reading paused
// meanwhile; the rows in memory at once. A cancelled or failed export leaves no file and
// an older one as it was.

#include "store/SpanStatistics.h"
#include "symbols/SignalSampler.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace canrx {

class MessageBoxes;
class RecordingReader;
class ShownDocument;

class SignalExportCommand {
public:
    // The span the plot shows, in plot seconds from its origin.
    struct PlotSpan {
        double from = 0;
        double to = 0;
        uint32_t originSeconds = 0;  // since 1970
    };
    // Where the choices come from; each may be left empty.
    struct Sources {
        std::function<std::vector<PlottedSignal>()> watched;
        std::function<std::vector<PlottedSignal>()> plotted;
        // The first and last telegram of the scroll list's selection.
        std::function<std::optional<NumberRange>()> selection;
        std::function<std::optional<PlotSpan>()> plotSpan;
    };

    SignalExportCommand(QWidget& window, MessageBoxes& boxes) : m_window(window), m_boxes(boxes) {}

    void SetDocument(ShownDocument* document) { m_document = document; }
    void SetRecordingReader(RecordingReader* reader) { m_reader = reader; }
    void SetSources(Sources sources) { m_sources = std::move(sources); }
    // Where the outcome is named for a while.
    void SetStatusNote(std::function<void(const QString&)> note) { m_note = std::move(note); }

    void Run();

private:
    void Fail(const QString& text);

    QWidget& m_window;
    MessageBoxes& m_boxes;
    ShownDocument* m_document = nullptr;
    RecordingReader* m_reader = nullptr;
    Sources m_sources;
    std::function<void(const QString&)> m_note;
};

} // namespace canrx
