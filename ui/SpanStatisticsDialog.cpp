/*
 * Computes statistics over a span of telegram numbers and shows them as a summary and a table of
 * keys. The Source callback is asked for the span: it either hands back finished statistics or the
 * rows and bit rates to work on, which then run on a QThread through a shared Job while a 50 ms
 * timer copies the job's counter into the progress bar. The finished result lands in m_statistics,
 * which feeds the table, the clipboard text and the CSV export. StopJob cancels and waits for any
 * running worker before a new computation and on destruction.
 */
#include "SpanStatisticsDialog.h"

#include "platform/FileIo.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "ui/TextContexts.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace canrx {

namespace {

// Sizes and numbers above INT_MAX would wrap negative in spin boxes and progress bars; 3000000000
// becomes 2147483647.
int ToInt(std::size_t value)
{
    return int(std::min<std::size_t>(value, INT_MAX));
}

} // namespace

// Shared by the dialog and the worker: done and cancel are atomic because both threads touch them,
// and result is read only after the thread has finished.
struct SpanStatisticsDialog::Job {
    SpanRows span;
    BitRates rates;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancel{false};
    std::optional<SpanStatistics> result;
};

SpanStatisticsDialog::SpanStatisticsDialog(Source source, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      m_source(std::move(source)),
      m_boxes(boxes),
      m_from(new QSpinBox(this)),
      m_to(new QSpinBox(this)),
      m_compute(new QPushButton(SpanText::tr("&Compute"), this)),
      m_summary(new QLabel(this)),
      m_progress(new QProgressBar(this)),
      m_table(new QTableWidget(this)),
      m_copy(new QPushButton(SpanText::tr("Cop&y"), this)),
      m_export(new QPushButton(SpanText::tr("&Export CSV..."), this))
{
    setObjectName(QStringLiteral("SpanStatisticsDialog"));
    setWindowTitle(SpanText::tr("Statistics of a Span"));

    auto* span = new QGridLayout;
    span->addWidget(new QLabel(SpanText::tr("From No.:"), this), 0, 0);
    span->addWidget(m_from, 0, 1);
    span->addWidget(new QLabel(SpanText::tr("To No.:"), this), 0, 2);
    span->addWidget(m_to, 0, 3);
    span->addWidget(m_compute, 0, 4);
    span->setColumnStretch(5, 1);
    m_from->setObjectName(QStringLiteral("FromNumber"));
    m_to->setObjectName(QStringLiteral("ToNumber"));
    m_compute->setObjectName(QStringLiteral("Compute"));
    // A placeholder range until the caller sets the real one.
    SetNumberRange(1, 1);

    m_summary->setObjectName(QStringLiteral("Summary"));
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->hide();

    m_table->setObjectName(QStringLiteral("KeyTable"));
    m_table->setColumnCount(int(SpanKeyColumns));
    QStringList headers;
    for (const std::string& header : SpanKeyHeaders())
        headers << QString::fromStdString(header);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    m_export->setObjectName(QStringLiteral("Export"));
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    m_copy->setEnabled(false);
    m_export->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(span);
    layout->addWidget(m_summary);
    layout->addWidget(m_progress);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(680, 440);

    connect(m_compute, &QPushButton::clicked, this, [this] { ComputeShownSpan(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { CopyToClipboard(); });
    connect(m_export, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The counter is polled rather than signalled, so the worker never touches widgets.
    m_progressTimer.setInterval(50);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_job)
            m_progress->setValue(ToInt(m_job->done.load()));
    });
}

SpanStatisticsDialog::~SpanStatisticsDialog()
{
    StopJob();
}

// The bounds are at least 1 and the upper is never below the lower: (0, 0) gives 1..1, and (5, 3)
// gives 5..5.
void SpanStatisticsDialog::SetNumberRange(uint32_t first, uint32_t last)
{
    // A spin box counts in int; numbers past it are as far out of reach as in the list.
    const int low = std::max(1, ToInt(first));
    const int high = std::max(low, ToInt(last));
    m_from->setRange(low, high);
    m_to->setRange(low, high);
}

void SpanStatisticsDialog::Compute(uint32_t first, uint32_t last)
{
    // The spin boxes clamp values to their range before the span is computed as if Compute had
    // been pressed.
    m_from->setValue(ToInt(first));
    m_to->setValue(ToInt(last));
    ComputeShownSpan();
}

void SpanStatisticsDialog::ComputeShownSpan()
{
    // Any running job is cancelled first, so only one worker exists at a time.
    StopJob();
    // A reversed span is accepted: From 9 and To 4 computes 4 to 9.
    const uint32_t first = uint32_t(std::min(m_from->value(), m_to->value()));
    const uint32_t last = uint32_t(std::max(m_from->value(), m_to->value()));
    Input input = m_source(first, last);
    // The source has already computed the statistics, so no thread is needed.
    if (input.walked) {
        m_statistics = std::move(input.statistics);
        ShowStatistics();
        return;
    }

    m_job = std::make_shared<Job>();
    m_job->span = std::move(input.span);
    m_job->rates = input.rates;
    // An empty span would give a 0..0 range, which QProgressBar shows as a busy indicator; at
    // least 1 avoids that.
    m_progress->setRange(0, std::max(1, ToInt(m_job->span.rows.size())));
    m_progress->setValue(0);
    m_progress->show();
    m_summary->setText(SpanText::tr("Computing..."));
    m_copy->setEnabled(false);
    m_export->setEnabled(false);

    // The worker owns its input through the job; the dialog only reads the counter.
    m_thread = QThread::create([job = m_job] {
        job->result = ComputeSpanStatistics(job->span, job->rates, [&job](std::size_t done) {
            job->done = done;
            return !job->cancel.load();
        });
    });
    // finished is emitted on the worker thread, so OnFinished runs later on the dialog's thread.
    connect(m_thread, &QThread::finished, this, [this] { OnFinished(); });
    m_progressTimer.start();
    m_thread->start();
}

void SpanStatisticsDialog::StopJob()
{
    if (!m_thread)
        return;
    // Cancels, drops the dialog's connections to the thread, then waits for the worker to return
    // before deleting the thread and the job.
    m_job->cancel = true;
    m_thread->disconnect(this);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_job.reset();
    m_progressTimer.stop();
    m_progress->hide();
}

void SpanStatisticsDialog::OnFinished()
{
    // After StopJob there is no thread, and a late call does nothing.
    if (!m_thread)
        return;
    // The wait makes sure the thread has fully ended before it is handed to deleteLater.
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    // A cancelled or failed run may leave no result; ShowStatistics then clears the summary.
    m_statistics = std::move(m_job->result);
    m_job.reset();
    m_progressTimer.stop();
    m_progress->hide();
    ShowStatistics();
}

QString SpanStatisticsDialog::SummaryText() const
{
    // Writes numbers with the system locale's decimal separator; empty without statistics.
    return m_statistics ? QString::fromStdString(SpanSummaryText(*m_statistics, SystemLocaleFormat().DecimalSeparator()))
                        : QString();
}

void SpanStatisticsDialog::ShowStatistics()
{
    // The old rows go first, so no statistics means an empty table with Copy and Export disabled.
    m_table->setRowCount(0);
    if (!m_statistics) {
        m_summary->setText({});
        m_copy->setEnabled(false);
        m_export->setEnabled(false);
        return;
    }
    m_summary->setText(SummaryText());
    m_table->setRowCount(ToInt(m_statistics->keys.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const std::vector<std::string> cells =
            SpanKeyCells(m_statistics->keys[std::size_t(row)], SystemLocaleFormat().DecimalSeparator());
        for (int column = 0; column < int(cells.size()); ++column) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[std::size_t(column)]));
            // The first two columns are left-aligned and every later column right-aligned.
            if (column >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_copy->setEnabled(true);
    m_export->setEnabled(true);
}

QString SpanStatisticsDialog::Text() const
{
    if (!m_statistics)
        return {};
    // Lines are the summary, the header and one per key, each joined with tabs, with a trailing
    // newline.
    QStringList lines{SummaryText()};
    auto join = [](const std::vector<std::string>& cells) {
        QStringList fields;
        for (const std::string& cell : cells)
            fields << QString::fromStdString(cell);
        return fields.join(QLatin1Char('\t'));
    };
    lines << join(SpanKeyHeaders());
    for (const KeyStatistics& key : m_statistics->keys)
        lines << join(SpanKeyCells(key, SystemLocaleFormat().DecimalSeparator()));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void SpanStatisticsDialog::CopyToClipboard() const
{
    QApplication::clipboard()->setText(Text());
}

Result SpanStatisticsDialog::ExportCsv(const std::filesystem::path& path) const
{
    // Without statistics there is nothing to write, so it fails with a reason instead.
    if (!m_statistics)
        return Result::Failure(SpanText::tr("There are no statistics to export.").toStdString());
    const std::string text = SpanStatisticsCsv(*m_statistics);
    // The CSV text is written as raw bytes through ReplaceFile, whose result is returned
    // unchanged.
    return ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void SpanStatisticsDialog::OnExport()
{
    const QString path = QFileDialog::getSaveFileName(this, SpanText::tr("Export Statistics"), QString(),
                                                      SpanText::tr("CSV Files (*.csv);;All Files (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // On failure the reason from ReplaceFile is shown below a general line.
    if (const Result result = ExportCsv(path.toStdString()); !result)
        m_boxes.Show(SpanText::tr("The statistics could not be exported.").toStdString() + "\n" + result.Message(),
                     MessageIcon::Stop, MessageButtons::Ok);
}

} // namespace canrx
