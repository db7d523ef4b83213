#pragma once
// Names what was found: a found bit range becomes a signal of a DBC file in the symbol
// folder, with the name, scaling, range and unit entered here. The file's message of the
// identifier takes the signal, or is created when the file lacks it (a file that does
// not exist yet is created too); the file is written back through the DBC writer, which
// keeps every other statement as it was. A signal the file cannot take (its bits
// overlap another's, a name used twice, a number that is none) is refused with the
// reason, and the dialog stays open. Opened on an overwrite row, it lets the user choose
// the bits on the grid of the row's bytes, and fills the range in from what they took.

#include "analysis/BehaviourSearch.h"
#include "analysis/ChangeTracker.h"
#include "symbols/DbcFileEdits.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace canrx {

class RowBitChooser;

// An overwrite row whose bits are chosen in the dialog.
struct RowBits {
    unsigned dataBytes = 0;
    DataBitMask changed{};            // since the marks were reset
    std::optional<BitRange> initial;  // the span chosen at first, if any
    // The smallest and largest value a span took in the rows the list holds; nothing
    // when they are not known, and the range is then what the bits can hold.
    std::function<std::optional<std::pair<double, double>>(const BitRange&)> observed;
};

class AddToSymbolFileDialog final : public QDialog {
public:
    // `preferredFile` (a name in `folder`) is offered first when it is a DBC file.
    AddToSymbolFileDialog(std::filesystem::path folder, const std::string& preferredFile, uint32_t messageKey,
                          FoundSignal signal, QWidget* parent = nullptr);
    // The bits of the row chosen on its grid; Save waits until some are.
    AddToSymbolFileDialog(std::filesystem::path folder, const std::string& preferredFile, uint32_t messageKey,
                          RowBits row, QWidget* parent = nullptr);

    QComboBox& FileChoice() const { return *m_file; }
    QLineEdit& SignalName() const { return *m_name; }
    QLineEdit& MessageName() const { return *m_messageName; }
    QLineEdit& Factor() const { return *m_factor; }
    QLineEdit& Offset() const { return *m_offset; }
    QLineEdit& Minimum() const { return *m_minimum; }
    QLineEdit& Maximum() const { return *m_maximum; }
    QLineEdit& Unit() const { return *m_unit; }
    QLabel& Bits() const { return *m_bits; }  // "10|4@1+"
    QPushButton& SaveButton() const { return *m_save; }
    RowBitChooser* BitChooser() const { return m_chooser; }  // none unless opened on a row
    QString Status() const;

    // Writes the signal into the chosen file; false, with the reason shown, when the
    // entries or the file refuse it. The file is read again here, so that what another
    // program saved meanwhile is kept.
    bool Save();

    // The file (its name in the folder) was written.
    std::function<void(const std::string& fileName)> onSaved;

private:
    std::string ChosenFileName() const;
    // The chooser's span became the signal's bits, its range what they took.
    void OnBitsChosen();
    void ShowChoice();

    std::filesystem::path m_folder;
    uint32_t m_messageKey;
    FoundSignal m_signal;
    QComboBox* m_file = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_messageName = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_offset = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QLineEdit* m_unit = nullptr;
    QLabel* m_bits = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_save = nullptr;
    RowBitChooser* m_chooser = nullptr;
    RowBits m_row;
};

} // namespace canrx
