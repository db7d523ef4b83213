/*
 * Lists the signals of one message of a symbol database, one row per signal with its start bit,
 * length, scaling and unit. ShowMessage clears the list and fills it again; a null database or an
 * unknown key leaves it empty, and a reference whose signal cannot be found is skipped.
 */
#include "SignalDetailsList.h"

#include "symbols/SymbolDatabase.h"
#include "ui/TextContexts.h"

#include <QHeaderView>

namespace canrx {

SignalDetailsList::SignalDetailsList(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("SignalDetails"));
    setColumnCount(ColumnCount);
    setHeaderLabels({SymbolPanelText::tr("Signal"), SymbolPanelText::tr("Start bit"), SymbolPanelText::tr("Length"),
                     SymbolPanelText::tr("Factor"), SymbolPanelText::tr("Offset"), SymbolPanelText::tr("Unit")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void SignalDetailsList::ShowMessage(const SymbolDatabase* database, uint32_t messageKey)
{
    clear();
    const SymbolMessage* message = database ? database->FindMessage(messageKey) : nullptr;
    if (!message)
        return;
    const QLocale locale;
    for (const SymbolSignalRef& ref : message->signalRefs) {
        const SymbolSignal* signal = database->FindSignal(ref.signalId);
        if (!signal)
            continue;
        auto* row = new QTreeWidgetItem(this);
        row->setText(Name, QString::fromStdString(signal->name));
        // Messages placed by the Dbc rule show the reference's DBC start bit; others show its
        // startBit.
        row->setText(StartBit, QString::number(message->rule == PlacementRule::Dbc ? ref.dbcStartBit : ref.startBit));
        row->setText(Length, QString::number(signal->length));
        // Up to 10 significant digits in the user's locale: 0.1 shows as 0,1 where the decimal
        // separator is a comma.
        row->setText(Factor, locale.toString(signal->scale, 'g', 10));
        row->setText(Offset, locale.toString(signal->offset, 'g', 10));
        row->setText(Unit, QString::fromStdString(signal->unit));
        // The loop right-aligns each column from StartBit to Offset, so it relies on the column
        // enum numbering them in a row.
        for (int column = StartBit; column <= Offset; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace canrx
