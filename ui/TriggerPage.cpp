/*
 * Builds the trigger page of the document settings from the document's trigger and the host's
 * display options, and writes it back. KeyOf and TakeKey convert between the stored trigger and
 * the search key the condition editor edits. Settings puts a trigger together from the widgets, on
 * top of the document's current one. A change in any control calls Recheck. Apply sets the signal
 * condition first, then sends the trigger over the link, then takes the number formats, and marks
 * the document modified when any of them changed.
 */
#include "TriggerPage.h"

#include "controls/NumberEdit.h"
#include "link/MainAppLink.h"
#include "store/DisplayOptions.h"
#include "store/Find.h"
#include "ui/ExpressionEdit.h"
#include "ui/ShownDocument.h"
#include "ui/TelegramKeyEditor.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace canrx {

namespace {

// QT_TRANSLATE_NOOP only marks the literal for lupdate, under the same context SettingsText
// translates in; the pointer itself holds the untranslated text.
constexpr const char* RemoteNotice = QT_TRANSLATE_NOOP(
    "DocumentSettingsDialog",
    "The configuration of the trigger settings is not possible from the network. The settings of the computer on "
    "which the CAN interface is connected are valid.");

// The conditions are the first four search kinds, in the same order.
constexpr int FirstConditionKind = int(FindKind::Identifier);

} // namespace

TriggerPage::TriggerPage(DocumentSettingsHost& host, QWidget* parent) : DocumentSettingsPage(host, parent)
{
    QWidget* content = Content(RemoteNotice);
    m_enabled = new QCheckBox(SettingsText::tr("Enable Trigger"), content);
    m_condition = new TelegramKeyEditor(TelegramKeyEditor::Offer::TriggerConditions, SettingsText::tr("Trigger condition:"), content);
    // The lambda reads the document's symbol files each time the editor calls it, not once here.
    m_signals = new ExpressionEdit([this]() -> const SymbolDatabaseSet* { return &m_host.document.SymbolFiles(); }, content);
    m_signals->setObjectName(QStringLiteral("TriggerSignalCondition"));
    m_signals->Line().setPlaceholderText(SettingsText::tr("and the signals meet, e.g. EngineSpeed > 3000"));
    m_signals->Line().setToolTip(
        SettingsText::tr("A condition on the frame's decoded signals that an identifier or data trigger must meet as "
                         "well. With one, this window runs the trigger itself."));
    // The signal row appears only when the host can take a signal condition. Its text is filled
    // only when the host can report one.
    m_signals->setVisible(bool(m_host.setTriggerSignalCondition));
    if (m_host.triggerSignalCondition)
        m_signals->SetText(m_host.triggerSignalCondition());
    m_after = new NumberEdit(content);
    m_after->setObjectName(QStringLiteral("after"));
    // The upper bound 0xFFFF matches the uint16_t that Settings narrows the value to.
    m_after->SetFormat(10, 0, 0xFFFF);
    m_action = new QComboBox(content);
    m_action->addItem(SettingsText::tr("Stop Receiving"), int(TriggerBehaviour::StopReceiving));
    m_action->addItem(SettingsText::tr("Stop CAN Controller"), int(TriggerBehaviour::StopController));

    const TriggerSettings trigger = m_host.document.Trigger();
    m_enabled->setChecked(trigger.enabled != 0);
    m_condition->SetNumberFormats(m_host.display.identifierHex, m_host.display.dataHex);
    m_condition->SetKey(KeyOf(trigger));
    m_after->SetValue(trigger.after);
    // findData gives -1 for a stored behaviour the combo box does not list, and the clamp then
    // selects the first entry.
    m_action->setCurrentIndex(std::max(0, m_action->findData(int(trigger.behaviour))));

    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(new QLabel(SettingsText::tr("After"), content));
    afterRow->addWidget(m_after);
    afterRow->addWidget(new QLabel(SettingsText::tr("telegrams"), content));
    afterRow->addWidget(m_action, 1);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(m_enabled);
    layout->addWidget(m_condition);
    layout->addWidget(m_signals);
    layout->addLayout(afterRow);
    m_preview = new QPushButton(SettingsText::tr("Preview on this recording"), content);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setToolTip(SettingsText::tr("Shows what these settings would have done to the telegrams in memory"));
    layout->addWidget(m_preview, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_enabled, &QCheckBox::toggled, this, [this] { Recheck(); });
    connect(m_action, &QComboBox::currentIndexChanged, this, [this] { Recheck(); });
    m_condition->SetChangedHandler([this] { Recheck(); });
    m_after->SetChangedHandler([this] { Recheck(); });
    connect(&m_signals->Line(), &QLineEdit::textChanged, this, [this] { Recheck(); });
}

// Any stored condition above 3 maps to the fourth condition kind. Bytes at and past the trigger's
// dlc become wildcards: with dlc 2, data[0] and data[1] are kept and every later byte matches
// anything.
FindKey TriggerPage::KeyOf(const TriggerSettings& trigger)
{
    FindKey key;
    key.kind = static_cast<FindKind>(FirstConditionKind + int(std::min<uint32_t>(trigger.condition, 3)));
    key.identifier = trigger.identifier;
    key.frameFormat = trigger.identifierType;
    key.remote = trigger.remote;
    for (std::size_t i = 0; i < key.data.size(); ++i)
        key.data[i] = i < trigger.dlc ? trigger.data[i] : FindWildcard;
    return key;
}

// The key's kind must be one of the four condition kinds, or the stored condition falls outside 0
// to 3.
void TriggerPage::TakeKey(const FindKey& key, TriggerSettings& trigger)
{
    trigger.condition = uint32_t(int(key.kind) - FirstConditionKind);
    trigger.identifierType = key.frameFormat;
    trigger.identifier = key.identifier;
    trigger.remote = key.remote;
    // The dlc ends after the last byte that is not a wildcard: fixed bytes at positions 0 and 2
    // give a dlc of 3.
    uint8_t dlc = 0;
    for (std::size_t i = 0; i < key.data.size(); ++i)
        if (key.data[i] != FindWildcard)
            dlc = uint8_t(i + 1);
    trigger.dlc = dlc;
    // Clearing leaves every byte past the dlc at zero, so two triggers with the same key compare
    // equal in Apply and DiffersFromDocument.
    trigger.data = {};
    std::copy(key.data.begin(), key.data.begin() + dlc, trigger.data.begin());
}

TriggerSettings TriggerPage::Settings() const
{
    // Starting from the document's trigger keeps any field the page does not edit.
    TriggerSettings trigger = m_host.document.Trigger();
    trigger.enabled = m_enabled->isChecked() ? 1 : 0;
    trigger.behaviour = uint32_t(m_action->currentData().toInt());
    trigger.after = uint16_t(m_after->Value());
    TakeKey(m_condition->Key(), trigger);
    return trigger;
}

bool TriggerPage::CompiledSignalCondition(std::shared_ptr<const TelegramCondition>& condition) const
{
    // The output is reset first, so a false return always leaves it empty. Without a host setter,
    // or with an empty expression, true comes back with no condition.
    condition.reset();
    if (!m_host.setTriggerSignalCondition || m_signals->Empty())
        return true;
    if (!m_signals->Check())
        return false;
    auto compiled = BoundCondition::Compile(m_signals->Text().trimmed().toStdString(), m_host.document.SymbolFiles());
    if (std::holds_alternative<ExpressionError>(compiled))
        return false;
    condition = std::make_shared<BoundCondition>(std::move(std::get<BoundCondition>(compiled)));
    return true;
}

bool TriggerPage::DiffersFromDocument() const
{
    const bool signalsDiffer = m_host.triggerSignalCondition && m_signals->Text().trimmed() != m_host.triggerSignalCondition();
    // The number formats count as well, because Apply writes them to the display options.
    return signalsDiffer || !(Settings() == m_host.document.Trigger()) || m_condition->IdentifierHex() != m_host.display.identifierHex
        || m_condition->DataHex() != m_host.display.dataHex;
}

bool TriggerPage::Apply()
{
    bool changed = false;
    // The trigger is read before anything is applied, so both sends below carry the same settings.
    const TriggerSettings trigger = Settings();
    // The condition first: the trigger the main application is sent depends on it.
    if (m_host.setTriggerSignalCondition && m_signals->Text().trimmed() != m_host.triggerSignalCondition()) {
        // On failure nothing has been written to the document or sent yet.
        if (!m_signals->Check() || !m_host.setTriggerSignalCondition(m_signals->Text().trimmed())) {
            // What the user typed stays, with its fault shown under it.
            Recheck();
            return false;
        }
        // The trigger goes out after the new condition is set, even when its own fields are
        // unchanged.
        m_host.link.SendTrigger(trigger);
        changed = true;
    }
    if (!(trigger == m_host.document.Trigger())) {
        m_host.document.SetTrigger(trigger);
        m_host.link.SendTrigger(trigger);
        // A trigger that was switched off also clears what the display showed of it.
        if (!trigger.enabled)
            m_host.resetTriggerDisplay();
        changed = true;
    }
    DisplayOptions& display = m_host.display;
    if (m_condition->IdentifierHex() != display.identifierHex || m_condition->DataHex() != display.dataHex) {
        display.identifierHex = m_condition->IdentifierHex();
        display.dataHex = m_condition->DataHex();
        m_host.displayChanged();
        changed = true;
    }
    if (changed) {
        m_host.refreshCommands();
        // The columns are rebuilt so that they follow the new identifier and data formats.
        m_host.updateViews(TelegramListView::HintRebuildColumns);
        m_host.document.SetModifiedFlag(true);
    }
    Recheck();
    return changed;
}

} // namespace canrx
