#pragma once
// The signal plot: the physical values of the signals the user chose, over time, each
// with its unit: all in one area (one value axis per unit) or stacked, a band per signal
// with its own scale. It follows the store while telegrams arrive and shows a loaded
// recording the same way. The time axis zooms and pans with the mouse and the keyboard,
// a cursor reads out the time and every shown signal's value there, a click on a legend
// entry hides or shows its signal, and the picture can be saved as PNG. Two cursors the
// user places (a click: A, Shift+click: B) read out the time between them and each
// signal's values at both with their difference; the samples of the shown span can be
// saved as CSV. Signals of another recording on disk join the plot with a time offset,
// read in the background.
//
// A million samples are never handed to the chart: each redraw thins the shown span to
// a few points per pixel column (DecimateMinMax), and the samples themselves grow on the
// window's refresh timer by the telegrams that arrived (SignalSampler).

#include "platform/Result.h"
#include "store/MinMaxDecimation.h"
#include "symbols/SignalSampler.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QGraphicsLineItem;
class QLabel;
class QToolBar;
class QChart;
class QLineSeries;
class QValueAxis;

namespace canrx {

class MessageBoxes;
class SettingsStore;
class ShownDocument;
class SignalChartView;

class SignalPlot final : public QWidget {
public:
    // Span shown when a plot starts on a store whose values cover less than a moment.
    static constexpr double MinimumSpan = 1.0;

    // The layout (stacked or not) is kept in `section` of the settings.
    SignalPlot(MessageBoxes& boxes, SettingsStore& settings, std::string section, QWidget* parent = nullptr);
    ~SignalPlot() override;

    // The document whose store the plot reads; null detaches. Sampling starts over.
    void SetDocument(ShownDocument* document);
    // Adds the signals not plotted yet; shows everything when the plot was empty.
    void AddSignals(const std::vector<PlottedSignal>& chosen);
    void RemoveAll();
    // Takes what arrived in the store and redraws when anything changed.
    void Refresh();
    // Samples the whole store again (its symbol database changed).
    void Resample();

    std::size_t SignalCount() const { return m_sampler.Count(); }
    const SignalSampler& Sampler() const { return m_sampler; }

    // The unit as it follows a value, and as a title (without the separating blank).
    static QString UnitText(const std::string& unit);
    static QString UnitTitle(const std::string& unit);

    // Steering, as the mouse, the keys and the tool bar do it.
    void FitAll();
    void SetFollowing(bool on);
    bool Following() const { return m_following; }
    void ZoomTime(double factor, std::optional<double> aroundTime = std::nullopt);
    void PanTime(double fraction);
    void SetTimeRange(double from, double to);
    double From() const { return m_from; }
    double To() const { return m_to; }

    // The cursor at a plot time; its read-out names the time and each shown value.
    void SetCursorTime(double time);
    // The pointer left the plot: no cursor, no read-out of a time.
    void ClearCursor();
    std::optional<double> CursorTime() const { return m_cursor; }
    QString ReadOut() const;

    // The placed cursors, A (0) and B (1), at plot times.
    void SetMarker(int which, double time);
    void ClearMarkers();
    std::optional<double> Marker(int which) const { return m_markers[std::size_t(which)]; }
    // Times, Δt and each shown signal at A and B with its difference; empty without a cursor.
    QString MarkerReadOut() const;
    // The samples of the shown signals within the shown span, one line per sample:
    // time (s), signal, value, unit.
    Result ExportVisibleCsv(const QString& path) const;

    void SetSignalShown(std::size_t index, bool shown);
    bool SignalShown(std::size_t index) const;
    // Points the chart holds for a signal after the last redraw, over all its lines.
    int ChartPointCount(std::size_t index) const;
    // The separate lines a signal is drawn as: a pause, a stop or a silence breaks it.
    int SegmentCount(std::size_t index) const;
    static constexpr std::size_t MaxSegmentsShown = 200;
    QLineSeries& Series(std::size_t index) const { return *m_series[index]; }

    // Saves the plot as it shows (cursors included) as a PNG file of the chart's size.
    Result ExportPicture(const QString& path);

    // Stacked: a band per signal, each with its own scale; else one area, a scale per unit.
    void SetStacked(bool stacked);
    bool Stacked() const { return m_stacked; }
    // The horizontal bands the plot area is divided into: one per signal when stacked.
    std::size_t BandCount() const { return m_stacked ? m_series.size() : std::min<std::size_t>(1, m_series.size()); }

    // Reads the signals `chosen` from a log file (any format the format table reads),
    // decoded with a copy of the document's symbol files, and adds them moved by
    // `offsetSeconds`, named with the file and the offset. The file is read on a thread
    // of its own, one file at a time; the signals appear when it is done, or a message
    // names why it could not be read (then onFileSamplingDone is called).
    void AddFileSignals(const QString& path, const std::vector<PlottedSignal>& chosen, double offsetSeconds);
    bool FileSamplingRunning() const { return m_fileJob != nullptr; }
    // Called once a file's signals were added or its failure shown.
    std::function<void()> onFileSamplingDone;
    // Thins the shown span again and hands the points to the chart.
    void Redraw();

    SignalChartView& ChartView() const { return *m_view; }
    QChart& Chart() const { return *m_chart; }
    QAction* FitAction() const { return m_fitAction; }
    QAction* FollowAction() const { return m_followAction; }
    QAction* ExportAction() const { return m_exportAction; }
    QAction* ClearAction() const { return m_clearAction; }
    QAction* ExportCsvAction() const { return m_exportCsvAction; }
    QAction* StackedAction() const { return m_stackedAction; }
    QAction* AddFileAction() const { return m_addFileAction; }

protected:
    // A new look of the window gives the chart the matching chart theme.
    void changeEvent(QEvent* event) override;

private:
    struct FileJob;
    void RebuildSeries();
    // Value axes for the signals as the layout wants them; fills m_valueAxes and m_axisOf.
    void BuildValueAxes();
    // Each value axis fitted to its [low, high]; stacked, into its signal's band.
    void RangeValueAxes(const std::vector<std::pair<double, double>>& ranges);
    void UpdateBandLines();
    void OnAddFile();
    void FinishFileJob(FileJob* job);
    // Breaks off a file being read and waits for its thread.
    void StopFileJob();
    void UpdateRangeForFollowing();
    std::optional<std::pair<double, double>> DataSpan() const;
    double TimeAtX(int viewportX) const;
    int Columns() const;
    void UpdateCursorLine();
    void UpdateReadOut();
    void OnExport();
    void OnExportCsv();
    void CreateMarkers();
    void UpdateMarkerLines();
    void UpdateMarkerReadOut();
    // The value of a shown signal at a plot time, as the read-out takes it.
    std::optional<double> ValueAt(std::size_t index, double time) const;
    // A figure of a plotted signal as the list writes the signal's values.
    QString Figure(std::size_t index, double value) const;
    void ShowMarkerState(std::size_t index);
    // A value axis's title runs along the plot's height: a long unit on a low plot gets a
    // smaller font before it is cut.
    void FitAxisTitles();
    // [first, end) sample ranges of the segments that reach into [from, to].
    static std::vector<std::pair<std::size_t, std::size_t>> ShownSegments(const SignalSamples& samples, double from,
                                                                          double to);
    // The chart series of a signal's segment: the first is the one in the legend.
    QLineSeries& SegmentSeries(std::size_t index, std::size_t segment);

    MessageBoxes& m_boxes;
    ShownDocument* m_document = nullptr;
    SignalSampler m_sampler;
    QChart* m_chart;
    SignalChartView* m_view;
    QToolBar* m_toolBar;
    QLabel* m_readOut;
    QAction* m_fitAction;
    QAction* m_followAction;
    QAction* m_exportAction;
    QAction* m_clearAction;
    QValueAxis* m_timeAxis;
    std::vector<QValueAxis*> m_valueAxes;   // one per unit
    std::vector<QLineSeries*> m_series;     // one per plotted signal
    std::vector<std::vector<QLineSeries*>> m_segments;  // per signal, the lines after its first
    std::vector<std::size_t> m_axisOf;      // series -> value axis
    QGraphicsLineItem* m_cursorLine = nullptr;
    std::vector<PlotPoint> m_points;        // scratch of the redraw
    double m_from = 0.0;
    double m_to = MinimumSpan;
    bool m_following = true;
    std::optional<double> m_cursor;
    bool m_redrawing = false;
    std::array<std::optional<double>, 2> m_markers;
    std::array<QGraphicsLineItem*, 2> m_markerLines{};
    QLabel* m_markerReadOut = nullptr;
    QAction* m_exportCsvAction = nullptr;
    SettingsStore& m_settings;
    std::string m_section;
    bool m_stacked = false;
    QAction* m_stackedAction = nullptr;
    QAction* m_addFileAction = nullptr;
    std::vector<QGraphicsLineItem*> m_bandLines;  // between stacked bands
    FileJob* m_fileJob = nullptr;                 // the file being read; owned by its thread
};

} // namespace canrx
