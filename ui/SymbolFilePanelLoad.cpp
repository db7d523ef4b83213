// Loading the selected symbol file into the document's database, off the window's thread,
// with the wait window meanwhile.
#include "SymbolFilePanel.h"

#include "platform/StringTable.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolDatabaseSet.h"
#include "ui/ShownDocument.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolTreeModel.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

namespace canrx {

void SymbolFilePanel::SetDocument(ShownDocument* document)
{
    if (document == m_document)
        return;
    for (LoadedFile& loaded : m_loaded)
        loaded.loader->Cancel();
    CloseWaitWindow();
    m_model->BeginDatabaseChange();
    m_document = document;
    m_model->EndDatabaseChange(document ? TreeFiles() : std::vector<SymbolTreeModel::File>());
    // Without a file to load, a database that was filled some other way (a batch tool,
    // a benchmark) stays as it is; a new document's database is empty anyway.
    const bool anyChosen = std::any_of(m_chosen.begin(), m_chosen.end(),
                                       [](const SymbolFileListEntry& entry) { return !entry.fileName.empty(); });
    if (anyChosen)
        LoadAllFiles();
}

bool SymbolFilePanel::Loading() const
{
    return std::any_of(m_loaded.begin(), m_loaded.end(), [](const LoadedFile& loaded) { return loaded.loader->Busy(); });
}

void SymbolFilePanel::LoadAllFiles()
{
    for (std::size_t i = 0; i < m_chosen.size(); ++i)
        LoadFile(i);
}

void SymbolFilePanel::LoadFile(std::size_t index)
{
    LoadedFile& loaded = m_loaded[index];
    loaded.loader->Cancel();
    m_selectedMessage = m_selectedSignal = SymbolTreeModel::None;
    const std::string& name = m_chosen[index].fileName;
    if (!m_document || name.empty()) {
        loaded.database.reset();
        loaded.sideData = {};
        loaded.readStamp.clear();
        if (m_document)
            ApplyChosenFiles();
        if (!Loading())
            CloseWaitWindow();
        return;
    }
    // The database in use keeps decoding until the new one is read: telegrams that arrive
    // meanwhile would otherwise be stored without their signals.
    loaded.readStamp = SymbolFileStamp(m_folder / name);
    ShowWaitWindow();
    loaded.loader->Start(m_folder / name, *m_document->Store().CurrentCellFormat(ViewMode::Scroll).locale);
}

void SymbolFilePanel::WaitForLoad()
{
    while (Loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SymbolFilePanel::OnLoaded(const SymbolFileLoader* loader, LoadedSymbolFile loaded)
{
    const auto file = std::find_if(m_loaded.begin(), m_loaded.end(),
                                   [&](const LoadedFile& candidate) { return candidate.loader.get() == loader; });
    if (!Loading())
        CloseWaitWindow();
    if (!m_document || file == m_loaded.end())
        return;
    // The whole database changes hands at once; the store decodes with it from now on.
    file->database = std::shared_ptr<SymbolDatabase>(std::move(loaded.database));
    file->sideData = std::move(loaded.sideData);
    ++m_loadCount;
    ApplyChosenFiles();
    if (!loaded.result)
        ShowReadError(loaded);
}

std::vector<SymbolTreeModel::File> SymbolFilePanel::TreeFiles() const
{
    std::vector<SymbolTreeModel::File> files;
    for (std::size_t i = 0; i < m_chosen.size(); ++i)
        files.push_back({m_chosenList->item(int(i)) ? m_chosenList->item(int(i))->text()
                                                    : QString::fromStdString(m_chosen[i].fileName),
                         DatabaseOf(int(i))});
    return files;
}

SymbolDatabase* SymbolFilePanel::DatabaseOf(int file) const
{
    if (file < 0 || std::size_t(file) >= m_loaded.size())
        return nullptr;
    if (m_loaded[std::size_t(file)].database)
        return m_loaded[std::size_t(file)].database.get();
    // A database filled some other way (a batch tool, a benchmark) shows while no file is read.
    if (m_chosen.size() == 1 && m_document && FirstDatabase(m_document->SymbolFiles()))
        return &m_document->Symbols();
    return nullptr;
}

void SymbolFilePanel::ApplyChosenFiles()
{
    if (!m_document)
        return;
    std::vector<SymbolDatabaseLayer> layers;
    for (std::size_t i = 0; i < m_chosen.size(); ++i)
        if (m_loaded[i].database)
            layers.push_back({m_loaded[i].database, m_chosen[i].channel, m_chosen[i].fileName});
    m_selectedMessage = m_selectedSignal = SymbolTreeModel::None;
    m_model->BeginDatabaseChange();
    m_document->SetSymbolFiles(std::move(layers), m_windowChannel);
    m_model->EndDatabaseChange(TreeFiles());
    if (onDatabaseChanged)
        onDatabaseChanged();
}

void SymbolFilePanel::ShowReadError(const LoadedSymbolFile& loaded)
{
    // While a message box of the window waits for the user, its event loop turns and the
    // folder watcher may reload a file the editor is still writing: one box is enough, a
    // stack of them in front of the window is not.
    if (m_showingReadError)
        return;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<const QMessageBox*>(window))
            return;
    m_showingReadError = true;
    m_boxes.Show(LoadString(IDS_SYMBOL_READ_FAILED).toStdString() + "\n" + loaded.file.string() + ": "
                     + loaded.result.Message(),
                 MessageIcon::Stop, MessageButtons::Ok);
    m_showingReadError = false;
}

void SymbolFilePanel::ShowWaitWindow()
{
    if (!m_wait) {
        m_wait = new QProgressDialog(LoadString(IDS_LOADING_FILE), QString(), 0, 0, this);
        m_wait->setObjectName(QStringLiteral("SymbolFileWait"));
        m_wait->setWindowTitle(QApplication::applicationDisplayName());
        // Not modal: a modal progress dialog turns the event loop inside setValue.
        m_wait->setWindowModality(Qt::NonModal);
        m_wait->setAutoClose(false);
        m_wait->setAutoReset(false);
        m_wait->setMinimumDuration(0);
    }
    m_wait->setRange(0, 0);
    m_wait->show();
    m_progressTimer.start();
}

void SymbolFilePanel::CloseWaitWindow()
{
    m_progressTimer.stop();
    if (m_wait)
        m_wait->hide();
}

void SymbolFilePanel::OnProgressPoll()
{
    if (!m_wait)
        return;
    const auto busy = std::find_if(m_loaded.begin(), m_loaded.end(),
                                   [](const LoadedFile& loaded) { return loaded.loader->Busy(); });
    if (busy == m_loaded.end())
        return;
    const SymbolFileLoader::Progress progress = busy->loader->CurrentProgress();
    if (progress.range == 0)
        return;
    const int range = int(std::min<std::size_t>(progress.range, 1 << 30));
    if (m_wait->maximum() != range)
        m_wait->setRange(0, range);
    m_wait->setValue(int(std::min<std::size_t>(progress.done, std::size_t(range))));
}

} // namespace canrx
