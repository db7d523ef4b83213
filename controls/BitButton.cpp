/*
 * Cycles the mask-bit state on each click and keeps the button text in step with it.
 */
#include "BitButton.h"

namespace canrx {

BitButton::BitButton(QWidget* parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        // The state moves before the handler runs, so the handler reads the new one.
        SetState(m_state == State::Any ? State::Zero : (m_state == State::Zero ? State::One : State::Any));
        if (m_clicked)
            m_clicked();
    });
    SetState(State::Any);
}

void BitButton::SetState(State state)
{
    m_state = state;
    setText(state == State::Any ? QStringLiteral("X") : (state == State::Zero ? QStringLiteral("0") : QStringLiteral("1")));
}

} // namespace canrx
