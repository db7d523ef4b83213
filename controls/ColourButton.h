#pragma once
// A button that shows a colour and lets the user pick another one with the colour dialog.

#include <QColor>
#include <QPushButton>

#include <functional>

namespace canrx {

class ColourButton final : public QPushButton {
public:
    explicit ColourButton(QWidget* parent = nullptr);

    QColor Colour() const { return m_colour; }
    // Shows the colour; the changed handler hears of it when it differs.
    void SetColour(const QColor& colour);
    void SetChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }

private:
    void Pick();
    void UpdateSwatch();

    QColor m_colour = Qt::black;
    std::function<void()> m_changed;
};

} // namespace canrx
