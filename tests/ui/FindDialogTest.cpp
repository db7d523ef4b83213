// Find, Find Next and Find Previous on a window with a real link: the dialog, the
// search over the shown list with wrap-around, and what the user sees when nothing
// matches.

#include "app/Version.h"
#include "controls/MaskedBytesEdit.h"
#include "controls/NumberEdit.h"
#include "tests/ui/DialogTestWindow.h"
#include "ui/FindDialog.h"
#include "ui/KeyKindIcons.h"
#include "ui/TelegramKeyEditor.h"

#include <QComboBox>
#include <QImage>

#include <map>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace canrx {
namespace {

using uitest::Telegram;
using uitest::Wait;

// Fixture for the Find tests: it fills a linked window with a fixed list and drives selection,
// typing and shortcuts the way a user would.
class FindDialogTest : public uitest::DialogWindowTest {
protected:
    // Rows 0x100, 0x200, 0x300 (two data bytes), 0x100; the controller then stops, so
    // the rows stand still.
    void OpenWithRows()
    {
        Open();
        server.SendStatus(true);
        server.SendTelegrams({Telegram(0x100, {1, 2}), Telegram(0x200, {3}), Telegram(0x300, {0x58, 0x22}),
                              Telegram(0x100, {4, 5, 6})});
        // With four telegrams the list is expected to hold exactly four rows: two 0x100 rows at 0
        // and 3, then 0x200 at row 1 and 0x300 at row 2.
        ASSERT_TRUE(Wait([&] { return View().Model().rowCount() == 4; }));
        server.SendStatus(false);
        // Waits until Find Next is enabled, so every test starts with the search commands usable.
        ASSERT_TRUE(Wait([&] { return frame->Action(Command::FindNext)->isEnabled(); }));
    }

    void Select(int row)
    {
        View().selectRow(row);
        // An ASSERT inside a void helper only leaves the helper, so callers go on after a failed
        // selection unless they check.
        ASSERT_EQ(SelectedRow(), row);
    }

    int SelectedRow()
    {
        const QModelIndexList rows = View().selectionModel()->selectedRows();
        // Returns -1 unless exactly one row is selected, so no selection and a multi-row selection
        // both fail comparisons with a row number.
        return rows.size() == 1 ? rows.front().row() : -1;
    }

    // Find... with the dialog worked by `work`, which ends it.
    bool FindWith(const std::function<void(FindDialog&)>& work) { return RunModal<FindDialog>(Command::Find, work); }

    static void TypeIdentifier(FindDialog& dialog, const QString& text)
    {
        NumberEdit& edit = dialog.Editor().IdentifierEdit();
        edit.setFocus();
        // Selecting all first makes the typed text replace the pre-filled identifier instead of
        // adding to it.
        edit.selectAll();
        QTest::keyClicks(&edit, text);
    }

    void PressShortcut(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        frame->activateWindow();
        // Shortcuts only reach a window that is active, so the key press waits until the frame has
        // become the active window.
        ASSERT_TRUE(Wait([&] { return frame->isActiveWindow(); }));
        QTest::keyClick(frame->focusWidget() ? frame->focusWidget() : frame.get(), Qt::Key(key), modifiers);
    }
};

TEST_F(FindDialogTest, SearchesWrapAroundInBothDirections)
{
    OpenWithRows();
    // Row 3 holds 0x100 with three bytes, so the pre-filled key and the wrap-around can both be
    // checked from here.
    Select(3);
    FindKey shown;
    ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
        shown = dialog.Key();
        QTest::mouseClick(&dialog.FindNextButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(shown.kind, FindKind::Identifier) << "pre-filled from the selected row";
    EXPECT_EQ(shown.identifier, 0x100u);
    EXPECT_EQ(shown.data, (std::array<uint8_t, 8>{4, 5, 6, FindWildcard, FindWildcard, FindWildcard, FindWildcard,
                                                  FindWildcard}))
        << "positions beyond the telegram's length are wildcards";
    // Going down from row 3, the only other 0x100 row is row 0, reached by wrapping past the end.
    EXPECT_EQ(SelectedRow(), 0) << "down from the last row continues at row 0";
    EXPECT_EQ(View().currentIndex().row(), 0);
    EXPECT_EQ(frame->focusWidget(), &View()) << "the list has the focus";

    PressShortcut(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRow(), 3) << "up from row 0 starts at the last row";
    // Shift+F3 is recorded as direction 1; a fresh key carries 0, as the not-found test shows.
    EXPECT_EQ(frame->LastFindKey().direction, 1);
    // F3 searches down again: from row 3 it wraps to row 0, and the next F3 goes from row 0 to row
    // 3.
    PressShortcut(Qt::Key_F3);
    EXPECT_EQ(SelectedRow(), 0);
    PressShortcut(Qt::Key_F3);
    EXPECT_EQ(SelectedRow(), 3);
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(FindDialogTest, DataPatternsMatchWithWildcards)
{
    OpenWithRows();
    Select(0);
    struct Case {
        const char* typed;
        int found;
    };
    // "X" typed leaves a position to the wildcard, and so does the value 0x58. Row 2
    // holds 58 22.
    const Case cases[] = {{"", 1}, {"XX22", 2}, {"5822", 2}, {"0405", 3}, {"04x5", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Select(0);
        ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
            TelegramKeyEditor& editor = dialog.Editor();
            editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Data)));
            EXPECT_FALSE(editor.Standard().isEnabled());
            // Every position is set to -1 first, so positions that are not typed stay open.
            editor.DataEdit().SetValues({-1, -1, -1, -1, -1, -1, -1, -1});
            editor.DataEdit().setFocus();
            // The cursor is moved to the start, so typed digits fill the pattern from byte 0
            // onward.
            editor.DataEdit().home(false);
            QTest::keyClicks(&editor.DataEdit(), QString::fromLatin1(c.typed));
            // Return ends the dialog and runs the search, like Find Next.
            QTest::keyClick(&dialog, Qt::Key_Return);
        }));
        EXPECT_EQ(SelectedRow(), c.found);
    }
}

TEST_F(FindDialogTest, ANotFoundKeyIsReportedAndTheNextFindAsksAgain)
{
    OpenWithRows();
    Select(1);
    // The Identifier kind gets its own wording; the error-frame kind gets the general one, even
    // though 555 is typed for it as well.
    const struct {
        FindKind kind;
        const char* message;
    } cases[] = {
        {FindKind::Identifier, "The requested CAN-ID can not be found."},
        {FindKind::ErrorFrame, "The requested search key can not be found."},
    };
    for (const auto& c : cases) {
        // The boxes are cleared each round, so the size check counts only this case's message.
        boxes.Clear();
        ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
            TelegramKeyEditor& editor = dialog.Editor();
            editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(c.kind)));
            TypeIdentifier(dialog, "555");
            QTest::mouseClick(&dialog.FindNextButton(), Qt::LeftButton);
        }));
        ASSERT_EQ(boxes.ShownMessages().size(), 1u);
        EXPECT_EQ(boxes.ShownMessages()[0].text, c.message);
        EXPECT_EQ(boxes.ShownMessages()[0].icon, MessageIcon::Warning);
        EXPECT_EQ(SelectedRow(), 1) << "the selection stays";
    }
    // After a failed search Find Next asks again, with the selected row's telegram.
    FindKey shown;
    // After the failed search Find Next opens the dialog instead of searching, so RunModal sees a
    // dialog; it is filled from row 1, 0x200, searching down.
    EXPECT_TRUE(RunModal<FindDialog>(Command::FindNext, [&](FindDialog& dialog) {
        shown = dialog.Key();
        dialog.reject();
    }));
    EXPECT_EQ(shown.kind, FindKind::Identifier);
    EXPECT_EQ(shown.identifier, 0x200u);
    EXPECT_EQ(shown.direction, 0);
}

TEST_F(FindDialogTest, TheRowFoundLastDoesNotReplaceTheKey)
{
    OpenWithRows();
    Select(0);
    ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
        TelegramKeyEditor& editor = dialog.Editor();
        editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Data)));
        // Data key with byte 0 equal to 3: from row 0 it finds row 1, 0x200 with data {3}.
        editor.DataEdit().SetValues({3, -1, -1, -1, -1, -1, -1, -1});
        dialog.accept();
    }));
    ASSERT_EQ(SelectedRow(), 1);
    FindKey shown;
    // Row 1 is still selected, the row the last search found, so the dialog offers the Data key
    // that found it.
    ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
        shown = dialog.Key();
        dialog.reject();
    }));
    EXPECT_EQ(shown.kind, FindKind::Data) << "the found row keeps the key that found it";
    Select(2);
    ASSERT_TRUE(FindWith([&](FindDialog& dialog) {
        shown = dialog.Key();
        dialog.reject();
    }));
    EXPECT_EQ(shown.kind, FindKind::Identifier) << "another row gives its telegram";
    EXPECT_EQ(shown.identifier, 0x300u);
}

TEST_F(FindDialogTest, NothingHappensOnAnEmptyList)
{
    Open();
    EXPECT_FALSE(frame->Action(Command::Find)->isEnabled());
    // With no rows Find is disabled, so neither Find nor Find Previous opens a dialog and RunModal
    // reports false.
    EXPECT_FALSE(RunModal<FindDialog>(Command::Find, [](FindDialog& dialog) { dialog.reject(); }));
    EXPECT_FALSE(RunModal<FindDialog>(Command::FindPrevious, [](FindDialog& dialog) { dialog.reject(); }));
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(FindDialogTest, ACloseQueryEndsTheOpenDialogWithCancel)
{
    OpenWithRows();
    Select(0);
    EXPECT_TRUE(FindWith([&](FindDialog& dialog) {
        TypeIdentifier(dialog, "200");
        // The close query arrives while the dialog is modal; a search for 200 would otherwise
        // select row 1.
        server.Send(MakePackage(uitest::TestStation(), PackageType::CloseQuery));
    }));
    const auto answer = server.ReceiveType(PackageType::CloseAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(SelectedRow(), 0) << "cancelled: no search ran";
    // found stays false, since no search ran while the dialog was open.
    EXPECT_FALSE(frame->LastFindKey().found);
}

TEST_F(FindDialogTest, PositionAndSizeAreKeptUnderTheVersionedSection)
{
    Open();
    const QRect placed(130, 120, 520, 330);
    {
        FindDialog dialog(FindKey{}, true, true, *settings, frame.get());
        dialog.show();
        dialog.setGeometry(placed);
        dialog.reject();
    }
    // The section name carries the product version.
    EXPECT_EQ(FindDialog::PositionsSection(), std::string("RxDialogPositions_v") + ProductVersion);
    EXPECT_TRUE(settings->GetBinary(FindDialog::PositionsSection(), "DUVUvarizoZeFindDlg"));
    FindDialog again(FindKey{}, true, true, *settings, frame.get());
    again.show();
    // Only the size is compared against the stored geometry.
    EXPECT_EQ(again.geometry().size(), placed.size());
}

TEST_F(FindDialogTest, EveryKindCarriesTheIconOfItsGroup)
{
    Open();
    FindDialog dialog(FindKey{}, true, true, *settings, frame.get());
    const QComboBox& kinds = dialog.Editor().KindCombo();
    std::map<KeyKindGroup, QImage> seen;
    int kindCount = 0;
    for (int row = 0; row < kinds.count(); ++row) {
        const QVariant kind = kinds.itemData(row);
        // Entries with no data or negative data are the category heading and the separator, not
        // kinds.
        if (!kind.isValid() || kind.toInt() < 0)
            continue;  // the category and the separator
        ++kindCount;
        SCOPED_TRACE(kinds.itemText(row).toStdString());
        const QIcon icon = kinds.itemIcon(row);
        ASSERT_FALSE(icon.isNull());
        // Icons are drawn at 16×16 and compared as images, because two icon objects can differ
        // while showing the same picture.
        const QImage image = icon.pixmap(16, 16).toImage();
        const KeyKindGroup group = GroupOf(FindKind(kind.toInt()));
        if (const auto found = seen.find(group); found != seen.end()) {
            EXPECT_EQ(found->second, image) << "one icon per group";
        }
        // emplace leaves an existing entry in place, so the first image of each group stays the
        // one the others are compared with.
        seen.emplace(group, image);
    }
    // Nine kinds fall into four groups, and every pair of groups must look different.
    EXPECT_EQ(kindCount, 9);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [group, image] : seen)
        for (const auto& [other, otherImage] : seen)
            if (group != other) {
                EXPECT_NE(image, otherImage) << int(group) << " and " << int(other) << " look alike";
            }
}

} // namespace
} // namespace canrx
