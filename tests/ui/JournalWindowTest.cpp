// The receive journal as the user meets it: journals left behind are offered at start-up
// and a damaged one is kept, never deleted; a journal that cannot write says so in the
// status bar and once per cause in a message box, while reception goes on.

#include "document/ReceiveJournal.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/TemporaryFolder.h"
#include "tests/ui/LinkedWindow.h"
#include "ui/AbandonedJournalOffer.h"
#include "ui/MainWindow.h"
#include "ui/TelegramListView.h"

#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace canrx {
namespace {

using uitest::Telegram;
using uitest::Wait;

// Time and identifier both come from number, so records differ and keep order: number 3 gives
// identifier 0x103 at 1700000003 s.
RxTelegram Record(uint32_t number)
{
    RxTelegram record;
    record.SetTime({1700000000 + number, 0, 0});
    record.SetInfo(8);
    record.SetIdentifier(0x100 + number);
    return record;
}

// A journal whose writer ended without a save: records 1..count in a.rxj.
std::filesystem::path LeaveJournal(const std::filesystem::path& root, uint32_t count)
{
    // The writer is dropped at return without any save, so its folder stays behind as an abandoned
    // journal holding records 1 to count; only the folder path is returned.
    Result created;
    auto writer = JournalWriter::Create(root, 1000, created);
    EXPECT_TRUE(created) << created.Message();
    for (uint32_t i = 1; i <= count; ++i)
        writer->Append(Record(i));
    return writer->Folder();
}

void Damage(const std::filesystem::path& file, std::size_t offset, const std::string& bytes)
{
    // Opening with both in and out keeps the file at its size and content, so only the bytes at
    // offset are replaced.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(std::streamoff(offset));
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(JournalOffer, AJournalGoesOnlyWhenReadWholeAndAnsweredADamagedOneIsKept)
{
    // Each case damages the left journal its own way, queues the answer to the question, and
    // states how many records the open callback must receive, how the question must begin (an
    // empty text means no question at all) and whether the journal must end up kept.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> damage;
        MessageAnswer answer;
        std::size_t opened;          // records handed on
        const char* questionStart;   // empty: no question
        bool kept;                   // below damaged/, with a message naming it
    };
    const Case cases[] = {
        {"whole, declined", [](const auto&) {}, MessageAnswer::No, 0, "A receive window ended without saving 10", false},
        {"whole, opened", [](const auto&) {}, MessageAnswer::Yes, 10, "A receive window", false},
        {"one damaged header byte, opened", [](const auto& f) { Damage(f / "a.rxj", 2, "?"); }, MessageAnswer::Yes,
         10, "10 telegrams could be read; the rest of the journal is damaged: the header of", true},
        {"a damaged record, declined",
         [](const auto& f) { Damage(f / "a.rxj", JournalHeaderSize + 3 * RxTelegram::Size + 8, "\xff\xff"); },
         MessageAnswer::No, 0, "9 telegrams could be read; the rest of the journal is damaged:", true},
        {"nothing but zeros",
         [](const auto& f) { Damage(f / "a.rxj", JournalHeaderSize, std::string(10 * RxTelegram::Size, '\0')); },
         MessageAnswer::Yes, 0, "", true},
        {"a file that cannot be read",
         [](const auto& f) {
             // A folder under the journal file's name leaves a path that exists but cannot be read
             // as a file.
             std::filesystem::remove(f / "a.rxj");
             std::filesystem::create_directory(f / "a.rxj");
         },
         MessageAnswer::Yes, 0, "", true},
    };
    for (const Case& c : cases) {
        // A fresh root and a fresh message-box recorder for each case, so no journal or queued
        // answer carries over to the next.
        test::TemporaryFolder root;
        const std::filesystem::path folder = LeaveJournal(root.Path(), 10);
        c.damage(folder);
        RecordingMessageBoxes boxes;
        boxes.QueueAnswer(c.answer);
        std::size_t opened = 0;
        // The time text is fixed to "t" and the limit of 10000 lies far above the 10 records, so
        // only the damage decides the messages; the callback sums every record handed on.
        OfferAbandonedJournals(
            root.Path(), boxes, [](const TimeStamp&) { return QStringLiteral("t"); }, 10000,
            [&](const std::vector<RxTelegram>& records) { opened += records.size(); });

        const auto& shown = boxes.ShownMessages();
        std::size_t next = 0;
        // The question is matched by its start only (rfind at 0), and next then points at the
        // warning that may follow it.
        if (*c.questionStart) {
            ASSERT_GT(shown.size(), next) << c.name;
            EXPECT_EQ(shown[next].text.rfind(c.questionStart, 0), 0u) << c.name << ": " << shown[next].text;
            ++next;
        }
        EXPECT_EQ(opened, c.opened) << c.name;
        const std::filesystem::path kept = root.Path() / DamagedJournalFolder / folder.filename();
        // In every case the left folder is gone, whether deleted or moved below
        // DamagedJournalFolder, so it is not offered at the next start.
        EXPECT_FALSE(std::filesystem::exists(folder)) << c.name << ": not offered again";
        EXPECT_EQ(std::filesystem::exists(kept / "a.rxj"), c.kept) << c.name;
        // A kept journal adds exactly one message after any question: a warning naming the kept
        // path.
        if (c.kept) {
            ASSERT_EQ(shown.size(), next + 1) << c.name;
            EXPECT_EQ(shown[next].icon, MessageIcon::Warning);
            EXPECT_NE(shown[next].text.find(kept.string()), std::string::npos) << c.name << ": " << shown[next].text;
        } else {
            EXPECT_EQ(shown.size(), next) << c.name;
        }
    }
}

TEST(JournalOffer, AJournalOverTheTelegramLimitSaysHowFarTheLimitGoesUp)
{
    // Ten records exceed a limit of 4, so the question must say the limit is raised to 10; with a
    // limit of 10 they fit and nothing is said.
    for (const auto& [limit, said] : {std::pair{4u, true}, std::pair{10u, false}}) {
        test::TemporaryFolder root;
        LeaveJournal(root.Path(), 10);
        RecordingMessageBoxes boxes;
        boxes.QueueAnswer(MessageAnswer::No);
        OfferAbandonedJournals(
            root.Path(), boxes, [](const TimeStamp&) { return QStringLiteral("t"); }, limit, [](const auto&) {});
        ASSERT_EQ(boxes.ShownMessages().size(), 1u);
        const std::string& question = boxes.ShownMessages().front().text;
        EXPECT_EQ(question.find("The telegram limit of 4 is raised to 10 for this recording") != std::string::npos, said)
            << question;
    }
}

class JournalWindowTest : public ::testing::Test, protected uitest::LinkedWindow {
protected:
    void Open(const std::filesystem::path& journalFolder)
    {
        ASSERT_TRUE(LinkedWindow::Open({.section = "Options (journal-test_v1)", .journalFolder = journalFolder},
                                       uitest::ControllerAtLinkUp::Started, uitest::LinkUpSettings::Leave));
    }

    // What the status bar says of the journal; empty while it says nothing.
    QString JournalPane()
    {
        // The pane is found by object name; a missing or hidden label reads as empty, which the
        // tests take as no journal message.
        const auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("JournalPane"));
        return pane && !pane->isHidden() ? pane->text() : QString();
    }

    // Telegrams arrive and the refresh timer hands them to the journal.
    void Receive(uint32_t first, uint32_t count)
    {
        // Identifiers start at 0x100 + first, so each call sends new ones: Receive(4, 2) sends
        // 0x104 and 0x105.
        std::vector<WireTelegram> telegrams;
        for (uint32_t i = 0; i < count; ++i)
            telegrams.push_back(Telegram(0x100 + first + i, {uint8_t(i)}));
        const std::size_t before = frame->CurrentView().Model().rowCount();
        server.SendTelegrams(telegrams);
        // Waiting until the view holds all count new rows makes sure the refresh below has them to
        // hand to the journal.
        ASSERT_TRUE(Wait([&] { return std::size_t(frame->CurrentView().Model().rowCount()) == before + count; }));
        // The second refresh comes after Sync, so whatever the sync reports is shown in the pane
        // before the test reads it.
        frame->OnRefreshTimer();
        (void)frame->Journal()->Sync();
        frame->OnRefreshTimer();
    }

    std::size_t Warnings() const
    {
        // Only warnings count, so an earlier question or information box does not change the
        // number.
        std::size_t count = 0;
        for (const auto& shown : boxes.ShownMessages())
            count += shown.icon == MessageIcon::Warning;
        return count;
    }
};

TEST_F(JournalWindowTest, AJournalThatCannotWriteSaysSoOncePerCauseAndResumes)
{
    // A read-only data folder: even root cannot make a folder below a file.
    const std::filesystem::path blocked = std::filesystem::path(dir.path().toStdString()) / "data";
    // A plain file named data stands where the journal's parent folder must go, so the Journals
    // folder cannot be made below it and the error is ENOTDIR.
    std::ofstream(blocked) << "in the way";
    Open(blocked / "Journals");
    Receive(1, 3);
    EXPECT_EQ(JournalPane(), QStringLiteral("Journal off: %1").arg(std::strerror(ENOTDIR)));
    const auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("JournalPane"));
    EXPECT_TRUE(pane->styleSheet().contains("#c00000")) << "in red";
    ASSERT_EQ(Warnings(), 1u);
    EXPECT_NE(boxes.ShownMessages().back().text.find("kept only in memory"), std::string::npos);
    // The same cause again: the pane stays off and no second warning appears.
    Receive(4, 2);
    EXPECT_EQ(Warnings(), 1u) << "one message per cause";

    // With the file gone the folder can be made, and the journal resumes with 6 and 7 only, the
    // two records checked below.
    std::filesystem::remove(blocked);
    Receive(6, 2);
    EXPECT_EQ(JournalPane(), "Journal on again");
    const std::filesystem::path file = frame->Journal()->Folder() / "a.rxj";
    EXPECT_EQ(ReadJournalFile(file).records.size(), 2u) << "the journal holds what came since it resumed";

    {
        // A file-size limit half-way: another cause, its own message.
        const test::FileSizeLimit limit(std::filesystem::file_size(file) + RxTelegram::Size + 10);
        // The limit set just above leaves room for one more record and 10 bytes, less than the
        // five records this call sends.
        Receive(8, 5);
        EXPECT_EQ(JournalPane(), "Journal off: file size limit reached");
        EXPECT_EQ(Warnings(), 2u);
        // The 12 rows are 3 + 2 + 2 + 5: every telegram reached the view, including those the
        // journal could not write.
        EXPECT_EQ(frame->CurrentView().Model().rowCount(), 12) << "reception goes on in memory";
    }
    Receive(13, 1);
    EXPECT_EQ(JournalPane(), "Journal on again");
    // The 2 records from after the first resume plus telegram 13 make 3, so none of the five sent
    // under the limit reached the file.
    EXPECT_EQ(ReadJournalFile(file).records.size(), 3u) << "what came while it was off is only in memory";
    EXPECT_EQ(ReadJournalFile(file).stopReason, "") << "no record cut by the failed write";
    EXPECT_EQ(Warnings(), 2u);
}

} // namespace
} // namespace canrx
