/*
 * Keeps an unsigned number clamped to a range in a line edit. A validator limits the text to
 * digits of base 10 or 16, and the length to as many digits as the maximum needs. Each text change
 * reaches the changed handler at once, and the end of editing calls Normalize.
 */
#include "NumberEdit.h"

#include <QRegularExpressionValidator>

#include <algorithm>

namespace canrx {

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, [this] { Normalize(); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_changed)
            m_changed();
    });
    SetFormat(10, 0, 0xFFFFFFFFu);
}

int NumberEdit::DigitCount(uint32_t value, int base)
{
    int digits = 1;
    // For example, 255 in base 16 takes two digits, and 0 still counts as one.
    for (; value >= uint32_t(base); value /= uint32_t(base))
        ++digits;
    return digits;
}

void NumberEdit::SetFormat(int base, uint32_t minimum, uint32_t maximum, int hexWidth)
{
    // An empty edit stays empty after a format change instead of showing the minimum.
    const bool keep = !text().isEmpty();
    const uint32_t value = Value();
    m_base = base == 16 ? 16 : 10;
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    m_hexWidth = hexWidth;
    const QString digits = m_base == 16 ? QStringLiteral("[0-9a-fA-F]*") : QStringLiteral("[0-9]*");
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(digits), this));
    setMaxLength(DigitCount(m_maximum, m_base));
    if (keep)
        SetValue(value);
}

uint32_t NumberEdit::Value() const
{
    bool ok = false;
    const qulonglong typed = text().toULongLong(&ok, m_base);
    // Empty or unparsable text reads as the minimum.
    if (!ok)
        return m_minimum;
    return uint32_t(std::clamp<qulonglong>(typed, m_minimum, m_maximum));
}

void NumberEdit::SetValue(uint32_t value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    const QString shown = m_base == 16 ? QStringLiteral("%1").arg(value, m_hexWidth, 16, QLatin1Char('0')).toUpper()
                                       : QString::number(value);
    if (shown != text())
        setText(shown);
}

} // namespace canrx
