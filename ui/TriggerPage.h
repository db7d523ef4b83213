#pragma once
// The trigger page of the document settings: the condition the main application watches
// for (an identifier, a data pattern, an error frame or an overrun), optionally with a
// condition on the frame's decoded signals (then the window runs the trigger, as the main
// application knows no symbol files), how many telegrams are still recorded after it,
// and what happens then. The number formats chosen here
// are the lists' "CAN ID hex" and "Data hex" switches.

#include "store/TelegramCondition.h"
#include "store/Trigger.h"
#include "ui/DocumentSettingsPage.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace canrx {

class ExpressionEdit;
class NumberEdit;
class TelegramKeyEditor;
struct FindKey;

class TriggerPage final : public DocumentSettingsPage {
public:
    TriggerPage(DocumentSettingsHost& host, QWidget* parent = nullptr);

    bool Apply() override;
    // The trigger as the controls show it.
    TriggerSettings Settings() const;
    // The condition on signals as the page shows it, compiled (null when there is none);
    // false, with the fault shown under it, when it does not compile.
    bool CompiledSignalCondition(std::shared_ptr<const TelegramCondition>& condition) const;

    // The condition as a key of the shared editor, and back; wildcard positions beyond
    // the last given byte are left out of the data length.
    static FindKey KeyOf(const TriggerSettings& trigger);
    static void TakeKey(const FindKey& key, TriggerSettings& trigger);

    QCheckBox& EnableTrigger() const { return *m_enabled; }
    TelegramKeyEditor& Condition() const { return *m_condition; }
    // "and the signals meet": a condition on decoded signals the frame must meet as well.
    ExpressionEdit& SignalCondition() const { return *m_signals; }
    NumberEdit& AfterEdit() const { return *m_after; }
    QComboBox& Action() const { return *m_action; }
    // "Preview on this recording": the settings dialog runs the edited settings.
    QPushButton& PreviewButton() const { return *m_preview; }

protected:
    bool DiffersFromDocument() const override;

private:
    QCheckBox* m_enabled;
    TelegramKeyEditor* m_condition;
    ExpressionEdit* m_signals;
    NumberEdit* m_after;
    QComboBox* m_action;
    QPushButton* m_preview;
};

} // namespace canrx
