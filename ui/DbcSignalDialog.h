#pragma once
// Edits one signal of a DBC message: its name, bits (entered or marked on the grid of
// the message's bytes), byte order, value type, scaling, range, unit, value texts,
// receivers, comment and multiplexer role. What the entries would break (bits over
// another signal's that can share the frame, beyond the data, a name used twice) is
// named under the grid while the user types; Save hands the signal to the editor, and a
// refusal shows its reason with the dialog still open and the entries kept.

#include "platform/Result.h"
#include "symbols/DbcParser.h"

#include <QDialog>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace canrx {

class DbcBitGridView;

class DbcSignalDialog final : public QDialog {
public:
    enum class ValueKind { Unsigned, Signed, Float, Double };
    enum class Role { None, Multiplexor, Multiplexed, MultiplexedMultiplexor };

    // Applies the signal; a failure carries the reason it was refused.
    using Apply = std::function<Result(const dbc::DbcSignal&)>;

    // `message` as it is, `replacing` the place of the signal edited (none: a new one),
    // `nodes` the file's nodes, which alone can receive.
    DbcSignalDialog(dbc::DbcMessage message, std::optional<std::size_t> replacing, dbc::DbcSignal signal,
                    std::vector<std::string> nodes, Apply apply, QWidget* parent = nullptr);

    QLineEdit& Name() const { return *m_name; }
    QSpinBox& StartBit() const { return *m_startBit; }
    QSpinBox& Length() const { return *m_length; }
    QComboBox& ByteOrder() const { return *m_byteOrder; }  // 0 Intel, 1 Motorola
    QComboBox& ValueType() const { return *m_valueKind; }  // ValueKind
    QLineEdit& Factor() const { return *m_factor; }
    QLineEdit& Offset() const { return *m_offset; }
    QLineEdit& Minimum() const { return *m_minimum; }
    QLineEdit& Maximum() const { return *m_maximum; }
    QLineEdit& Unit() const { return *m_unit; }
    QPlainTextEdit& ValueTexts() const { return *m_values; }  // "value text" per line
    QLineEdit& Receivers() const { return *m_receivers; }
    QPlainTextEdit& Comment() const { return *m_comment; }
    QComboBox& MuxRole() const { return *m_role; }  // Role
    QLineEdit& MuxValue() const { return *m_muxValue; }
    DbcBitGridView& Grid() const { return *m_grid; }
    // The reason of the last refusal, or what the entries would break.
    QString Status() const;

    // The signal the entries describe; nothing, with `why` set, when an entry is none.
    std::optional<dbc::DbcSignal> Entered(QString& why) const;
    // Hands the entered signal to the editor; false, with the reason shown, when refused.
    bool Save();

private:
    void OnEntriesChanged();
    void OnMarked(unsigned from, unsigned to);

    dbc::DbcMessage m_message;
    std::optional<std::size_t> m_replacing;
    dbc::DbcSignal m_original;
    std::vector<std::string> m_nodes;
    Apply m_apply;

    QLineEdit* m_name = nullptr;
    QSpinBox* m_startBit = nullptr;
    QSpinBox* m_length = nullptr;
    QComboBox* m_byteOrder = nullptr;
    QComboBox* m_valueKind = nullptr;
    QLineEdit* m_factor = nullptr;
    QLineEdit* m_offset = nullptr;
    QLineEdit* m_minimum = nullptr;
    QLineEdit* m_maximum = nullptr;
    QLineEdit* m_unit = nullptr;
    QPlainTextEdit* m_values = nullptr;
    QLineEdit* m_receivers = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QComboBox* m_role = nullptr;
    QLineEdit* m_muxValue = nullptr;
    QLabel* m_extendedMux = nullptr;
    DbcBitGridView* m_grid = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace canrx
