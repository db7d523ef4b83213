// The document settings dialog on a window with a real link: what the pages take over
// into the document and what reaches the main application, read off the socket.

#include "app/ProgramFolders.h"
#include "controls/BitButton.h"
#include "controls/ColourButton.h"
#include "controls/MaskedBytesEdit.h"
#include "controls/NumberEdit.h"
#include "tests/ui/DialogTestWindow.h"
#include "ui/DocumentDisplayPage.h"
#include "ui/DocumentSettingsDialog.h"
#include "ui/FindDialog.h"
#include "ui/IdentifierFilterPage.h"
#include "ui/ReceptionPreviewDialog.h"
#include "ui/TelegramKeyEditor.h"
#include "ui/TriggerPage.h"
#include "ui/Themes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

namespace canrx {
namespace {

using uitest::Wait;

// Builds the settings dialog directly on the frame's document settings and shows it without
// blocking, so a test can change the pages and press Apply in the same flow.
class DocumentSettingsDialogTest : public uitest::DialogWindowTest {
protected:
    // The dialog as the lead's commands make it, shown without blocking.
    std::unique_ptr<DocumentSettingsDialog> ShowDialog(DocumentSettingsDialog::Page page)
    {
        // The frame is the parent, and the returned unique_ptr owns the dialog; when the pointer
        // is destroyed, Qt also removes the dialog from the frame's children.
        auto dialog = std::make_unique<DocumentSettingsDialog>(frame->DocumentSettings(), page, frame.get());
        dialog->show();
        return dialog;
    }

    // On the box or circle of a check or radio button, which the left end holds.
    static void Click(QAbstractButton& button)
    {
        // x = 4 lands on the indicator instead of the label text, halfway down the button.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
    }

    // Empties the edit with select-all and Delete, then types the text key by key from the start,
    // so the edit's input checks see each character as they would a user's.
    static void Retype(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        edit.home(false);
        QTest::keyClicks(&edit, text);
    }
};

// A value below the range is raised (500 becomes 1000), and a value above it is cut to the top
// (9999999 becomes 1000000); characters that are not digits, and an eighth digit, never reach the
// text.
TEST_F(DocumentSettingsDialogTest, TheTelegramLimitTakesDigitsOnlyAndIsHeldInItsRange)
{
    Open();
    struct Case {
        const char* typed;
        const char* shown;
        uint32_t limit;
    };
    const Case cases[] = {
        {"500", "500", 1000},
        {"2500", "2500", 2500},
        {"99999999", "9999999", 1000000},  // the eighth digit is refused
        {"12a4b5", "1245", 1245},          // letters are refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new dialog for each case, so no earlier entry carries over.
        auto dialog = ShowDialog(DocumentSettingsDialog::Page::Display);
        NumberEdit& limit = dialog->DisplayPage().LimitEdit();
        Retype(limit, QString::fromLatin1(c.typed));
        EXPECT_EQ(limit.text(), QString::fromLatin1(c.shown));
        Click(dialog->ApplyButton());
        EXPECT_EQ(Store().TelegramLimit(), c.limit);
        EXPECT_EQ(limit.text(), QString::number(c.limit)) << "the edit shows what was taken";
    }
}

TEST_F(DocumentSettingsDialogTest, TwoChangesInOneApplyAreBothTakenOver)
{
    Open();
    // The flag is cleared first, so IsModified below proves that Apply set it.
    document->SetModifiedFlag(false);
    ASSERT_TRUE(Store().RecordErrorFrames());
    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Display);
    // With nothing changed yet, Apply is disabled.
    EXPECT_FALSE(dialog->ApplyButton().isEnabled());
    Click(dialog->DisplayPage().RecordErrorFrames());
    dialog->DisplayPage().MarkColour().SetColour(QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(dialog->ApplyButton().isEnabled());
    Click(dialog->ApplyButton());
    EXPECT_FALSE(Store().RecordErrorFrames());
    // QColor(0x12, 0x34, 0x56) puts red 0x12 in the lowest byte and blue 0x56 in the highest,
    // which gives 0x563412.
    EXPECT_EQ(Store().MarkColour(), 0x563412u) << "kept as 0x00BBGGRR";
    EXPECT_TRUE(Store().RecordInteractions()) << "what was not touched stays";
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(dialog->ApplyButton().isEnabled()) << "nothing left to apply";
}

TEST_F(DocumentSettingsDialogTest, TheSheetOpensOnTheCommandsPageAndACloseQueryEndsItWithCancel)
{
    Open();
    // Each command must open the sheet on its own page.
    const std::pair<Command, DocumentSettingsDialog::Page> commands[] = {
        {Command::Properties, DocumentSettingsDialog::Page::Display},
        {Command::Filter, DocumentSettingsDialog::Page::Filter},
        {Command::Trigger, DocumentSettingsDialog::Page::Trigger},
    };
    for (const auto& [command, page] : commands) {
        DocumentSettingsDialog::Page shownPage{};
        EXPECT_TRUE(RunModal<DocumentSettingsDialog>(command, [&](DocumentSettingsDialog& dialog) {
            shownPage = dialog.CurrentPage();
            // Rejecting ends the modal loop, so RunModal returns.
            dialog.reject();
        }));
        EXPECT_EQ(shownPage, page);
    }
    auto shown = ShowDialog(DocumentSettingsDialog::Page::Display);
    EXPECT_EQ(shown->windowTitle(), "Receive CAN - Settings") << "the title bar adds the program's name";
    shown.reset();

    // The main application asks to close while the sheet is open with a change in it.
    document->SetModifiedFlag(false);
    EXPECT_TRUE(RunModal<DocumentSettingsDialog>(Command::Filter, [&](DocumentSettingsDialog& dialog) {
        Click(dialog.FilterPage().EnableFilter());
        // A close query from the main application arrives while the sheet is open with an
        // unapplied change; the answer's payload is 1, the change is not applied and no filter
        // block is sent.
        server.Send(MakePackage(uitest::TestStation(), PackageType::CloseQuery));
    }));
    const auto answer = server.ReceiveType(PackageType::CloseAnswer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(PayloadU32(*answer), 1u);
    EXPECT_EQ(document->ReceiveFilter().enabled, 0) << "cancelled, not applied";
    EXPECT_FALSE(ReceivedFilter(300)) << "nothing sent";
}

// The expected block, written out byte by byte.
std::array<uint8_t, IdentifierFilterBlock::Size> FilterBytes(uint8_t enabled, uint8_t maskOn, uint16_t mask,
                                                            uint16_t value, uint8_t listEdited,
                                                            const std::function<bool(uint32_t)>& accepted)
{
    // The array starts zeroed, so bytes 6 to 10 stay 0. Mask and value are written low byte first
    // (mask 0x403 gives 0x03, 0x04), byte 11 holds the list-edited flag, and each of the 2048
    // identifiers from 0 to 0x7FF gets one byte from offset 12.
    std::array<uint8_t, IdentifierFilterBlock::Size> bytes{};
    bytes[0] = enabled;
    bytes[1] = maskOn;
    bytes[2] = uint8_t(mask);
    bytes[3] = uint8_t(mask >> 8);
    bytes[4] = uint8_t(value);
    bytes[5] = uint8_t(value >> 8);
    bytes[11] = listEdited;
    for (uint32_t id = 0; id < 2048; ++id)
        bytes[12 + id] = accepted(id) ? 1 : 0;
    return bytes;
}

// The first column of each top-level row, in list order.
QStringList Texts(const QTreeWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts << list.topLevelItem(row)->text(0);
    return texts;
}

// Each text must match exactly one row. A failed ASSERT there returns only from this helper, and
// the test goes on.
void SelectIdentifiers(QTreeWidget& list, const QStringList& texts)
{
    list.clearSelection();
    for (const QString& text : texts) {
        const auto found = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found.front()->setSelected(true);
    }
}

TEST_F(DocumentSettingsDialogTest, BitButtonsAndListMovesReachTheMainApplicationAsTheFilterBlock)
{
    Open();
    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Filter);
    IdentifierFilterPage& page = dialog->FilterPage();
    Click(page.EnableFilter());
    Click(page.MaskFilter());
    // Bit 0 must be 0, bit 1 must be 1, bit 10 must be 0: X -> 0 -> 1 -> X.
    Click(page.Bit(0));
    Click(page.Bit(1));
    Click(page.Bit(1));
    Click(page.Bit(10));
    EXPECT_EQ(page.Bit(1).text(), "1");
    EXPECT_EQ(page.MaskEdit().text(), "403");
    EXPECT_EQ(page.ValueEdit().text(), "002");
    const auto byMask = [](uint32_t id) { return (id & 0x403) == 0x002; };
    EXPECT_EQ(page.AcceptedList().topLevelItemCount(), 256) << "the table follows the mask";
    EXPECT_EQ(Texts(page.AcceptedList()).mid(0, 3), QStringList({"002", "006", "00A"}));
    // Presses Apply and returns the next filter block the main application receives.
    const auto applied = [&] {
        Click(dialog->ApplyButton());
        return ReceivedFilter();
    };
    EXPECT_EQ(applied(), FilterBytes(1, 1, 0x403, 0x002, 0, byMask));
    EXPECT_EQ(document->ReceiveFilter().ToBytes(), FilterBytes(1, 1, 0x403, 0x002, 0, byMask))
        << "the document keeps what was sent";
    EXPECT_TRUE(frame->Action(Command::Filter)->isChecked());

    Click(dialog->ApplyButton());
    // A 300 ms wait is enough to show that no second block follows.
    EXPECT_FALSE(ReceivedFilter(300)) << "an unchanged block is not sent again";

    // Typing in a list finds an identifier by its lower-case text.
    page.FilteredList().setFocus();
    // Typing "1a" finds the identifier whose text starts with it case-insensitively: 0x1A0.
    QTest::keyClicks(&page.FilteredList(), "1a");
    ASSERT_TRUE(page.FilteredList().currentItem());
    EXPECT_EQ(page.FilteredList().currentItem()->text(0), "1A0");

    SelectIdentifiers(page.FilteredList(), {"7FF", "100"});
    Click(page.AcceptSelected());
    EXPECT_EQ(page.AcceptedList().selectedItems().size(), 1);
    // After the move, only one identifier stays selected in the accepted list.
    EXPECT_EQ(page.AcceptedList().currentItem()->text(0), "100") << "the first moved stays selected";
    SelectIdentifiers(page.AcceptedList(), {"002"});
    Click(page.FilterSelected());
    // The block keeps mask 0x403 and value 0x002 but with the mask switched off and the
    // list-edited flag set; the accepted set is the mask's plus 0x7FF and 0x100, minus 0x002.
    EXPECT_FALSE(page.MaskFilter().isChecked()) << "moving switches the mask filter off";
    EXPECT_EQ(applied(), FilterBytes(1, 0, 0x403, 0x002, 1, [&](uint32_t id) {
                  return (byMask(id) || id == 0x7FF || id == 0x100) && id != 0x002;
              }));

    // Switching the mask on would discard the moves: asked first, No keeps them.
    boxes.QueueAnswer(MessageAnswer::No);
    Click(page.MaskFilter());
    ASSERT_EQ(boxes.ShownMessages().size(), 1u);
    EXPECT_NE(boxes.ShownMessages()[0].text.find("moved between the lists by hand"), std::string::npos);
    EXPECT_EQ(boxes.ShownMessages()[0].buttons, MessageButtons::YesNoDefaultNo);
    EXPECT_FALSE(page.MaskFilter().isChecked());
    EXPECT_FALSE(page.MaskEdit().isEnabled());
    EXPECT_EQ(page.Block().listEdited, 1);
    // 256 from the mask, plus 0x7FF and 0x100, minus 0x002 gives 257.
    EXPECT_EQ(page.AcceptedList().topLevelItemCount(), 256 + 2 - 1) << "the moved IDs stay";
    // Yes: the mask decides the lists once more.
    boxes.QueueAnswer(MessageAnswer::Yes);
    Click(page.MaskFilter());
    EXPECT_EQ(boxes.ShownMessages().size(), 2u);
    // Yes throws away the moves: the list is the mask's 256 again and the list-edited flag returns
    // to 0.
    EXPECT_EQ(page.AcceptedList().topLevelItemCount(), 256);
    EXPECT_EQ(applied(), FilterBytes(1, 1, 0x403, 0x002, 0, byMask));

    Click(page.FilterAll());
    // Filtering all clears the accepted list and marks the list as edited; the mask and value stay
    // in the block with the mask switched off.
    EXPECT_EQ(applied(), FilterBytes(1, 0, 0x403, 0x002, 1, [](uint32_t) { return false; }));
    EXPECT_EQ(page.AcceptedList().topLevelItemCount(), 0);

    Click(page.AcceptAll());
    Click(page.EnableFilter());
    // With the filter disabled after Accept all, every identifier is accepted, the list-edited
    // flag is 0 and the Filter action is unchecked.
    EXPECT_EQ(applied(), FilterBytes(0, 0, 0x403, 0x002, 0, [](uint32_t) { return true; }));
    EXPECT_EQ(page.FilteredList().topLevelItemCount(), 0);
    EXPECT_FALSE(frame->Action(Command::Filter)->isChecked());
}

TEST_F(DocumentSettingsDialogTest, TypedIdentifiersAndRangesMoveInOneStepAndAFaultChangesNothing)
{
    Open();
    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Filter);
    IdentifierFilterPage& page = dialog->FilterPage();
    Click(page.EnableFilter());
    // Replaces the typed text and presses the given button.
    const auto type = [&](const QString& text, QPushButton& button) {
        Retype(page.TypedIdentifiers(), text);
        QTest::mouseClick(&button, Qt::LeftButton);
    };
    // The range 0x100 to 0x1FF is 0x100 identifiers, plus 0x7DF gives 257; lower-case hex is
    // accepted.
    type("100-1FF, 7df", page.FilterTyped());
    EXPECT_TRUE(page.TypedFault().isHidden());
    EXPECT_EQ(page.TypedIdentifiers().text(), "") << "a taken text is cleared";
    EXPECT_EQ(page.FilteredList().topLevelItemCount(), 0x100 + 1);
    EXPECT_EQ(Texts(page.FilteredList()).mid(0, 2), QStringList({"100", "101"}));
    EXPECT_EQ(Texts(page.FilteredList()).back(), "7DF");
    // Accepting 0x180 to 0x18F takes 16 identifiers back: 257 - 16 = 241.
    type("180-18F", page.AcceptTyped());
    EXPECT_EQ(page.FilteredList().topLevelItemCount(), 0x100 + 1 - 0x10);
    // The block before the faulty entries, to prove that none of them changes it.
    const IdentifierFilterBlock before = page.Block();

    struct Case {
        const char* text;
        const char* says;
    };
    // A wrong digit, a range past 0x7FF, a range that ends before its start, and a text that holds
    // no identifiers at all.
    for (const Case& c : {Case{"200, 12G", "\"12G\" is neither"}, Case{"7FE-800", "\"7FE-800\" goes beyond 7FF"},
                          Case{"1FF-100", "\"1FF-100\" ends before"}, Case{" , ", "Type the IDs"}}) {
        SCOPED_TRACE(c.text);
        type(c.text, page.AcceptTyped());
        EXPECT_TRUE(page.TypedFault().isVisible());
        EXPECT_TRUE(page.TypedFault().text().contains(c.says)) << page.TypedFault().text().toStdString();
        EXPECT_EQ(page.TypedIdentifiers().text(), c.text) << "the text stays to be mended";
        EXPECT_TRUE(page.Block() == before);
    }
    // Any change to the text hides the fault.
    QTest::keyClick(&page.TypedIdentifiers(), Qt::Key_Backspace);
    EXPECT_TRUE(page.TypedFault().isHidden()) << "mending hides the fault";

    Click(dialog->ApplyButton());
    // The mask was never switched on, so mask and value are 0. Accepted are everything below
    // 0x100, the range 0x180 to 0x18F, and everything above 0x1FF except 0x7DF.
    EXPECT_EQ(ReceivedFilter(), FilterBytes(1, 0, 0, 0, 1, [](uint32_t id) {
                  return id < 0x100 || (id >= 0x180 && id <= 0x18F) || (id > 0x1FF && id != 0x7DF);
              }));
}

// The filter page in German and in the dark look, at the size the dialog opens with.
TEST_F(DocumentSettingsDialogTest, InGermanAndTheDarkLookTheFilterPageShowsItsWholeTextsAndAReadableFault)
{
    Open();
    ThemeSwitcher switcher;
    switcher.Apply(DarkFallbackCode);
    QTranslator translator;
    ASSERT_TRUE(LoadGermanCatalogue(translator));
    QCoreApplication::installTranslator(&translator);
    {
        auto dialog = ShowDialog(DocumentSettingsDialog::Page::Filter);
        IdentifierFilterPage& page = dialog->FilterPage();
        // Lets the layout settle at the size the dialog opens with before the widths are measured.
        QApplication::processEvents();
        for (QPushButton* button : page.findChildren<QPushButton*>()) {
            if (button->isVisible() && !button->text().isEmpty()) {
                // A button narrower than its size hint would cut off the longer German text.
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            }
        }
        for (QLabel* label : page.findChildren<QLabel*>()) {
            // The same for labels that do not wrap, measured against their minimum size hint.
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            }
        }
        Retype(page.TypedIdentifiers(), QStringLiteral("12G"));
        QTest::mouseClick(&page.AcceptTyped(), Qt::LeftButton);
        ASSERT_TRUE(page.TypedFault().isVisible());
        // The fault's colour comes with its style sheet.
        const QString style = page.TypedFault().styleSheet();
        // Takes the seven characters from the first '#' in the style sheet as a colour, and
        // requires a contrast ratio of at least 4.5 against the page's window colour.
        const QColor text(style.mid(style.indexOf(QLatin1Char('#')), 7));
        EXPECT_GE(ContrastRatio(text, page.palette().color(QPalette::Window)), 4.5) << style.toStdString();
    }
    // The German catalogue is removed again, so later tests do not run in German.
    QCoreApplication::removeTranslator(&translator);
    switcher.Apply(0x743C);
}

TEST_F(DocumentSettingsDialogTest, EveryTriggerConditionReachesTheMainApplicationAsTheTriggerBlock)
{
    Open();
    using Bytes = std::array<uint8_t, TriggerBlock::Size>;
    struct Case {
        const char* name;
        FindKind kind;
        bool extended;
        bool remote;
        bool decimal;     // the number format chosen for the kind's value
        const char* typed;  // into the identifier or data edit
        bool stopController;
        Bytes expected;
    };
    // enabled, condition, behaviour, 0, after (LE), identifier (BE, left-aligned), info (LE), data
    const Case cases[] = {
        {"standard identifier", FindKind::Identifier, false, false, false, "123", false,
         {1, 0, 0, 0, 5, 0, 0x24, 0x60, 0, 0, 0, 0}},
        {"extended remote identifier", FindKind::Identifier, true, true, false, "18DAF110", true,
         {1, 0, 1, 0, 5, 0, 0xC6, 0xD7, 0x88, 0x80, 0xC0, 0}},
        {"decimal identifier", FindKind::Identifier, false, false, true, "291", false,
         {1, 0, 0, 0, 5, 0, 0x24, 0x60, 0, 0, 0, 0}},
        {"data with a wildcard", FindKind::Data, false, false, false, "1122XX44", false,
         {1, 1, 0, 0, 5, 0, 0, 0, 0, 0, 4, 0, 0x11, 0x22, 0x58, 0x44}},
        {"decimal data", FindKind::Data, false, false, true, "017034", false,
         {1, 1, 0, 0, 5, 0, 0, 0, 0, 0, 2, 0, 0x11, 0x22}},
        {"error frame", FindKind::ErrorFrame, false, false, false, "", false, {1, 2, 0, 0, 5, 0}},
        {"overrun", FindKind::Overrun, false, false, false, "", true, {1, 3, 1, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default trigger with both views set to hexadecimal, so a
        // decimal choice in a case is seen switching only its own kind.
        document->SetTrigger(TriggerSettings::Default());
        if (!frame->View().Display().identifierHex)
            frame->Execute(Command::IdentifierHex);
        if (!frame->View().Display().dataHex)
            frame->Execute(Command::DataHex);
        auto dialog = ShowDialog(DocumentSettingsDialog::Page::Trigger);
        TriggerPage& page = dialog->TriggerSettingsPage();
        TelegramKeyEditor& editor = page.Condition();
        // A new document's condition is an error frame, so each case must choose its kind.
        EXPECT_EQ(editor.Key().kind, FindKind::ErrorFrame) << "a new document's condition";
        Click(page.EnableTrigger());
        editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(c.kind)));
        if (c.decimal)
            Click(editor.Decimal());
        if (c.extended)
            Click(editor.Extended());
        if (c.remote)
            Click(editor.Remote1());
        if (c.kind == FindKind::Identifier)
            Retype(editor.IdentifierEdit(), QString::fromLatin1(c.typed));
        // The data edit starts filled with XX placeholders; typing from its start overwrites them
        // instead of retyping the whole text.
        if (c.kind == FindKind::Data) {
            editor.DataEdit().setFocus();
            editor.DataEdit().home(false);
            QTest::keyClicks(&editor.DataEdit(), QString::fromLatin1(c.typed));
        }
        Retype(page.AfterEdit(), "5");
        if (c.stopController)
            page.Action().setCurrentIndex(1);
        Click(dialog->ApplyButton());
        const auto received = ReceivedTrigger();
        ASSERT_TRUE(received);
        EXPECT_EQ(*received, c.expected);
        EXPECT_EQ(document->Trigger().ToBlock().ToBytes(), c.expected);
        // Choosing decimal in the condition also switches the view's matching number format to
        // decimal, and the data format is handed to the store as well.
        const bool identifierDecimal = c.decimal && c.kind == FindKind::Identifier;
        const bool dataDecimal = c.decimal && c.kind == FindKind::Data;
        EXPECT_EQ(frame->View().Display().identifierHex, !identifierDecimal) << "taken into the view switches";
        EXPECT_EQ(frame->View().Display().dataHex, !dataDecimal);
        EXPECT_EQ(Store().Display().dataHex, !dataDecimal) << "and handed to the store";
        EXPECT_TRUE(frame->Action(Command::Trigger)->isChecked());
    }
}

TEST_F(DocumentSettingsDialogTest, EntryFollowsTheNumberAndFrameFormats)
{
    Open();
    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Trigger);
    TelegramKeyEditor& editor = dialog->TriggerSettingsPage().Condition();
    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Identifier)));
    EXPECT_EQ(editor.KindCombo().currentText(), "CAN ID (hex)");
    EXPECT_EQ(editor.ValueLabel().text(), "CAN-ID:");
    // A standard identifier takes three hex digits, so "fffff" keeps only "fff", and 0xFFF is held
    // at 0x7FF.
    Retype(editor.IdentifierEdit(), "fffff");
    EXPECT_EQ(editor.IdentifierEdit().text(), "fff") << "three hexadecimal digits for a standard identifier";
    EXPECT_EQ(editor.Key().identifier, 0x7FFu) << "held at the largest standard identifier";
    Click(editor.Extended());
    Retype(editor.IdentifierEdit(), "1FFFFFFFF");
    // An extended identifier takes eight hex digits; 0x1FFFFFFF shown in decimal is 536870911.
    EXPECT_EQ(editor.IdentifierEdit().text(), "1FFFFFFF");
    Click(editor.Decimal());
    EXPECT_EQ(editor.IdentifierEdit().text(), "536870911") << "the value is kept in the other base";
    EXPECT_EQ(editor.KindCombo().currentText(), "CAN ID (dec)");
    Retype(editor.IdentifierEdit(), "12x34567890");
    // In decimal, nine digits are taken and the letter is refused.
    EXPECT_EQ(editor.IdentifierEdit().text(), "123456789") << "nine decimal digits, no letters";

    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Data)));
    EXPECT_EQ(editor.ValueLabel().text(), "Data:");
    EXPECT_TRUE(editor.Hexadecimal().isChecked()) << "data keep their own format";
    EXPECT_FALSE(editor.Standard().isEnabled());
    EXPECT_FALSE(editor.Remote0().isEnabled());
    // Eight byte placeholders; the frame-format choices are disabled for data.
    EXPECT_EQ(editor.DataEdit().displayText(), "XX XX XX XX XX XX XX XX");
    editor.DataEdit().setFocus();
    editor.DataEdit().home(false);
    QTest::keyClicks(&editor.DataEdit(), "a1zz");
    EXPECT_EQ(editor.DataEdit().displayText(), "A1 XX XX XX XX XX XX XX") << "only hexadecimal digits";
    Click(editor.Decimal());
    // 0xA1 shown in decimal is 161, and each decimal byte takes three places.
    EXPECT_EQ(editor.DataEdit().displayText(), "161 XXX XXX XXX XXX XXX XXX XXX");
    EXPECT_EQ(editor.KindCombo().currentText(), "Data (dec)");

    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Overrun)));
    // An overrun needs no value, so the data edit and its format choice are disabled.
    EXPECT_FALSE(editor.DataEdit().isEnabled());
    EXPECT_FALSE(editor.Hexadecimal().isEnabled());
}

TEST_F(DocumentSettingsDialogTest, SwitchingTheTriggerOffClearsTheTriggerDisplay)
{
    Open();
    TriggerSettings trigger;
    trigger.enabled = 1;
    trigger.after = 2;
    document->SetTrigger(trigger);
    // A telegram flagged as fulfilling the trigger makes the message pane show that the trigger
    // fired.
    WireTelegram marked = uitest::Telegram(0x321, {1, 2});
    marked.flags2 = WireFlags::TriggerFulfilled;
    server.SendStatus(true);
    server.SendTelegrams({marked});
    ASSERT_TRUE(Wait([&] { return frame->MessagePaneText().startsWith("Trigger fired at No. 1 - Remaining telegrams:"); }));

    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Trigger);
    Click(dialog->TriggerSettingsPage().EnableTrigger());
    Click(dialog->ApplyButton());
    const auto received = ReceivedTrigger();
    ASSERT_TRUE(received);
    // Byte 0 of the block is the enabled flag, now 0; the pane falls back to "Ready".
    EXPECT_EQ((*received)[0], 0);
    EXPECT_EQ(frame->MessagePaneText(), "Ready");
    EXPECT_FALSE(frame->Action(Command::Trigger)->isChecked());
}

TEST_F(DocumentSettingsDialogTest, WithTheInterfaceOnAnotherComputerFilterAndTriggerShowOnlyTheNotice)
{
    // A station on another host: Filter and Trigger are disabled, while the display settings stay
    // available.
    Open("lab-pc-7");
    EXPECT_FALSE(frame->Action(Command::Filter)->isEnabled());
    EXPECT_FALSE(frame->Action(Command::Trigger)->isEnabled());
    EXPECT_TRUE(frame->Action(Command::Properties)->isEnabled());
    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Filter);
    const struct {
        DocumentSettingsPage* page;
        const char* notice;
    } cases[] = {
        {&dialog->FilterPage(), "The configuration of the filter settings is not possible from the network. The "
                                "settings of the computer on which the CAN interface is connected are valid."},
        {&dialog->TriggerSettingsPage(), "The configuration of the trigger settings is not possible from the network. "
                                         "The settings of the computer on which the CAN interface is connected are "
                                         "valid."},
    };
    for (const auto& c : cases) {
        auto* notice = c.page->findChild<QLabel*>(QStringLiteral("notice"));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->text(), QString::fromLatin1(c.notice));
        // The page shows only the notice; its content widget is hidden.
        EXPECT_TRUE(c.page->findChild<QWidget*>(QStringLiteral("content"))->isHidden());
    }
    EXPECT_FALSE(dialog->DisplayPage().findChild<QLabel*>(QStringLiteral("notice")));
    dialog->ShowPage(DocumentSettingsDialog::Page::Filter);
    // The notice becomes visible once its page is shown.
    EXPECT_TRUE(dialog->FilterPage().findChild<QLabel*>(QStringLiteral("notice"))->isVisible());
}

// Every text a user reads in a dialog, in the order the widgets were made.
QStringList UserTexts(const QWidget& dialog)
{
    // The window title first, then the children in the order findChildren returns them. Buttons
    // add their text and tooltip, combo boxes each item, and trees their header, plus every item
    // only for the page tree.
    QStringList texts{dialog.windowTitle()};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text() << button->toolTip();
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            texts << tree->headerItem()->text(0);
            // The identifier lists hold numbers, the page tree words.
            if (tree->objectName() == "pageTree")
                for (QTreeWidgetItemIterator item(const_cast<QTreeWidget*>(tree)); *item; ++item)
                    texts << (*item)->text(0);
        }
    }
    return texts;
}

TEST_F(DocumentSettingsDialogTest, ThePreviewShowsWhatTheEditedFilterAndTriggerWouldHaveDoneAndSendsNothing)
{
    Open();
    // Three 0x100, two 0x123 and one 0x200, followed by an error frame as the seventh telegram.
    for (const uint32_t identifier : {0x100, 0x123, 0x100, 0x200, 0x123, 0x100}) {
        bool fired = false;
        Store().AddTelegram(ToRxTelegram(uitest::Telegram(identifier, {1, 2})), fired);
    }
    WireTelegram error;
    error.flags = WireFlags::ErrorFrame;
    bool fired = false;
    Store().AddTelegram(ToRxTelegram(error), fired);

    auto dialog = ShowDialog(DocumentSettingsDialog::Page::Filter);
    IdentifierFilterPage& filter = dialog->FilterPage();
    Click(filter.EnableFilter());
    Click(filter.FilterAll());
    SelectIdentifiers(filter.FilteredList(), {"123"});
    Click(filter.AcceptSelected());
    QTest::mouseClick(&filter.PreviewButton(), Qt::LeftButton);
    ReceptionPreviewDialog* preview = dialog->Preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    QStringList rows;
    for (int row = 0; row < preview->Table().topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = preview->Table().topLevelItem(row);
        rows << QStringLiteral("%1 %2 %3").arg(item->text(0), item->text(1), item->text(2));
    }
    // Each row lists the identifier, how many passed and how many were blocked. 0x123 alone is
    // accepted, so 2 pass, while 3 + 1 = 4 are blocked; the error frame counts in neither.
    EXPECT_EQ(rows, (QStringList{"100 0 3", "123 2 0", "200 0 1"}));
    EXPECT_TRUE(preview->SummaryText().contains("pass 2 and block 4")) << preview->SummaryText().toStdString();
    EXPECT_EQ(preview->TriggerText(), "The trigger is off.");

    // The trigger sees what the filter passes: the next 0x123 is the one after it.
    dialog->ShowPage(DocumentSettingsDialog::Page::Trigger);
    TriggerPage& trigger = dialog->TriggerSettingsPage();
    Click(trigger.EnableTrigger());
    TelegramKeyEditor& editor = trigger.Condition();
    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Identifier)));
    Retype(editor.IdentifierEdit(), "123");
    Retype(trigger.AfterEdit(), "1");
    QTest::mouseClick(&trigger.PreviewButton(), Qt::LeftButton);
    // The first 0x123 is telegram No. 2, so the trigger fires there. With "after" set to 1, the
    // next telegram that passes the filter is the second 0x123, No. 5.
    EXPECT_EQ(preview->TriggerText(),
              "The trigger would fire at telegram No. 2. Receiving would stop after telegram No. 5.");

    // Preview only reads the store: neither block is sent, and the document keeps its disabled
    // filter and trigger.
    EXPECT_FALSE(ReceivedFilter(300)) << "nothing goes to the main application before Apply";
    EXPECT_FALSE(ReceivedTrigger(300));
    EXPECT_EQ(document->ReceiveFilter().enabled, 0);
    EXPECT_EQ(document->Trigger().enabled, 0u);
}

TEST_F(DocumentSettingsDialogTest, EveryTextOfTheDialogsHasAGermanText)
{
    // A remote host, so the notices are among the texts.
    Open("lab-pc-7");  // the notices too
    const auto texts = [&] {
        QStringList all = UserTexts(*ShowDialog(DocumentSettingsDialog::Page::Display));
        FindDialog find(FindKey{}, true, true, *settings, frame.get());
        // Switching both formats off shows the "(dec)" entries of the kind list.
        find.Editor().SetNumberFormats(false, false);  // the "(dec)" entries
        return all + UserTexts(find);
    };
    const QStringList english = texts();
    QTranslator translator;
    ASSERT_TRUE(LoadGermanCatalogue(translator));
    QCoreApplication::installTranslator(&translator);
    const QStringList german = texts();
    QCoreApplication::removeTranslator(&translator);
    // Both lists come from the same widgets in the same order, so they must match in length for
    // the element-wise comparison.
    ASSERT_EQ(english.size(), german.size());
    // Words that read the same in German.
    const QStringList same = {"ID", "RTR", "Filter", "Trigger", "Format", "0x", "&0", "&1", "CAN-ID:", "X", "0", "1", "OK"};
    QStringList missing;
    for (qsizetype i = 0; i < english.size(); ++i)
        if (english[i] == german[i] && !english[i].isEmpty() && !english[i].startsWith('#') && !same.contains(english[i]))
            missing << english[i];
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

} // namespace
} // namespace canrx
