/*
 * Shows what the filter and trigger being edited would do to the recording already in memory. Run
 * computes the preview over the store once, under a wait cursor, and keeps the result in
 * m_preview. It then writes a summary line, a trigger line and a table of passed and blocked
 * counts per identifier. SummaryText and TriggerText return the two labels' texts.
 */
#include "ReceptionPreviewDialog.h"

#include "store/TelegramStore.h"
#include "ui/TextContexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

namespace {

QString IdentifierText(const IdentifierPassCount& count, bool hex)
{
    // Decimal form: the number, plus " x" for an extended identifier.
    if (!hex)
        return QString::number(count.identifier) + (count.extended ? QStringLiteral(" x") : QString());
    // Hex form, zero-padded to 8 digits when extended and 3 otherwise, in upper case; for example
    // 0x1A gives "01A", and extended 0x18DAF110 gives "18DAF110 x".
    return QStringLiteral("%1").arg(count.identifier, count.extended ? 8 : 3, 16, QLatin1Char('0')).toUpper()
         + (count.extended ? QStringLiteral(" x") : QString());
}

// A telegram by the number the list's No column and the statistics of a span show.
QString RowText(const PreviewRow& row)
{
    return SettingsText::tr("telegram No. %1").arg(row.number);
}

} // namespace

ReceptionPreviewDialog::ReceptionPreviewDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReceptionPreview"));
    setWindowTitle(SettingsText::tr("Preview on this recording"));
    setSizeGripEnabled(true);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_trigger = new QLabel(this);
    m_trigger->setObjectName(QStringLiteral("trigger"));
    m_trigger->setWordWrap(true);
    m_table = new QTreeWidget(this);
    m_table->setObjectName(QStringLiteral("identifiers"));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setHeaderLabels({SettingsText::tr("ID"), SettingsText::tr("Passed"), SettingsText::tr("Blocked")});
    m_table->header()->setStretchLastSection(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(SettingsText::tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_trigger);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    // The title bar adds the program's name and its buttons to the title.
    resize(std::max(420, fontMetrics().horizontalAdvance(windowTitle() + QApplication::applicationDisplayName()) + 160), 420);
}

void ReceptionPreviewDialog::Run(const TelegramStore& store, const IdentifierFilterBlock& filter,
                                 const TriggerSettings& trigger, bool identifierHex,
                                 std::shared_ptr<const TelegramCondition> signalCondition)
{
    // The preview runs on this thread and blocks it, so the wait cursor covers the whole
    // computation.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_preview = PreviewReception(store, filter, trigger.ToBlock(), std::move(signalCondition));
    QApplication::restoreOverrideCursor();

    // Only passed and blocked frames make up the total; for example, 900 passed and 100 blocked
    // give 1000, and other records are counted separately in %4.
    const uint64_t frames = m_preview.passedFrames + m_preview.blockedFrames;
    m_summary->setText(SettingsText::tr("Of the %1 telegrams in memory the filter would pass %2 and block %3. Error frames, "
                         "overruns and events always pass (%4).")
                           .arg(frames)
                           .arg(m_preview.passedFrames)
                           .arg(m_preview.blockedFrames)
                           .arg(m_preview.otherRecords));
    if (!trigger.enabled) {
        m_trigger->setText(SettingsText::tr("The trigger is off."));
    } else if (!m_preview.triggerRow) {
        m_trigger->setText(SettingsText::tr("The trigger would never fire on this recording."));
    } else {
        QString text = SettingsText::tr("The trigger would fire at %1.").arg(RowText(*m_preview.triggerRow));
        if (m_preview.stopRow) {
            // The stop wording depends on whether the behaviour stops the controller or only
            // receiving.
            const bool controller = trigger.behaviour == uint32_t(TriggerBehaviour::StopController);
            text += QLatin1Char(' ')
                  + (controller ? SettingsText::tr("The CAN controller would stop after %1.") : SettingsText::tr("Receiving would stop after %1."))
                        .arg(RowText(*m_preview.stopRow));
        } else {
            // The trigger fires but the recording ends before the stop row.
            text += QLatin1Char(' ') + SettingsText::tr("The recording ends before reception would stop.");
        }
        m_trigger->setText(text);
    }

    // Updates stay off while the table is refilled, so it repaints once.
    m_table->setUpdatesEnabled(false);
    m_table->clear();
    QList<QTreeWidgetItem*> items;
    for (const IdentifierPassCount& count : m_preview.identifiers) {
        auto* item = new QTreeWidgetItem(
            {IdentifierText(count, identifierHex), QString::number(count.passed), QString::number(count.blocked)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    // All rows are added in one call rather than one at a time.
    m_table->addTopLevelItems(items);
    for (int column = 0; column < 3; ++column)
        m_table->resizeColumnToContents(column);
    // The extended identifiers come last, often below the rows the fit looks at.
    const int widest = m_table->fontMetrics().horizontalAdvance(QStringLiteral("536870911 x")) + 24;
    // Keeps the fitted width when it is already wider.
    m_table->setColumnWidth(0, std::max(m_table->columnWidth(0), widest));
    m_table->setUpdatesEnabled(true);
}

QString ReceptionPreviewDialog::SummaryText() const
{
    return m_summary->text();
}

QString ReceptionPreviewDialog::TriggerText() const
{
    return m_trigger->text();
}

} // namespace canrx
