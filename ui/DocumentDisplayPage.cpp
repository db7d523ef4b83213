/*
 * Builds the recording and display settings page from check boxes, number edits and a colour
 * button, laid out in a grid and filled from the document's telegram store. Every control change
 * calls Recheck, which asks DiffersFromDocument whether any shown value differs from the store.
 * Apply normalizes the number edits and writes only the differing values to the store. When
 * anything changed, it marks the document modified and updates the views. The Reset marker button
 * acts on the store at once, without waiting for Apply.
 */
#include "DocumentDisplayPage.h"

#include "controls/ColourButton.h"
#include "controls/NumberEdit.h"
#include "store/TelegramStore.h"
#include "ui/ColorRef.h"
#include "ui/ShownDocument.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace canrx {

DocumentDisplayPage::DocumentDisplayPage(DocumentSettingsHost& host, QWidget* parent)
    : DocumentSettingsPage(host, parent)
{
    // With a null notice Content never hides the controls, so this page shows them whether the
    // interface is local or not.
    QWidget* content = Content(nullptr);
    m_errorFrames = new QCheckBox(SettingsText::tr("Record error frames"), content);
    m_interactions = new QCheckBox(SettingsText::tr("Record user interactions\n(e.g. start/stop CAN controller)"), content);
    m_limit = new NumberEdit(content);
    m_limit->setObjectName(QStringLiteral("limit"));
    m_limit->SetFormat(10, MinimumLimit, MaximumLimit);
    m_markChanges = new QCheckBox(SettingsText::tr("Mark changes in data bytes"), content);
    m_colour = new ColourButton(content);
    m_resetMarker = new QPushButton(SettingsText::tr("Reset marker"), content);
    m_bitRate = new NumberEdit(content);
    m_bitRate->setObjectName(QStringLiteral("bitRate"));
    m_bitRate->SetFormat(10, MinimumBitRate, MaximumBitRate);
    m_dataBitRate = new NumberEdit(content);
    m_dataBitRate->setObjectName(QStringLiteral("dataBitRate"));
    m_dataBitRate->SetFormat(10, MinimumBitRate, MaximumDataBitRate);
    // Both rate edits are made wide enough for eight digits plus a scaled margin, which holds the
    // data rate's maximum of 16000000.
    for (NumberEdit* rate : {m_bitRate, m_dataBitRate})
        rate->setMinimumWidth(rate->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + Scaled(12));

    // The controls start from the store's values, so a page just built equals the document and is
    // not modified.
    const TelegramStore& store = m_host.document.Store();
    m_errorFrames->setChecked(store.RecordErrorFrames());
    m_interactions->setChecked(store.RecordInteractions());
    m_limit->SetValue(store.TelegramLimit());
    m_markChanges->setChecked(store.MarkChanges());
    m_colour->SetColour(FromColorRef(store.MarkColour()));
    m_bitRate->SetValue(store.ChannelBitRates().nominal);
    m_dataBitRate->SetValue(store.ChannelBitRates().data);

    // Column 2 stretches, which keeps the labels and edits narrow, and the empty row 7 stretches
    // so the rows stay at the top.
    auto* grid = new QGridLayout(content);
    grid->addWidget(m_errorFrames, 0, 0, 1, 3);
    grid->addWidget(m_interactions, 1, 0, 1, 3);
    auto* limitLabel = new QLabel(SettingsText::tr("Limit number of telegrams:"), content);
    limitLabel->setBuddy(m_limit);
    grid->addWidget(limitLabel, 2, 0);
    grid->addWidget(m_limit, 2, 1);
    grid->addWidget(new QLabel(SettingsText::tr("(max. 1,000,000)"), content), 2, 2);
    grid->addWidget(m_markChanges, 3, 0, 1, 3);
    auto* colourLabel = new QLabel(SettingsText::tr("Color:"), content);
    colourLabel->setBuddy(m_colour);
    grid->addWidget(colourLabel, 4, 0);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colour);
    colourRow->addWidget(m_resetMarker);
    colourRow->addStretch(1);
    grid->addLayout(colourRow, 4, 1, 1, 2);
    // The bus load needs the channel's rates until the main application can tell them.
    auto* bitRateLabel = new QLabel(SettingsText::tr("Bit rate (bit/s):"), content);
    bitRateLabel->setBuddy(m_bitRate);
    grid->addWidget(bitRateLabel, 5, 0);
    grid->addWidget(m_bitRate, 5, 1);
    auto* dataBitRateLabel = new QLabel(SettingsText::tr("CAN FD data bit rate (bit/s):"), content);
    dataBitRateLabel->setBuddy(m_dataBitRate);
    grid->addWidget(dataBitRateLabel, 6, 0);
    grid->addWidget(m_dataBitRate, 6, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);

    // Each check box, number edit and the colour button report changes to Recheck, which keeps the
    // page's modified state, and with it the Apply button, current.
    for (QCheckBox* box : {m_errorFrames, m_interactions, m_markChanges})
        connect(box, &QCheckBox::toggled, this, [this] { Recheck(); });
    m_limit->SetChangedHandler([this] { Recheck(); });
    m_bitRate->SetChangedHandler([this] { Recheck(); });
    m_dataBitRate->SetChangedHandler([this] { Recheck(); });
    m_colour->SetChangedHandler([this] { Recheck(); });
    // Clearing the marks goes straight to the store, so Cancel does not bring them back; the views
    // then get the HintRowCount update.
    connect(m_resetMarker, &QPushButton::clicked, this, [this] {
        m_host.document.Store().ResetChangeMarks();
        m_host.updateViews(TelegramListView::HintRowCount);
    });
}

// Every control is compared with the store. The colour is first converted to the store's form, and
// both rates are compared together as one BitRates value.
bool DocumentDisplayPage::DiffersFromDocument() const
{
    const TelegramStore& store = m_host.document.Store();
    return m_errorFrames->isChecked() != store.RecordErrorFrames()
        || m_interactions->isChecked() != store.RecordInteractions() || m_limit->Value() != store.TelegramLimit()
        || m_markChanges->isChecked() != store.MarkChanges() || ToColorRef(m_colour->Colour()) != store.MarkColour()
        || ShownBitRates() != store.ChannelBitRates();
}

BitRates DocumentDisplayPage::ShownBitRates() const
{
    return {m_bitRate->Value(), m_dataBitRate->Value()};
}

bool DocumentDisplayPage::Apply()
{
    // The number edits are normalized before their values are read, so the comparison and the
    // store work on the same values.
    m_limit->Normalize();
    m_bitRate->Normalize();
    m_dataBitRate->Normalize();
    TelegramStore& store = m_host.document.Store();
    bool changed = false;
    // takeOver calls the setter only when the shown value differs from the stored one, and then
    // records a change. For example, a limit of 5000 against a stored 5000 leaves the store
    // untouched.
    auto takeOver = [&changed](auto shown, auto stored, auto set) {
        if (shown != stored) {
            set(shown);
            changed = true;
        }
    };
    takeOver(m_limit->Value(), store.TelegramLimit(), [&](uint32_t v) { store.SetTelegramLimit(v); });
    takeOver(m_errorFrames->isChecked(), store.RecordErrorFrames(), [&](bool v) { store.SetRecordErrorFrames(v); });
    takeOver(m_interactions->isChecked(), store.RecordInteractions(), [&](bool v) { store.SetRecordInteractions(v); });
    takeOver(ToColorRef(m_colour->Colour()), store.MarkColour(), [&](uint32_t v) { store.SetMarkColour(v); });
    // Switching the marks on or off starts them afresh.
    takeOver(m_markChanges->isChecked(), store.MarkChanges(), [&](bool v) { store.SetMarkChanges(v); });
    takeOver(ShownBitRates(), store.ChannelBitRates(), [&](const BitRates& v) { store.SetChannelBitRates(v); });
    // Only a real change marks the document modified and refreshes the views.
    if (changed) {
        m_host.document.SetModifiedFlag(true);
        m_host.updateViews(TelegramListView::HintRowCount);
    }
    // After the writes the controls equal the store, so Recheck turns the page unmodified and
    // fires its handler.
    Recheck();
    return changed;
}

} // namespace canrx
