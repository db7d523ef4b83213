#pragma once
// Paints what a plain cell text cannot show: the Type labels (Ext, RTR, FD, BRS, SR),
// the coloured bands of event rows with their icon and text across the whole row, and
// the change marks of the overwrite list's Data and ASCII cells. Every colour follows the
// window's look: bands darken on a dark palette, and a text colour that would not be
// readable on its ground is moved towards the palette's text colour.

#include "ui/CellTextPainter.h"
#include "ui/ChangeHighlighter.h"
#include "ui/TelegramListModel.h"

#include <QFont>
#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <array>
#include <memory>

class QTableView;

namespace canrx {

class TelegramDelegate final : public QStyledItemDelegate {
public:
    TelegramDelegate(QTableView& view, const TelegramListModel& model);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The Type labels as text ("Ext FD BRS"), in the order they are painted.
    static QString TypeLabelsText(int labels);

    // The band of an event row, and its text colour, on a light or a dark palette.
    static QColor BandColour(int eventKind, bool dark = false);
    static QColor BandTextColour(int eventKind, bool dark);

    // Off, the style draws every plain cell itself, as it draws the selected row: the two
    // must look the same, and a test compares them.
    void SetDirectCells(bool on) { m_directCells = on; }
    // Whether the style draws a cell as its ground and then its text, nothing more, so
    // that a delegate may draw plain cells itself.
    static bool DrawsItemsPlainly(const QStyle* style);

    // The colour a text wanted in `wanted` is drawn in over data bytes that may be lit: it
    // reads on the list's ground and on the lit ground alike.
    static QColor TextOnLitBytes(const QColor& wanted, const QPalette& palette, const QColor& ground);

    // Lights up the changed bytes of the overwrite list's Data cells; null: never.
    void SetHighlighter(const ChangeHighlighter* highlighter) { m_highlighter = highlighter; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // A cell of text on its ground, drawn as the style draws it but without its layout
    // work; false when the style must paint the cell.
    bool PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option, const TelegramListModel::CellLook& look) const;
    QColor PlainTextOn(const QColor& ground) const;
    void PaintEventRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, int kind) const;
    void PaintTypeLabels(QPainter* painter, const QRect& cell, int labels) const;
    // `onLitBytes`: the text goes over lit bytes and must read on them too.
    void PaintMarkedText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         uint32_t mask, bool fillGround = true, bool onLitBytes = false) const;
    // A Data cell whose bytes the highlighter draws: lit grounds, the text, dimmed bytes.
    void PaintHighlightedData(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                              const TelegramListModel::CellLook& look) const;
    // Where each byte's characters begin and end in the cell, for a text laid out as the
    // plain cell lays it out.
    void ByteSpans(const QStyleOptionViewItem& option, const TelegramListModel::CellLook& look) const;
    // How many characters of a cell's text show before the style's ellipsis: all of them
    // when the text fits.
    static int ShownChars(const QStyleOptionViewItem& option, const QString& text);

    // The labels' font and each label's width, for the pixel size they were made for:
    // the same for every row until the row height changes.
    struct LabelFont {
        int pixelSize = 0;
        QFont font;
        std::array<int, 5> widths{};
    };
    const LabelFont& LabelFontFor(int pixelSize) const;

    QTableView& m_view;
    const TelegramListModel& m_model;
    mutable CellTextPainter m_text;
    bool m_directCells = true;
    mutable std::unique_ptr<LabelFont> m_labelFont;
    // Black or white, whichever reads better on the ground last asked for: the ground is
    // the same for nearly every cell.
    mutable QColor m_plainGround;
    mutable QColor m_plainText;
    const ChangeHighlighter* m_highlighter = nullptr;
    mutable std::array<ByteHighlight, 64> m_bytes{};
    mutable std::array<std::pair<qreal, qreal>, 64> m_spans{};
    // Advances of the characters of a data text, for the font they were measured in.
    mutable QFont m_advanceFont;
    mutable std::array<qreal, 128> m_advances{};
};

} // namespace canrx
