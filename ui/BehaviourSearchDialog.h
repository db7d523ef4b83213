#pragma once
// Finding an undocumented signal by what it did: the user says what a quantity did
// between two times (changed, did not change, increased, decreased, equals a number) and
// the dialog lists the identifier/bit-range pairs of the recording that behaved so,
// narrowing the list with each further condition; Undo takes the last one back. A
// candidate is added to a DBC file, copied as a DBC signal line, or plotted or watched
// as an unscaled integer signal of its own ("0x321 2|10@1+"). The recording is read once, when the dialog
// opens; Start Over reads it again. Of a recording read from its files only the spans
// the conditions name are read, with progress and Cancel, as each condition comes.

#include "analysis/BehaviourSearch.h"
#include "analysis/BehaviourSpans.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace canrx {

class RecordingReader;
class TelegramStore;

class BehaviourSearchDialog final : public QDialog {
public:
    // Candidates the list shows at most; the count names them all.
    static constexpr std::size_t ListedCandidates = 500;

    struct Hooks {
        // The time span (seconds of the telegram clock) of the rows selected in the list.
        std::function<std::optional<std::pair<double, double>>()> selectedSpan;
        // Plot and Watch hand the current candidate on.
        std::function<void(const std::vector<PlottedSignal>&)> plot;
        std::function<void(const std::vector<PlottedSignal>&)> watch;
        // Add to Symbol File hands the current candidate on.
        std::function<void(const BitRange&)> addToSymbolFile;
        // The reading of a recording's files, which waits while the dialog reads its rows.
        RecordingReader* reader = nullptr;
    };

    BehaviourSearchDialog(const TelegramStore& store, Hooks hooks, QWidget* parent = nullptr);
    ~BehaviourSearchDialog() override;

    // The condition as entered; nothing (and the fault shown) when the value is no number.
    std::optional<BehaviourCondition> Condition();
    // Narrow with the condition as entered; false when the list stayed as it was.
    bool Narrow();
    void Undo();
    // Reads the recording again and forgets every condition.
    void StartOver();
    // Puts the span of the selected rows into From and To.
    void TakeSelectedSpan();

    const BehaviourSearch& Search() const { return *m_search; }
    const BehaviourRecording& Recording() const { return m_recording; }
    QString Status() const;
    QTreeWidget& List() const { return *m_list; }
    QDoubleSpinBox& FromEdit() const { return *m_from; }
    QDoubleSpinBox& ToEdit() const { return *m_to; }
    QComboBox& BehaviourChoice() const { return *m_behaviour; }
    QLineEdit& ValueEdit() const { return *m_value; }
    // The DBC line of the current candidate, as Copy puts it on the clipboard.
    QString CurrentDbcLine() const;
    // The current candidate as a signal of its own; nothing without one.
    std::optional<PlottedSignal> CurrentSignal() const;
    // Hands the current candidate to the plot or the watch panel.
    void PlotCurrent();
    void WatchCurrent();

private:
    void ReadRecording();
    // Of a recording read from its files: reads the condition's span too; false (and why
    // shown) when it was cancelled or is too long.
    bool ReadSpan(const BehaviourCondition& condition);
    const BitRange* CurrentRange() const;
    void ShowCandidates();
    void ShowStatus(const QString& text);

    const TelegramStore& m_store;
    Hooks m_hooks;
    BehaviourRecording m_recording;
    // Of a recording read from its files: the spans the conditions name, read for each.
    std::unique_ptr<BehaviourSpans> m_spans;
    std::unique_ptr<BehaviourSearch> m_search;
    std::vector<BitRange> m_listed;
    QLabel* m_summary = nullptr;
    QDoubleSpinBox* m_from = nullptr;
    QDoubleSpinBox* m_to = nullptr;
    QComboBox* m_behaviour = nullptr;
    QLineEdit* m_value = nullptr;
    QLabel* m_status = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_undo = nullptr;
    std::vector<QPushButton*> m_candidateButtons;  // act on the selected candidate
};

} // namespace canrx
