/*
 * Runs one decoding of a TelegramStore's rows on a worker thread and hands the result back to the
 * window's thread. Start takes a snapshot of the rows and a decoder clone bound to a fixed locale,
 * then launches the worker, which calls RedecodeRows and queues OnFinished to m_context. A poll
 * timer counts elapsed time and reads the shared progress counter, and it opens a non-modal
 * progress dialog after ShowProgressAfterMs. The counter m_run tags each run, so a result that
 * arrives after Cancel or a newer Start is dropped and only the matching one is installed.
 */
#include "RedecodeRunner.h"

#include "platform/Locale.h"
#include "store/Redecoding.h"
#include "store/TelegramStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>

namespace canrx {

namespace {

// hardware_concurrency returns 0 when it cannot tell; the clamp turns that into 1 and caps the
// count at 4, so 16 cores give 4.
unsigned DecodingThreads()
{
    // Two threads halve a million telegrams; more add little beside the window's own.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

} // namespace

RedecodeRunner::RedecodeRunner(QWidget& window, std::function<void()> installed)
    : m_window(window), m_installed(std::move(installed))
{
    m_pollTimer.setInterval(ProgressPollMs);
    QObject::connect(&m_pollTimer, &QTimer::timeout, &m_context, [this] { OnProgressPoll(); });
}

RedecodeRunner::~RedecodeRunner()
{
    Cancel();
}

void RedecodeRunner::Start(TelegramStore& store)
{
    // Cancel joins any earlier worker first, so at most one thread runs, and a result already
    // queued carries a stale run number.
    Cancel();
    m_store = &store;
    m_progress = std::make_shared<RedecodeProgress>();
    // The worker reads only this snapshot, so the store stays usable on the window's thread while
    // decoding runs.
    RedecodeSnapshot snapshot = store.TakeRedecodeSnapshot();
    m_total = snapshot.rows.size();
    // The copy decodes with the separator the window shows now, and may be read while
    // the user switches messages in the original.
    const char separator = store.CurrentCellFormat(ViewMode::Scroll).locale->DecimalSeparator();
    auto locale = std::make_shared<FixedLocaleFormat>(separator);
    std::shared_ptr<TelegramDecoder> decoder = store.Decoder().Clone(*locale);
    // The worker captures the locale's shared_ptr, which keeps the locale alive as long as the
    // cloned decoder built on it is in use; the run number identifies this run when OnFinished
    // checks it.
    const unsigned run = ++m_run;
    m_worker = std::thread([this, run, snapshot = std::move(snapshot), locale, decoder, progress = m_progress]() mutable {
        auto result = std::make_shared<RedecodedRows>(RedecodeRows(std::move(snapshot), *decoder, *progress,
                                                                   DecodingThreads()));
        // The queued call makes OnFinished run on m_context's thread, the window's, and not on the
        // worker.
        QMetaObject::invokeMethod(&m_context, [this, run, result] { OnFinished(run, result); }, Qt::QueuedConnection);
    });
    m_elapsedMs = 0;
    m_pollTimer.start();
}

void RedecodeRunner::Cancel()
{
    // The shared flag asks RedecodeRows to stop early; join then waits, so Cancel blocks until the
    // worker thread ends.
    if (m_progress)
        m_progress->cancelled = true;
    if (m_worker.joinable())
        m_worker.join();
    // A result already on its way belongs to an older run and is dropped on arrival.
    ++m_run;
    m_store = nullptr;
    m_progress.reset();
    CloseProgressWindow();
}

void RedecodeRunner::OnFinished(unsigned run, std::shared_ptr<RedecodedRows> result)
{
    // A mismatched run means Cancel or a newer Start came in between; such a result is discarded.
    if (run != m_run || !m_store)
        return;
    // The worker queued this call as its last step, so join returns promptly and Busy reports
    // false afterwards.
    m_worker.join();
    // m_store is cleared before installing, so the runner is idle by the time installed runs.
    TelegramStore& store = *std::exchange(m_store, nullptr);
    m_progress.reset();
    CloseProgressWindow();
    // Only a result the store accepts counts in InstalledCount and calls installed.
    if (store.InstallRedecoded(std::move(*result))) {
        ++m_installedCount;
        if (m_installed)
            m_installed();
    }
}

QProgressDialog* RedecodeRunner::ProgressWindow() const
{
    return m_dialog;
}

void RedecodeRunner::OnProgressPoll()
{
    if (!m_progress)
        return;
    // Time is counted in poll ticks, not measured: 8 ticks of 50 ms reach 400 ms and open the
    // dialog.
    m_elapsedMs += ProgressPollMs;
    if (!m_dialog && m_elapsedMs >= ShowProgressAfterMs) {
        m_dialog = new QProgressDialog(
            QCoreApplication::translate("RedecodeRunner", "Decoding the telegrams with the current symbol file..."),
            QCoreApplication::translate("RedecodeRunner", "Cancel"), 0, 1000, &m_window);
        m_dialog->setObjectName(QStringLiteral("RedecodeProgress"));
        m_dialog->setWindowTitle(QCoreApplication::applicationName());
        // Not modal: the window goes on receiving and answering meanwhile.
        m_dialog->setWindowModality(Qt::NonModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        // Pressing Cancel takes the same path as a direct Cancel: it joins the worker and closes
        // the dialog.
        QObject::connect(m_dialog, &QProgressDialog::canceled, &m_context, [this] { Cancel(); });
        m_dialog->show();
    }
    if (m_dialog && m_total > 0)
        m_dialog->setValue(int(std::min<std::size_t>(m_progress->done.load() * 1000 / m_total, 999)));
}

void RedecodeRunner::CloseProgressWindow()
{
    m_pollTimer.stop();
    if (m_dialog) {
        m_dialog->hide();
        // deleteLater rather than delete, because this can run from within the dialog's own
        // canceled signal.
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

} // namespace canrx
