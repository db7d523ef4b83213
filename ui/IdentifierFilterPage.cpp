/*
 * Edits m_block, a separate copy of the document's receive filter taken when the page is built.
 * The controls write only into that copy; the document sees it in Apply, which also sends it over
 * the link. The mask edits, the bit buttons and the mask switch all end in DeriveTableFromMasks
 * and FillLists, so both lists are rebuilt from the block's accepted table. Moves by selection, by
 * the all buttons or by typed text change that table through the block. m_updating makes the
 * handlers ignore the signals that ShowMask causes while it writes block values back into the
 * controls.
 */
#include "IdentifierFilterPage.h"

#include "controls/BitButton.h"
#include "controls/NumberEdit.h"
#include "link/MainAppLink.h"
#include "platform/MessageBoxes.h"
#include "store/CanIdentifier.h"
#include "store/IdentifierListText.h"
#include "ui/ShownDocument.h"
#include "ui/TextContexts.h"
#include "ui/Themes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace canrx {

namespace {

// QT_TRANSLATE_NOOP only marks the string for the translation tools in the DocumentSettingsDialog
// context; the pointer still holds the untranslated text.
constexpr const char* RemoteNotice = QT_TRANSLATE_NOOP(
    "DocumentSettingsDialog",
    "The configuration of the filter settings is not possible from the network. The settings of the computer on "
    "which the CAN interface is connected are valid.");

constexpr const char* ReplaceEditedListQuestion = QT_TRANSLATE_NOOP(
    "DocumentSettingsDialog",
    "The mask filter replaces the IDs you moved between the lists by hand. Switch the mask filter on?");

// The interface kinds whose hardware filters by mask.
bool OffersMaskFilter(uint32_t interfaceKind)
{
    // Kinds 0 to 3 and kind 5 qualify. For any other kind the mask switch is hidden and ShowMask
    // keeps the mask controls disabled.
    return interfaceKind <= 3 || interfaceKind == 5;
}

uint32_t IdentifierOf(const QTreeWidgetItem& item)
{
    // The number comes from the UserRole data set in FillLists, not from the hex text shown in the
    // row.
    return item.data(0, Qt::UserRole).toUInt();
}

} // namespace

IdentifierFilterPage::IdentifierFilterPage(DocumentSettingsHost& host, QWidget* parent)
    : DocumentSettingsPage(host, parent), m_block(host.document.ReceiveFilter())
{
    QWidget* content = Content(RemoteNotice);
    m_enabled = new QCheckBox(SettingsText::tr("Enable Filter"), content);
    m_maskOn = new QCheckBox(SettingsText::tr("Mask filter"), content);
    m_mask = new NumberEdit(content);
    m_mask->setObjectName(QStringLiteral("mask"));
    m_value = new NumberEdit(content);
    m_value->setObjectName(QStringLiteral("value"));
    for (NumberEdit* edit : {m_mask, m_value})
        edit->SetFormat(16, 0, MaxStandardIdentifier, 3);

    // The bit buttons sit in a row as the mask's bits are written: bit 10 on the left,
    // each a step of 13 pixels, one pixel less than a button is wide.
    auto* bitRow = new QWidget(content);
    // The row is 13 × 10 + 14 = 144 scaled pixels wide, which is the left edge of the last button
    // plus one button's width, and 17 pixels high.
    bitRow->setFixedSize(Scaled(13 * (BitCount - 1) + 14), Scaled(17));
    for (int bit = 0; bit < BitCount; ++bit) {
        auto* button = new BitButton(bitRow);
        button->setObjectName(QStringLiteral("bit%1").arg(bit));
        // Bit 10 lands at x = 0 and bit 0 at x = 130, so the lowest bit is on the right.
        button->setGeometry(Scaled(13 * (BitCount - 1 - bit)), 0, Scaled(14), Scaled(17));
        button->setStyleSheet(QStringLiteral("padding: 0px;"));
        // A click does not act on its own button. OnBitClicked rebuilds mask and value from all
        // eleven buttons.
        button->SetClickedHandler([this] { OnBitClicked(); });
        m_bits[std::size_t(bit)] = button;
    }

    m_filteredList = MakeList(content);
    m_filteredList->setObjectName(QStringLiteral("filtered"));
    m_acceptedList = MakeList(content);
    m_acceptedList->setObjectName(QStringLiteral("accepted"));
    QStyle* style = this->style();
    // These four buttons show only icons; the tooltips set below tell what each one does.
    m_accept = new QPushButton(style->standardIcon(QStyle::SP_ArrowRight), QString(), content);
    m_filter = new QPushButton(style->standardIcon(QStyle::SP_ArrowLeft), QString(), content);
    m_filterAll = new QPushButton(style->standardIcon(QStyle::SP_MediaSkipBackward), QString(), content);
    m_acceptAll = new QPushButton(style->standardIcon(QStyle::SP_MediaSkipForward), QString(), content);
    m_accept->setToolTip(SettingsText::tr("Accept the selected IDs"));
    m_filter->setToolTip(SettingsText::tr("Filter the selected IDs"));
    m_filterAll->setToolTip(SettingsText::tr("Filter all IDs"));
    m_acceptAll->setToolTip(SettingsText::tr("Accept all IDs"));

    auto* maskGrid = new QGridLayout;
    maskGrid->addWidget(m_maskOn, 0, 0, 1, 5);
    maskGrid->addWidget(new QLabel(SettingsText::tr("Mask"), content), 1, 1);
    maskGrid->addWidget(new QLabel(SettingsText::tr("Value"), content), 1, 3);
    maskGrid->addWidget(new QLabel(QStringLiteral("0x"), content), 2, 0);
    maskGrid->addWidget(m_mask, 2, 1);
    maskGrid->addWidget(new QLabel(QStringLiteral("0x"), content), 2, 2);
    maskGrid->addWidget(m_value, 2, 3);
    maskGrid->addWidget(bitRow, 3, 0, 1, 5, Qt::AlignLeft);
    // The empty column 4 takes all spare width, so the edits and labels stay packed to the left.
    maskGrid->setColumnStretch(4, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* button : {m_accept, m_filter, m_filterAll, m_acceptAll})
        moves->addWidget(button);
    moves->addStretch(1);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(SettingsText::tr("IDs filtered"), content), 0, 0);
    lists->addWidget(new QLabel(SettingsText::tr("IDs accepted"), content), 0, 2);
    lists->addWidget(m_filteredList, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_acceptedList, 1, 2);
    lists->setRowStretch(1, 1);

    m_preview = new QPushButton(SettingsText::tr("Preview on this recording"), content);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setToolTip(SettingsText::tr("Shows what these settings would have done to the telegrams in memory"));

    // MakeTypedRow also creates m_typedFault, so it has to run before the layout below adds that
    // label.
    QWidget* typedRow = MakeTypedRow(content);

    auto* layout = new QVBoxLayout(content);
    layout->addWidget(m_enabled);
    layout->addLayout(maskGrid);
    layout->addLayout(lists, 1);
    layout->addWidget(typedRow);
    layout->addWidget(m_typedFault);
    layout->addWidget(m_preview, 0, Qt::AlignLeft);

    // The station's interface kind decides whether the mask switch is shown at all.
    m_maskOffered = OffersMaskFilter(m_host.link.Station().interfaceKind);
    m_maskOn->setVisible(m_maskOffered);
    // ShowMask and FillLists run before the connections below, so filling in the starting values
    // triggers no handler.
    m_enabled->setChecked(m_block.enabled != 0);
    ShowMask();
    FillLists();

    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // Only the enabled flag changes; the lists stay as they are.
        m_block.enabled = on ? 1 : 0;
        Recheck();
    });
    connect(m_maskOn, &QCheckBox::toggled, this, [this] { OnMaskSwitched(); });
    m_mask->SetChangedHandler([this] { OnMaskEdited(); });
    m_value->SetChangedHandler([this] { OnMaskEdited(); });
    connect(m_accept, &QPushButton::clicked, this, [this] { MoveSelected(*m_filteredList, true); });
    connect(m_filter, &QPushButton::clicked, this, [this] { MoveSelected(*m_acceptedList, false); });
    connect(m_filterAll, &QPushButton::clicked, this, [this] {
        // ListsChanged also runs ShowMask, so the mask controls show whatever the block holds
        // after the change.
        m_block.BlockAll();
        ListsChanged();
    });
    connect(m_acceptAll, &QPushButton::clicked, this, [this] {
        m_block.AcceptAll();
        ListsChanged();
    });
}

QWidget* IdentifierFilterPage::MakeTypedRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    m_typed = new QLineEdit(row);
    m_typed->setObjectName(QStringLiteral("typedIdentifiers"));
    m_typed->setPlaceholderText(SettingsText::tr("e.g. 100-1FF, 7DF"));
    m_typed->setToolTip(SettingsText::tr("Hexadecimal IDs and ranges, separated by commas or blanks"));
    m_filterTyped = new QPushButton(SettingsText::tr("Move to filtered"), row);
    m_filterTyped->setToolTip(SettingsText::tr("Moves the typed IDs to \"IDs filtered\""));
    m_acceptTyped = new QPushButton(SettingsText::tr("Move to accepted"), row);
    m_acceptTyped->setToolTip(SettingsText::tr("Moves the typed IDs to \"IDs accepted\""));
    m_typedFault = new QLabel(parent);
    m_typedFault->setObjectName(QStringLiteral("typedFault"));
    m_typedFault->setWordWrap(true);
    // Alarm red, lightened on a dark ground until it reads.
    m_typedFault->setStyleSheet(QStringLiteral("color: %1;").arg(
        ReadableOn(QColor(0xc0, 0, 0), palette().color(QPalette::Window), palette().color(QPalette::WindowText)).name()));
    // The label stays hidden until MoveTyped names a fault.
    m_typedFault->hide();
    // The line gets the page's width: a pasted list runs long.
    auto* layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(SettingsText::tr("IDs to move:"), row), 0, 0);
    layout->addWidget(m_typed, 0, 1, 1, 3);
    layout->addWidget(m_filterTyped, 1, 2);
    layout->addWidget(m_acceptTyped, 1, 3);
    layout->setColumnStretch(1, 1);
    connect(m_filterTyped, &QPushButton::clicked, this, [this] { MoveTyped(false); });
    connect(m_acceptTyped, &QPushButton::clicked, this, [this] { MoveTyped(true); });
    // Typing hides an old fault. clear() does not emit textEdited, so clearing the line after a
    // move has no effect on the label.
    connect(m_typed, &QLineEdit::textEdited, m_typedFault, &QWidget::hide);
    return row;
}

void IdentifierFilterPage::MoveTyped(bool toAccepted)
{
    // Parsing checks every ID against MaxStandardIdentifier; anything larger comes back as
    // TooLarge.
    const IdentifierListText parsed = IdentifierListText::Parse(m_typed->text().toStdString(), MaxStandardIdentifier);
    const QString part = QString::fromStdString(parsed.badPart);
    QString fault;
    switch (parsed.fault) {
    case IdentifierListText::Fault::None: break;
    case IdentifierListText::Fault::Empty: fault = SettingsText::tr("Type the IDs to move, e.g. 100-1FF, 7DF."); break;
    case IdentifierListText::Fault::NotHexadecimal:
        fault = SettingsText::tr("\"%1\" is neither a hexadecimal ID nor a range of them; nothing was moved.").arg(part);
        break;
    case IdentifierListText::Fault::TooLarge:
        fault = SettingsText::tr("\"%1\" goes beyond 7FF, the largest standard ID; nothing was moved.").arg(part);
        break;
    case IdentifierListText::Fault::Reversed:
        fault = SettingsText::tr("\"%1\" ends before it starts; nothing was moved.").arg(part);
        break;
    }
    // After a good parse the text is empty and the label is hidden, which also removes an earlier
    // fault.
    m_typedFault->setText(fault);
    m_typedFault->setVisible(!fault.isEmpty());
    // When the parse fails, nothing moves and the typed text stays so it can be corrected.
    if (!parsed)
        return;
    m_block.Move(parsed.identifiers, toAccepted);
    ListsChanged();
    m_typed->clear();
}

QTreeWidget* IdentifierFilterPage::MakeList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(1);
    list->setHeaderLabels({SettingsText::tr("ID")});
    list->setColumnWidth(0, Scaled(55));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list is kept 30 scaled pixels wider than its ID column.
    list->setMinimumWidth(Scaled(55 + 30));
    return list;
}

void IdentifierFilterPage::ShowMask()
{
    // std::exchange keeps the caller's flag and restores it at the end. A nested call, such as
    // from OnMaskSwitched, therefore does not clear a flag set further out.
    const bool updating = std::exchange(m_updating, true);
    m_maskOn->setChecked(m_block.maskOn != 0);
    m_mask->SetValue(m_block.mask);
    m_value->SetValue(m_block.value);
    for (int bit = 0; bit < BitCount; ++bit)
        m_bits[std::size_t(bit)]->SetState(BitButton::FromBits((m_block.mask >> bit) & 1, (m_block.value >> bit) & 1));
    // The controls are enabled only when the block has the mask on and the interface offers mask
    // filtering.
    const bool on = m_block.maskOn != 0 && m_maskOffered;
    m_mask->setEnabled(on);
    m_value->setEnabled(on);
    for (BitButton* button : m_bits)
        button->setEnabled(on);
    m_updating = updating;
}

void IdentifierFilterPage::OnMaskSwitched()
{
    if (m_updating)
        return;
    const bool on = m_maskOn->isChecked();
    if (on && m_block.listEdited) {
        // Switched on, the mask decides again what the lists hold: the IDs moved by hand
        // go only when the user says so.
        const bool replace = m_host.boxes
                             && m_host.boxes->Show(Text(ReplaceEditedListQuestion).toStdString(), MessageIcon::Question,
                                                   MessageButtons::YesNoDefaultNo)
                                    == MessageAnswer::Yes;
        if (!replace) {
            // ShowMask runs with m_updating set, so the checkbox is set back to the block's
            // mask-off state without coming back into this handler.
            ShowMask();
            return;
        }
        m_block.listEdited = 0;
    }
    m_block.maskOn = on ? 1 : 0;
    ShowMask();
    // The table is derived only after maskOn is stored, and the lists are then refilled from it.
    m_block.DeriveTableFromMasks();
    FillLists();
    Recheck();
}

void IdentifierFilterPage::OnMaskEdited()
{
    if (m_updating)
        return;
    // IDs up to 0x7FF fit in the 16-bit fields.
    m_block.mask = uint16_t(m_mask->Value());
    m_block.value = uint16_t(m_value->Value());
    // Only the bit buttons are updated here. Rewriting the two edits would change the number the
    // user is still typing.
    const bool updating = std::exchange(m_updating, true);
    for (int bit = 0; bit < BitCount; ++bit)
        m_bits[std::size_t(bit)]->SetState(BitButton::FromBits((m_block.mask >> bit) & 1, (m_block.value >> bit) & 1));
    m_updating = updating;
    m_block.DeriveTableFromMasks();
    FillLists();
    Recheck();
}

void IdentifierFilterPage::OnBitClicked()
{
    uint16_t mask = 0;
    uint16_t value = 0;
    for (int bit = 0; bit < BitCount; ++bit) {
        const BitButton& button = *m_bits[std::size_t(bit)];
        mask |= uint16_t(button.MaskBit() ? 1u << bit : 0u);
        value |= uint16_t(button.ValueBit() ? 1u << bit : 0u);
    }
    m_block.mask = mask;
    m_block.value = value;
    // ShowMask writes the new numbers into the edits, with m_updating set so that OnMaskEdited
    // does not run again.
    ShowMask();
    m_block.DeriveTableFromMasks();
    FillLists();
    Recheck();
}

void IdentifierFilterPage::MoveSelected(QTreeWidget& from, bool toAccepted)
{
    std::vector<uint32_t> identifiers;
    for (const QTreeWidgetItem* item : from.selectedItems())
        identifiers.push_back(IdentifierOf(*item));
    if (identifiers.empty())
        return;
    // selectedItems() has no fixed order, so sorting makes front() the smallest moved ID.
    std::sort(identifiers.begin(), identifiers.end());
    m_block.Move(identifiers, toAccepted);
    ListsChanged();
    QTreeWidget& to = toAccepted ? *m_acceptedList : *m_filteredList;
    // ListsChanged rebuilt every item, so the smallest moved ID is found again by its number in
    // the target list, then made current and scrolled into view.
    for (int row = 0; row < to.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = to.topLevelItem(row);
        if (IdentifierOf(*item) == identifiers.front()) {
            to.setCurrentItem(item);
            to.scrollToItem(item);
            break;
        }
    }
}

void IdentifierFilterPage::ListsChanged()
{
    ShowMask();
    FillLists();
    Recheck();
}

void IdentifierFilterPage::FillLists()
{
    QList<QTreeWidgetItem*> filtered;
    QList<QTreeWidgetItem*> accepted;
    // Every identifier gets a fresh item, placed in exactly one list by its accepted flag. Because
    // the loop runs upward, both lists come out sorted.
    for (uint32_t identifier = 0; identifier < IdentifierFilterBlock::IdentifierCount; ++identifier) {
        // The ID is shown as three upper-case hex digits, zero-padded, so 31 shows as "01F".
        auto* item = new QTreeWidgetItem({QStringLiteral("%1").arg(identifier, 3, 16, QLatin1Char('0')).toUpper()});
        item->setData(0, Qt::UserRole, identifier);
        (m_block.accepted[identifier] ? accepted : filtered).append(item);
    }
    for (auto [list, items] : {std::pair{m_filteredList, &filtered}, std::pair{m_acceptedList, &accepted}}) {
        // Repainting is off while the list is cleared and refilled, so the list is not redrawn
        // after each item. clear() deletes the old items.
        list->setUpdatesEnabled(false);
        list->clear();
        list->addTopLevelItems(*items);
        list->setUpdatesEnabled(true);
    }
}

bool IdentifierFilterPage::DiffersFromDocument() const
{
    // The comparison uses the block's operator==, negated.
    return !(m_block == m_host.document.ReceiveFilter());
}

bool IdentifierFilterPage::Apply()
{
    // When the copy equals the document's filter, nothing is written, flagged or sent.
    if (!DiffersFromDocument())
        return false;
    // The document is changed and marked modified, then the block is sent over the link. Recheck
    // runs last, when DiffersFromDocument has become false.
    m_host.document.SetReceiveFilter(m_block);
    m_host.document.SetModifiedFlag(true);
    m_host.link.SendFilter(m_block);
    m_host.refreshCommands();
    Recheck();
    return true;
}

} // namespace canrx
