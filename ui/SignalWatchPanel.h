#pragma once
// The signal watch panel: a dockable list of chosen signals with what each did since the
// last reset - current value with unit, minimum, maximum, mean, changes, time of the last
// change and the telegrams that carried it. Live it follows the store at the refresh
// tick; offline it reads the whole recording. The list is kept in the window's settings
// and found again by message and signal name once the symbol files are read.

#include "analysis/BehaviourSearch.h"
#include "analysis/WatchList.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTableView;

namespace canrx {

class SettingsStore;
class ShownDocument;
class SymbolDatabaseSet;

class WatchTableModel final : public QAbstractTableModel {
public:
    enum Column { Signal, Value, Minimum, Maximum, Mean, Changes, LastChange, Telegrams, ColumnCount };

    explicit WatchTableModel(const WatchList& list, QObject* parent = nullptr) : QAbstractTableModel(parent), m_list(list) {}
    void SetDatabases(const SymbolDatabaseSet* databases) { m_databases = databases; }
    // Writes a time of the telegram clock (seconds) as the list's time column does.
    void SetTimeText(std::function<QString(double)> timeText) { m_timeText = std::move(timeText); }
    // The list's rows came or went.
    void Reset();
    // The figures changed: every cell is drawn anew.
    void FiguresChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // A figure of the watched signal of a row, as its decoded values are written.
    QString Figure(std::size_t row, double value) const;

    const WatchList& m_list;
    const SymbolDatabaseSet* m_databases = nullptr;
    std::function<QString(double)> m_timeText;
};

class SignalWatchPanel final : public QWidget {
public:
    SignalWatchPanel(SettingsStore& settings, std::string section, QWidget* parent = nullptr);
    ~SignalWatchPanel() override;

    // The recording watched; its symbol database names the signals. Null detaches.
    void SetDocument(ShownDocument* document);
    // The symbol files changed: the figures start afresh, saved signals are looked up again.
    void OnDatabaseChanged();
    // Takes what the store gained since the last call (a refresh tick). The figures are
    // drawn anew at most every ShowPeriodMs: nobody reads faster, and each redraw lays
    // out every cell of the table.
    void Refresh();
    static constexpr int ShowPeriodMs = 300;

    // Adds signals; those watched already are left as they are.
    void AddSignals(const std::vector<PlottedSignal>& chosen);
    // Adds the signal a user typed ("Signal" or "Message.Signal"); false, with the reason
    // shown under the list, when the symbol files know no such signal.
    bool AddTyped(const QString& name);
    void RemoveSelected();
    void ResetFigures();

    const WatchList& List() const { return m_list; }
    // Signals are watched, or saved ones wait for their symbol files.
    bool AnyWatched() const { return m_list.Count() > 0 || !m_pending.empty(); }
    WatchTableModel& Model() const { return *m_model; }
    QTableView& Table() const { return *m_table; }
    QLineEdit& NameEdit() const { return *m_name; }
    QString Message() const;
    // The width that shows the signals' names and values whole.
    int WantedWidth() const;

    // A double click asks for a plot of the signal.
    std::function<void(const std::vector<PlottedSignal>&)> onPlot;
    // Add to Symbol File on a watched bit range of its own ("0x321 0|8@1+"), with the
    // smallest and largest value it showed, if any.
    std::function<void(const BitRange&, std::optional<std::pair<double, double>>)> onAddToSymbolFile;
    // Hands the current row's bit range on through onAddToSymbolFile; false when the
    // row is a signal of a symbol file.
    bool AddCurrentToSymbolFile();

private:
    void Save();
    void RestoreSaved();
    void ShowMessage(const QString& text);

    SettingsStore& m_settings;
    std::string m_section;
    ShownDocument* m_document = nullptr;
    WatchList m_list;
    // The saved list until the symbol files name its signals.
    std::string m_pending;
    WatchTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_reading = nullptr;
    QElapsedTimer m_sinceShown;
    bool m_unshown = false;  // figures changed since they were last drawn
};

// The placement a typed name stands for: "Signal" (the first message that carries it) or
// "Message.Signal", in the files' order; nothing when no file knows it.
std::optional<PlottedSignal> FindSignalByName(const SymbolDatabaseSet& databases, std::string_view name);

} // namespace canrx
