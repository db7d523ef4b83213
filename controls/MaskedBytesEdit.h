#pragma once
// A line edit for a row of bytes entered through a mask: "HH HH ..." in hexadecimal or
// "### ### ..." in decimal. Only digits of the base can be typed; a position the user
// leaves empty shows the placeholder "X" and reads back as "no value" (-1), which the
// owner gives its own meaning (a wildcard byte, say).

#include <QLineEdit>

#include <array>
#include <functional>

namespace canrx {

class MaskedBytesEdit final : public QLineEdit {
public:
    static constexpr int ByteCount = 8;
    static constexpr int NoValue = -1;
    static constexpr QChar Placeholder = QLatin1Char('X');
    using Bytes = std::array<int, ByteCount>;  // 0..255, or NoValue

    explicit MaskedBytesEdit(QWidget* parent = nullptr);

    // Switches the mask and keeps the bytes.
    void SetHexadecimal(bool hexadecimal);
    bool Hexadecimal() const { return m_hexadecimal; }

    Bytes Values() const;
    void SetValues(const Bytes& bytes);

    // Called whenever the text changes, typed or set.
    void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    bool m_hexadecimal = true;
    std::function<void()> m_changed;
};

} // namespace canrx
