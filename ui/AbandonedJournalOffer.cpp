/*
 * Offers the receive journals left behind under a root folder. Each journal that
 * ClaimAbandonedJournals hands over is read up to the store's largest telegram limit, and when it
 * holds records the user is asked whether to open them, through the caller's callback. The
 * question gives the record count and the first and last record times, formatted by the caller. It
 * gets a damage report in front when reading stopped early, and a note when the numbered records
 * outnumber the current telegram limit. After the offer, a journal read whole is removed, while
 * one that stopped early is moved aside with a warning.
 */
#include "AbandonedJournalOffer.h"

#include "platform/StringTable.h"
#include "document/ReceiveJournal.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace canrx {

namespace {

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// A journal that could not be read whole stays for the user to look at or delete.
void KeepDamaged(AbandonedJournal& journal, const std::filesystem::path& root, const std::string& damage,
                 MessageBoxes& boxes)
{
    std::filesystem::path movedTo;
    // The move's result picks the text: on success it names the damaged folder, on failure it
    // names the failure and the journal's current folder.
    const Result moved = journal.MoveToDamaged(root, movedTo);
    const QString text =
        moved ? QCoreApplication::translate("AbandonedJournalOffer",
                                            "A receive journal could not be read whole: %1\n\n"
                                            "It is kept in %2 and will not be offered again; "
                                            "the program does not delete it.")
                    .arg(FromStd(damage), FromStd(movedTo.string()))
              : QCoreApplication::translate("AbandonedJournalOffer",
                                            "A receive journal could not be read whole: %1\n\n"
                                            "It could not be put aside (%2) and stays in %3.")
                    .arg(FromStd(damage), FromStd(moved.Message()), FromStd(journal.Folder().string()));
    boxes.Show(text.toStdString(), MessageIcon::Warning, MessageButtons::Ok);
}

} // namespace

void OfferAbandonedJournals(const std::filesystem::path& root, MessageBoxes& boxes, const JournalTimeText& timeText,
                            uint32_t telegramLimit, const OpenJournalRecords& open)
{
    for (AbandonedJournal& journal : ClaimAbandonedJournals(root)) {
        // Reading up to the store's maximum rather than the current telegram limit lets every
        // record of a long journal be offered; the note below covers the difference.
        const TraceRecords read = journal.Read(TelegramStore::MaxTelegramLimit);
        // An empty stop reason means the read reached the end of the journal.
        const bool whole = read.stopReason.empty();
        // A journal without records asks nothing but is still removed or kept below.
        if (!read.records.empty()) {
            QString question = LoadString(IDS_RECOVER_JOURNAL)
                                   .arg(read.records.size())
                                   .arg(timeText(read.records.front().Time()), timeText(read.records.back().Time()));
            // A damaged journal's question starts with the damage report, so the user knows the
            // offered records may be incomplete.
            if (!whole)
                question = FromStd(JournalDamageReport(read.records.size(), read.stopReason)) + QStringLiteral("\n\n")
                         + question;
            // Only records whose kind takes a telegram number count against the limit, so other
            // kinds in the journal do not trigger the note.
            const auto numbered = std::count_if(read.records.begin(), read.records.end(),
                                                [](const RxTelegram& record) { return TakesTelegramNumber(record.Kind()); });
            // With a limit of 10000 and 12000 numbered records, the note reads that the limit is
            // raised from 10000 to 12000 for this recording.
            if (std::size_t(numbered) > telegramLimit)
                question += QStringLiteral("\n\n")
                          + QCoreApplication::translate("AbandonedJournalOffer",
                                                        "The telegram limit of %1 is raised to %2 for this recording, so "
                                                        "that every telegram of the journal is shown.")
                                .arg(telegramLimit)
                                .arg(numbered);
            // Only Yes opens the records; No leaves them unopened, but the journal is still dealt
            // with below.
            if (boxes.Show(question.toStdString(), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
                open(read.records);
        }
        // A whole journal goes whatever the answer, so it is not offered again; a damaged one is
        // never deleted here.
        if (whole)
            journal.Remove();
        else
            KeepDamaged(journal, root, read.stopReason, boxes);
    }
}

} // namespace canrx
