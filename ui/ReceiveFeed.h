#pragma once
// ReceiveFeed moves the telegram records waiting in the link into the document's store,
// on the user-interface thread: one lock for everything waiting, then record by record
// through the store, counting the trigger down and stepping the progress window of a
// trace import. The window shows what a drain reports.

#include "store/BusLoad.h"
#include "store/WindowTrigger.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

namespace canrx {

class ChangeHighlighter;
class JournalWriter;
class ShownDocument;
class MainAppLink;
class RxTelegram;

class ReceiveFeed {
public:
    // What one drain did, for the status bar and the window.
    struct Drained {
        bool added = false;          // records reached the store
        bool triggerFired = false;   // the count after the trigger ran out
        bool triggerMarked = false;  // a record carried the trigger mark
        std::optional<QString> countdown;  // the trigger countdown's newest text
        // The window's own trigger (one with a signal condition) ended reception: the
        // window is to ask the main application for the trigger's behaviour.
        bool behaviourDue = false;
    };

    explicit ReceiveFeed(MainAppLink& link);
    ~ReceiveFeed();

    void SetDocument(ShownDocument* document) { m_document = document; }
    // Every record taken goes to the journal first; null keeps none.
    void SetJournal(JournalWriter* journal) { m_journal = journal; }
    // Every record taken is shown to the change highlighting; null: none.
    void SetHighlighter(ChangeHighlighter* highlighter) { m_highlighter = highlighter; }
    // The trigger the window runs itself when its condition includes signals.
    WindowTrigger& Trigger() { return m_trigger; }
    // Once the window's trigger ended reception, what the main application still sends
    // before it has stopped is not recorded; the window calls this when it has.
    void ReceptionEnded() { m_stoppedByTrigger = false; }
    bool StoppedByTrigger() const { return m_stoppedByTrigger; }
    // Takes every waiting record. An agreed close does not stop reception: until the
    // window is gone, what arrives belongs to the recording.
    Drained Drain();
    // True once after records were added: the refresh timer repaints then.
    bool TakeNewData();
    // Rows came from elsewhere (a recording read from its files): the next tick repaints.
    void MarkNewData() { m_newData = true; }

    // The packages the link's receive queue dropped count as lost for the document.
    void CountDroppedPackages(uint64_t count);
    // Bus load in percent over the second up to now: the stamps of the frames taken,
    // continued by the wall clock since the newest one arrived, so that the load falls
    // when the bus goes quiet.
    double BusLoadPercent();

    // Two telegrams stamped now, queued as if the main application had sent them (the
    // debug menu's "Add Messages").
    void QueueSampleTelegrams();

    // Opens the progress window of an import over the records now waiting; none when
    // nothing waits.
    void StartImportProgress(QWidget* parent);
    bool ImportProgressOpen() const { return m_progress != nullptr; }

private:
    MainAppLink& m_link;
    ShownDocument* m_document = nullptr;
    JournalWriter* m_journal = nullptr;
    ChangeHighlighter* m_highlighter = nullptr;
    WindowTrigger m_trigger;
    bool m_stoppedByTrigger = false;
    // Taken from the link and handled from m_drainNext on; a drain that a nested event
    // loop starts while one runs goes on where it stands.
    std::vector<RxTelegram> m_drain;
    std::size_t m_drainNext = 0;
    std::unique_ptr<QProgressDialog> m_progress;
    bool m_newData = false;
    BusLoadMeter m_busLoad;
    QElapsedTimer m_sinceNewestFrame;
};


} // namespace canrx
