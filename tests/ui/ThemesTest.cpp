/*
 * Checks the theme code table, the fallback used when no theme is stored, the contrast helpers and
 * the application-wide theme switch, then a full window rendered offscreen. The helper tests pin
 * ContrastRatio and ReadableOn with fixed colours and require at least 4.5:1 for every text or
 * mark the lists draw on another colour, in the light and the dark look. ThemeSwitcher changes the
 * application's palette and style for every later test, so each test that switches ends by
 * applying 0x743C again. ThemedWindow builds a window and document around a recorded sequence,
 * then compares grabbed pixels across themes and drawing paths.
 */
#include "ui/Themes.h"

#include "link/MainAppLink.h"
#include "link/WireTelegram.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "platform/SystemColours.h"
#include "store/EntryKind.h"
#include "tests/ui/WindowTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/TelegramDelegate.h"
#include "ui/TelegramListModel.h"
#include "ui/TelegramListView.h"
#include "ui/WindowDocument.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace canrx {
namespace {

TEST(Themes, EveryCodeOfTheTableHasAFamily)
{
    // Codes 0x7436 through 0x7448 inclusive, nineteen in all, each map to a family, and the codes
    // just outside the range map to none.
    for (uint32_t code = 0x7436; code <= 0x7448; ++code)
        EXPECT_TRUE(ThemeFamilyOf(code)) << std::hex << code;
    EXPECT_FALSE(ThemeFamilyOf(0x7435));
    EXPECT_FALSE(ThemeFamilyOf(0x7449));
    EXPECT_EQ(ThemeFamilyOf(0x7447), ThemeFamily::Black);
    EXPECT_EQ(ThemeFamilyOf(0x7446), ThemeFamily::Silver);
}

TEST(Themes, WithoutAStoredThemeTheDesktopsPreferenceChoosesTheLook)
{
    // With the first flag set, the second picks Light or Dark; with it clear, the result is Native
    // whatever the second says.
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(true, false)), ThemeFamily::Light);
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(true, true)), ThemeFamily::Dark);
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(false, false)), ThemeFamily::Native);
    EXPECT_EQ(ThemeFamilyOf(FallbackThemeCode(false, true)), ThemeFamily::Native) << "a plain desktop keeps its own";

    uitest::UiApp();
    // GTK_THEME is saved and later restored, by unsetting it if qgetenv returned a null array, so
    // the test leaves the environment as it found it.
    const QByteArray before = qgetenv("GTK_THEME");
    // A theme name ending in ":dark" reads as a dark preference, and the bare name reads as light.
    qputenv("GTK_THEME", "Adwaita:dark");
    EXPECT_TRUE(DesktopPrefersDark());
    qputenv("GTK_THEME", "Adwaita");
    EXPECT_FALSE(DesktopPrefersDark());
    if (before.isNull())
        qunsetenv("GTK_THEME");
    else
        qputenv("GTK_THEME", before);
}

TEST(Themes, ATextColourIsKeptWhereReadableAndMovedWhereNot)
{
    // Black on white gives the largest ratio, 21, and any colour on itself gives 1, so ratios run
    // from 1 to 21.
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::gray, Qt::gray), 1.0);
    // A colour that already reads is returned unchanged. Otherwise the result reaches at least
    // 4.5:1 on the ground, and red text keeps its red channel above its blue.
    EXPECT_EQ(ReadableOn(Qt::black, Qt::white, Qt::black), QColor(Qt::black));
    const QColor onDark = ReadableOn(Qt::black, QColor(30, 30, 30), QColor(220, 220, 220));
    EXPECT_GE(ContrastRatio(onDark, QColor(30, 30, 30)), 4.5);
    const QColor redOnDark = ReadableOn(QColor(200, 0, 0), QColor(30, 30, 30), Qt::white);
    EXPECT_GE(ContrastRatio(redOnDark, QColor(30, 30, 30)), 4.5);
    EXPECT_GT(redOnDark.red(), redOnDark.blue()) << "the hue stays";
    EXPECT_EQ(ReadableOn(QColor(0, 0, 255), Qt::white, Qt::black), QColor(0, 0, 255)) << "blue on white is readable";
}

// Every colour drawn on another in the lists, in the light and the dark look: texts over
// lit data bytes (the list's own text, error red, the change marks' blue, a symbol file's
// colour), the changed-bit marks on the lit ground, and the event bands' texts.
TEST(Themes, EveryHighlightMarkAndRowColourReadsOnItsGroundInBothLooks)
{
    uitest::UiApp();
    for (const ThemeFamily family : {ThemeFamily::Light, ThemeFamily::Dark}) {
        // LookOf gives the palette a family would install, so these colours are tested without
        // switching the application.
        const QPalette palette = LookOf(family).palette;
        const bool dark = family == ThemeFamily::Dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const QColor base = palette.color(QPalette::Base);
        const QColor lit = ChangeHighlightColour(palette);
        for (const QColor& wanted : {palette.color(QPalette::Text), QColor(TelegramListModel::ErrorText),
                                     QColor(0x30, 0x8C, 0xC6), QColor(0, 0, 255), QColor(0, 128, 0)}) {
            // Each text colour passes through TextOnLitBytes and must then read both on the lit
            // byte ground and on the plain list ground.
            const QColor drawn = TelegramDelegate::TextOnLitBytes(wanted, palette, base);
            EXPECT_GE(ContrastRatio(drawn, lit), 4.5) << wanted.name().toStdString() << " on the lit ground";
            EXPECT_GE(ContrastRatio(drawn, base), 4.5) << wanted.name().toStdString() << " on the list's ground";
        }
        EXPECT_GE(ContrastRatio(ChangedBitColour(palette), lit), 4.5) << "a changed bit's mark";
        // Each listed event kind's band text must read on its own band colour, in both looks.
        for (const int kind : {3, 4, 5, 6, 8})
            EXPECT_GE(ContrastRatio(TelegramDelegate::BandTextColour(kind, dark), TelegramDelegate::BandColour(kind, dark)),
                      4.5)
                << "event band " << kind;
    }
}

TEST(Themes, SwitchingChangesThePaletteOnceAndIgnoresUnknownCodes)
{
    uitest::UiApp();
    ThemeSwitcher switcher;
    // Apply returns true only when it switches. Reapplying the code in use, or applying an unknown
    // code, returns false and leaves Current as it was.
    EXPECT_TRUE(switcher.Apply(0x7448));
    EXPECT_LT(QApplication::palette().color(QPalette::Base).lightness(), 64) << "the dark look";
    EXPECT_FALSE(switcher.Apply(0x7448)) << "the code in use changes nothing";
    EXPECT_FALSE(switcher.Apply(0x1234));
    EXPECT_EQ(switcher.Current(), 0x7448u);
    EXPECT_TRUE(switcher.Apply(0x7444));
    EXPECT_GT(QApplication::palette().color(QPalette::Base).lightness(), 200);
    EXPECT_TRUE(switcher.Apply(0x743C));
}

// Fusion draws a checked tool button a shade off its ground: on the dark ground Scroll and
// Overwrite looked the same. Every look must show which of the two is on.
TEST(Themes, ACheckedToolButtonStandsOutFromAnUncheckedOneInEveryLook)
{
    uitest::UiApp();
    ThemeSwitcher switcher;
    for (const uint32_t code : {0x7448u, 0x7444u, 0x7447u}) {
        SCOPED_TRACE(code);
        switcher.Apply(code);
        QToolBar bar;
        QAction* on = bar.addAction(QStringLiteral("on"));
        QAction* off = bar.addAction(QStringLiteral("off"));
        for (QAction* action : {on, off}) {
            action->setCheckable(true);
            // Empty icons leave only text and ground in each button.
            action->setIcon(QIcon());
        }
        on->setChecked(true);
        bar.show();
        const auto ground = [&](QAction* action) {
            QWidget* button = bar.widgetForAction(action);
            // The ground is sampled three pixels in from the left edge, at mid-height.
            return button->grab().toImage().pixelColor(3, button->height() / 2);
        };
        // Only grounds are compared here, so the demand is a ratio of 1.3 between checked and
        // unchecked, well below the text threshold.
        EXPECT_GE(ContrastRatio(ground(on), ground(off)), 1.3)
            << ground(on).name().toStdString() << " on " << ground(off).name().toStdString();
    }
    switcher.Apply(0x743C);
}

// The look paints a list row's ground itself, past Fusion's slow way to the same pixels:
// plain and alternate rows, active, inactive and disabled, and selected ones, in every look.
TEST(Themes, AListRowsGroundIsPaintedAsFusionPaintsIt)
{
    uitest::UiApp();
    ThemeSwitcher switcher;
    for (const uint32_t code : {0x7448u, 0x7444u, 0x7447u}) {
        SCOPED_TRACE(code);
        switcher.Apply(code);
        // The installed style must be a proxy over Fusion, so that the same option can be painted
        // by the proxy and by its base style and compared.
        const auto* look = qobject_cast<const QProxyStyle*>(QApplication::style());
        ASSERT_NE(look, nullptr);
        ASSERT_EQ(look->baseStyle()->name().toLower(), QStringLiteral("fusion"));
        QTableView view;
        using Row = std::pair<QStyleOptionViewItem::ViewItemFeatures, QStyle::State>;
        const QStyle::State active = QStyle::State_Enabled | QStyle::State_Active;
        // Six combinations: plain and alternate rows when active, a selected row when active and
        // when inactive, an inactive alternate row and a disabled one.
        for (const auto& [features, state] :
             {Row{QStyleOptionViewItem::None, active}, Row{QStyleOptionViewItem::Alternate, active},
              Row{QStyleOptionViewItem::None, active | QStyle::State_Selected},
              Row{QStyleOptionViewItem::Alternate, QStyle::State_Enabled | QStyle::State_Selected},
              Row{QStyleOptionViewItem::Alternate, QStyle::State_Enabled},
              Row{QStyleOptionViewItem::Alternate, QStyle::State_None}}) {
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = QRect(0, 0, 16, 8);
            option.features = features;
            option.state = state;
            const auto paint = [&](const QStyle& style) {
                QImage image(16, 8, QImage::Format_ARGB32);
                // The image starts transparent, so pixels neither style paints compare equal, and
                // ground that only one style paints shows up as a difference.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                style.drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, &view);
                return image;
            };
            const QImage ours = paint(*look);
            const QImage fusions = paint(*look->baseStyle());
            EXPECT_EQ(ours, fusions) << int(features) << " " << int(state) << ": "
                                     << ours.pixelColor(0, 0).name(QColor::HexArgb).toStdString() << " against "
                                     << fusions.pixelColor(0, 0).name(QColor::HexArgb).toStdString();
        }
    }
    switcher.Apply(0x743C);
}

// The window with a recording of plain, remote and extended telegrams, an error frame, an
// overrun and controller events, rendered offscreen in each theme.
class ThemedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application exists first, then the station is set before the window is built. The
        // document is created from the window's own environment and handed back to it.
        uitest::UiApp();
        model.SetStation(uitest::TestStation());
        frame = std::make_unique<MainWindow>(WindowContext{settings, "Options (themes)", model, boxes, false, 96, {}});
        document = std::make_unique<WindowDocument>(
            frame->MakeDocumentEnvironment(StoreEnvironment{locale, timeZone, colours}), boxes,
            [] { return std::string(); });
        frame->SetDocument(document.get());
        frame->resize(1000, 500);
        frame->show();
        std::vector<RxTelegram> records;
        // Each record lands 1000 µs after the previous one, the first 1000 µs past this base,
        // because time is advanced before it is stored.
        uint64_t time = 1700000000000000ull;
        const auto add = [&](WireTelegram telegram) {
            telegram.timeMicros = time += 1000;
            records.push_back(ToRxTelegram(telegram));
        };
        const auto event = [&](EntryKind kind) {
            WireTelegram telegram = uitest::Telegram(0, {uint8_t(kind)}, WireFlags::Event);
            add(telegram);
        };
        // Nine records in all: four controller events, three telegrams, an error frame and an
        // overrun; the tests below expect these as nine rows.
        event(EntryKind::Start);
        add(uitest::Telegram(0x123, {0x11, 0x22, 0x33, 0x44}));
        add(uitest::Telegram(0x124, {}, WireFlags::Remote | 2));
        add(uitest::Telegram(0x7E1, {0xDE, 0xAD}, 0));
        add(uitest::Telegram(0, {0x4A}, WireFlags::ErrorFrame));
        add(uitest::Telegram(0, {}, WireFlags::Overrun));
        event(EntryKind::Pause);
        event(EntryKind::Continue);
        event(EntryKind::Stop);
        // Queued records reach the list only after the receive queue is drained and a refresh tick
        // has run.
        model.QueueTelegrams(records);
        frame->DrainReceiveQueue();
        frame->OnRefreshTimer();
        uitest::Turn(50);
    }

    void TearDown() override
    {
        // The window is destroyed before the document it was given, then the theme is restored for
        // later tests.
        frame.reset();
        document.reset();
        ThemeSwitcher().Apply(0x743C);
    }

    // The contrast of a cell's text against its ground: the ground is the commonest
    // colour of the area, the text its pixel that stands out most from it.
    static double TextContrast(const QImage& picture, const QRect& area)
    {
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[picture.pixel(x, y)];
        // Ties for the commonest colour go to the first in map order, because only a strictly
        // larger count replaces it.
        QRgb ground = 0;
        int most = 0;
        for (const auto& [colour, count] : counts)
            if (count > most)
                std::tie(ground, most) = std::pair{colour, count};
        // The score starts at 1.0, so an area of a single colour scores 1 and fails the 4.5 check.
        double best = 1.0;
        for (const auto& [colour, count] : counts)
            best = std::max(best, ContrastRatio(QColor(colour), QColor(ground)));
        return best;
    }

    MemorySettingsStore settings;
    FixedLocaleFormat locale;
    FixedTimeZone timeZone{60};
    FixedSystemColours colours;
    RecordingMessageBoxes boxes;
    MainAppLink model;
    std::unique_ptr<MainWindow> frame;
    std::unique_ptr<WindowDocument> document;
};

TEST_F(ThemedWindow, EveryThemeKeepsEveryKindOfRowReadableAndLooksItsOwn)
{
    TelegramListView& view = frame->CurrentView();
    const int rows = view.model()->rowCount();
    ASSERT_EQ(rows, 9);
    std::map<QRgb, uint32_t> grounds;
    // Each theme's list ground is read three pixels in from the viewport's bottom-right corner.
    // emplace fails when an earlier theme already produced that colour, so no two themes may share
    // a ground.
    for (const uint32_t code : {0x7444u, 0x7445u, 0x7446u, 0x7447u, 0x7448u}) {
        frame->InstallTheme(code);
        uitest::Turn(20);
        const QImage picture = view.viewport()->grab().toImage();
        const QRgb ground = picture.pixel(picture.width() - 3, picture.height() - 3);
        EXPECT_TRUE(grounds.emplace(ground, code).second)
            << std::hex << code << " looks like " << grounds[ground] << " in the list";
        for (int row = 0; row < rows; ++row) {
            // Event rows are told apart by a non-zero EventKindRole.
            const bool event = view.model()->index(row, 0).data(TelegramListModel::EventKindRole).toInt() != 0;
            // Event rows: the band's text after its icon; other rows: the identifier and data.
            const QRect rowRect = view.visualRect(view.model()->index(row, 0)).united(
                view.visualRect(view.model()->index(row, view.model()->columnCount() - 1)));
            std::vector<QRect> cells;
            // An event row's text is checked in a fixed strip 150 pixels wide from x 28, one pixel
            // inside the row's height. Other rows check columns 3 and 5, each shrunk by one pixel
            // on every side.
            if (event)
                cells.push_back(QRect(28, rowRect.top() + 1, 150, rowRect.height() - 2));
            else
                for (const int column : {3, 5})
                    cells.push_back(view.visualRect(view.model()->index(row, column)).adjusted(1, 1, -1, -1));
            for (const QRect& cell : cells)
                EXPECT_GE(TextContrast(picture, cell), 4.5)
                    << "theme " << std::hex << code << std::dec << ", row " << row << " ("
                    << view.model()->index(row, 3).data().toString().toStdString() << ")";
        }
    }
    // The last theme installed in the loop, 0x7448, leaves the view with a dark palette.
    EXPECT_TRUE(IsDark(view.palette()));
}

TEST_F(ThemedWindow, CellsDrawnDirectlyLookAsTheStyleDrawsThem)
{
    TelegramListView& view = frame->CurrentView();
    // dynamic_cast on a reference throws std::bad_cast if the delegate is not a TelegramDelegate,
    // which fails the test.
    auto& delegate = dynamic_cast<TelegramDelegate&>(*view.itemDelegate());
    for (const uint32_t code : {0x7444u, 0x7446u, 0x7447u, 0x7448u}) {
        frame->InstallTheme(code);
        uitest::Turn(20);
        const QImage direct = view.viewport()->grab().toImage();
        // The same viewport is grabbed with direct cell drawing and with style drawing, and the
        // two must match pixel for pixel. Direct drawing is switched back on before the next
        // theme.
        delegate.SetDirectCells(false);
        const QImage byStyle = view.viewport()->grab().toImage();
        delegate.SetDirectCells(true);
        EXPECT_EQ(direct, byStyle) << "theme " << std::hex << code;
    }
}

} // namespace
} // namespace canrx
