#pragma once
// A scroll bar that lets the style draw it again only when what it shows changes. A live
// list grows by thousands of rows a second and follows its newest row, so every refresh
// brings a new range and value, and the list's layout pass repaints its bars besides; yet
// the handle, at its smallest size at the bottom, stays where it is to the pixel. The
// style paints a tall bar through the painter's helper threads, and waiting for them on
// every refresh cost more than anything but the list's cells.
//
// The bar keeps the picture it last drew and shows it again while the handle's place, the
// ends it touches, its size, state, palette and style are the same; under the mouse, or
// while dragged, it draws as any scroll bar does.

#include <QImage>
#include <QPalette>
#include <QRect>
#include <QScrollBar>

class QStyle;

namespace canrx {

class SteadyScrollBar final : public QScrollBar {
public:
    SteadyScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Everything the style's picture of the bar depends on.
    struct Shown {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        QSize size;
        int state = 0;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qreal pixelRatio = 1;
        bool operator==(const Shown&) const = default;
    };
    Shown Current() const;
    bool Interacting() const;

    Shown m_pictured;
    QImage m_picture;
};

} // namespace canrx
