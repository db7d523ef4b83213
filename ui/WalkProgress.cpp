/*
 * Pauses the recording reader for as long as the object lives and resumes it only if it was
 * running before. The walk calls Proceed over and over. Every 50 ms at most, Proceed shows a
 * window-modal progress dialog once ShowAfterMs has passed, updates it, reads Cancel and lets the
 * event loop run.
 */
#include "ui/WalkProgress.h"

#include "ui/RecordingReader.h"

#include <QCoreApplication>
#include <QWidget>

namespace canrx {

WalkProgress::WalkProgress(QWidget& parent, const QString& label, RecordingReader* reader)
    : m_parent(parent), m_label(label), m_reader(reader)
{
    // The flag remembers that the pause was ours, so the destructor resumes only what it paused.
    if (m_reader && m_reader->Running()) {
        m_readerWasRunning = true;
        m_reader->Pause();
    }
    m_started.start();
    m_lastTurn.start();
}

WalkProgress::~WalkProgress()
{
    // The dialog goes first, so it is off the screen before the reader starts again.
    m_dialog.reset();
    if (m_readerWasRunning && m_reader)
        m_reader->Resume();
}

bool WalkProgress::Proceed(double done)
{
    // The event loop turns a few times a second: often enough to repaint and to see
    // Cancel, seldom enough to cost nothing.
    if (m_lastTurn.elapsed() < 50)
        return !m_cancelled;
    m_lastTurn.restart();
    // Auto-close and auto-reset are off, so the dialog stays up at its maximum and wasCanceled
    // stays readable until the walk ends.
    if (!m_dialog && m_started.elapsed() >= ShowAfterMs) {
        m_dialog = std::make_unique<QProgressDialog>(m_label, QCoreApplication::translate("MainWindow", "Cancel"), 0,
                                                     1000, &m_parent);
        m_dialog->setObjectName(QStringLiteral("WalkProgress"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    if (m_dialog) {
        // The share becomes the dialog's 0 to 1000 range: 0.25 gives 250.
        m_dialog->setValue(int(done * 1000));
        m_cancelled = m_dialog->wasCanceled();
    }
    QCoreApplication::processEvents();
    return !m_cancelled;
}

} // namespace canrx
