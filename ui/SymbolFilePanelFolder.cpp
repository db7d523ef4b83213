// The file list of the panel and the symbol folder it watches: which files are listed,
// which one is selected, and when a change of the folder reloads.
#include "SymbolFilePanel.h"

#include "ui/PathText.h"
#include "ui/SymbolFileChoice.h"

#include <QComboBox>

#include <algorithm>
#include <system_error>

namespace canrx {

void SymbolFilePanel::FillFileList()
{
    const std::vector<std::string> files = ListSymbolFiles(m_folder);
    const QSignalBlocker blocker(m_files);
    m_files->clear();
    const int entryHeight = 16 * logicalDpiX() / 96;
    for (const std::string& file : files) {
        m_files->addItem(QString::fromStdString(file));
        m_files->setItemData(m_files->count() - 1, QSize(0, entryHeight), Qt::SizeHintRole);
    }
    if (m_chosen.size() == 1) {
        // One file: a chosen file that is gone gives way to the first of the folder.
        const auto chosen = ChooseSymbolFile(files, SelectedFile().empty() ? m_rememberedFile : SelectedFile());
        m_files->setCurrentIndex(chosen ? int(*chosen) : -1);
        SelectedFileName() = chosen ? files[*chosen] : std::string();
    } else {
        // Several: each keeps its name, found or not, so that it decodes again once it is back.
        const auto at = std::find(files.begin(), files.end(), SelectedFile());
        m_files->setCurrentIndex(at == files.end() ? -1 : int(at - files.begin()));
    }
    FillChosenFileList();
}

std::vector<std::string> SymbolFilePanel::ListedFiles() const
{
    std::vector<std::string> files;
    for (int i = 0; i < m_files->count(); ++i)
        files.push_back(m_files->itemText(i).toStdString());
    return files;
}

void SymbolFilePanel::Watch()
{
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    std::error_code error;
    if (std::filesystem::is_directory(m_folder, error))
        m_watcher.addPath(PathText(m_folder));
    // A save that replaces the file by renaming leaves the old file's watch behind;
    // every reload watches the files anew.
    for (const SymbolFileListEntry& entry : m_chosen)
        if (!entry.fileName.empty() && std::filesystem::is_regular_file(m_folder / entry.fileName, error))
            m_watcher.addPath(PathText(m_folder / entry.fileName));
}

std::vector<std::string> SymbolFilePanel::TakeSnapshot() const
{
    std::vector<std::string> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;  // an entry that vanished meanwhile reads as size 0, time 0
        const auto size = it->is_regular_file(ignored) ? it->file_size(ignored) : 0;
        const auto time = it->last_write_time(ignored).time_since_epoch().count();
        entries.push_back(it->path().filename().string() + '\t' + std::to_string(size) + '\t' + std::to_string(time));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void SymbolFilePanel::OnFolderChanged(Clock::time_point now)
{
    if (m_lastReload && now >= *m_lastReload && now - *m_lastReload <= ReloadQuietTime) {
        // Ignored for now, but not lost: once the quiet time is over, a check reloads
        // when the folder differs from what the last reload saw.
        const auto left = ReloadQuietTime - std::chrono::duration_cast<std::chrono::milliseconds>(now - *m_lastReload);
        if (!m_trailingTimer.isActive())
            m_trailingTimer.start(int(left.count()) + 1);
        return;
    }
    Reload(now);
}

void SymbolFilePanel::OnTrailingCheck()
{
    if (TakeSnapshot() != m_snapshot)
        Reload(Clock::now());
}

void SymbolFilePanel::Reload(Clock::time_point now)
{
    m_lastReload = now;
    ++m_reloadCount;
    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
    if (m_chosen.size() == 1) {
        LoadFile(0);
        return;
    }
    // Of several files only those that changed are read again.
    for (std::size_t i = 0; i < m_chosen.size(); ++i)
        if (m_loaded[i].readStamp != SymbolFileStamp(m_folder / m_chosen[i].fileName))
            LoadFile(i);
}

void SymbolFilePanel::SetFolder(std::filesystem::path folder)
{
    m_folder = std::move(folder);
    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
    LoadAllFiles();
}

} // namespace canrx
