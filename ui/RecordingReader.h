#pragma once
// Reads a recording of any size on while the window runs: a slice of the files on every
// turn of the event loop, so that the first rows show at once, the list grows while the
// user scrolls, and the window never waits on the files for longer than a slice. A
// progress bar and the count so far stand in the status bar while it reads.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace canrx {

class ShownDocument;

class RecordingReader : public QObject {
public:
    // How often a recording read to its end looks whether its files changed.
    static constexpr int FollowMs = 1000;
    // Long enough that the files stream at nearly full speed, short enough that a key
    // press or a paint never waits noticeably. The views that read a recording in slices
    // (the Messages view, the watch panel) take slices as long.
    static constexpr qint64 SliceMs = 30;
    // What such a view shows while it catches up: how far it read; empty once it did.
    static QString CatchingUpText(std::size_t read, std::size_t total);

    // `grew` runs after each slice that took records; `finished` once the files are read,
    // with what the reading left out or could not read; `cut` when a file shrank or was
    // replaced, naming it. Once read, the files are followed: what a log still being
    // written gains is read on.
    RecordingReader(QStatusBar& bar, std::function<void()> grew,
                    std::function<void(const std::vector<std::string>&)> finished,
                    std::function<void(const std::string& file)> cut);
    ~RecordingReader() override;

    // Reads the document's recording on from where it stands.
    void Start(ShownDocument& document);
    void Stop();
    bool Running() const { return m_timer.isActive(); }
    // Looks at the files now rather than at the next look of the follow timer: false when
    // they did not change since they were read (nor is the reading still going on).
    bool FollowNow();
    // A walk over the rows holds the reading until it is done.
    void Pause() { m_timer.stop(); }
    void Resume()
    {
        if (m_document && !m_follow.isActive())
            m_timer.start();
    }

private:
    void Step();
    void ShowProgress();
    // Whether the files changed.
    bool Follow();

    QStatusBar& m_bar;
    std::function<void()> m_grew;
    std::function<void(const std::vector<std::string>&)> m_finished;
    std::function<void(const std::string&)> m_cut;
    ShownDocument* m_document = nullptr;
    QTimer m_timer;
    QTimer m_follow;
    QLabel* m_count = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace canrx
