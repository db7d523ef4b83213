/*
 * Builds the panel's widgets and stacks them in one vertical layout: file choice, command bar,
 * chosen-file section, filter bar, then the Messages and Signals sections. It also restores and
 * saves the panel's width and section states, and turns the filter bar's edits into
 * DisplayFilterSettings. The constructor reads the chosen files first and gives each one its own
 * loader. It then builds the parts in an order the later ones depend on, and connects the timers
 * and the folder watcher to the reload and progress handlers. The destructor writes everything
 * back and drops the loaders before the widgets go.
 */
#include "SymbolFilePanel.h"

#include "platform/StringTable.h"
#include "platform/SettingsStore.h"
#include "symbols/SymbolDatabase.h"
#include "ui/CollapsibleSection.h"
#include "ui/SignalDetailsList.h"
#include "ui/SymbolFileChoice.h"
#include "ui/SymbolTreeModel.h"
#include "ui/TextContexts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace canrx {

namespace {

// Looks up the texts marked in CreateToolBars' tables through SymbolPanelText's translations at
// run time.
QString T(const char* text)
{
    return SymbolPanelText::tr(text);
}

} // namespace

SymbolFilePanel::SymbolFilePanel(SettingsStore& settings, std::string section, MessageBoxes& boxes,
                                 std::filesystem::path folder, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_section(std::move(section)),
      m_boxes(boxes),
      m_folder(std::move(folder))
{
    setObjectName(QStringLiteral("SymbolFilePanel"));
    // The single remembered name serves as the one entry when no list is stored. This keeps
    // m_chosen non-empty, which SelectedFile's m_chosen[m_current] relies on.
    m_rememberedFile = m_settings.GetString(m_section, KeySymbolFileName, "");
    m_chosen = LoadSymbolFileList(m_settings, m_section, KeySymbolFileName);
    if (m_chosen.empty())
        m_chosen.push_back({m_rememberedFile, AllChannels});
    // m_loaded runs parallel to m_chosen, index by index. Each entry starts with no database and
    // its own loader, so each file can be read independently.
    for (std::size_t i = 0; i < m_chosen.size(); ++i)
        m_loaded.push_back({nullptr, {}, MakeLoader(), {}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // CreateSections wraps m_tree and connects to m_model, so CreateTree must run before it.
    CreateToolBars();
    CreateChosenFileList();
    CreateTree();
    CreateSections();
    layout->addWidget(m_files);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_chosenSection);
    layout->addWidget(m_filterBar);
    // Stretch factor 1 on both sections splits spare height evenly between messages and signals.
    layout->addWidget(m_messagesSection, 1);
    layout->addWidget(m_signalsSection, 1);
    layout->addStretch(0);

    m_trailingTimer.setSingleShot(true);
    // Single shot: each notification inside the quiet time re-arms one trailing check instead of
    // queuing several.
    connect(&m_trailingTimer, &QTimer::timeout, this, [this] { OnTrailingCheck(); });
    m_progressTimer.setInterval(ProgressPollMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { OnProgressPoll(); });
    // Both kinds of notification go through the same path with the current time, so the quiet-time
    // check in OnFolderChanged applies to both.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { OnFolderChanged(Clock::now()); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { OnFolderChanged(Clock::now()); });

    // The combo box's index handler is already connected, so an index change while filling runs it
    // like a user's choice.
    FillFileList();
    Watch();
    // The baseline later notifications are compared with; without it the first notification would
    // always look like a change.
    m_snapshot = TakeSnapshot();
}

SymbolFilePanel::~SymbolFilePanel()
{
    // Runs while the sections still exist, since SaveLayout reads their expanded state.
    SaveChosenFiles();
    SaveLayout();
    // The loaders' answers must not reach a panel half torn down.
    for (LoadedFile& loaded : m_loaded)
        loaded.loader.reset();
}

void SymbolFilePanel::CreateSections()
{
    m_signalDetails = new SignalDetailsList(this);
    // A new or reloaded database leaves no message selected.
    connect(m_model, &QAbstractItemModel::modelReset, m_signalDetails, [this] { m_signalDetails->clear(); });
    m_messagesSection = new CollapsibleSection(SymbolPanelText::tr("Messages"), m_tree, this);
    m_messagesSection->setObjectName(QStringLiteral("MessagesSection"));
    m_signalsSection = new CollapsibleSection(SymbolPanelText::tr("Signals"), m_signalDetails, this);
    m_signalsSection->setObjectName(QStringLiteral("SignalsSection"));
    // A missing value defaults to 1, so both sections start expanded; any non-zero stored value
    // counts as expanded.
    m_messagesSection->SetExpanded(m_settings.GetInt(m_section, KeyMessagesExpanded, 1) != 0);
    m_signalsSection->SetExpanded(m_settings.GetInt(m_section, KeySignalsExpanded, 1) != 0);
}

int SymbolFilePanel::StoredWidth(int pixelsPerInch) const
{
    const int stored = m_settings.GetInt(m_section, KeyWidth, 0);
    // A stored 0 or negative width falls back to the default. For example, at 144 pixels per inch
    // that is 230 * 144 / 96 = 345; at 120 it is 27600 / 96, truncated to 287.
    return stored > 0 ? stored : DefaultWidth * pixelsPerInch / 96;
}

void SymbolFilePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only from now on do resizes record a width, so sizes taken during construction and layout
    // are never saved.
    m_wasShown = true;
    NoteWidth();
}

void SymbolFilePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_wasShown)
        NoteWidth();
}

void SymbolFilePanel::NoteWidth()
{
    // The page is the dock around the panel where there is one: its width is what the
    // window restores.
    m_shownWidth = parentWidget() ? parentWidget()->width() : width();
}

void SymbolFilePanel::SaveLayout()
{
    // Writes only a positive width. A panel never shown leaves the stored key as it was, and
    // StoredWidth falls back to the default.
    if (m_shownWidth && *m_shownWidth > 0)
        m_settings.SetInt(m_section, KeyWidth, *m_shownWidth);
    m_settings.SetInt(m_section, KeyMessagesExpanded, m_messagesSection->IsExpanded() ? 1 : 0);
    m_settings.SetInt(m_section, KeySignalsExpanded, m_signalsSection->IsExpanded() ? 1 : 0);
}

void SymbolFilePanel::CreateToolBars()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("SymbolFileBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // The file choice takes a row of its own: beside it, the bar's commands would not fit
    // the panel's first width and went behind the bar's extension button.
    m_files = new QComboBox(this);
    m_files->setObjectName(QStringLiteral("SymbolFiles"));
    m_files->setToolTip(SymbolPanelText::tr("Select a symbol file."));
    // The combo is sized for 12 characters rather than the longest file name; Expanding lets it
    // fill the row.
    m_files->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_files->setMinimumContentsLength(12);
    m_files->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_files, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 (an empty list) stores an empty name, meaning none chosen. The name is set
        // first so that Watch, the commands, the chosen list and the load all see the new file.
        SelectedFileName() = index < 0 ? std::string() : m_files->itemText(index).toStdString();
        Watch();
        UpdateCommands();
        FillChosenFileList();
        LoadFile(m_current);
    });

    struct Row {
        PanelCommand command;
        const char* text;
        const char* status;  // status text, then a line break and the tool tip
        QStyle::StandardPixmap icon;
    };
    // One row per PanelCommand. m_actions is indexed by int(command), so each of the five commands
    // must appear exactly once.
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
        // "Creates a new symbol file.\nNew" gives the status tip "Creates a new symbol file." and
        // the tool tip "New". Open folder has no line break, so its tool tip falls back to its
        // translated text. split always returns at least one element, so front() is valid.
        const QStringList status = T(row.status).split(QLatin1Char('\n'));
        action->setStatusTip(status.front());
        action->setToolTip(status.size() > 1 ? status.back() : T(row.text));
        // The command is captured by value, because row refers to the loop's table entry.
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
    // textEdited fires only for user edits, not for setText, which is how SetFilter avoids
    // reporting.
    connect(m_filterText, &QLineEdit::textEdited, this, [this] { ReportFilter(); });
    // The order invert, name, data fixes the indices that SetFilter, ReportFilter and FilterAction
    // use.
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
        // triggered comes from user clicks only; setChecked in SetFilter does not raise it.
        connect(action, &QAction::triggered, this, [this] { ReportFilter(); });
        m_filterActions[i] = action;
        m_filterBar->addAction(action);
    }
    // Shows the default DisplayFilterSettings without calling onFilterChanged.
    SetFilter({});
}

void SymbolFilePanel::AddUnderFilter(QWidget* entry)
{
    // Assumes the layout is the QVBoxLayout from the constructor, so this is only valid after
    // construction. Each entry goes directly below the filter bar, so a second entry lands above
    // the first.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->indexOf(m_filterBar) + 1, entry);
}

void SymbolFilePanel::UpdateCommands()
{
    const bool selected = !SelectedFile().empty();
    Action(PanelCommand::Edit)->setEnabled(selected);
    Action(PanelCommand::Delete)->setEnabled(selected);
    // Removing is disabled for the last file, since one entry always stays.
    Action(FileListCommand::RemoveFile)->setEnabled(m_chosen.size() > 1);
    Action(FileListCommand::MoveUp)->setEnabled(m_current > 0);
    // With three files and the current at index 2, 3 < 3 is false, so Move down is disabled on the
    // last entry.
    Action(FileListCommand::MoveDown)->setEnabled(m_current + 1 < m_chosen.size());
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
    // With no handler installed, the edit only changes the bar.
    if (onFilterChanged)
        onFilterChanged(filter);
}

void SymbolFilePanel::SetNumberFormat(bool identifierHex, bool dataHex)
{
    // Forwards to the tree model.
    m_model->SetNumberFormat(identifierHex, dataHex);
}

} // namespace canrx
