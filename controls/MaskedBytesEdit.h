#pragma once
// A line edit for a row of bytes entered through a mask: "HH HH ..." in hexadecimal or
// "### ### ..." in decimal. Only digits of the base can be typed, and the placeholder
// "X", which empties the position and moves on. A position left empty shows "X" and a
// byte with nothing in it reads back as "no value" (-1), which the owner gives its own
// meaning (a wildcard byte, say).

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_hexadecimal = true;
    std::function<void()> m_changed;
};

} // namespace canrx
