#pragma once
// Shows what the edited identifier filter and trigger would have done to the recording
// in memory: per identifier how many telegrams the filter passes and blocks, and where
// the trigger fires and its behaviour ends reception. The settings dialog opens it from
// its filter and trigger pages; nothing goes to the main application from here.

#include "store/ReceptionPreview.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace canrx {

class TelegramStore;

class ReceptionPreviewDialog final : public QDialog {
public:
    explicit ReceptionPreviewDialog(QWidget* parent = nullptr);

    // Runs the settings over the store's recording and shows the result.
    // `signalCondition`: the trigger's condition on decoded signals (null: none).
    void Run(const TelegramStore& store, const IdentifierFilterBlock& filter, const TriggerSettings& trigger,
             bool identifierHex, std::shared_ptr<const TelegramCondition> signalCondition = nullptr);

    const ReceptionPreview& Result() const { return m_preview; }
    QString SummaryText() const;
    QString TriggerText() const;
    QTreeWidget& Table() const { return *m_table; }

private:
    ReceptionPreview m_preview;
    QLabel* m_summary;
    QLabel* m_trigger;
    QTreeWidget* m_table;
};

} // namespace canrx
