#pragma once
// JournalKeeper holds the window's receive journal and tells the user when it cannot
// write: the status bar shows "Journal off: <cause>" in red, and a message box, once per
// window and cause, says what is at risk. Reception goes on in memory meanwhile; the
// journal retries with every write and, once it writes again, the status bar says so.

#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace canrx {

class JournalWriter;
class MessageBoxes;
class ReceiveFeed;
class StatusPanes;

class JournalKeeper {
public:
    // Starts a journal below root and gives it to the feed; one that cannot start yet is
    // shown off at the first tick and keeps trying.
    JournalKeeper(const std::filesystem::path& root, ReceiveFeed& feed, StatusPanes& panes, MessageBoxes& boxes);
    ~JournalKeeper();
    JournalKeeper(const JournalKeeper&) = delete;
    JournalKeeper& operator=(const JournalKeeper&) = delete;

    JournalWriter& Writer() const { return *m_writer; }
    // On the window's refresh timer: hands what was received to the writer and shows
    // whether it writes.
    void Tick();

private:
    std::unique_ptr<JournalWriter> m_writer;
    StatusPanes& m_panes;
    MessageBoxes& m_boxes;
    std::set<std::string> m_causesTold;
    uint64_t m_failuresSeen = 0;
    bool m_shownOff = false;
    QTimer m_hideResumed;
};

} // namespace canrx
