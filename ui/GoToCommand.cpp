/*
 * Runs the Go To command on a telegram list in scroll mode: it jumps to a telegram by its number
 * or by its time. Run builds hints from the shown number range and the first telegram's time, then
 * opens a GoToDialog whose callback dispatches to GoToNumber or GoToTime. Each handler parses the
 * entry, asks the store for the first shown row at or after the target and selects it, or shows a
 * warning through Fault and returns false. The chosen target is kept for the next run, and time
 * searches over paged stores show cancellable progress.
 */
#include "ui/GoToCommand.h"

#include "platform/MessageBoxes.h"
#include "store/SpanStatistics.h"
#include "store/TelegramStore.h"
#include "store/TimeEntry.h"
#include "ui/TelegramListView.h"
#include "ui/TextContexts.h"
#include "ui/WalkProgress.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace canrx {

namespace {

// Splits microseconds into seconds, milliseconds and microseconds: 3723456789 gives 3723 s, 456
// ms, 789 µs.
TimeStamp StampOf(uint64_t micros)
{
    return {uint32_t(micros / 1000000u), uint16_t(micros / 1000u % 1000u), uint16_t(micros % 1000u)};
}

} // namespace

void GoToCommand::Run(TelegramListView& view)
{
    TelegramStore* store = view.Model().Store();
    // Go To works only in scroll mode, with a store present and not suspended.
    if (!store || store->Suspended() || view.Model().Mode() != ViewMode::Scroll)
        return;
    if (!view.Model().InStep())
        view.OnUpdate(TelegramListView::HintRowCount);
    const std::optional<NumberRange> numbers = ShownNumberRange(*store);
    if (!numbers)
        return;
    const QString numberHint =
        GoToText::tr("The list shows the telegrams %1 to %2.").arg(numbers->first).arg(numbers->last);
    // The hint follows the list's time display: seconds with the locale's decimal separator when
    // times are relative, otherwise the first telegram's absolute time as a sample.
    const QString timeHint =
        store->Display().relativeTime
            ? GoToText::tr("Seconds from the first telegram, as 12%1345.")
                  .arg(QChar::fromLatin1(store->ShownCellFormat().locale->DecimalSeparator()))
            : GoToText::tr("A date and time as the list shows them, as %1, or a time of day alone: the first "
                           "time it comes from the first telegram on.")
                  .arg(FirstTimeText(view));
    QPointer<GoToDialog> dialog = new GoToDialog(
        m_target, numberHint, timeHint,
        [this, &view](GoToDialog::Target target, const QString& entry) {
            // Each handler returns true after selecting a row, and false after showing a fault or
            // on a cancelled walk.
            return target == GoToDialog::Target::Number ? GoToNumber(view, entry) : GoToTime(view, entry);
        },
        &m_window);
    dialog->exec();
    // The dialog goes with the window should the window go while it is open.
    if (!dialog)
        return;
    // The chosen target is remembered, so the next Go To opens on the same target.
    m_target = dialog->Chosen();
    delete dialog;
}

bool GoToCommand::GoToNumber(TelegramListView& view, const QString& entry)
{
    const TelegramStore& store = *view.Model().Store();
    const std::optional<NumberRange> numbers = ShownNumberRange(store);
    if (!numbers)
        return Fault(GoToText::tr("The list shows no telegram."));
    // The list writes numbers without grouping; a number copied from elsewhere may have it.
    QString digits = entry.trimmed();
    // Only the current locale's group separator is removed: with an English locale, "1,234"
    // becomes 1234.
    digits.remove(QLocale().groupSeparator());
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok)
        return Fault(GoToText::tr("\"%1\" is not a telegram number.").arg(entry.trimmed()));
    if (number < numbers->first || number > numbers->last)
        return Fault(GoToText::tr("There is no telegram %1: the list shows the telegrams %2 to %3.")
                         .arg(number)
                         .arg(numbers->first)
                         .arg(numbers->last));
    // The store gives the first shown row from this number on. The row is then mapped to the list
    // model, and a negative result means the list does not show it.
    const std::optional<std::size_t> storeRow = store.FirstShownScrollRowFrom(uint32_t(number));
    const int row = storeRow ? view.Model().RowOfStoreRow(int(*storeRow)) : -1;
    if (row < 0)
        return Fault(GoToText::tr("There is no telegram %1.").arg(number));
    view.SelectAndShow(row);
    return true;
}

bool GoToCommand::GoToTime(TelegramListView& view, const QString& entry)
{
    const TelegramStore& store = *view.Model().Store();
    const std::optional<uint64_t> from = store.FirstTelegramTime();
    if (!from)
        return Fault(GoToText::tr("The list shows no telegram."));
    const CellFormat format = store.ShownCellFormat();
    const std::string text = entry.toStdString();
    // Both parsers take the first telegram's time as a reference: relative entries count seconds
    // from it, and a bare time of day is resolved from it on.
    const TimeEntry parsed = store.Display().relativeTime ? ParseRelativeTime(text, *from, *format.locale)
                                                          : ParseAbsoluteTime(text, *from, *format.locale, *format.timeZone);
    if (const auto* fault = std::get_if<TimeEntryFault>(&parsed)) {
        switch (*fault) {
        case TimeEntryFault::Empty: return Fault(GoToText::tr("Type the time to go to."));
        case TimeEntryFault::NotATime:
            return Fault(store.Display().relativeTime
                             ? GoToText::tr("\"%1\" is not a time: type the seconds from the first telegram.").arg(entry.trimmed())
                             : GoToText::tr("\"%1\" is not a time: type it as the list shows it, as %2.")
                                   .arg(entry.trimmed(), FirstTimeText(view)));
        case TimeEntryFault::NoSuchDate:
            // The example date is formatted in the locale's short date form, so the message shows
            // the expected layout.
            return Fault(GoToText::tr("\"%1\" holds no date of the form %2.")
                             .arg(entry.trimmed(), QString::fromStdString(format.locale->ShortDate(2023, 12, 31))));
        case TimeEntryFault::OutOfRange:
            return Fault(GoToText::tr("\"%1\" lies outside the times a telegram can have.").arg(entry.trimmed()));
        }
    }
    const uint64_t micros = std::get<uint64_t>(parsed);
    // Over a recording read from its files the search may read them again: with progress.
    std::unique_ptr<WalkProgress> walk;
    std::function<bool(double)> proceed;
    if (store.IsPaged()) {
        walk = std::make_unique<WalkProgress>(m_window, FindText::tr("Searching the recording..."), m_reader);
        proceed = [&walk](double done) { return walk->Proceed(done); };
    }
    const std::optional<std::size_t> storeRow = store.FirstShownScrollRowAtTime(micros, proceed);
    // A cancelled walk returns false without a message.
    const bool cancelled = walk && walk->Cancelled();
    walk.reset();
    if (cancelled)
        return false;
    const int row = storeRow ? view.Model().RowOfStoreRow(int(*storeRow)) : -1;
    if (row < 0)
        return Fault(GoToText::tr("No telegram came at %1 or later.")
                         .arg(QString::fromStdString(AbsoluteTimeText(StampOf(micros), *format.locale, *format.timeZone))));
    view.SelectAndShow(row);
    return true;
}

// Shows a warning and returns false, so a handler can return its result directly.
bool GoToCommand::Fault(const QString& text)
{
    m_boxes.Show(text.toStdString(), MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

// Empty when the store holds no telegram.
QString GoToCommand::FirstTimeText(TelegramListView& view) const
{
    const TelegramStore& store = *view.Model().Store();
    const std::optional<uint64_t> from = store.FirstTelegramTime();
    const CellFormat format = store.ShownCellFormat();
    return from ? QString::fromStdString(AbsoluteTimeText(StampOf(*from), *format.locale, *format.timeZone)) : QString();
}

} // namespace canrx
