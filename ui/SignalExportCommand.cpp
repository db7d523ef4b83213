/*
 * Runs File > Export > Signals from start to end. It counts the signals each choice would give,
 * reads the selection and plot span from the Sources callbacks, shows SignalExportDialog and asks
 * for a path. It then copies the symbol file set, builds a SignalExtractor and an output file, and
 * streams the chosen scroll rows through ExportSignals. m_document is checked again after each
 * modal step, because the window's event loop keeps running while a dialog is open. Every refusal
 * or failure goes through Fail as a warning box.
 */
#include "ui/SignalExportCommand.h"

#include "document/RecordingIndex.h"
#include "document/SignalFile.h"
#include "platform/FileIo.h"
#include "platform/MessageBoxes.h"
#include "platform/QtPlatform.h"
#include "store/ScrollTelegrams.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/FileCommands.h"
#include "ui/ShownDocument.h"
#include "ui/SignalExportDialog.h"
#include "ui/TextContexts.h"
#include "ui/WalkProgress.h"

#include <QLocale>
#include <QPointer>

#include <cmath>
#include <filesystem>

namespace canrx {

namespace {

// Beside the recording, never in its place: the recording may be an MF4 file itself.
QString ProposedSignalPath(const ShownDocument& document, const char* extension)
{
    // Only the file name changes: if ProposedExportPath gives "trip.mf4", the stem gains
    // "-signals" and the proposal becomes "trip-signals.mf4" in the same folder.
    std::filesystem::path path = ProposedExportPath(document.ProposedPath(), document.Title(), extension).toStdString();
    path.replace_filename(path.stem().string() + "-signals" + extension);
    return QString::fromStdString(path.string());
}

QString SecondsText(double seconds)
{
    // Three places in the user's locale: 12.5 reads "12.500", or "12,500" where the comma is the
    // decimal separator.
    return QLocale().toString(seconds, 'f', 3);
}

// The rows a span stands for, and the times it keeps of them.
struct ExportRows {
    // Scroll rows from first up to, but not including, end.
    std::size_t first = 0;
    std::size_t end = 0;
    // Carries the origin and, for a plot span, the from and to times in seconds after the first
    // telegram.
    SignalSpan span;
};

} // namespace

void SignalExportCommand::Fail(const QString& text)
{
    m_boxes.Show(text.toStdString(), MessageIcon::Warning, MessageButtons::Ok);
}

void SignalExportCommand::Run()
{
    if (!m_document)
        return;
    SignalExportDialog::Offer offer;
    {
        const SymbolDatabaseSet& databases = m_document->SymbolFiles();
        // The same call the All choice makes below, so the number the dialog offers matches what
        // that choice exports.
        offer.all = ChooseSignals(databases, std::vector<std::string>{}).size();
        if (m_sources.watched)
            offer.watched = ChoosePlacements(databases, m_sources.watched()).size();
        if (m_sources.plotted)
            offer.plotted = ChoosePlacements(databases, m_sources.plotted()).size();
    }
    // The dialog could offer nothing here, so the user is told instead.
    if (offer.all == 0)
        return Fail(SignalExportText::tr("The symbol files in use define no signal. Load a symbol file to export "
                                         "its signals."));
    std::optional<NumberRange> selection;
    if (m_sources.selection)
        selection = m_sources.selection();
    std::optional<PlotSpan> plot;
    if (m_sources.plotSpan)
        plot = m_sources.plotSpan();
    if (selection)
        offer.selection = SignalExportText::tr("%1 to %2").arg(selection->first).arg(selection->last);
    if (plot)
        offer.plotSpan = SignalExportText::tr("%1 s to %2 s").arg(SecondsText(plot->from), SecondsText(plot->to));
    // QPointer turns null if the dialog is deleted together with its parent window during exec.
    QPointer<SignalExportDialog> dialog = new SignalExportDialog(offer, &m_window);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The dialog goes with the window should the window go while it is open.
    if (!dialog)
        return;
    // The choices are read before the dialog is deleted, because nothing can be read from it
    // afterwards.
    const SignalExportDialog::Signals signalChoice = dialog->ChosenSignals();
    const SignalExportDialog::Span spanChoice = dialog->ChosenSpan();
    const bool csv = dialog->ChosenForm() == SignalExportDialog::Form::Csv;
    const bool compressed = dialog->Compressed();
    delete dialog;
    // The document may have been taken away while the dialog was open.
    if (!accepted || !m_document)
        return;

    const char* extension = csv ? ".csv" : ".mf4";
    const QString filter = csv ? SignalExportText::tr("CSV files (*.csv)") : SignalExportText::tr("MF4 files (*.mf4)");
    // extension + 1 skips the dot, so the default suffix is "csv" or "mf4".
    const QString chosenPath = AskSavePath(&m_window, ProposedSignalPath(*m_document, extension), filter,
                                           QString::fromLatin1(extension + 1));
    if (chosenPath.isEmpty() || !m_document)
        return;
    const std::filesystem::path path = chosenPath.toStdString();
    const RecordingIndex* recording = m_document->IndexedRecording();
    // A path that names one of the recording's source files is refused before anything is opened
    // for writing.
    if (recording)
        for (const std::filesystem::path& file : recording->Paths())
            if (IsSameFile(path, file))
                return Fail(SignalExportText::tr("Cannot export to %1: the recording shown is read from it.")
                                .arg(chosenPath));

    // The symbol files as they are now, held by the export: files loaded while it runs
    // replace the window's set, never the one the export reads by.
    const SymbolDatabaseSet& current = m_document->SymbolFiles();
    const SymbolDatabaseSet databases(current.Layers(), current.WindowChannel());
    std::vector<ExportedSignal> chosen;
    // If the chosen source has no callback, the export falls back to every signal.
    if (signalChoice == SignalExportDialog::Signals::Watched && m_sources.watched)
        chosen = ChoosePlacements(databases, m_sources.watched());
    else if (signalChoice == SignalExportDialog::Signals::Plotted && m_sources.plotted)
        chosen = ChoosePlacements(databases, m_sources.plotted());
    else
        chosen = ChooseSignals(databases, std::vector<std::string>{});

    const TelegramStore& store = m_document->Store();
    const std::optional<uint64_t> start = store.FirstTelegramTime();
    // By default the whole scroll list is exported. originMicros is empty when the store holds no
    // telegram.
    ExportRows rows{0, store.ScrollSize(), {}};
    rows.span.originMicros = start;
    if (spanChoice == SignalExportDialog::Span::Selection && selection) {
        // Telegram numbers become rows: for a selection of 10 to 20, first is the row of telegram
        // 10 and end is the first row from telegram 21. If no such row exists, the range ends at
        // the list's end.
        rows.first = store.FirstScrollRowFrom(selection->first).value_or(rows.end);
        rows.end = store.FirstScrollRowFrom(selection->last + 1).value_or(rows.end);
    }
    // A recording read from its files takes as long as reading them, with progress and
    // Cancel; the rows in memory are walked at once, so that reception cannot move them.
    std::optional<WalkProgress> walk;
    if (recording)
        walk.emplace(m_window, SignalExportText::tr("Exporting the signals..."), m_reader);
    // Without a walk, the rows are in memory and the export always proceeds. With a walk,
    // WalkProgress takes the fraction done and can stop the export.
    const auto proceed = [&walk](double done) { return !walk || walk->Proceed(done); };
    if (spanChoice == SignalExportDialog::Span::Plot && plot && start) {
        // Moves plot seconds to seconds after the first telegram. With originSeconds 1000 and the
        // first telegram at 1000.5 s, origin is -0.5, so a plot from 2 s gives a span from 1.5 s.
        // A start before the first telegram is clamped to 0.
        const double origin = double(plot->originSeconds) - double(*start) / 1e6;
        rows.span.from = std::max(0.0, origin + plot->from);
        rows.span.to = origin + plot->to;
        // Rows before the first one at the span's start are all earlier than it.
        const auto fromMicros = uint64_t(std::llround((double(plot->originSeconds) + plot->from) * 1e6));
        rows.first = store.FirstScrollRowAtTime(fromMicros, proceed).value_or(rows.end);
        if (walk && walk->Cancelled())
            return;
    }

    const SignalExtractor extractor(databases, std::move(chosen));
    const SystemTimeZone zone;
    const CellFormat format = store.ShownCellFormat();
    const SignalFileOptions options{{format.locale, &zone, store.Display().relativeTime, std::nullopt}, compressed};
    Result opened;
    std::unique_ptr<SignalOutput> output = OpenSignalFile(path, extractor.Signals(), options, opened);
    if (!output)
        return Fail(QString::fromStdString(opened.Message()));
    ScrollTelegrams telegrams(store, rows.first, rows.end);
    const SignalExportOutcome outcome = ExportSignals(
        [&telegrams](ListEntry& telegram) { return telegrams.Next(telegram); }, extractor, *output, rows.span,
        [&proceed, &telegrams](uint64_t) { return proceed(telegrams.Done()); });
    if (outcome.cancelled)
        return;
    // Finish runs only when the rows were written. Otherwise the first failure is the one
    // reported.
    Result written = outcome.result ? output->Finish() : outcome.result;
    if (!written)
        return Fail(SignalExportText::tr("An error has occurred while exporting the signals.") + QLatin1Char('\n')
                    + QString::fromStdString(written.Message()));
    // The status note is optional.
    if (m_note)
        m_note(SignalExportText::tr("Signals exported to %1.").arg(chosenPath));
}

} // namespace canrx
