/*
 * Builds a settings sheet with a page tree on the left and a stack of pages on the right; the
 * symbol-folder page is the only page it creates. The page keeps its own copy of the folder,
 * ending in one "/", and compares it with the folder it started with to decide whether Apply is
 * enabled. Browse and Default both go through ChooseFolder. Apply, which OK also runs before
 * closing, hands a changed folder to the hook and makes it the new starting point. The path edit
 * shows the folder shortened in the middle and redraws it whenever the edit is resized.
 */
#include "ProgramSettingsDialog.h"

#include "ui/TextContexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace canrx {

namespace {

// A folder as the page keeps it: one "/" at the end.
std::string WithSeparator(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    // Strips every trailing "/" but never the first character, so a lone "/" survives; for example
    // "/data/sym//" becomes "/data/sym".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // An empty path stays empty, and the root gets no second "/"; "/data/sym" comes back as
    // "/data/sym/".
    return text.empty() ? text : text + (text == "/" ? "" : "/");
}

} // namespace

ProgramSettingsDialog::ProgramSettingsDialog(std::string currentFolder, Hooks hooks, QWidget* parent)
    : QDialog(parent), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("ProgramSettingsDialog"));
    setWindowTitle(ProgramSettingsText::tr("Program-specific settings"));
    setSizeGripEnabled(true);

    // The error_code form of is_directory does not throw; a failed check counts as no directory,
    // and an empty or missing folder leaves m_folder empty.
    std::error_code error;
    if (!currentFolder.empty() && std::filesystem::is_directory(currentFolder, error))
        m_folder = WithSeparator(currentFolder);
    // The start equals the page's copy, so a fresh dialog is not modified.
    m_initialFolder = m_folder;

    m_pageTree = new QTreeWidget(this);
    m_pageTree->setHeaderHidden(true);
    m_pageTree->setRootIsDecorated(false);
    m_pages = new QStackedWidget(this);
    auto* item = new QTreeWidgetItem(m_pageTree, {ProgramSettingsText::tr("Symbolic Decoding")});
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The page must exist before the width calculation below, because that calculation reads
    // m_path, which CreateSymbolPage creates.
    m_pages->addWidget(CreateSymbolPage());
    m_pageTree->setCurrentItem(item);
    connect(m_pageTree, &QTreeWidget::currentItemChanged, this, [this] {
        // indexOfTopLevelItem gives -1 when there is no current item; the max keeps the stack on
        // page 0 then.
        m_pages->setCurrentIndex(std::max(0, m_pageTree->indexOfTopLevelItem(m_pageTree->currentItem())));
    });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_pageTree);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 390});

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // Only ChooseFolder enables Apply, and only when the folder differs from the start.
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
    // OK applies first, so a pending change reaches the hook before accept closes the dialog.
    connect(m_buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_buttons);
    // Wide enough that the folder shows uncut, as far as a dialog should grow.
    const int pathWidth = m_path->fontMetrics().horizontalAdvance(QString::fromStdString(m_folder));
    // Example: a path 500 px wide gives 170 + 500 + 90 = 760; a short path still gets 560, and a
    // long one stops at 1000.
    resize(std::clamp(170 + pathWidth + 90, 560, 1000), 260);
    // The edit has no final width yet; the resize filter shortens the text again once the edit is
    // laid out.
    ShowPath();
}

QWidget* ProgramSettingsDialog::CreateSymbolPage()
{
    auto* page = new QWidget(this);
    auto* heading = new QLabel(ProgramSettingsText::tr("Symbolic Decoding"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* label = new QLabel(ProgramSettingsText::tr("Path of the symbol files:"), page);
    m_path = new QLineEdit(page);
    m_path->setObjectName(QStringLiteral("SymbolFolderPath"));
    // Lets the dialog see the edit's resize events in eventFilter.
    m_path->installEventFilter(this);
    // The folder changes only through the two buttons, never by typing.
    m_path->setReadOnly(true);
    label->setBuddy(m_path);
    m_browse = new QPushButton(QStringLiteral("..."), page);
    m_browse->setObjectName(QStringLiteral("BrowseSymbolFolder"));
    // Keeps the "..." button just 24 px wider than its text.
    m_browse->setMaximumWidth(m_browse->fontMetrics().horizontalAdvance(m_browse->text()) + 24);
    m_default = new QPushButton(ProgramSettingsText::tr("Default"), page);
    m_default->setObjectName(QStringLiteral("DefaultSymbolFolder"));
    connect(m_browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(m_default, &QPushButton::clicked, this, [this] {
        if (m_hooks.defaultFolder) {
            const std::filesystem::path folder = m_hooks.defaultFolder();
            std::error_code ignored;  // a folder that cannot be made shows empty on the next start
            std::filesystem::create_directories(folder, ignored);
            // If the default folder normalizes to the current one, ChooseFolder changes nothing;
            // without a defaultFolder hook the button does nothing.
            ChooseFolder(folder);
        }
    });

    auto* row = new QHBoxLayout;
    row->addWidget(m_path, 1);
    row->addWidget(m_browse);
    row->addWidget(m_default);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

void ProgramSettingsDialog::Browse()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, ProgramSettingsText::tr("Select a folder."), QString::fromStdString(m_folder));
    // A cancelled folder browser returns an empty string and changes nothing.
    if (!chosen.isEmpty())
        ChooseFolder(chosen.toStdString());
}

void ProgramSettingsDialog::ChooseFolder(const std::filesystem::path& folder)
{
    const std::string chosen = WithSeparator(folder);
    // Same normalized folder: Apply keeps its state.
    if (chosen == m_folder)
        return;
    m_folder = chosen;
    // Choosing the starting folder again clears the modified flag and disables Apply.
    m_modified = m_folder != m_initialFolder;
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(m_modified);
    ShowPath();
}

void ProgramSettingsDialog::Apply()
{
    // The hook runs only for a real change; OK without a change just resets the state below.
    if (m_modified && m_hooks.apply)
        m_hooks.apply(m_folder);
    // The applied folder becomes the new baseline, so Apply stays off until the next change.
    m_initialFolder = m_folder;
    m_modified = false;
    m_buttons->button(QDialogButtonBox::Apply)->setEnabled(false);
}

void ProgramSettingsDialog::ShowPath()
{
    const QString full = QString::fromStdString(m_folder);
    // The text gets at least 40 px even in a tiny edit; the full path stays available in the
    // tooltip.
    const int width = std::max(40, m_path->width() - 12);
    m_path->setText(m_path->fontMetrics().elidedText(full, Qt::ElideMiddle, width));
    m_path->setToolTip(full);
}

bool ProgramSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_path && event->type() == QEvent::Resize)
        ShowPath();
    // The event still goes on to QDialog, so the edit resizes as usual.
    return QDialog::eventFilter(watched, event);
}

} // namespace canrx
