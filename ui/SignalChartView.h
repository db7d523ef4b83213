#pragma once
// The chart area of the signal plot: it turns the mouse and the keyboard into the plot's
// steering (drag pans, the wheel zooms around the pointer, the pointer moves the cursor;
// arrow keys pan, + and - zoom, Home shows everything, End follows the newest values)
// and hands them to its owner.

#include <QtCharts/QChartView>

#include <functional>

namespace canrx {

class SignalChartView final : public QChartView {
public:
    explicit SignalChartView(QChart* chart, QWidget* parent = nullptr);

    // Time zoom: factor < 1 zooms in; `aroundX` is a viewport x position, or -1 for the middle.
    std::function<void(double factor, int aroundX)> onZoom;
    // Pans by a share of the shown time span (positive: later).
    std::function<void(double fraction)> onPan;
    // Pans by pixels of the plot area, while dragging.
    std::function<void(int pixels)> onDrag;
    std::function<void(int x)> onCursor;
    // A click that did not drag places cursor A, with Shift cursor B.
    std::function<void(int x, bool second)> onPlace;
    std::function<void()> onLeave;
    std::function<void()> onFitAll;
    std::function<void()> onFollow;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_dragX = -1;
    int m_pressX = -1;
    bool m_dragged = false;
};

} // namespace canrx
