#pragma once
// A small button for one bit of a mask filter. It shows "X" (the bit is not compared),
// "0" or "1", and a click moves on from "X" to "0" to "1" and back to "X".

#include <QPushButton>

#include <functional>

namespace canrx {

class BitButton final : public QPushButton {
public:
    enum class State { Any, Zero, One };

    explicit BitButton(QWidget* parent = nullptr);

    State CurrentState() const { return m_state; }
    void SetState(State state);
    // Called after a click changed the state.
    void SetClickedHandler(std::function<void()> clicked) { m_clicked = std::move(clicked); }

    // The state that makes a mask bit and a value bit.
    static State FromBits(bool maskBit, bool valueBit) { return !maskBit ? State::Any : (valueBit ? State::One : State::Zero); }
    bool MaskBit() const { return m_state != State::Any; }
    bool ValueBit() const { return m_state == State::One; }

private:
    State m_state = State::Any;
    std::function<void()> m_clicked;
};

} // namespace canrx
