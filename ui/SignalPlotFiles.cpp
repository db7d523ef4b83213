// Signals of another recording on disk in the signal plot: the file is read on a thread
// of its own (a log of millions of telegrams takes seconds), decoded with a copy of the
// current symbol files, and its signals join the plot moved by the user's time offset.

#include "SignalPlot.h"

#include "document/LogFormat.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "symbols/SymbolDatabase.h"
#include "ui/LogSignalSampling.h"
#include "ui/ShownDocument.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>

#include <filesystem>
#include <thread>

namespace canrx {

struct SignalPlot::FileJob {
    std::filesystem::path path;
    std::vector<PlottedSignal> chosen;
    double offset = 0.0;
    // Numbers only are decoded: no text is made, so any convention serves.
    FixedLocaleFormat locale;
    std::unique_ptr<TelegramDecoder> database;
    SystemTimeZone zone;
    std::atomic<bool> cancel{false};
    LogSignalSamples read;
    std::thread thread;
};


void SignalPlot::AddFileSignals(const QString& path, const std::vector<PlottedSignal>& chosen, double offsetSeconds)
{
    if (m_fileJob || chosen.empty())
        return;
    auto* job = new FileJob;
    job->path = path.toStdString();
    job->chosen = chosen;
    job->offset = offsetSeconds;
    job->database = m_document ? m_document->Symbols().Clone(job->locale)
                               : std::make_unique<SymbolDatabase>(job->locale);
    m_fileJob = job;
    m_addFileAction->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_readOut->setText(PlotText::tr("Reading %1...").arg(QFileInfo(path).fileName()));
    job->thread = std::thread([this, job] {
        job->read = SampleLogSignals(job->path, job->chosen, static_cast<const SymbolDatabase&>(*job->database),
                                     job->zone, &job->cancel);
        // The plot joins this thread before it goes, so it is there to take the call.
        QMetaObject::invokeMethod(this, [this, job] { FinishFileJob(job); }, Qt::QueuedConnection);
    });
}

void SignalPlot::FinishFileJob(FileJob* job)
{
    if (job != m_fileJob)
        return;
    job->thread.join();
    m_fileJob = nullptr;
    m_addFileAction->setEnabled(true);
    unsetCursor();
    const std::unique_ptr<FileJob> done(job);
    if (!done->read.result) {
        UpdateReadOut();
        m_boxes.Show(done->read.result.Message(), MessageIcon::Stop, MessageButtons::Ok);
    } else {
        const bool wasEmpty = m_sampler.Count() == 0;
        // "Speed (trip.asc, +1.5 s)": the legend, the read-outs and the CSV tell the lines apart.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString sign = done->offset >= 0 ? QStringLiteral("+") : QString();
        const QString shift = sign + locale.toString(done->offset, 'g', 10);
        const QString file = QString::fromStdString(done->path.filename().string());
        const SignalSampler& read = done->read.sampler;
        for (std::size_t i = 0; i < read.Count(); ++i) {
            PlottedSignal signal = read.Signal(i);
            signal.name =
                PlotText::tr("%1 (%2, %3 s)").arg(QString::fromStdString(signal.name), file, shift).toStdString();
            SignalSamples samples = read.Samples(i);
            samples.Shift(done->offset);
            m_sampler.AddSampled(std::move(signal), std::move(samples));
        }
        RebuildSeries();
        if (wasEmpty)
            FitAll();
        else
            Redraw();
        if (!done->read.warning.empty())
            m_boxes.Show(done->read.warning, MessageIcon::Warning, MessageButtons::Ok);
    }
    if (onFileSamplingDone)
        onFileSamplingDone();
}

void SignalPlot::StopFileJob()
{
    if (!m_fileJob)
        return;
    m_fileJob->cancel = true;
    m_fileJob->thread.join();
    delete m_fileJob;
    m_fileJob = nullptr;
}

void SignalPlot::OnAddFile()
{
    // The file's values of the signals this recording shows, to lay the two side by side.
    std::vector<PlottedSignal> chosen;
    for (std::size_t i = 0; i < m_sampler.Count(); ++i)
        if (m_sampler.FromStore(i) && SignalShown(i))
            chosen.push_back(m_sampler.Signal(i));
    if (chosen.empty()) {
        m_boxes.Show(PlotText::tr("Plot signals of this recording first: the file is read for the same signals.")
                         .toStdString(),
                     MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        this, PlotText::tr("Add Signals from File"), QString(),
        PlotText::tr("Recordings (%1)").arg(QString::fromStdString(LogFilePatterns())));
    if (path.isEmpty())
        return;
    bool ok = false;
    const double offset = QInputDialog::getDouble(
        this, PlotText::tr("Time Offset"),
        PlotText::tr("Seconds the file's signals are moved by (negative: earlier):"), 0.0, -1e9, 1e9, 3, &ok);
    if (ok)
        AddFileSignals(path, chosen, offset);
}

} // namespace canrx
