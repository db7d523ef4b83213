// Loading the selected symbol file into the document's database, off the window's thread,
// with the wait window meanwhile.
#include "SymbolFilePanel.h"

#include "platform/StringTable.h"
#include "platform/MessageBoxes.h"
#include "store/TelegramStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/ShownDocument.h"
#include "ui/SymbolTreeModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>

namespace canrx {

void SymbolFilePanel::SetDocument(ShownDocument* document)
{
    if (document == m_document)
        return;
    m_loader.Cancel();
    CloseWaitWindow();
    m_model->BeginDatabaseChange();
    m_document = document;
    m_model->EndDatabaseChange(document ? &document->Symbols() : nullptr);
    // Without a file to load, a database that was filled some other way (a batch tool,
    // a benchmark) stays as it is; a new document's database is empty anyway.
    if (!m_selectedFile.empty())
        LoadSelectedFile();
}

void SymbolFilePanel::LoadSelectedFile()
{
    m_loader.Cancel();
    m_selectedMessage = m_selectedSignal = SymbolTreeModel::None;
    if (!m_document) {
        CloseWaitWindow();
        return;
    }
    if (m_selectedFile.empty()) {
        m_model->BeginDatabaseChange();
        m_document->Symbols().Clear();
        m_sideData = {};
        m_model->EndDatabaseChange(&m_document->Symbols());
        if (onDatabaseChanged)
            onDatabaseChanged();
        CloseWaitWindow();
        return;
    }
    // The database in use keeps decoding until the new one is read: telegrams that arrive
    // meanwhile would otherwise be stored without their signals.
    ShowWaitWindow();
    m_loader.Start(m_folder / m_selectedFile, *m_document->Store().CurrentCellFormat(ViewMode::Scroll).locale);
}

void SymbolFilePanel::WaitForLoad()
{
    while (m_loader.Busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SymbolFilePanel::OnLoaded(LoadedSymbolFile loaded)
{
    CloseWaitWindow();
    if (!m_document)
        return;
    // The whole database changes hands at once; the store decodes with it from now on.
    m_model->BeginDatabaseChange();
    m_document->Store().SetDecoder(std::move(loaded.database));
    m_sideData = std::move(loaded.sideData);
    m_model->EndDatabaseChange(&m_document->Symbols());
    ++m_loadCount;
    if (onDatabaseChanged)
        onDatabaseChanged();
    if (!loaded.result)
        ShowReadError(loaded);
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
    const SymbolFileLoader::Progress progress = m_loader.CurrentProgress();
    if (progress.range == 0)
        return;
    const int range = int(std::min<std::size_t>(progress.range, 1 << 30));
    if (m_wait->maximum() != range)
        m_wait->setRange(0, range);
    m_wait->setValue(int(std::min<std::size_t>(progress.done, std::size_t(range))));
}

} // namespace canrx
