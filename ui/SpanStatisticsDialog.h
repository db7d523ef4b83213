#pragma once
// The statistics of a stretch of the scroll list: the telegrams from and to (by the
// numbers of the list's No column, from the selected one or typed), the time span, the telegram count and rate, the bus load, and one
// line per telegram key with its count and interval statistics. The rows are copied on
// the user-interface thread (only what the statistics read) and computed on a worker
// thread with a progress bar; the store goes on receiving meanwhile. The result can be
// copied as text and exported as a CSV file.

#include "platform/Result.h"
#include "store/BusLoad.h"
#include "store/SpanStatistics.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;

namespace canrx {

class MessageBoxes;

class SpanStatisticsDialog final : public QDialog {
public:
    // What the statistics of a span are computed from, taken when asked.
    struct Input {
        SpanRows span;
        BitRates rates;
        // A span of a recording read from its files comes computed already (walked with
        // progress, never copied); nothing when the walk was cancelled.
        bool walked = false;
        std::optional<SpanStatistics> statistics;
    };
    // Copies the telegrams numbered first .. last of the shown scroll list.
    using Source = std::function<Input(uint32_t first, uint32_t last)>;

    SpanStatisticsDialog(Source source, MessageBoxes& boxes, QWidget* parent = nullptr);
    ~SpanStatisticsDialog() override;

    // The numbers of the list's first and last telegram now, the limits of the two fields.
    void SetNumberRange(uint32_t first, uint32_t last);
    // Sets the two number fields and computes.
    void Compute(uint32_t first, uint32_t last);
    // Computes for the telegrams in the two fields.
    void ComputeShownSpan();
    bool Computing() const { return m_job != nullptr; }
    const std::optional<SpanStatistics>& Statistics() const { return m_statistics; }

    // The summary and the key lines, tab-separated, as Copy puts them on the clipboard.
    QString Text() const;
    void CopyToClipboard() const;
    // Replaces the file atomically.
    Result ExportCsv(const std::filesystem::path& path) const;

    QSpinBox& FromNumber() const { return *m_from; }
    QSpinBox& ToNumber() const { return *m_to; }
    QPushButton& ComputeButton() const { return *m_compute; }
    QTableWidget& Table() const { return *m_table; }
    QLabel& Summary() const { return *m_summary; }
    QProgressBar& Progress() const { return *m_progress; }

private:
    struct Job;
    void OnFinished();
    void ShowStatistics();
    void OnExport();
    void StopJob();
    QString SummaryText() const;

    Source m_source;
    MessageBoxes& m_boxes;
    QSpinBox* m_from;
    QSpinBox* m_to;
    QPushButton* m_compute;
    QLabel* m_summary;
    QProgressBar* m_progress;
    QTableWidget* m_table;
    QPushButton* m_copy;
    QPushButton* m_export;
    QTimer m_progressTimer;
    std::shared_ptr<Job> m_job;
    QThread* m_thread = nullptr;
    std::optional<SpanStatistics> m_statistics;
};

} // namespace canrx
