/*
 * Builds the key editor's controls and keeps them in line with the chosen kind. The constructor
 * fills the kind combo with an unselectable bold "Message" heading and the telegram kinds, and for
 * searching adds a separator and the event kinds; it then stacks the identifier and data edits and
 * adds three radio groups. A change of kind switches the stacked edit, enables only what that kind
 * uses and loads that kind's own number format into the shared format radios. m_updating marks
 * programmatic changes: while it is set, the format handler stores nothing and Changed() does not
 * call the handler.
 */
#include "TelegramKeyEditor.h"

#include "controls/MaskedBytesEdit.h"
#include "controls/NumberEdit.h"
#include "store/CanIdentifier.h"
#include "ui/KeyKindIcons.h"
#include "ui/TextContexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>

#include <utility>

namespace canrx {

namespace {

QString T(const char* text)
{
    return KeyEditorText::tr(text);
}

// One combo entry: the kind is stored as the item's data, and the text is translated when the item
// is added. A null text means the item's text is set later by UpdateKindTexts.
struct KindEntry {
    FindKind kind;
    const char* text;  // the identifier and data kinds name their number format instead
};

// The telegram kinds come first under their category, the events follow.
constexpr KindEntry TelegramKinds[] = {
    {FindKind::Identifier, nullptr},
    {FindKind::Data, nullptr},
    {FindKind::ErrorFrame, QT_TRANSLATE_NOOP("TelegramKeyEditor", "Error")},
    {FindKind::Overrun, QT_TRANSLATE_NOOP("TelegramKeyEditor", "Overrun")},
};
constexpr KindEntry EventKinds[] = {
    {FindKind::ControllerStarted, QT_TRANSLATE_NOOP("TelegramKeyEditor", "CAN controller started")},
    {FindKind::ControllerStopped, QT_TRANSLATE_NOOP("TelegramKeyEditor", "CAN controller stopped")},
    {FindKind::BusOff, QT_TRANSLATE_NOOP("TelegramKeyEditor", "CAN controller - Bus off")},
    {FindKind::ReceptionStopped, QT_TRANSLATE_NOOP("TelegramKeyEditor", "Receive stopped")},
    {FindKind::ReceptionContinued, QT_TRANSLATE_NOOP("TelegramKeyEditor", "Receive continued")},
};

// Item data of the "Message" heading; CurrentKind reads it as Identifier.
constexpr int NoKind = -1;

// Needs the group to have a layout already, as RadioGroup gives it.
QRadioButton* AddRadio(QGroupBox* group, const char* text)
{
    auto* radio = new QRadioButton(T(text), group);
    group->layout()->addWidget(radio);
    return radio;
}

// The layout is created with the group as its parent, so the group owns it and layout() returns
// it.
QGroupBox* RadioGroup(const char* title, QWidget* parent)
{
    auto* group = new QGroupBox(T(title), parent);
    new QVBoxLayout(group);
    return group;
}

} // namespace

TelegramKeyEditor::TelegramKeyEditor(Offer offer, const QString& kindLabel, QWidget* parent) : QWidget(parent)
{
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    // QComboBox's default model is a QStandardItemModel, which gives access to item 0 so it can be
    // turned into a heading.
    auto* items = qobject_cast<QStandardItemModel*>(m_kind->model());
    m_kind->addItem(KeyEditorText::tr("Message"), NoKind);
    QStandardItem* category = items->item(0);
    // Without any flags the heading can be neither selected nor enabled, so the user can never
    // pick it.
    category->setFlags(Qt::NoItemFlags);
    QFont bold = category->font();
    bold.setBold(true);
    category->setFont(bold);
    for (const KindEntry& entry : TelegramKinds)
        m_kind->addItem(KeyKindIcon(GroupOf(entry.kind)), entry.text ? T(entry.text) : QString(), int(entry.kind));
    if (offer == Offer::SearchKeys) {
        // A separator holds no kind in its data, so findData never returns it.
        m_kind->insertSeparator(m_kind->count());
        for (const KindEntry& entry : EventKinds)
            m_kind->addItem(KeyKindIcon(GroupOf(entry.kind)), T(entry.text), int(entry.kind));
    }

    m_valueLabel = new QLabel(KeyEditorText::tr("CAN-ID:"), this);
    m_values = new QStackedWidget(this);
    m_identifier = new NumberEdit(m_values);
    m_identifier->setObjectName(QStringLiteral("identifier"));
    m_data = new MaskedBytesEdit(m_values);
    m_data->setObjectName(QStringLiteral("data"));
    // The identifier edit is page 0 and the data edit page 1; OnKindChanged chooses between them
    // by widget, not by index.
    m_values->addWidget(m_identifier);
    m_values->addWidget(m_data);
    m_values->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_formatGroup = RadioGroup(QT_TRANSLATE_NOOP("TelegramKeyEditor", "Format"), this);
    m_hex = AddRadio(m_formatGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "hexadecimal"));
    m_dec = AddRadio(m_formatGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "decimal"));
    m_frameGroup = RadioGroup(QT_TRANSLATE_NOOP("TelegramKeyEditor", "ID type"), this);
    m_standard = AddRadio(m_frameGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "standard"));
    m_extended = AddRadio(m_frameGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "extended"));
    m_remoteGroup = RadioGroup(QT_TRANSLATE_NOOP("TelegramKeyEditor", "RTR"), this);
    m_remote0 = AddRadio(m_remoteGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "&0"));
    m_remote1 = AddRadio(m_remoteGroup, QT_TRANSLATE_NOOP("TelegramKeyEditor", "&1"));
    m_hex->setChecked(true);
    m_standard->setChecked(true);
    m_remote0->setChecked(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(kindLabel, this);
    label->setBuddy(m_kind);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_kind, 0, 1);
    grid->addWidget(m_valueLabel, 1, 0);
    grid->addWidget(m_values, 1, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(m_formatGroup);
    groups->addWidget(m_frameGroup);
    groups->addWidget(m_remoteGroup);
    grid->addLayout(groups, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Gives the identifier edit its base and range before it is first shown.
    ApplyIdentifierFormat();
    m_data->SetValues({-1, -1, -1, -1, -1, -1, -1, -1});
    UpdateKindTexts();

    // The signals are connected only after the radios were checked, so the initial setChecked
    // calls run no handler.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { OnKindChanged(); });
    // Within one group the two radios are exclusive, so each format change toggles m_hex, and
    // watching that one button is enough. The same holds for m_extended and m_remote1 below.
    connect(m_hex, &QRadioButton::toggled, this, [this] { OnNumberFormatChosen(); });
    connect(m_extended, &QRadioButton::toggled, this, [this] { OnFrameFormatChosen(); });
    connect(m_remote1, &QRadioButton::toggled, this, [this] { Changed(); });
    m_identifier->SetChangedHandler([this] { Changed(); });
    m_data->SetChangedHandler([this] { Changed(); });
    // The current index is still the heading (0), so this selection changes it and runs
    // OnKindChanged, which sets up the enabled state. m_changed is still empty, so no handler is
    // called. The trigger starts on Error, the search on the identifier.
    SelectKind(offer == Offer::TriggerConditions ? FindKind::ErrorFrame : FindKind::Identifier);
}

FindKind TelegramKeyEditor::CurrentKind() const
{
    // The heading's NoKind is reported as Identifier.
    const int kind = m_kind->currentData().toInt();
    return kind == NoKind ? FindKind::Identifier : static_cast<FindKind>(kind);
}

void TelegramKeyEditor::SelectKind(FindKind kind)
{
    // A kind that is not offered, such as an event in the trigger editor, is not found (-1) and
    // falls back to the identifier item.
    const int index = m_kind->findData(int(kind));
    m_kind->setCurrentIndex(index >= 0 ? index : m_kind->findData(int(FindKind::Identifier)));
}

void TelegramKeyEditor::UpdateKindTexts()
{
    m_kind->setItemText(m_kind->findData(int(FindKind::Identifier)),
                        m_identifierHex ? KeyEditorText::tr("CAN ID (hex)") : KeyEditorText::tr("CAN ID (dec)"));
    m_kind->setItemText(m_kind->findData(int(FindKind::Data)), m_dataHex ? KeyEditorText::tr("Data (hex)") : KeyEditorText::tr("Data (dec)"));
}

void TelegramKeyEditor::OnKindChanged()
{
    const FindKind kind = CurrentKind();
    const bool identifier = kind == FindKind::Identifier;
    const bool pattern = kind == FindKind::Data;
    if (identifier || pattern) {
        // The cast gives both branches of the conditional one type.
        m_values->setCurrentWidget(identifier ? static_cast<QWidget*>(m_identifier) : m_data);
        m_valueLabel->setText(identifier ? KeyEditorText::tr("CAN-ID:") : KeyEditorText::tr("Data:"));
        // Only the two value kinds switch the label and its buddy; for other kinds the previous
        // label stays, disabled.
        m_valueLabel->setBuddy(m_values->currentWidget());
    }
    m_valueLabel->setEnabled(identifier || pattern);
    m_values->setEnabled(identifier || pattern);
    m_formatGroup->setEnabled(identifier || pattern);
    m_frameGroup->setEnabled(identifier);
    m_remoteGroup->setEnabled(identifier);
    // For every kind except Data the radios show the identifier format, even while they are
    // disabled.
    const bool hexadecimal = pattern ? m_dataHex : m_identifierHex;
    // Setting the radio toggles m_hex; the guard stops OnNumberFormatChosen from writing this
    // kind's format into the other kind's flag. The previous value is put back, so a guard held by
    // an outer caller stays in force.
    const bool updating = std::exchange(m_updating, true);
    (hexadecimal ? m_hex : m_dec)->setChecked(true);
    m_updating = updating;
    Changed();
}

void TelegramKeyEditor::OnNumberFormatChosen()
{
    // Programmatic changes of the radios must not change the stored formats.
    if (m_updating)
        return;
    const bool hexadecimal = m_hex->isChecked();
    // The radios change the format of the current kind only. For kinds without a value the format
    // group is disabled, so this branch is reached for Data or the identifier.
    if (CurrentKind() == FindKind::Data) {
        m_dataHex = hexadecimal;
        m_data->SetHexadecimal(hexadecimal);
    } else {
        m_identifierHex = hexadecimal;
        ApplyIdentifierFormat();
    }
    UpdateKindTexts();
    Changed();
}

void TelegramKeyEditor::OnFrameFormatChosen()
{
    ApplyIdentifierFormat();
    Changed();
}

void TelegramKeyEditor::ApplyIdentifierFormat()
{
    // The range follows the frame format, so switching to standard narrows what the identifier
    // edit accepts.
    const uint32_t maximum = m_extended->isChecked() ? MaxExtendedIdentifier : MaxStandardIdentifier;
    m_identifier->SetFormat(m_identifierHex ? 16 : 10, 0, maximum, 3);
}

void TelegramKeyEditor::SetNumberFormats(bool identifierHex, bool dataHex)
{
    m_identifierHex = identifierHex;
    m_dataHex = dataHex;
    ApplyIdentifierFormat();
    m_data->SetHexadecimal(dataHex);
    UpdateKindTexts();
    // Loads the current kind's format into the radios and reports a change.
    OnKindChanged();
}

void TelegramKeyEditor::SetKey(const FindKey& key)
{
    // Under the guard the radio toggles below call no handler. OnFrameFormatChosen still runs, but
    // its Changed() is suppressed.
    const bool updating = std::exchange(m_updating, true);
    (key.frameFormat ? m_extended : m_standard)->setChecked(true);
    (key.remote ? m_remote1 : m_remote0)->setChecked(true);
    m_updating = updating;
    // The range is set from the key's frame format before the identifier value is applied.
    ApplyIdentifierFormat();
    m_identifier->SetValue(key.identifier);
    MaskedBytesEdit::Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = key.data[i] == FindWildcard ? MaskedBytesEdit::NoValue : key.data[i];
    m_data->SetValues(bytes);
    // Selecting the kind last runs OnKindChanged whenever the kind differs from the current one.
    // That fixes the enabled controls and the format radios for the key.
    SelectKind(key.kind);
}

FindKey TelegramKeyEditor::Key() const
{
    FindKey key;
    key.kind = CurrentKind();
    key.identifier = m_identifier->Value();
    // 1 for an extended identifier, 0 for a standard one.
    key.frameFormat = m_extended->isChecked() ? 1 : 0;
    key.remote = m_remote1->isChecked() ? 1 : 0;
    const MaskedBytesEdit::Bytes bytes = m_data->Values();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        key.data[i] = bytes[i] == MaskedBytesEdit::NoValue ? FindWildcard : uint8_t(bytes[i]);
    // The key carries the number format of its own kind's value; for kinds without a value that is
    // the identifier format.
    key.hexadecimal = key.kind == FindKind::Data ? m_dataHex : m_identifierHex;
    return key;
}

void TelegramKeyEditor::Changed()
{
    // Nothing is reported during programmatic updates or while no handler is set.
    if (!m_updating && m_changed)
        m_changed();
}

} // namespace canrx
