#pragma once
// A walk over every row of a recording read from its files (a search, the display
// filter) takes as long as reading the files: it shows its progress with Cancel once it
// takes noticeably long, and the window repaints meanwhile. The reading of the files
// waits while it walks, so that the rows stay as the walk counted them.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <memory>

class QWidget;

namespace canrx {

class RecordingReader;

class WalkProgress {
public:
    // Walks shorter than this never show the window.
    static constexpr int ShowAfterMs = 400;

    WalkProgress(QWidget& parent, const QString& label, RecordingReader* reader);
    ~WalkProgress();
    WalkProgress(const WalkProgress&) = delete;
    WalkProgress& operator=(const WalkProgress&) = delete;

    // The share done (0 to 1); false once the user cancelled.
    bool Proceed(double done);
    bool Cancelled() const { return m_cancelled; }

private:
    QWidget& m_parent;
    QString m_label;
    RecordingReader* m_reader;
    bool m_readerWasRunning = false;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_started;
    QElapsedTimer m_lastTurn;
    bool m_cancelled = false;
};

} // namespace canrx
