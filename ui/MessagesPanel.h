#pragma once
// The Messages view: the messages the transport layers make of the recording (ISO-TP,
// UDS, OBD-II, J1939), one row each, with a filter by protocol and by address pair and
// the field where the user declares ISO-TP pairs the conventions do not cover. The
// window docks it beside the telegram list, refreshes it on its refresh tick while it
// is shown, and selects a message's telegrams in the scroll list when the user selects
// the message. The declared pairs are kept in the window's settings section.

#include "protocols/TransportMessage.h"
#include "ui/MessageListModel.h"
#include "ui/MessageLog.h"

#include <QElapsedTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace canrx {

class SettingsStore;
class SymbolDatabase;
class TelegramStore;

class MessagesPanel final : public QWidget {
public:
    MessagesPanel(SettingsStore& settings, std::string section, QWidget* parent = nullptr);

    // The store of the document shown (null: none); the messages start afresh.
    void SetStore(const TelegramStore* store);
    // The symbol file names J1939 parameter groups; read again (and the messages made
    // afresh) whenever the window's database changes.
    void SetSymbols(const SymbolDatabase* symbols);
    // Reads what the store added since the last refresh and shows it; called on every
    // refresh tick, it does so at most once per RefreshPeriodMs unless `now`.
    void Refresh(bool now = false);
    // Messages complete a few at a time; a capture tool's packet list follows at this pace
    // too, and each refresh repaints the whole list at the bus limit.
    static constexpr int RefreshPeriodMs = 300;
    // A recording read from its files is read in slices, one every refresh tick until the
    // view caught up, so that the window answers meanwhile. How far it got; empty once it did.
    QString ReadingNote() const;
    // The recording was cleared or replaced: the messages start afresh.
    void Restart();

    // Declares the pairs written in the field's form; false (and an error beside the
    // field, the pairs in force kept) when a piece is no pair.
    bool DeclarePairs(const QString& text);
    // The filter choices as the combo boxes offer them.
    void ShowProtocol(std::optional<TransportProtocol> protocol);
    void ShowPair(const QString& pairKey);  // empty: every pair

    // Told the telegram numbers of the selected messages' frames whenever the selection
    // changes.
    std::function<void(const std::vector<uint32_t>& numbers)> onSelectFrames;
    // Whether the list may follow the newest message (the window's Most recent); a
    // selection holds it still either way.
    std::function<bool()> followNewest;
    // Live telegrams carry no channel of their own: they came on the window's channel
    // (0: none known).
    void SetWindowChannel(std::function<int()> channel) { m_model.SetWindowChannel(std::move(channel)); }
    // What the view says about the selection, e.g. that its frames are no longer held;
    // empty: nothing.
    QString SelectionNote() const;

    MessageListModel& Model() { return m_model; }
    const MessageLog& Log() const { return m_log; }
    QTableView& Table() const { return *m_table; }
    QComboBox& ProtocolChoice() const { return *m_protocol; }
    QComboBox& PairChoice() const { return *m_pair; }
    QLineEdit& PairsField() const { return *m_declared; }
    QString PairsError() const;

private:
    void ApplyFilter();
    void FitTimeColumn();
    void OnSelectionChanged();
    // The number of the oldest telegram the store still holds; UINT32_MAX: none.
    uint32_t OldestHeldTelegram() const;
    // Whether the log has not read the whole recording yet.
    bool Behind() const;
    void ShowReading();

    SettingsStore& m_settings;
    std::string m_section;
    MessageLog m_log;
    MessageListModel m_model;
    const TelegramStore* m_store = nullptr;
    QComboBox* m_protocol;
    QComboBox* m_pair;
    QLineEdit* m_declared;
    QLabel* m_error;
    QLabel* m_note;
    QLabel* m_reading;
    QTableView* m_table;
    QElapsedTimer m_sinceRefresh;
};

} // namespace canrx
