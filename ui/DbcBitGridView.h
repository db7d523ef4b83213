#pragma once
// The grid of a message's data bytes in the signal editor, and of an overwrite row's
// bytes when its bits are added to a symbol file: a row per byte, its bits from
// 7 on the left to 0 on the right, as the overwrite list numbers them when it lights
// bits up. It draws the edited signal's bits, the other signals' bits (with their
// names as tool tips) and the bits where they meet in the error colour, with a tick under
// each bit that changed in the recording, as the overwrite list marks it; pressing on a
// bit and dragging to another marks the signal's bits anew.

#include "symbols/DbcBitGrid.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace canrx {

class DbcBitGridView final : public QWidget {
public:
    explicit DbcBitGridView(QWidget* parent = nullptr);

    void SetBits(std::vector<dbc::GridBit> bits);
    const std::vector<dbc::GridBit>& Bits() const { return m_bits; }
    // Where a bit (byte * 8 + bit) is drawn; the bit at a point, if any.
    QRect CellRect(unsigned bit) const;
    std::optional<unsigned> BitAt(const QPoint& at) const;

    // The user pressed on one bit and is at another (the same while only pressed).
    std::function<void(unsigned from, unsigned to)> onMarked;

    // A scroll area holding the grid, as wide as the grid: 64 data bytes are more rows
    // than a screen holds.
    QScrollArea* InScrollArea(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int CellSize() const;
    int LabelWidth() const;

    std::vector<dbc::GridBit> m_bits;
    std::optional<unsigned> m_pressed;
};

} // namespace canrx
