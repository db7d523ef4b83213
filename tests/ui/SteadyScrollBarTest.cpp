/*
 * Checks, for both orientations, that a SteadyScrollBar paints pixel for pixel what a plain
 * QScrollBar with the same range, page step, value, style and palette paints. SetUp puts both bars
 * in one Fusion-styled window, side by side and not overlapping. Set drives both bars identically
 * and then calls uitest::Turn. ExpectSamePicture compares each bar's own grab and the matching
 * regions of a grab of the whole window.
 */
#include "ui/SteadyScrollBar.h"

#include "tests/ui/WindowTestSupport.h"

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace canrx {
namespace {

// The kept picture must be what a plain scroll bar in the same place would show.
class SteadyScrollBarTest : public ::testing::TestWithParam<Qt::Orientation> {
protected:
    void SetUp() override
    {
        uitest::UiApp();
        // Both bars and the window get this one created style, so neither picture depends on the
        // platform's default style.
        m_style.reset(QStyleFactory::create(QStringLiteral("Fusion")));
        m_window = std::make_unique<QWidget>();
        m_window->setStyle(m_style.get());
        m_window->setAutoFillBackground(true);
        m_window->resize(400, 400);
        // A vertical bar is 16 wide and 300 tall; a horizontal one is the reverse.
        const QRect place = GetParam() == Qt::Vertical ? QRect(10, 10, 16, 300) : QRect(10, 10, 300, 16);
        m_plain = new QScrollBar(GetParam(), m_window.get());
        m_steady = new SteadyScrollBar(GetParam(), m_window.get());
        // The static_cast gives the braced list a single element type; both bars then get
        // identical setup.
        for (QScrollBar* bar : {m_plain, static_cast<QScrollBar*>(m_steady)}) {
            bar->setStyle(m_style.get());
            bar->setGeometry(place);
        }
        // The steady bar moves 40 pixels across its thin side, to (50,10) when vertical or (10,50)
        // when horizontal, so the two regions of the window grab do not overlap.
        m_steady->move(place.topLeft() + QPoint(GetParam() == Qt::Vertical ? 40 : 0, GetParam() == Qt::Vertical ? 0 : 40));
        m_window->show();
    }

    void Set(int maximum, int value, int page = 40)
    {
        for (QScrollBar* bar : {m_plain, static_cast<QScrollBar*>(m_steady)}) {
            // The value is set last so that the range does not clamp it: after Set(0, 0), a later
            // Set(100, 100) would clamp the value to 0 if it came before the range.
            bar->setRange(0, maximum);
            bar->setPageStep(page);
            bar->setValue(value);
        }
        uitest::Turn(30);
    }

    void ExpectSamePicture(const char* when)
    {
        EXPECT_EQ(m_steady->grab().toImage(), m_plain->grab().toImage()) << when;
        // The window's copy, as the screen shows it.
        const QImage window = m_window->grab().toImage();
        // Cropping the window grab also covers what the window paints beneath each bar, which the
        // bar's own grab does not show.
        EXPECT_EQ(window.copy(m_steady->geometry()), window.copy(m_plain->geometry())) << when << ", in the window";
    }

    std::unique_ptr<QStyle> m_style;  // outlives the window that uses it
    std::unique_ptr<QWidget> m_window;
    // Both bars are children of m_window, which deletes them.
    QScrollBar* m_plain = nullptr;
    SteadyScrollBar* m_steady = nullptr;
};

TEST_P(SteadyScrollBarTest, ShowsWhatAPlainScrollBarShowsWhileRowsArrive)
{
    Set(100, 0);
    ExpectSamePicture("at the top");
    Set(100, 50);
    ExpectSamePicture("in the middle");
    // Following the newest row of a growing list: the handle stays at the end.
    for (int rows = 500000; rows < 500010; rows += 3) {
        Set(rows, rows);
        ExpectSamePicture("following the end");
    }
    Set(500020, 250000);
    ExpectSamePicture("moved back");
    Set(0, 0);
    ExpectSamePicture("nothing to scroll");
    QPalette dark = m_window->palette();
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::Button, QColor(60, 60, 66));
    m_window->setPalette(dark);
    Set(100, 100);
    ExpectSamePicture("in another palette");
    m_steady->setEnabled(false);
    m_plain->setEnabled(false);
    Set(100, 100);
    ExpectSamePicture("disabled");
}

// Every test of the suite runs once with a vertical bar and once with a horizontal one.
INSTANTIATE_TEST_SUITE_P(BothDirections, SteadyScrollBarTest, ::testing::Values(Qt::Vertical, Qt::Horizontal));

} // namespace
} // namespace canrx
