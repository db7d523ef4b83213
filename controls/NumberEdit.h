#pragma once
// A line edit for one whole number in hexadecimal or decimal. Only the digits of the
// base can be typed, and no more of them than the largest allowed value needs; the value
// read back is held within the allowed range, and the text is rewritten to that value
// when editing ends, so the user sees what will be taken.

#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace canrx {

class NumberEdit final : public QLineEdit {
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    // base 16 or 10; hexadecimal values are shown zero-filled to hexWidth digits. The
    // current value is kept, clamped to the new range.
    void SetFormat(int base, uint32_t minimum, uint32_t maximum, int hexWidth = 0);
    int Base() const { return m_base; }
    uint32_t Minimum() const { return m_minimum; }
    uint32_t Maximum() const { return m_maximum; }

    // The typed value, clamped; an empty edit reads as the minimum.
    uint32_t Value() const;
    void SetValue(uint32_t value);
    // Shows the clamped value of what was typed.
    void Normalize() { SetValue(Value()); }

    // Called whenever the text changes, typed or set.
    void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // How many digits the largest value has in a base.
    static int DigitCount(uint32_t value, int base);

private:
    int m_base = 10;
    uint32_t m_minimum = 0;
    uint32_t m_maximum = 0xFFFFFFFFu;
    int m_hexWidth = 0;
    std::function<void()> m_changed;
};

} // namespace canrx
