#pragma once
// Edits one message of a DBC file: its name, identifier (standard or extended), data
// length up to 64 bytes, sender, cycle time and comment; its signals stay as they are.
// Save hands the message to the editor, and a refusal (an identifier or name used
// twice, a signal the shorter data no longer holds) shows its reason with the dialog
// still open and the entries kept.

#include "platform/Result.h"
#include "symbols/DbcParser.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace canrx {

class DbcMessageDialog final : public QDialog {
public:
    using Apply = std::function<Result(const dbc::DbcMessage&)>;

    // `message` as it is (a new one: its defaults); `nodes` the file's nodes, which alone send.
    DbcMessageDialog(dbc::DbcMessage message, bool isNew, std::vector<std::string> nodes, Apply apply,
                     QWidget* parent = nullptr);

    QLineEdit& Name() const { return *m_name; }
    QLineEdit& Identifier() const { return *m_identifier; }  // hexadecimal
    QCheckBox& Extended() const { return *m_extended; }
    QSpinBox& Length() const { return *m_length; }
    QComboBox& Sender() const { return *m_sender; }
    QSpinBox& CycleTime() const { return *m_cycleTime; }  // ms, 0 for none
    QPlainTextEdit& Comment() const { return *m_comment; }
    QString Status() const;

    std::optional<dbc::DbcMessage> Entered(QString& why) const;
    bool Save();

private:
    dbc::DbcMessage m_original;
    Apply m_apply;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_identifier = nullptr;
    QCheckBox* m_extended = nullptr;
    QSpinBox* m_length = nullptr;
    QComboBox* m_sender = nullptr;
    QSpinBox* m_cycleTime = nullptr;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace canrx
