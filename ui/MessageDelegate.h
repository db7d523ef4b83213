#pragma once
// Paints the cells of the Messages view. A live view shows a screen of texts it never
// showed before on every refresh, and the style lays each one out anew; plain cells are
// drawn through CellTextPainter instead, as the telegram lists draw theirs. Selected and
// focused cells, and every cell under a style that draws more than ground and text, go
// to the style.

#include "ui/CellTextPainter.h"

#include <QStyledItemDelegate>

namespace canrx {

class MessageListModel;

class MessageDelegate final : public QStyledItemDelegate {
public:
    MessageDelegate(const MessageListModel& model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    const MessageListModel& m_model;
    mutable CellTextPainter m_text;
};

} // namespace canrx
