#include "SymbolFilePanel.h"

#include "platform/StringTable.h"
#include "platform/FileIo.h"
#include "platform/Locale.h"
#include "platform/MessageBoxes.h"
#include "platform/SettingsStore.h"
#include "store/TelegramStore.h"
#include "symbols/DbcFile.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFile.h"
#include "ui/ShownDocument.h"
#include "ui/SymbolEditor.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolTreeModel.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <system_error>

namespace canrx {

namespace {

QString T(const char* text)
{
    return SymbolPanelText::tr(text);
}

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

SymbolFilePanel::SymbolFilePanel(SettingsStore& settings, std::string section, MessageBoxes& boxes,
                                 std::filesystem::path folder, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_section(std::move(section)),
      m_boxes(boxes),
      m_folder(std::move(folder)),
      m_loader(*this, [this](LoadedSymbolFile loaded) { OnLoaded(std::move(loaded)); })
{
    setObjectName(QStringLiteral("SymbolFilePanel"));
    m_rememberedFile = m_settings.GetString(m_section, KeySymbolFileName, "");
    m_selectedFile = m_rememberedFile;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBars();
    CreateTree();
    layout->addWidget(m_toolBar);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_tree, 1);

    m_trailingTimer.setSingleShot(true);
    connect(&m_trailingTimer, &QTimer::timeout, this, [this] { OnTrailingCheck(); });
    m_progressTimer.setInterval(ProgressPollMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnProgressPoll(); });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { OnFolderChanged(Clock::now()); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { OnFolderChanged(Clock::now()); });

    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
}

SymbolFilePanel::~SymbolFilePanel()
{
    m_settings.SetString(m_section, KeySymbolFileName, m_selectedFile.empty() ? m_rememberedFile : m_selectedFile);
}

void SymbolFilePanel::CreateToolBars()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("SymbolFileBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_files = new QComboBox(m_toolBar);
    m_files->setObjectName(QStringLiteral("SymbolFiles"));
    m_files->setToolTip(SymbolPanelText::tr("Select a symbol file."));
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_files->setMinimumContentsLength(12);
    m_files->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->addWidget(m_files);
    connect(m_files, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_selectedFile = index < 0 ? std::string() : m_files->itemText(index).toStdString();
        Watch();
        UpdateCommands();
        LoadSelectedFile();
    });

    struct Row {
        PanelCommand command;
        const char* text;
        const char* status;  // status text, then a line break and the tool tip
        QStyle::StandardPixmap icon;
    };
    static const Row rows[] = {
        {PanelCommand::New, QT_TRANSLATE_NOOP("SymbolFilePanel", "New"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Creates a new symbol file.\nNew"), QStyle::SP_FileIcon},
        {PanelCommand::Add, QT_TRANSLATE_NOOP("SymbolFilePanel", "Add"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Import an existing symbol file.\nAdd"), QStyle::SP_DialogOpenButton},
        {PanelCommand::Edit, QT_TRANSLATE_NOOP("SymbolFilePanel", "Edit"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Open the CAN Symbol Editor for editing the symbol file.\nEdit"),
         QStyle::SP_FileDialogContentsView},
        {PanelCommand::Delete, QT_TRANSLATE_NOOP("SymbolFilePanel", "Delete"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Delete the symbol file.\nDelete"), QStyle::SP_TrashIcon},
        {PanelCommand::OpenFolder, QT_TRANSLATE_NOOP("SymbolFilePanel", "Open folder"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Open the folder with all symbol files."), QStyle::SP_DirOpenIcon},
    };
    for (const Row& row : rows) {
        auto* action = new QAction(style()->standardIcon(row.icon), T(row.text), this);
        const QStringList status = T(row.status).split(QLatin1Char('\n'));
        action->setStatusTip(status.front());
        action->setToolTip(status.size() > 1 ? status.back() : T(row.text));
        connect(action, &QAction::triggered, this, [this, command = row.command] { Execute(command); });
        m_actions[int(row.command)] = action;
        m_toolBar->addAction(action);
    }

    m_filterBar = new QToolBar(this);
    m_filterBar->setObjectName(QStringLiteral("SymbolFilterBar"));
    m_filterBar->setIconSize(QSize(16, 16));
    m_filterText = new QLineEdit(m_filterBar);
    m_filterText->setObjectName(QStringLiteral("SymbolFilterText"));
    m_filterText->setPlaceholderText(SymbolPanelText::tr("Filter"));
    m_filterText->setToolTip(SymbolPanelText::tr("Shows only decoded rows whose name or data contain this text."));
    m_filterText->setClearButtonEnabled(true);
    m_filterBar->addWidget(m_filterText);
    connect(m_filterText, &QLineEdit::textEdited, this, [this] { ReportFilter(); });
    const char* filterTexts[3][2] = {
        {QT_TRANSLATE_NOOP("SymbolFilePanel", "Invert"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Shows the decoded rows that do not contain the filter text.")},
        {QT_TRANSLATE_NOOP("SymbolFilePanel", "Name"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Searches the message names for the filter text.")},
        {QT_TRANSLATE_NOOP("SymbolFilePanel", "Data"),
         QT_TRANSLATE_NOOP("SymbolFilePanel", "Searches the decoded data for the filter text.")},
    };
    for (int i = 0; i < 3; ++i) {
        auto* action = new QAction(T(filterTexts[i][0]), this);
        action->setCheckable(true);
        action->setToolTip(T(filterTexts[i][1]));
        action->setStatusTip(action->toolTip());
        connect(action, &QAction::triggered, this, [this] { ReportFilter(); });
        m_filterActions[i] = action;
        m_filterBar->addAction(action);
    }
    SetFilter({});
}

void SymbolFilePanel::CreateTree()
{
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("SymbolTree"));
    m_model = new SymbolTreeModel(this);
    m_model->onSwitched = [this](uint32_t key, bool enabled) { OnSwitched(key, enabled); };
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_plotAction = new QAction(SymbolPanelText::tr("Plot"), this);
    m_plotAction->setObjectName(QStringLiteral("PanelPlot"));
    m_plotAction->setToolTip(SymbolPanelText::tr("Plots the selected signals over time."));
    connect(m_plotAction, &QAction::triggered, this, [this] {
        if (onPlot)
            onPlot(SelectedSignals());
    });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { OnCurrentChanged(); });
    connect(m_tree, &QTreeView::doubleClicked, this, [this] { Execute(PanelCommand::Edit); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_tree->indexAt(position);
        // A click into the selection keeps it, for Plot on several signals.
        if (index.isValid() && !m_tree->selectionModel()->isSelected(index))
            m_tree->setCurrentIndex(index);
        MakeContextMenu(index.isValid())->exec(m_tree->viewport()->mapToGlobal(position));
    });
}

std::unique_ptr<QMenu> SymbolFilePanel::MakeContextMenu(bool onItem)
{
    auto menu = std::make_unique<QMenu>(this);
    if (onItem) {
        menu->addAction(m_plotAction);
        menu->addSeparator();
        menu->addAction(Action(PanelCommand::Edit));
        menu->addSeparator();
        for (PanelCommand command : {PanelCommand::New, PanelCommand::Add, PanelCommand::Delete})
            menu->addAction(Action(command));
    } else {
        for (PanelCommand command : {PanelCommand::New, PanelCommand::Edit, PanelCommand::Add, PanelCommand::Delete})
            menu->addAction(Action(command));
    }
    menu->addSeparator();
    menu->addAction(Action(PanelCommand::OpenFolder));
    return menu;
}

std::vector<PlottedSignal> SymbolFilePanel::SelectedSignals() const
{
    std::vector<PlottedSignal> chosen;
    if (!m_document)
        return chosen;
    const SymbolDatabase& database = m_document->Symbols();
    QModelIndexList rows = m_tree->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& index : rows) {
        const uint32_t key = m_model->MessageKeyAt(index);
        if (const SymbolSignalRef* ref = m_model->PlacementAt(index)) {
            if (auto signal = PlottedSignalOf(database, key, *ref))
                chosen.push_back(std::move(*signal));
        } else if (const SymbolMessage* message = database.FindMessage(key)) {
            for (const SymbolSignalRef& placement : message->signalRefs)
                if (auto signal = PlottedSignalOf(database, key, placement))
                    chosen.push_back(std::move(*signal));
        }
    }
    return chosen;
}

void SymbolFilePanel::UpdateCommands()
{
    const bool selected = !m_selectedFile.empty();
    Action(PanelCommand::Edit)->setEnabled(selected);
    Action(PanelCommand::Delete)->setEnabled(selected);
}

void SymbolFilePanel::SetFilter(const DisplayFilterSettings& filter)
{
    m_filterText->setText(QString::fromStdString(filter.text));
    m_filterActions[0]->setChecked(filter.invert);
    m_filterActions[1]->setChecked(filter.searchName);
    m_filterActions[2]->setChecked(filter.searchData);
}

void SymbolFilePanel::ReportFilter()
{
    DisplayFilterSettings filter;
    filter.text = m_filterText->text().toStdString();
    filter.invert = m_filterActions[0]->isChecked();
    filter.searchName = m_filterActions[1]->isChecked();
    filter.searchData = m_filterActions[2]->isChecked();
    if (onFilterChanged)
        onFilterChanged(filter);
}

void SymbolFilePanel::SetNumberFormat(bool identifierHex, bool dataHex)
{
    m_model->SetNumberFormat(identifierHex, dataHex);
}

// ---- the file list and the folder ---------------------------------------------------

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
    const auto chosen = ChooseSymbolFile(files, m_selectedFile.empty() ? m_rememberedFile : m_selectedFile);
    m_files->setCurrentIndex(chosen ? int(*chosen) : -1);
    m_selectedFile = chosen ? files[*chosen] : std::string();
    UpdateCommands();
}

void SymbolFilePanel::Watch()
{
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    std::error_code error;
    if (std::filesystem::is_directory(m_folder, error))
        m_watcher.addPath(PathText(m_folder));
    // A save that replaces the file by renaming leaves the old file's watch behind;
    // every reload watches the file anew.
    if (!m_selectedFile.empty() && std::filesystem::is_regular_file(m_folder / m_selectedFile, error))
        m_watcher.addPath(PathText(m_folder / m_selectedFile));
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
    LoadSelectedFile();
}

void SymbolFilePanel::SetFolder(std::filesystem::path folder)
{
    m_folder = std::move(folder);
    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
    LoadSelectedFile();
}

// ---- loading --------------------------------------------------------------------------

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
        m_boxes.Show(LoadString(IDS_SYMBOL_READ_FAILED).toStdString() + "\n" + loaded.file.string() + ": "
                         + loaded.result.Message(),
                     MessageIcon::Stop, MessageButtons::Ok);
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

// ---- the tree --------------------------------------------------------------------------

void SymbolFilePanel::RefreshTree()
{
    m_selectedMessage = m_selectedSignal = SymbolTreeModel::None;
    m_model->BeginDatabaseChange();
    m_model->EndDatabaseChange(m_document ? &m_document->Symbols() : nullptr);
}

void SymbolFilePanel::OnCurrentChanged()
{
    const QModelIndex current = m_tree->currentIndex();
    m_selectedMessage = m_model->MessageKeyAt(current);
    m_selectedSignal = m_model->SignalIdAt(current);
}

void SymbolFilePanel::OnSwitched(uint32_t key, bool enabled)
{
    if (!m_document)
        return;
    SymbolDatabase& symbols = m_document->Symbols();
    std::optional<SymbolMessage> message = symbols.GetMessage(key);
    if (!message)
        return;
    message->enabled = enabled ? 1 : 0;
    symbols.SetMessage(key, std::move(*message));
    if (onDatabaseChanged)
        onDatabaseChanged();
}

// ---- commands --------------------------------------------------------------------------

void SymbolFilePanel::Execute(PanelCommand command)
{
    switch (command) {
    case PanelCommand::New: New(); break;
    case PanelCommand::Add: Add(); break;
    case PanelCommand::Edit: Edit(); break;
    case PanelCommand::Delete: Delete(); break;
    case PanelCommand::OpenFolder: OpenFolder(); break;
    }
}

void SymbolFilePanel::ShowWarning(const QString& text)
{
    m_boxes.Show(text.toStdString(), MessageIcon::Warning, MessageButtons::Ok);
}

void SymbolFilePanel::New()
{
    const std::vector<std::string> files = ListSymbolFiles(m_folder);
    const std::string proposed = UniqueSymbolFileName(LoadString(IDS_NEW_SYMBOL_FILE_NAME).toStdString(), files);
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NewSymbolFileDialog"));
    dialog.setWindowTitle(LoadString(IDS_NEW_SYMBOL_FILE));
    dialog.setLabelText(LoadString(IDS_NEW_SYMBOL_FILE_PROMPT) + QStringLiteral("\n\n") + LoadString(IDS_FILE_NAME));
    dialog.setTextValue(QString::fromStdString(proposed));
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string name = dialog.textValue().trimmed().toStdString();
    if (name.size() > 5 && name.ends_with(SymbolFileExtension))
        name.resize(name.size() - 5);
    if (!IsPlainFileName(name)) {
        ShowWarning(SymbolPanelText::tr("\"%1\" cannot be a symbol file name: it must not be empty and must not contain a folder "
                      "separator or \"..\".")
                        .arg(QString::fromStdString(name)));
        return;
    }
    const std::string file = UniqueSymbolFileName(name, files) + SymbolFileExtension;
    const std::filesystem::path path = m_folder / file;
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
        // Not listed, yet there: a link or something other than a file, not to be written through.
        ShowWarning(SymbolPanelText::tr("%1 already exists and is not a symbol file.").arg(PathText(path)));
        return;
    }
    const FixedLocaleFormat noDecoding;
    const SymbolDatabase empty(noDecoding);
    if (const Result written = WriteSymbolFile(path, empty, {}, int64_t(std::time(nullptr))); !written) {
        ShowWarning(QString::fromStdString(written.Message()));
        return;
    }
    m_selectedFile = file;
    FillFileList();
    Watch();
    m_snapshot = TakeSnapshot();
    LoadSelectedFile();
    Edit();
}

void SymbolFilePanel::Add()
{
    const QString filters = QStringList{SymbolPanelText::tr("Symbol and DBC Files (*.symx *.dbc)"), LoadString(IDS_SYMX_FILTER),
                                        SymbolPanelText::tr("DBC Files (*.dbc)")}
                                .join(QStringLiteral(";;"));
    QFileDialog dialog(this, QString(), QString(), filters);
    dialog.setObjectName(QStringLiteral("AddSymbolFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("symx"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    std::vector<std::string> warnings;
    if (const Result added = AddFile(dialog.selectedFiles().front().toStdString(), warnings); !added)
        ShowWarning(QString::fromStdString(added.Message()));
    else if (!warnings.empty())
        m_boxes.Show(ConversionReport(warnings).toStdString(), MessageIcon::Information, MessageButtons::Ok);
}

QString SymbolFilePanel::ConversionReport(const std::vector<std::string>& warnings)
{
    // A large DBC file can warn about hundreds of lines; the first ones show the kind.
    constexpr std::size_t Shown = 15;
    QString text = SymbolPanelText::tr("The DBC file was added. What a symbol file cannot hold was left out:");
    for (std::size_t i = 0; i < warnings.size() && i < Shown; ++i)
        text += QLatin1Char('\n') + QString::fromStdString(warnings[i]);
    if (warnings.size() > Shown)
        text += QLatin1Char('\n') + SymbolPanelText::tr("... and %1 more.").arg(warnings.size() - Shown);
    return text;
}

Result SymbolFilePanel::AddFile(const std::filesystem::path& source, std::vector<std::string>& warnings)
{
    namespace fs = std::filesystem;
    const auto refuse = [](const QString& text) { return Result::Failure(text.toStdString()); };
    std::error_code error;
    const fs::file_type kind = fs::symlink_status(source, error).type();
    if (kind == fs::file_type::symlink)
        return refuse(SymbolPanelText::tr("%1 is a link; only a file itself can be added.").arg(PathText(source)));
    if (kind != fs::file_type::regular)
        return refuse(SymbolPanelText::tr("%1 is not a regular file and cannot be added.").arg(PathText(source)));
    const bool dbc = QString::fromStdString(source.extension().string()).compare(".dbc", Qt::CaseInsensitive) == 0;
    if (source.extension() != SymbolFileExtension && !dbc)
        return refuse(SymbolPanelText::tr("%1 is neither a symbol file (*.symx) nor a DBC file (*.dbc).").arg(PathText(source)));
    // A DBC file lands converted, under its own name with the symbol file's extension.
    const fs::path target = m_folder / (dbc ? fs::path(source.stem()) += SymbolFileExtension : source.filename());
    if (!dbc && IsSameFile(source, target))
        return Result::Success();
    // Writing through a link in the folder would change a file somewhere else.
    const fs::file_type targetKind = fs::symlink_status(target, error).type();
    if (targetKind != fs::file_type::not_found && targetKind != fs::file_type::regular)
        return refuse(SymbolPanelText::tr("%1 in the symbol folder is not a regular file and is left as it is.").arg(PathText(target)));
    if (dbc) {
        if (Result converted = ConvertDbcFile(source, target, warnings); !converted)
            return converted;
    } else {
        const WholeFile whole = ReadWholeFile(source);
        if (!whole.result)
            return whole.result;
        if (Result copied = ReplaceFile(target, whole.bytes); !copied)
            return copied;
    }
    OnFolderChanged(Clock::now());
    return Result::Success();
}

void SymbolFilePanel::Edit()
{
    if (m_selectedFile.empty())
        return;
    if (!m_editor) {
        ShowWarning(SymbolPanelText::tr("The symbol editor is not installed."));
        return;
    }
    const Result edited = m_editor->Edit({m_folder / m_selectedFile, m_selectedMessage, m_selectedSignal});
    if (!edited && !edited.Message().empty())
        ShowWarning(QString::fromStdString(edited.Message()));
}

void SymbolFilePanel::Delete()
{
    namespace fs = std::filesystem;
    if (m_selectedFile.empty())
        return;
    if (m_boxes.Show(LoadString(IDS_REMOVE_SYMBOL_FILE).toStdString(), MessageIcon::Question,
                     MessageButtons::YesNoDefaultNo)
        != MessageAnswer::Yes)
        return;
    const fs::path path = m_folder / m_selectedFile;
    std::error_code error;
    if (!IsPlainFileName(m_selectedFile) || path.extension() != SymbolFileExtension
        || fs::symlink_status(path, error).type() != fs::file_type::regular) {
        ShowWarning(SymbolPanelText::tr("%1 is not a symbol file of the symbol folder and is left as it is.").arg(PathText(path)));
        return;
    }
    if (!fs::remove(path, error) || error) {
        ShowWarning(SymbolPanelText::tr("%1 could not be removed: %2")
                        .arg(PathText(path), QString::fromStdString(error.message())));
        return;
    }
    m_selectedFile.clear();
    OnFolderChanged(Clock::now());
}

void SymbolFilePanel::OpenFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(m_folder)));
}

} // namespace canrx
