// The files the panel decodes with at once: which ones, in which order, each for every
// channel or one, and which of them the file list shows. With one file none of this shows.
#include "SymbolFilePanel.h"

#include "platform/SettingsStore.h"
#include "ui/SymbolFileChoice.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

namespace {

// Highest channel the channel combo offers; SetFileChannel refuses anything above it, so a file
// can be given only channels 0 to 15.
constexpr int MaxChannel = 15;

// The chosen-file rows and the channel combo both use this text, so a file's channel reads the
// same in both places.
QString ChannelText(uint8_t channel)
{
    return channel == AllChannels ? SymbolPanelText::tr("all channels") : SymbolPanelText::tr("channel %1").arg(channel);
}

} // namespace

void SymbolFilePanel::CreateChosenFileList()
{
    // One command of the chosen-file bar; its texts are only marked for translation here and are
    // translated when the action is built.
    struct Row {
        FileListCommand command;
        const char* text;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    static const Row rows[] = {
        {FileListCommand::AddFile, QT_TRANSLATE_NOOP("SymbolFilePanel", "Further file"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Decodes with a further symbol file; the first file that defines an identifier decodes it."),
         QStyle::SP_FileDialogNewFolder},
        {FileListCommand::RemoveFile, QT_TRANSLATE_NOOP("SymbolFilePanel", "Remove from decoding"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "No longer decodes with the selected file; the file stays in the folder."),
         QStyle::SP_DialogDiscardButton},
        {FileListCommand::MoveUp, QT_TRANSLATE_NOOP("SymbolFilePanel", "Move up"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "The selected file decodes before the one above it."), QStyle::SP_ArrowUp},
        {FileListCommand::MoveDown, QT_TRANSLATE_NOOP("SymbolFilePanel", "Move down"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "The selected file decodes after the one below it."), QStyle::SP_ArrowDown},
        {FileListCommand::ReadAgain, QT_TRANSLATE_NOOP("SymbolFilePanel", "Read again"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Reads the selected file again; the other files keep decoding as they are."),
         QStyle::SP_BrowserReload},
    };
    m_chosenSection = new QWidget(this);
    m_chosenSection->setObjectName(QStringLiteral("ChosenSymbolFiles"));
    auto* bar = new QToolBar(m_chosenSection);
    bar->setObjectName(QStringLiteral("ChosenSymbolFileBar"));
    bar->setIconSize(QSize(16, 16));
    // Each action is stored in m_fileListActions under its command's number and runs Execute with
    // that command; the command is copied into the lambda so each action keeps its own.
    for (const Row& row : rows) {
        auto* action = new QAction(style()->standardIcon(row.icon), SymbolPanelText::tr(row.text), this);
        action->setToolTip(SymbolPanelText::tr(row.tip));
        action->setStatusTip(action->toolTip());
        connect(action, &QAction::triggered, this, [this, command = row.command] { Execute(command); });
        m_fileListActions[int(row.command)] = action;
        // Adding is where a second file starts, so it sits with the panel's own commands.
        (row.command == FileListCommand::AddFile ? m_toolBar : bar)->addAction(action);
    }
    m_channelChoice = new QComboBox(bar);
    m_channelChoice->setObjectName(QStringLiteral("SymbolFileChannel"));
    m_channelChoice->setToolTip(SymbolPanelText::tr("The channel whose telegrams the selected file decodes."));
    // Items are added in channel order from 0, so an item's index equals its channel, and
    // FillChosenFileList relies on that when it selects the combo item by channel.
    for (int channel = 0; channel <= MaxChannel; ++channel)
        m_channelChoice->addItem(ChannelText(uint8_t(channel)), channel);
    bar->addWidget(m_channelChoice);
    // activated fires only on a user's choice, not on setCurrentIndex, so refilling the list never
    // changes a file's channel.
    connect(m_channelChoice, &QComboBox::activated, this,
            [this](int index) { SetFileChannel(m_current, uint8_t(m_channelChoice->itemData(index).toInt())); });

    m_chosenList = new QListWidget(m_chosenSection);
    m_chosenList->setObjectName(QStringLiteral("ChosenSymbolFileList"));
    // Room for about six rows of text.
    m_chosenList->setMaximumHeight(6 * fontMetrics().height());
    connect(m_chosenList, &QListWidget::currentRowChanged, this, [this](int row) {
        // clear() and an emptied list report row -1, which names no file.
        if (row >= 0)
            SetCurrentFile(std::size_t(row));
    });
    auto* layout = new QVBoxLayout(m_chosenSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chosenList);
    layout->addWidget(bar);
    // Stays hidden until FillChosenFileList finds more than one file.
    m_chosenSection->hide();
}

std::unique_ptr<SymbolFileLoader> SymbolFilePanel::MakeLoader()
{
    // The answer names its loader: files move in the list while they are read.
    auto self = std::make_shared<const SymbolFileLoader*>(nullptr);
    // The callback is built before the loader exists, so it holds a shared slot that is filled
    // right after construction; OnLoaded then finds the entry by that pointer rather than by an
    // index that may have shifted.
    auto loader = std::make_unique<SymbolFileLoader>(
        *this, [this, self](LoadedSymbolFile loaded) { OnLoaded(*self, std::move(loaded)); });
    *self = loader.get();
    return loader;
}

void SymbolFilePanel::FillChosenFileList()
{
    // Blocking signals keeps clear() and setCurrentRow from calling SetCurrentFile, which itself
    // calls this method.
    const QSignalBlocker blocker(m_chosenList);
    m_chosenList->clear();
    // A chosen file missing from the folder keeps its row, marked, e.g. "a.dbc - channel 2 - not
    // in the folder".
    const std::vector<std::string> listed = ListedFiles();
    for (const SymbolFileListEntry& entry : m_chosen) {
        QString text = QString::fromStdString(entry.fileName) + QStringLiteral(" - ") + ChannelText(entry.channel);
        if (std::find(listed.begin(), listed.end(), entry.fileName) == listed.end())
            text += QStringLiteral(" - ") + SymbolPanelText::tr("not in the folder");
        m_chosenList->addItem(text);
    }
    m_chosenList->setCurrentRow(int(m_current));
    // Needs at least one entry and m_current in range; the combo index is the channel because of
    // how the items were added.
    m_channelChoice->setCurrentIndex(m_chosen[m_current].channel);
    // With one file the section stays hidden and the panel's file list alone picks the file.
    m_chosenSection->setVisible(m_chosen.size() > 1);
    UpdateCommands();
}

void SymbolFilePanel::SetCurrentFile(std::size_t index)
{
    // An index past the end is ignored.
    if (index >= m_chosen.size())
        return;
    m_current = index;
    {
        // Showing another file of the list is no choice of a file: nothing reloads.
        const QSignalBlocker blocker(m_files);
        // Exact, case-sensitive match; a file not in the folder finds -1 and leaves the file list
        // with no selection.
        m_files->setCurrentIndex(m_files->findText(QString::fromStdString(SelectedFile()), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
    FillChosenFileList();
}

void SymbolFilePanel::AddChosenFile(const std::string& fileName, uint8_t channel)
{
    // m_chosen and m_loaded are parallel, entry i of one belonging to entry i of the other, so
    // every change touches both.
    m_chosen.push_back({fileName, channel});
    m_loaded.push_back({nullptr, {}, MakeLoader(), {}});
    // The new file becomes current, so it is shown and selected before it is watched and read.
    m_current = m_chosen.size() - 1;
    SetCurrentFile(m_current);
    // Watch rebuilds the watched paths from m_chosen, so they now include the new file.
    Watch();
    LoadFile(m_current);
}

void SymbolFilePanel::DecodeWithWrittenFile(const std::string& fileName)
{
    // Reloads the chosen entry with this name and reports whether one was found.
    const auto reloadChosen = [&] {
        for (std::size_t i = 0; i < m_chosen.size(); ++i)
            if (m_chosen[i].fileName == fileName) {
                ReloadChosenFile(i);
                return true;
            }
        return false;
    };
    if (reloadChosen())
        return;
    // A new file: the list learns of it now, not when the folder watcher speaks.
    if (m_files->findText(QString::fromStdString(fileName)) < 0) {
        FillFileList();
        // FillFileList may set the name of a single entry to a file of the folder, so the chosen
        // entries are searched again.
        if (reloadChosen())
            return;
    }
    const int listed = m_files->findText(QString::fromStdString(fileName));
    // Nothing chosen yet (one entry without a name): selecting the file in the file list takes it,
    // instead of adding a second entry beside the empty one.
    if (m_chosen.size() == 1 && m_chosen[0].fileName.empty() && listed >= 0)
        return m_files->setCurrentIndex(listed);
    // Otherwise it decodes as a further file, with AddChosenFile's default channel.
    AddChosenFile(fileName);
}

void SymbolFilePanel::RemoveChosenFile(std::size_t index)
{
    // The last file is never removed, so m_chosen keeps at least one entry for FillChosenFileList
    // and Execute to index.
    if (m_chosen.size() < 2 || index >= m_chosen.size())
        return;
    m_chosen.erase(m_chosen.begin() + std::ptrdiff_t(index));
    m_loaded.erase(m_loaded.begin() + std::ptrdiff_t(index));
    // Clamps the current index: with three files and the third current, removing it leaves two and
    // makes the second current.
    SetCurrentFile(std::min(m_current, m_chosen.size() - 1));
    Watch();
    // The layers are rebuilt from the remaining entries only.
    ApplyChosenFiles();
}

void SymbolFilePanel::MoveChosenFile(std::size_t from, std::size_t to)
{
    if (from >= m_chosen.size() || to >= m_chosen.size() || from == to)
        return;
    MoveSymbolFile(m_chosen, from, to);
    // m_loaded follows m_chosen by erase and insert, e.g. moving 0 to 2 in [A,B,C] gives [B,C,A];
    // the loader moves with its entry, so a read in progress still finds it.
    LoadedFile moved = std::move(m_loaded[from]);
    m_loaded.erase(m_loaded.begin() + std::ptrdiff_t(from));
    m_loaded.insert(m_loaded.begin() + std::ptrdiff_t(to), std::move(moved));
    // The moved file stays current at its new place.
    SetCurrentFile(to);
    // The order of the layers handed to the document follows the new order.
    ApplyChosenFiles();
}

void SymbolFilePanel::SetFileChannel(std::size_t index, uint8_t channel)
{
    // Rejects a bad index, channels above MaxChannel and no change, so re-picking the same channel
    // in the combo does not reapply the files.
    if (index >= m_chosen.size() || channel > MaxChannel || m_chosen[index].channel == channel)
        return;
    m_chosen[index].channel = channel;
    // The row text shows the channel, so the list is refilled.
    FillChosenFileList();
    ApplyChosenFiles();
}

void SymbolFilePanel::SetWindowChannel(uint8_t channel)
{
    if (channel == m_windowChannel)
        return;
    m_windowChannel = channel;
    // Only a file for one channel decodes differently.
    if (std::any_of(m_chosen.begin(), m_chosen.end(), [](const SymbolFileListEntry& entry) { return entry.channel != AllChannels; }))
        ApplyChosenFiles();
}

void SymbolFilePanel::ReloadChosenFile(std::size_t index)
{
    // An index past the end is ignored.
    if (index < m_chosen.size())
        LoadFile(index);
}

void SymbolFilePanel::Execute(FileListCommand command)
{
    switch (command) {
    case FileListCommand::AddFile: {
        // The next file of the folder that does not decode yet; the file list then changes it.
        const std::vector<std::string> listed = ListedFiles();
        // The first file in the file list's order that no entry names yet.
        const auto unused = std::find_if(listed.begin(), listed.end(), [&](const std::string& file) {
            return std::none_of(m_chosen.begin(), m_chosen.end(),
                                [&](const SymbolFileListEntry& entry) { return entry.fileName == file; });
        });
        if (unused == listed.end()) {
            ShowWarning(SymbolPanelText::tr("Every symbol file of the folder decodes already."));
            return;
        }
        AddChosenFile(*unused);
        break;
    }
    case FileListCommand::RemoveFile: RemoveChosenFile(m_current); break;
    case FileListCommand::MoveUp:
        // m_current is unsigned; at 0, m_current - 1 would wrap.
        if (m_current > 0)
            MoveChosenFile(m_current, m_current - 1);
        break;
    // At the last file m_current + 1 is past the end, and MoveChosenFile ignores it.
    case FileListCommand::MoveDown: MoveChosenFile(m_current, m_current + 1); break;
    case FileListCommand::ReadAgain: ReloadChosenFile(m_current); break;
    }
}

void SymbolFilePanel::SaveChosenFiles()
{
    SymbolFileList kept;
    // Entries without a name are not saved.
    for (const SymbolFileListEntry& entry : m_chosen)
        if (!entry.fileName.empty())
            kept.push_back(entry);
    if (kept.empty()) {
        // None chosen (an empty folder): the one remembered stays remembered.
        SaveSymbolFileList(m_settings, m_section, KeySymbolFileName, {});
        // Written after the list save under the same key, so the key holds the remembered name
        // again.
        m_settings.SetString(m_section, KeySymbolFileName, m_rememberedFile);
        return;
    }
    SaveSymbolFileList(m_settings, m_section, KeySymbolFileName, kept);
}

} // namespace canrx
