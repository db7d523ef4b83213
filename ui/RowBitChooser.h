#pragma once
// The bits of an overwrite row to name as a signal, chosen on the grid of the row's data
// bytes. The bits that changed since the marks were reset carry their tick, the bits of
// the signals the chosen DBC file defines for the identifier show as taken, and a press
// and drag marks the span, in Intel order unless Motorola is chosen. What the file would
// refuse about the signal on that span (bits over another signal's, a name it has) is
// named under the grid while the user chooses.

#include "analysis/BehaviourSearch.h"
#include "analysis/ChangeTracker.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;

namespace canrx {

namespace dbc {
struct DbcMessage;
}

class DbcBitGridView;

class RowBitChooser final : public QWidget {
public:
    // `changed` holds a bit per data bit; `initial` is the span chosen at first, if any
    // (Intel, as ChangedBitRange gives it).
    RowBitChooser(uint32_t messageKey, unsigned dataBytes, const DataBitMask& changed, std::optional<BitRange> initial,
                  QWidget* parent = nullptr);
    ~RowBitChooser() override;

    // The chosen span as an unsigned range of at most 64 bits; nothing before bits are chosen.
    std::optional<BitRange> Chosen() const;

    // Reads the file's message of the identifier again; a file or message that does not
    // exist yet has no signals, and a file that cannot be read is named under the grid.
    void SetFile(const std::filesystem::path& file);
    // Draws the signal to be added on the grid and names what the file would refuse.
    void Show(const std::optional<FoundSignal>& signal);
    QString Problem() const;

    DbcBitGridView& Grid() const { return *m_grid; }
    QComboBox& ByteOrder() const { return *m_byteOrder; }  // 0 Intel, 1 Motorola

    // The span or its byte order changed.
    std::function<void()> onChanged;

private:
    void OnMarked(unsigned from, unsigned to);

    uint32_t m_messageKey;
    unsigned m_dataBytes;
    DataBitMask m_changed;
    std::optional<std::pair<unsigned, unsigned>> m_marked;  // the bits pressed on and reached
    std::unique_ptr<dbc::DbcMessage> m_fileMessage;         // none: the file lacks it
    QString m_fileProblem;
    DbcBitGridView* m_grid = nullptr;
    QComboBox* m_byteOrder = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace canrx
