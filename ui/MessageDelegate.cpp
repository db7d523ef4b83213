/*
 * paint first tries PaintPlainCell and only falls back to the style's painting when that returns
 * false. The plain path takes the text and the message from the model, picks a readable pen and
 * draws through CellTextPainter. It leaves the painter's pen as it found it.
 */
#include "MessageDelegate.h"

#include "ui/MessageListModel.h"
#include "ui/TelegramDelegate.h"
#include "ui/TelegramListModel.h"
#include "ui/Themes.h"

#include <QApplication>
#include <QPainter>

namespace canrx {

MessageDelegate::MessageDelegate(const MessageListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

void MessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!PaintPlainCell(painter, option, index))
        QStyledItemDelegate::paint(painter, option, index);
}

bool MessageDelegate::PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // Selected or focused cells, right-to-left layouts and styles that draw more than plain items
    // are all left to the style.
    if ((option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) || option.direction != Qt::LeftToRight
        || !TelegramDelegate::DrawsItemsPlainly(style))
        return false;
    const TransportMessage* message = m_model.MessageAt(index.row());
    if (!message)
        return false;
    const QString text = m_model.CellText(*message, index.column());
    // An empty cell counts as painted, so the style does not draw it either.
    if (text.isEmpty())
        return true;
    const QColor ground = option.palette.color(QPalette::Base);
    const QColor plain = option.palette.color(QPalette::Text);
    // Error messages ask for ErrorText. ReadableOn gets that wish, the Base ground and the plain
    // text colour to pick the pen.
    const QColor wanted = message->IsError() ? QColor(TelegramListModel::ErrorText) : plain;
    // The text is inset on each side by the focus frame margin plus one pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const QPen pen = painter->pen();
    painter->setPen(ReadableOn(wanted, ground, plain));
    // The alignment comes from the model's TextAlignmentRole. If Draw returns false, paint hands
    // the cell to the style after all.
    const bool drawn = m_text.Draw(*painter, option.font, option.rect, textRect, text,
                                   Qt::Alignment(m_model.data(index, Qt::TextAlignmentRole).toInt()));
    painter->setPen(pen);
    return drawn;
}

} // namespace canrx
