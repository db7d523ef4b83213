/*
 * Keeps the window's receive journal writer and reports on each tick whether it writes. The
 * constructor opens the writer with the store's default telegram limit and hands it to the feed.
 * Tick flushes the writer, reads its health and compares the failure count with the last one seen.
 * A new failure shows the journal off, in red, and a message box once per cause; a later return to
 * writing shows "on again" for ten seconds. m_shownOff links the two: the single-shot timer clears
 * the pane only while no failure is shown.
 */
#include "JournalKeeper.h"

#include "document/ReceiveJournal.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "ui/ReceiveFeed.h"
#include "ui/StatusPanes.h"

#include <QCoreApplication>

namespace canrx {

namespace {

// How long the status bar says that the journal writes again.
constexpr int ResumedShownMs = 10000;

} // namespace

JournalKeeper::JournalKeeper(const std::filesystem::path& root, ReceiveFeed& feed, StatusPanes& panes,
                             MessageBoxes& boxes)
    : m_writer(JournalWriter::Open(root, TelegramStore::DefaultTelegramLimit)), m_panes(panes), m_boxes(boxes)
{
    feed.SetJournal(m_writer.get());
    m_hideResumed.setSingleShot(true);
    m_hideResumed.setInterval(ResumedShownMs);
    // A failure reported during the ten seconds also stops the timer; this check keeps the red
    // line even if a timeout is already queued.
    QObject::connect(&m_hideResumed, &QTimer::timeout, [this] {
        if (!m_shownOff)
            m_panes.ShowJournal({}, {}, false);
    });
}

JournalKeeper::~JournalKeeper() = default;

void JournalKeeper::Tick()
{
    m_writer->Flush();
    const JournalWriter::Health health = m_writer->CurrentHealth();
    // The writer's failure count only grows here, so each rise is reported once. Several failures
    // between two ticks give one report, with the latest cause and message.
    if (health.failures > m_failuresSeen) {
        // Counted before the message box, whose event loop runs this again.
        m_failuresSeen = health.failures;
        m_shownOff = true;
        // Keeps a pending "on again" clear from wiping the red line.
        m_hideResumed.stop();
        const QString message = QString::fromStdString(health.message);
        m_panes.ShowJournal(QCoreApplication::translate("JournalKeeper", "Journal off: %1")
                                .arg(QString::fromStdString(health.cause)),
                            message, true);
        // insert gives false for a cause already told, so the pane still updates but no second box
        // opens.
        if (!m_causesTold.insert(health.cause).second)
            return;
        const QString text = QCoreApplication::translate(
            "JournalKeeper", "The receive journal is off: %1\n\n"
                             "Telegrams received from now on are kept only in memory until you save the recording; "
                             "if the window ends without a save, they are lost. Reception goes on, and the journal "
                             "resumes by itself when writing works again.");
        m_boxes.Show(text.arg(message).toStdString(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // Only a journal once shown off announces its return; one that never failed shows nothing.
    if (m_shownOff && health.writing) {
        m_shownOff = false;
        m_panes.ShowJournal(QCoreApplication::translate("JournalKeeper", "Journal on again"),
                            QCoreApplication::translate("JournalKeeper",
                                                        "The receive journal writes again. Telegrams received while "
                                                        "it was off are kept only in memory until the recording is "
                                                        "saved."),
                            false);
        // Restarts the ten-second window on each return.
        m_hideResumed.start();
    }
}

} // namespace canrx
