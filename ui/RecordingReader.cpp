/*
 * Drives the reading of a ShownDocument's recording from the event loop. A zero-interval timer
 * calls Step, which indexes batches of records until the slice time is spent, then updates the
 * status bar's count and progress bar and calls grew. When IndexMore reports no more, the reading
 * timer stops, the widgets hide, the follow timer starts and finished gets the index's warnings.
 * Follow then checks the files every FollowMs: growth reads on and restarts Step, while shrinkage
 * stops and reports through cut. Start must run before any step, because it sets the document and
 * creates the status bar widgets.
 */
#include "ui/RecordingReader.h"

#include "document/RecordingIndex.h"
#include "ui/ShownDocument.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>

namespace canrx {

namespace {

// Records asked of IndexMore per call. Step repeats calls until SliceMs elapses, so this only
// limits how far one call can run past the slice.
constexpr std::size_t RecordsPerCall = 8192;

} // namespace

RecordingReader::RecordingReader(QStatusBar& bar, std::function<void()> grew,
                                 std::function<void(const std::vector<std::string>&)> finished,
                                 std::function<void(const std::string& file)> cut)
    : m_bar(bar), m_grew(std::move(grew)), m_finished(std::move(finished)), m_cut(std::move(cut))
{
    // An interval of 0 fires on each pass of the event loop after pending events, so input and
    // paints come between slices.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
    m_follow.setInterval(FollowMs);
    connect(&m_follow, &QTimer::timeout, this, [this] { Follow(); });
}

RecordingReader::~RecordingReader() = default;

void RecordingReader::Start(ShownDocument& document)
{
    m_follow.stop();
    m_document = &document;
    // The widgets are created once, owned by the status bar, and after that only shown or hidden;
    // ShowProgress and Step assume they exist once Start has run.
    if (!m_progress) {
        m_count = new QLabel(&m_bar);
        m_progress = new QProgressBar(&m_bar);
        m_progress->setObjectName(QStringLiteral("recordingProgress"));
        m_progress->setRange(0, 1000);
        m_progress->setMaximumWidth(160);
        m_progress->setTextVisible(false);
        m_bar.addPermanentWidget(m_count);
        m_bar.addPermanentWidget(m_progress);
    }
    m_count->show();
    m_progress->show();
    ShowProgress();
    m_timer.start();
}

void RecordingReader::Stop()
{
    m_timer.stop();
    m_follow.stop();
    m_document = nullptr;
    if (m_progress) {
        m_progress->hide();
        m_count->hide();
    }
}

void RecordingReader::Step()
{
    // Without an index there is nothing to read or follow, so both timers stop.
    if (!m_document || !m_document->IndexedRecording()) {
        Stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    // A step always makes at least one call, since the slice has just started; the loop ends early
    // once IndexMore returns false at the end of the files.
    while (more && slice.elapsed() < SliceMs)
        more = m_document->IndexMore(RecordsPerCall);
    ShowProgress();
    if (m_grew)
        m_grew();
    if (more)
        return;
    // The warnings are taken into a local copy before the widgets hide and finished runs.
    const std::vector<std::string> warnings = m_document->IndexedRecording()->Warnings();
    m_timer.stop();
    m_progress->hide();
    m_count->hide();
    m_follow.start();
    if (m_finished)
        m_finished(warnings);
}

bool RecordingReader::FollowNow()
{
    if (Running())
        return true;
    // While Step still reads, the answer is true without a look; once reading has ended and
    // following runs, Follow decides; after Stop neither timer is active and the answer is false.
    return m_follow.isActive() && Follow();
}

bool RecordingReader::Follow()
{
    const RecordingIndex* index = m_document ? m_document->IndexedRecording() : nullptr;
    if (!index) {
        Stop();
        return false;
    }
    std::filesystem::path changed;
    switch (index->CheckFiles(changed)) {
    case RecordingIndex::FileChange::None: return false;
    case RecordingIndex::FileChange::Grew:
        // If reading on fails, reading stops and cut names the first of the recording's paths;
        // otherwise Start resumes Step, and Start also stops the follow timer until the end is
        // reached again.
        if (const Result readOn = m_document->ReadRecordingOn(); !readOn) {
            const std::string file = index->Paths().front().string();
            Stop();
            if (m_cut)
                m_cut(file);
            return true;
        }
        Start(*m_document);
        return true;
    // A file that shrank cannot be read on; reading stops and cut names the path CheckFiles
    // reported.
    case RecordingIndex::FileChange::Shrank:
        Stop();
        if (m_cut)
            m_cut(changed.string());
        return true;
    }
    return false;
}

QString RecordingReader::CatchingUpText(std::size_t read, std::size_t total)
{
    // Rounds down: 2500 of 10000 gives "25 %". A total of 0 with 0 read returns empty, so the
    // division never sees zero.
    if (read >= total)
        return {};
    return QCoreApplication::translate("MainWindow", "Reading the recording: %1 %").arg(int(read * 100 / total));
}

void RecordingReader::ShowProgress()
{
    const RecordingIndex* index = m_document ? m_document->IndexedRecording() : nullptr;
    if (!index)
        return;
    const uint64_t total = index->BytesTotal();
    // The bar's range is 0 to 1000, so bytes read are scaled to per mille: 3 MB of 12 MB gives
    // 250. An empty recording (total 0) shows 0.
    m_progress->setValue(total ? int(index->BytesRead() * 1000 / total) : 0);
    m_count->setText(QCoreApplication::translate("MainWindow", "Reading: %1 telegrams").arg(QLocale().toString(qulonglong(index->RecordCount()))));
}

} // namespace canrx
