/*
 * Carries out the window's file commands: new, open, save, export to CSV or to log formats, and
 * import. Each command acts on the current document and does nothing when none is set. Commands
 * that replace the document first go through SaveModified, which lets the document ask to save and
 * remembers the file if it was saved then. A successful open, save or import adds the file's
 * absolute path to the recent-file list in the settings section. It also tells the window, through
 * the documentChanged callback, which kind of change happened. Failures that carry a message are
 * shown as a warning box.
 */
#include "FileCommands.h"

#include "platform/StringTable.h"
#include "document/Document.h"
#include "document/LogFormat.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "ui/ImportWarningsNote.h"
#include "ui/LogChannelDialog.h"
#include "ui/RecentFiles.h"
#include "ui/ShownDocument.h"
#include "ui/WalkProgress.h"
#include "ui/ReceiveFeed.h"

#include <filesystem>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QMimeData>
#include <QUrl>

namespace canrx {

QString AskSavePath(QWidget* parent, const QString& proposed, const QString& filter, const QString& extension,
                    QString* chosenFilter)
{
    // No caption or start folder is set; the default suffix is added when the user types a name
    // without one.
    QFileDialog dialog(parent, {}, {}, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(extension);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    // Cancel or an empty selection gives an empty path, which callers take as nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().front();
}

std::string AskDocumentSavePath(QWidget* parent, const ShownDocument& document)
{
    return AskSavePath(parent, QString::fromStdString(document.ProposedPath()), LoadString(IDS_CMR_FILTER),
                       QStringLiteral("cmr"))
        .toStdString();
}

QString ProposedExportPath(const std::string& proposedPath, const std::string& title, const char* extension)
{
    // Without a proposed path the title becomes the name. For example, title "Run 3" with ".csv"
    // gives the relative path "Run 3.csv".
    std::filesystem::path path = proposedPath.empty() ? std::filesystem::path(title) : std::filesystem::path(proposedPath);
    path.replace_extension(extension);
    return QString::fromStdString(path.string());
}

FileCommands::FileCommands(QWidget& window, SettingsStore& settings, std::string section, MessageBoxes& boxes,
                           ReceiveFeed& feed, std::function<void(DocumentChange)> documentChanged)
    : m_window(window),
      m_settings(settings),
      m_section(std::move(section)),
      m_boxes(boxes),
      m_feed(feed),
      m_documentChanged(std::move(documentChanged))
{
}

std::optional<QString> FileCommands::FirstLocalFile(const QMimeData& data)
{
    // Only the first local URL counts, so a drop of remote URLs only gives nothing.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return std::nullopt;
}

void FileCommands::Report(const Result& result)
{
    // A failure with an empty message shows no box.
    if (!result && !result.Message().empty())
        m_boxes.Show(result.Message(), MessageIcon::Warning, MessageButtons::Ok);
}

void FileCommands::New()
{
    // With no document, or when the user cancels the save question, the command stops.
    if (!m_document || !SaveModified())
        return;
    m_document->NewDocument();
    m_documentChanged(DocumentChange::Replaced);
}

void FileCommands::Open()
{
    if (!m_document || !SaveModified())
        return;
    // The supported-files entry comes first, with the log patterns filled into its %1, then one
    // entry per format and one for all files; ";;" separates Qt's filter entries.
    const QString path = QFileDialog::getOpenFileName(
        &m_window, {}, {},
        QStringList{LoadString(IDS_SUPPORTED_FILTER).arg(QString::fromStdString(LogFilePatterns())),
                    LoadString(IDS_CMR_FILTER), LoadString(IDS_XML_FILTER), LoadString(IDS_TRACE_FILTER),
                    LoadString(IDS_JOURNAL_FILTER), LoadString(IDS_CANDUMP_FILTER), LoadString(IDS_ALL_FILES_FILTER)}
            .join(QStringLiteral(";;")));
    if (!path.isEmpty())
        OpenPath(path);
}

void FileCommands::OpenPath(const QString& path)
{
    if (!m_document)
        return;
    // A log comes back as an import request, which changes the document (and keeps the
    // recent file) only once records came.
    const Result result = m_document->OpenDocument(path.toStdString());
    Report(result);
    // A log path succeeds here without replacing the document, so only document files are
    // remembered and reported as a replacement.
    if (result && IsDocumentFile(path.toStdString())) {
        RememberRecentFile(m_document->PathName());
        m_documentChanged(DocumentChange::Replaced);
    }
}

void FileCommands::OpenAfterAsking(const QString& path)
{
    if (m_document && SaveModified())
        OpenPath(path);
}

bool FileCommands::SaveModified()
{
    if (!m_document)
        return true;
    // The modified state is read before asking, so a save made during the question can be told
    // apart from a discard or from a document that was never modified.
    const bool modified = m_document->IsModified();
    if (!m_document->SaveModified())
        return false;
    // Saved when asked: the file is as recent as one saved by command.
    if (modified && !m_document->IsModified() && !m_document->PathName().empty())
        RememberRecentFile(m_document->PathName());
    return true;
}

void FileCommands::RememberRecentFile(const std::string& path)
{
    // A file named on the command line may be relative to a folder the next start is not in.
    std::error_code error;
    // The error-code overload does not throw, and on failure the path is kept as given.
    // lexically_normal removes "." and ".." parts, so "logs/../a.cmr" becomes "a.cmr" under the
    // current folder.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    RecentFiles(m_settings, m_section).Add(error ? path : absolute.lexically_normal().string());
}

void FileCommands::Save(bool saveAs)
{
    if (!m_document)
        return;
    QString path = QString::fromStdString(m_document->PathName());
    // Save As, or a document that has never been saved, asks for a path; an empty answer ends the
    // command.
    if (saveAs || path.isEmpty())
        path = QString::fromStdString(AskDocumentSavePath(&m_window, *m_document));
    if (path.isEmpty())
        return;
    const Result result = m_document->SaveDocument(path.toStdString());
    Report(result);
    if (result) {
        RememberRecentFile(path.toStdString());
        m_documentChanged(DocumentChange::Saved);
        // LastSavedPart holds the counts of kept and total telegrams when the file was cut. For
        // example, 1,000,000 of 1,200,000 leaves 200,000 in the source files.
        if (const auto part = m_document->LastSavedPart()) {
            const QLocale locale;
            m_boxes.Show(QCoreApplication::translate("MainWindow",
                                                     "%1 holds the first %2 telegrams of the recording's %3, the most a "
                                                     "document keeps; the other %4 stay in the files it was read from.")
                             .arg(QFileInfo(path).fileName(), locale.toString(qulonglong(part->first)),
                                  locale.toString(qulonglong(part->second)),
                                  locale.toString(qulonglong(part->second - part->first)))
                             .toStdString(),
                         MessageIcon::Information, MessageButtons::Ok);
        }
    }
}

void FileCommands::ExportCsv()
{
    if (!m_document)
        return;
    // The 8 byte columns stay the default: the file reads as it always did.
    const QString allBytes = QCoreApplication::translate("MainWindow", "CSV files, every data byte of CAN FD (*.csv)");
    QString chosen;
    // The chosen filter text tells the mode: only the second entry asks for every CAN FD data
    // byte.
    const QString path = AskSavePath(&m_window, ProposedExportPath(m_document->ProposedPath(), m_document->Title(), ".csv"),
                                     LoadString(IDS_CSV_FILTER) + QStringLiteral(";;") + allBytes, QStringLiteral("csv"),
                                     &chosen);
    if (!path.isEmpty())
        Report(m_document->ExportCsv(path.toStdString(), chosen == allBytes));
}

void FileCommands::ExportLog(const LogFormat& format)
{
    if (!m_document)
        return;
    // The format's name and extension are passed with their sizes. The extension includes its dot,
    // which mid(1) drops for the default suffix.
    const QString name = QString::fromUtf8(format.name.data(), qsizetype(format.name.size()));
    const QString extension = QString::fromUtf8(format.extension.data(), qsizetype(format.extension.size()));
    const QString filter = QCoreApplication::translate("MainWindow", "%1 logs (*%2)").arg(name, extension);
    const QString path = AskSavePath(
        &m_window, ProposedExportPath(m_document->ProposedPath(), m_document->Title(), std::string(format.extension).c_str()),
        filter, extension.mid(1));
    if (path.isEmpty())
        return;
    // Without a channel callback, channel 1 is written.
    const uint16_t channel = m_channel ? m_channel() : 1;
    // A recording held in memory exports without progress. An indexed recording is read back from
    // its files, and the export is given the progress window's Proceed as its progress callback.
    if (!m_document->IndexedRecording()) {
        Report(m_document->ExportLog(path.toStdString(), format, channel, {}));
        return;
    }
    // A recording read from its files is written as long as it takes to read them.
    WalkProgress walk(m_window, QCoreApplication::translate("MainWindow", "Exporting the recording..."),
                      m_recordingReader);
    Report(m_document->ExportLog(path.toStdString(), format, channel, [&walk](double done) { return walk.Proceed(done); }));
}

void FileCommands::ImportCommand(int filterText)
{
    // As with Open, the save question comes first, and cancelling it ends the command.
    if (!m_document || !SaveModified())
        return;
    // Logs are often kept under other names (".txt", none at all).
    const QString filters = LoadString(filterText) + QStringLiteral(";;") + LoadString(IDS_ALL_FILES_FILTER);
    const QString path = QFileDialog::getOpenFileName(&m_window, {}, {}, filters);
    if (!path.isEmpty())
        Import(path.toStdString(), ImportStart::FromCommand);
}

void FileCommands::Import(const std::string& path, ImportStart start)
{
    if (!m_document)
        return;
    // When a recording opener is set, it gets the path first; if it takes the file, no channel
    // question or import follows.
    if (m_openRecording && m_openRecording(path, start)) {
        RememberRecentFile(path);
        return;
    }
    // Cancelling the channel question ends the import with nothing changed.
    const std::optional<LogChannelChoice> channels = AskLogChannel(&m_window, path);
    if (!channels)
        return;
    const ImportOutcome outcome = m_document->Import(path, start, *channels);
    if (outcome.tookRecords) {
        RememberRecentFile(path);
        // The records wait in the link's pending queue; the feed adds them and steps the
        // progress window, also while the message below is open, and closes it when done.
        // A log of lists put its rows in the store already, and no window opens.
        m_feed.StartImportProgress(&m_window);
        // Importing into the current document adds to it; any other start restarts it.
        m_documentChanged(start == ImportStart::IntoCurrent ? DocumentChange::Added : DocumentChange::Restarted);
    }
    // The result is reported even when records came, so a partial failure still shows.
    Report(outcome.result);
    if (!outcome.warnings.empty()) {
        const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
        // Warnings go to the status line, when the window set a callback for it, and always into a
        // note window.
        if (m_statusNote)
            m_statusNote(ImportWarningsLine(name, outcome.warnings, outcome.keptNote));
        ShowImportWarnings(m_window, name, outcome.warnings, outcome.keptNote);
    }
}

} // namespace canrx
