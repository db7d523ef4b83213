// The tools that help find a signal, in a window linked to the in-test main application:
// changed data bytes light up in the overwrite list (on the light and the dark look) and
// noise stops them, the watch panel follows its signals as telegrams arrive, Find, the
// display filter and the trigger take conditions on decoded signals, and the search by
// behaviour finds a hidden counter.

#include "tests/ui/FindingWindowFixture.h"

namespace canrx::findingtest {
namespace {

TEST_F(FindingWindowTest, AChangedByteIsDrawnLitAndAnUnchangedOneNotOnTheLightAndTheDarkLook)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.fadeMs = HighlightOptions::MaxFadeMs;
    frame->Highlighting().SetOptions(options);
    frame->Execute(Command::HighlightChanges);
    ASSERT_TRUE(frame->Action(Command::HighlightChanges)->isChecked());

    for (const uint32_t theme : {ThemedFallbackCode, DarkFallbackCode}) {
        SCOPED_TRACE(theme);
        frame->InstallTheme(theme);
        const uint8_t value = theme == DarkFallbackCode ? 0x20 : 0x10;
        Receive({Telegram(0x123, {1, 2, 3}), Telegram(0x123, {1, value, 3})});
        const QModelIndex cell = DataCell(QStringLiteral("123"));
        ASSERT_TRUE(cell.isValid());
        EXPECT_NE(ByteGround(cell, 1), Base()) << "the changed byte";
        EXPECT_EQ(ByteGround(cell, 0), Base()) << "a byte that kept its value";
        EXPECT_EQ(ByteGround(cell, 2), Base());
        // The palette's text stays readable on the lit ground.
        EXPECT_GE(ContrastRatio(List().palette().color(QPalette::Text), ChangeHighlightColour(List().palette())), 4.5);
    }

    // Off, nothing lights up.
    frame->Execute(Command::HighlightChanges);
    Receive({Telegram(0x123, {1, 0x30, 3})});
    EXPECT_EQ(ByteGround(DataCell(QStringLiteral("123")), 1), Base());
}

TEST_F(FindingWindowTest, ACutDataCellEndsInAnEllipsisAndKeepsItsMarksInsideOnTheLightAndTheDarkLook)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.on = true;
    options.bits = true;
    options.fadeMs = HighlightOptions::MaxFadeMs;
    frame->Highlighting().SetOptions(options);
    // Every bit of all 64 bytes changes: far more than the Data column shows.
    const auto fd = [](uint8_t fill) {
        WireTelegram telegram = Telegram(0x500, {}, WireFlags::CanFd | WireFlags::DlcMask);
        telegram.data.fill(fill);
        return telegram;
    };

    for (const uint32_t theme : {ThemedFallbackCode, DarkFallbackCode}) {
        SCOPED_TRACE(theme);
        frame->InstallTheme(theme);
        Receive({fd(0x11), fd(0xEE)});
        const QModelIndex cell = DataCell(QStringLiteral("500"));
        ASSERT_TRUE(cell.isValid());
        const QRect rect = List().visualRect(cell);
        const QFontMetrics metrics(List().font());
        const int margin = List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1;
        ASSERT_GT(metrics.horizontalAdvance(cell.data().toString()), rect.width() - 2 * margin) << "the cell is cut";
        const QImage lit = List().viewport()->grab().toImage();
        const auto pixel = [&](const QImage& image, int x, int y) {
            return image.pixelColor(x * image.width() / List().viewport()->width(),
                                    y * image.height() / List().viewport()->height());
        };

        // Behind the ellipsis the cell is bare ground: no half byte runs on to its edge.
        const QString elided = metrics.elidedText(cell.data().toString(), Qt::ElideRight, rect.width() - 2 * margin);
        for (int x = rect.left() + margin + metrics.horizontalAdvance(elided) + 2; x < rect.right() - 1; ++x)
            for (int y = rect.top() + 1; y < rect.bottom(); ++y)
                ASSERT_EQ(pixel(lit, x, y), Base()) << "at " << x << "," << y;

        // Right of the Data cell the row looks as it does with nothing lit.
        frame->Execute(Command::HighlightChanges);
        uitest::Turn(3 * MainWindow::RefreshPeriodMs);
        const QImage plain = List().viewport()->grab().toImage();
        for (int x = rect.right() + 1; x < List().viewport()->width(); ++x)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                ASSERT_EQ(pixel(lit, x, y), pixel(plain, x, y)) << "at " << x << "," << y;
        frame->Execute(Command::HighlightChanges);
    }
}

TEST_F(FindingWindowTest, BitsMarkedAsNoiseNoLongerLightUp)
{
    Open();
    frame->Execute(Command::ModeOverwrite);
    HighlightOptions options = frame->Highlighting().Highlighter().Options();
    options.on = true;
    options.fadeMs = HighlightOptions::MinFadeMs;
    frame->Highlighting().SetOptions(options);

    // Byte 0 counts up on its own: reset, let it move, and call what moved noise. The
    // light fades on the telegrams' clock.
    const uint64_t start = 1700000000000000ull;
    Receive({Telegram(0x200, {0, 7}, 0, start)});
    frame->Highlighting().Highlighter().ResetMarks();
    Receive({Telegram(0x200, {1, 7}, 0, start + 100000), Telegram(0x200, {2, 7}, 0, start + 200000)});
    List().selectionModel()->setCurrentIndex(DataCell(QStringLiteral("200")),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(frame->Highlighting().MarkChangedBitsAsNoise());
    List().selectionModel()->clear();  // a selected row is drawn as selected, not lit
    Receive({Telegram(0x200, {3, 8}, 0, start + 2000000)});
    const QModelIndex cell = DataCell(QStringLiteral("200"));
    EXPECT_EQ(ByteGround(cell, 0), Base()) << "noise";
    EXPECT_NE(ByteGround(cell, 1), Base()) << "the signal looked for";
}

TEST_F(FindingWindowTest, TheWatchPanelFollowsItsSignalLiveAndKeepsItInTheSettings)
{
    auto openDecoding = [&] {
        OpenWithPedalSymbols();
        frame->Execute(Command::SymbolicDecoding);
        ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
        frame->WatchDock().show();
    };
    openDecoding();
    SignalWatchPanel& watch = frame->Watch();

    // A typed name the symbol files do not know is named, and the list stays as it was.
    watch.NameEdit().setText(QStringLiteral("Presure"));
    QTest::keyClick(&watch.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(watch.List().Count(), 0u);
    EXPECT_TRUE(watch.Message().contains(QStringLiteral("Presure"))) << watch.Message().toStdString();
    EXPECT_EQ(watch.NameEdit().text(), QStringLiteral("Presure")) << "what was typed stays to be corrected";

    watch.NameEdit().setText(QStringLiteral("Brake.Pressure"));
    QTest::keyClick(&watch.NameEdit(), Qt::Key_Return);
    ASSERT_EQ(watch.List().Count(), 1u);
    EXPECT_EQ(watch.Message(), QString());

    Receive({Telegram(Pedal, {10}), Telegram(Pedal, {20}), Telegram(Pedal, {20}), Telegram(Pedal, {5})});
    const WatchTableModel& figures = watch.Model();
    auto cell = [&](int column) { return figures.index(0, column).data().toString().toStdString(); };
    EXPECT_EQ(cell(WatchTableModel::Signal), "Pressure");
    // Every figure with the places the signal's scale has (none here), the unit after a blank.
    EXPECT_EQ(cell(WatchTableModel::Value), "5 bar");
    EXPECT_EQ(cell(WatchTableModel::Minimum), "5");
    EXPECT_EQ(cell(WatchTableModel::Maximum), "20");
    EXPECT_EQ(cell(WatchTableModel::Mean), "14");
    EXPECT_EQ(cell(WatchTableModel::Changes), "2");
    EXPECT_EQ(cell(WatchTableModel::Telegrams), "4");
    EXPECT_FALSE(cell(WatchTableModel::LastChange).empty());

    // Reset starts the figures afresh; what arrives then counts.
    watch.ResetFigures();
    Receive({Telegram(Pedal, {40})});
    EXPECT_EQ(cell(WatchTableModel::Telegrams), "1");
    EXPECT_EQ(cell(WatchTableModel::Minimum), "40");

    // A double click plots the signal.
    emit watch.Table().doubleClicked(figures.index(0, 0));
    ASSERT_NE(frame->Plot(), nullptr);

    // The next window of the same settings watches it again.
    Close();
    openDecoding();
    ASSERT_TRUE(Wait([&] { return frame->Watch().List().Count() == 1; }));
    EXPECT_EQ(frame->Watch().List().Signal(0).name, "Pressure");
}

TEST_F(FindingWindowTest, FindTakesAConditionOnSignalsAndNamesItsFaultWithItsColumn)
{
    OpenWithPedalSymbols();
    Receive({Telegram(Pedal, {10}), Telegram(0x300, {99}), Telegram(Pedal, {20}), Telegram(Pedal, {30})});
    server.SendStatus(false);

    QString fault;
    ASSERT_TRUE(RunModal<FindDialog>(Command::Find, [&](FindDialog& dialog) {
        ASSERT_NE(dialog.Condition(), nullptr);
        // Unknown signal: the dialog stays open and names it with its column.
        dialog.Condition()->Line().setText(QStringLiteral("Pressure > 15 and Presure < 3"));
        dialog.FindNextButton().click();
        EXPECT_TRUE(dialog.isVisible());
        fault = dialog.Condition()->Error();
        EXPECT_EQ(dialog.Condition()->Line().cursorPosition(), 18);
        EXPECT_FALSE(dialog.Editor().isEnabled()) << "the condition stands for the key";
        dialog.Condition()->Line().setText(QStringLiteral("Pressure > 15"));
        dialog.FindNextButton().click();
    }));
    EXPECT_TRUE(fault.contains(QStringLiteral("Presure")) && fault.contains(QStringLiteral("19")))
        << fault.toStdString();
    ListEntry found;
    const QModelIndexList selected = List().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    ASSERT_TRUE(List().Model().RowEntry(selected.front().row(), found));
    EXPECT_EQ(found.data[0], 20);
    // Find Next goes on with the condition, Find Previous goes back.
    frame->Execute(Command::FindNext);
    ASSERT_TRUE(List().Model().RowEntry(List().selectionModel()->selectedRows().front().row(), found));
    EXPECT_EQ(found.data[0], 30);
    frame->Execute(Command::FindPrevious);
    ASSERT_TRUE(List().Model().RowEntry(List().selectionModel()->selectedRows().front().row(), found));
    EXPECT_EQ(found.data[0], 20);
    EXPECT_TRUE(boxes.ShownMessages().empty());
}

TEST_F(FindingWindowTest, TheSearchByBehaviourFindsAHiddenRisingValueAndKeepsTheListWhenNothingFits)
{
    Open();
    // 0x321 carries a value rising by 5 in bits 16-25 (Intel); 0x100 a byte that toggles.
    const uint64_t start = 1700000000000000ull;
    std::vector<WireTelegram> telegrams;
    for (uint8_t i = 0; i < 40; ++i) {
        const unsigned value = 5u * i;
        telegrams.push_back(Telegram(0x321, {0x11, 0x22, uint8_t(value), uint8_t(value >> 8), 0x33}, 0, start + 50000ull * i));
        telegrams.push_back(Telegram(0x100, {uint8_t(i % 2 ? 0xFF : 0)}, 0, start + 50000ull * i + 1000));
    }
    Receive(telegrams);
    server.SendStatus(false);

    frame->Execute(Command::BehaviourSearch);
    ASSERT_NE(frame->BehaviourSearch(), nullptr);
    BehaviourSearchDialog& dialog = *frame->BehaviourSearch();
    EXPECT_EQ(dialog.Recording().TelegramCount(), 80u);
    dialog.FromEdit().setValue(0.2);
    dialog.ToEdit().setValue(1.8);
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Increased)));
    ASSERT_TRUE(dialog.Narrow()) << dialog.Status().toStdString();
    // The value never reaches bit 24: the bits that changed are the finding, listed first,
    // and the ranges adding bits that stayed 0 go with it.
    const BitRange hidden{MakeMessageKey(0x321, false), 16, 8, false, false};
    const auto candidates = dialog.Search().Candidates();
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates.front().range, hidden) << CandidateText(candidates.front().range);
    EXPECT_GT(candidates.front().equivalents, 0u);
    EXPECT_TRUE(dialog.Status().endsWith(QStringLiteral("after 1 condition"))) << dialog.Status().toStdString();
    EXPECT_FALSE(std::any_of(candidates.begin(), candidates.end(), [](const BehaviourSearch::Candidate& c) {
        return c.range.messageKey == 0x100;
    })) << "a toggling byte never rose steadily";
    EXPECT_GT(dialog.List().topLevelItemCount(), 0);

    // A value that is no number, and a condition no candidate meets: named, list kept.
    const std::size_t kept = dialog.Search().CandidateCount();
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Equals)));
    dialog.ValueEdit().setText(QStringLiteral("5x"));
    EXPECT_FALSE(dialog.Narrow());
    EXPECT_TRUE(dialog.Status().contains(QStringLiteral("5x"))) << dialog.Status().toStdString();
    dialog.BehaviourChoice().setCurrentIndex(dialog.BehaviourChoice().findData(int(Behaviour::Unchanged)));
    dialog.FromEdit().setValue(0.0);
    dialog.ToEdit().setValue(2.0);
    EXPECT_FALSE(dialog.Narrow());
    EXPECT_FALSE(dialog.Status().isEmpty());
    EXPECT_EQ(dialog.Search().CandidateCount(), kept);
    EXPECT_EQ(dialog.Search().Conditions().size(), 1u);

    // The current candidate goes out as a DBC signal line.
    EXPECT_TRUE(dialog.CurrentDbcLine().startsWith(QStringLiteral(" SG_ "))) << dialog.CurrentDbcLine().toStdString();

    // Start Over: the span is the whole recording again, and with no candidate listed
    // nothing acts on one.
    dialog.FromEdit().setValue(0.5);
    const auto buttons = dialog.findChildren<QPushButton*>();
    const auto restart = std::find_if(buttons.begin(), buttons.end(),
                                      [](QPushButton* b) { return b->text() == QLatin1String("Start &Over"); });
    ASSERT_NE(restart, buttons.end());
    QTest::mouseClick(*restart, Qt::LeftButton);
    EXPECT_EQ(dialog.FromEdit().value(), 0.0);
    EXPECT_EQ(dialog.List().topLevelItemCount(), 0);
    for (QPushButton* button : buttons) {
        if (button->text() == QLatin1String("&Plot") || button->text() == QLatin1String("&Watch")
            || button->text() == QLatin1String("&Copy as DBC Line")) {
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        }
    }

    dialog.close();
}

TEST_F(FindingWindowTest, TheDisplayFilterTakesAConditionOnSignalsAndKeepsTheLastGoodOneOnAFault)
{
    OpenWithPedalSymbols();
    frame->Execute(Command::SymbolicDecoding);
    ASSERT_TRUE(Wait([&] { return !frame->Redecoding().Busy(); }));
    Receive({Telegram(Pedal, {10}), Telegram(Pedal, {20}), Telegram(Pedal, {30})});
    auto shownPressures = [&] {
        std::set<int> values;
        ListEntry row;
        for (int i = 0; i < List().Model().rowCount(); ++i)
            if (List().Model().RowEntry(i, row) && row.kind == EntryKind::Message && row.identifier == Pedal)
                values.insert(row.data[0]);
        return values;
    };
    ASSERT_EQ(shownPressures(), (std::set<int>{10, 20, 30}));

    ExpressionEdit& entry = frame->DisplayCondition();
    entry.Line().setText(QStringLiteral("Pressure > 15"));
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    ASSERT_TRUE(Wait([&] { return shownPressures() == std::set<int>{20, 30}; }));

    // A fault is named with its column; the list keeps the condition it had.
    entry.Line().setText(QStringLiteral("Pressure >"));
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    EXPECT_TRUE(entry.Error().contains(QStringLiteral("column"))) << entry.Error().toStdString();
    uitest::Turn(3 * MainWindow::FilterRebuildDelayMs);
    EXPECT_EQ(shownPressures(), (std::set<int>{20, 30}));

    entry.Line().clear();
    QTest::keyClick(&entry.Line(), Qt::Key_Return);
    ASSERT_TRUE(Wait([&] { return shownPressures() == std::set<int>{10, 20, 30}; }));
}

TEST_F(FindingWindowTest, ATriggerWithASignalConditionFiresInTheWindowAndStopsReceivingAfterItsCount)
{
    OpenWithPedalSymbols();

    DocumentSettingsDialog dialog(frame->DocumentSettings(), DocumentSettingsDialog::Page::Trigger, frame.get());
    dialog.show();
    TriggerPage& page = dialog.TriggerSettingsPage();
    page.EnableTrigger().setChecked(true);
    TelegramKeyEditor& editor = page.Condition();
    editor.KindCombo().setCurrentIndex(editor.KindCombo().findData(int(FindKind::Identifier)));
    editor.IdentifierEdit().setText(QStringLiteral("100"));
    page.AfterEdit().setText(QStringLiteral("1"));
    // A fault is named and nothing is taken over.
    page.SignalCondition().Line().setText(QStringLiteral("Presure > 15"));
    dialog.ApplyButton().click();
    EXPECT_TRUE(page.SignalCondition().Error().contains(QStringLiteral("Presure"))) << page.SignalCondition().Error().toStdString();
    EXPECT_EQ(document->Trigger().enabled, 0u);

    page.SignalCondition().Line().setText(QStringLiteral("Pressure > 15"));
    dialog.ApplyButton().click();
    EXPECT_EQ(page.SignalCondition().Error(), QString());
    EXPECT_EQ(document->Trigger().enabled, 1u);
    // The main application knows no symbol files: it gets the trigger switched off.
    const auto sent = ReceivedTrigger();
    ASSERT_TRUE(sent);
    EXPECT_EQ((*sent)[0], 0);
    dialog.close();

    Receive({Telegram(Pedal, {10}), Telegram(0x300, {99}), Telegram(Pedal, {20}), Telegram(0x300, {1})});
    EXPECT_EQ(Store().TriggerNumber(), 3);
    EXPECT_TRUE(frame->MessagePaneText().startsWith(QStringLiteral("Trigger fired at No. 3"))) << frame->MessagePaneText().toStdString();
    // One telegram after it, reception ends as the main application would have ended it.
    const auto pause = server.ReceiveType(PackageType::ReceivePause);
    ASSERT_TRUE(pause);
    // What still arrives before the main application stopped is not recorded.
    server.SendTelegrams({Telegram(Pedal, {30})});
    uitest::Turn(3 * MainWindow::RefreshPeriodMs);
    EXPECT_EQ(Store().TelegramCounter(), 4u);
    QAction* pauseCommand = frame->Action(Command::PauseReceiving);
    server.SendStatus(true, true);
    ASSERT_TRUE(Wait([&] { return pauseCommand->text() == QStringLiteral("Continue Receiving"); }));
    server.SendStatus(true, false);
    ASSERT_TRUE(Wait([&] { return pauseCommand->text() == QStringLiteral("Stop Receiving"); }));
    Receive({Telegram(Pedal, {40})});
    EXPECT_EQ(Store().TelegramCounter(), 5u) << "received again once the main application stopped and went on";
}

// The rows in memory of a live window: the plotted signal over the span the plot shows.

} // namespace
} // namespace canrx::findingtest
