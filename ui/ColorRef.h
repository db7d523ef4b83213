#pragma once
// Colours as the store and the document files keep them: 0x00BBGGRR.

#include <QColor>

#include <cstdint>

namespace canrx {

inline QColor FromColorRef(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline uint32_t ToColorRef(const QColor& colour)
{
    return uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16);
}

} // namespace canrx
