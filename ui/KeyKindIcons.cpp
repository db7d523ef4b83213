/*
 * Draws the four group icons and maps each search kind to its group. Each icon is a 16-pixel
 * transparent pixmap with antialiasing, filled by one drawing routine per group. KeyKindIcon
 * builds all four once, in a function-local static, on its first call. It indexes them by the
 * enum's value, so the array's order must follow KeyKindGroup's declaration order.
 */
#include "KeyKindIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace canrx {

namespace {

constexpr int Size = 16;

// A telegram: a frame with an identifier field and data bytes.
void DrawTelegram(QPainter& painter)
{
    painter.setPen(QPen(QColor(30, 80, 160), 1));
    painter.setBrush(QColor(210, 225, 250));
    // Half-pixel offsets put the one-pixel outline on pixel centres, so antialiasing does not blur
    // it over two pixels.
    painter.drawRect(QRectF(1.5, 3.5, 13, 9));
    painter.fillRect(QRectF(3, 5, 3, 6), QColor(30, 80, 160));
    // x = 7, 9, 11: three one-pixel bars stand for the data bytes.
    for (int x = 7; x <= 12; x += 2)
        painter.fillRect(QRectF(x, 7, 1, 4), QColor(30, 80, 160));
}

// A fault: a red warning triangle.
void DrawFault(QPainter& painter)
{
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(14.5, 14);
    triangle.lineTo(1.5, 14);
    triangle.closeSubpath();
    painter.setPen(QPen(QColor(150, 20, 20), 1));
    painter.setBrush(QColor(225, 50, 40));
    painter.drawPath(triangle);
    // The exclamation mark: a bar from 5.5 to 10, then a dot at 11.
    painter.fillRect(QRectF(7.25, 5.5, 1.5, 4.5), Qt::white);
    painter.fillRect(QRectF(7.25, 11, 1.5, 1.5), Qt::white);
}

// A controller: a chip with pins.
void DrawController(QPainter& painter)
{
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(90, 160, 90));
    painter.drawRect(QRectF(3.5, 3.5, 9, 9));
    // at = 5, 8, 11: three pins on each of the four sides.
    for (int at = 5; at <= 11; at += 3) {
        painter.fillRect(QRectF(at, 1, 1, 2), QColor(60, 60, 60));
        painter.fillRect(QRectF(at, 13, 1, 2), QColor(60, 60, 60));
        painter.fillRect(QRectF(1, at, 2, 1), QColor(60, 60, 60));
        painter.fillRect(QRectF(13, at, 2, 1), QColor(60, 60, 60));
    }
}

// Reception: pause and play side by side.
void DrawReception(QPainter& painter)
{
    // The shapes are fills only, without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 130, 20));
    painter.drawRect(QRectF(1.5, 3, 2.5, 10));
    painter.drawRect(QRectF(5.5, 3, 2.5, 10));
    QPainterPath play;
    play.moveTo(9.5, 3);
    play.lineTo(15, 8);
    play.lineTo(9.5, 13);
    play.closeSubpath();
    painter.setBrush(QColor(40, 150, 60));
    painter.drawPath(play);
}

QIcon Draw(KeyKindGroup group)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (group) {
    case KeyKindGroup::Telegram: DrawTelegram(painter); break;
    case KeyKindGroup::Fault: DrawFault(painter); break;
    case KeyKindGroup::Controller: DrawController(painter); break;
    case KeyKindGroup::Reception: DrawReception(painter); break;
    }
    return QIcon(pixmap);
}

} // namespace

KeyKindGroup GroupOf(FindKind kind)
{
    switch (kind) {
    case FindKind::Identifier:
    case FindKind::Data: return KeyKindGroup::Telegram;
    case FindKind::ErrorFrame:
    case FindKind::Overrun: return KeyKindGroup::Fault;
    case FindKind::ControllerStarted:
    case FindKind::ControllerStopped:
    case FindKind::BusOff: return KeyKindGroup::Controller;
    case FindKind::ReceptionStopped:
    case FindKind::ReceptionContinued: return KeyKindGroup::Reception;
    }
    // Reached only by a value outside the listed enumerators; it falls back to the telegram group.
    return KeyKindGroup::Telegram;
}

QIcon KeyKindIcon(KeyKindGroup group)
{
    // Initialised on the first call only; C++ makes that initialisation happen once even with
    // concurrent callers.
    static const std::array<QIcon, 4> icons = {Draw(KeyKindGroup::Telegram), Draw(KeyKindGroup::Fault),
                                               Draw(KeyKindGroup::Controller), Draw(KeyKindGroup::Reception)};
    // The group's enum value is the index: Telegram 0 through Reception 3.
    return icons[std::size_t(group)];
}

} // namespace canrx
