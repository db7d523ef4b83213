#pragma once
// RedecodeRunner decodes the telegrams of the document's store afresh (store/Redecoding.h)
// on threads of its own, so that the texts follow the symbol file in use while the window
// stays responsive and goes on receiving. A progress window with Cancel shows once the
// work takes noticeably long.
//
// One run at a time: a new start cancels the running one, whose result is dropped, and
// begins again from the store's present rows and decoder. Cancel leaves the store as it
// was - older telegrams keep the texts they had, newer ones were decoded as they came -
// and the next run decodes all of them again. Only the window's thread calls it.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

class QProgressDialog;
class QWidget;

namespace canrx {

class TelegramStore;
struct RedecodeProgress;
struct RedecodedRows;

class RedecodeRunner {
public:
    static constexpr int ProgressPollMs = 50;
    // Runs shorter than this never show the progress window.
    static constexpr int ShowProgressAfterMs = 400;

    // installed runs after a run's result is in the store; the window repaints then.
    RedecodeRunner(QWidget& window, std::function<void()> installed);
    // Cancels a running run and waits for its threads.
    ~RedecodeRunner();
    RedecodeRunner(const RedecodeRunner&) = delete;
    RedecodeRunner& operator=(const RedecodeRunner&) = delete;

    // The store must stay until the run ends or is cancelled.
    void Start(TelegramStore& store);
    void Cancel();
    bool Busy() const { return m_worker.joinable(); }
    // Runs that reached the store.
    int InstalledCount() const { return m_installedCount; }
    // The progress window of the running run; null when none runs.
    QProgressDialog* ProgressWindow() const;

private:
    void OnFinished(unsigned run, std::shared_ptr<RedecodedRows> result);
    void OnProgressPoll();
    void CloseProgressWindow();

    QWidget& m_window;
    std::function<void()> m_installed;
    // Answers of the worker are queued to this object, so none arrives after it is gone.
    QObject m_context;
    QTimer m_pollTimer;
    QPointer<QProgressDialog> m_dialog;
    std::thread m_worker;
    std::shared_ptr<RedecodeProgress> m_progress;
    TelegramStore* m_store = nullptr;
    std::size_t m_total = 0;
    int m_elapsedMs = 0;
    unsigned m_run = 0;
    int m_installedCount = 0;
};

} // namespace canrx
