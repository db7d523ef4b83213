/*
 * Keeps eight bytes in a Qt input mask, with "X" marking an empty position. Values reads the bytes
 * back from the displayed text, and SetValues writes them as zero-padded upper-case digits.
 * SetHexadecimal reads the bytes, swaps the mask and writes them back, so the values survive a
 * change of base.
 */
#include "MaskedBytesEdit.h"

#include <QKeyEvent>

#include <algorithm>

namespace canrx {

namespace {

// Qt's mask letters: "h" an optional hexadecimal digit, "0" an optional decimal digit;
// after ";" the character shown in empty positions.
QString MaskOf(bool hexadecimal)
{
    const QString byte = hexadecimal ? QStringLiteral("hh") : QStringLiteral("000");
    QStringList bytes;
    for (int i = 0; i < MaskedBytesEdit::ByteCount; ++i)
        bytes << byte;
    // In hexadecimal this gives ">hh hh hh hh hh hh hh hh;X", where ">" turns typed letters upper
    // case.
    return QStringLiteral(">") + bytes.join(QLatin1Char(' ')) + QLatin1Char(';') + MaskedBytesEdit::Placeholder;
}

} // namespace

MaskedBytesEdit::MaskedBytesEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(MaskOf(m_hexadecimal));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_changed)
            m_changed();
    });
}

void MaskedBytesEdit::SetHexadecimal(bool hexadecimal)
{
    if (hexadecimal == m_hexadecimal)
        return;
    const Bytes bytes = Values();
    m_hexadecimal = hexadecimal;
    setInputMask(MaskOf(m_hexadecimal));
    SetValues(bytes);
}

void MaskedBytesEdit::keyPressEvent(QKeyEvent* event)
{
    // The mask takes no "X"; typed, it stands for the placeholder it shows.
    if (event->text().compare(QString(Placeholder), Qt::CaseInsensitive) == 0 && !isReadOnly()) {
        if (hasSelectedText()) {
            del();
        } else if (cursorPosition() < displayText().size()) {
            del();
            // del() leaves the cursor where it was, so stepping forward makes a typed X move on
            // like a typed digit.
            cursorForward(false, 1);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

MaskedBytesEdit::Bytes MaskedBytesEdit::Values() const
{
    Bytes bytes;
    bytes.fill(NoValue);
    const QStringList groups = displayText().split(QLatin1Char(' '));
    for (int i = 0; i < ByteCount && i < groups.size(); ++i) {
        // A partly typed position counts with the digits it has.
        QString digits = groups[i];
        // The placeholder is stripped, so "7X" in hexadecimal reads as 7. "XX" leaves nothing,
        // toInt fails, and the byte stays NoValue.
        digits.remove(Placeholder);
        bool ok = false;
        const int value = digits.toInt(&ok, m_hexadecimal ? 16 : 10);
        // Three decimal digits can reach 999, which is clamped to 255.
        if (ok)
            bytes[i] = std::min(value, 255);
    }
    return bytes;
}

void MaskedBytesEdit::SetValues(const Bytes& bytes)
{
    const int width = m_hexadecimal ? 2 : 3;
    QString text;
    for (const int byte : bytes) {
        if (byte == NoValue)
            text += QString(width, Placeholder);
        else
            text += QStringLiteral("%1").arg(byte, width, m_hexadecimal ? 16 : 10, QLatin1Char('0')).toUpper();
        text += QLatin1Char(' ');
    }
    setText(text);
}

} // namespace canrx
