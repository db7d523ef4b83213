/*
 * Assembles the document settings dialog: a tree of page captions beside a stack of three pages, a
 * heading, and OK, Cancel and Apply buttons. The pages sit in m_all in the order of the Page enum,
 * the caption array and the stack, so one index picks the same page in each. Every page's modified
 * handler calls UpdateApplyButton, which enables Apply while any page differs from the document.
 * Apply and OK ask each page to take over its changes. The preview buttons on both the filter and
 * trigger pages open one shared preview window that runs their current edits.
 */
#include "DocumentSettingsDialog.h"

#include "store/DisplayOptions.h"
#include "ui/DocumentDisplayPage.h"
#include "ui/IdentifierFilterPage.h"
#include "ui/ReceptionPreviewDialog.h"
#include "ui/ShownDocument.h"
#include "ui/TextContexts.h"
#include "ui/TriggerPage.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <utility>

namespace canrx {

namespace {

// The pages' captions; the tree groups them under "Properties".
constexpr const char* PageCaptions[] = {
    QT_TRANSLATE_NOOP("DocumentSettingsDialog", "Default"),
    QT_TRANSLATE_NOOP("DocumentSettingsDialog", "Filter"),
    QT_TRANSLATE_NOOP("DocumentSettingsDialog", "Trigger"),
};

} // namespace

DocumentSettingsDialog::DocumentSettingsDialog(DocumentSettingsHost host, Page page, QWidget* parent)
    : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("DocumentSettingsDialog"));
    // The title bar adds the program's name itself.
    setWindowTitle(SettingsText::tr("Receive CAN - Settings"));
    // The first minimum width fits the title with the application's name plus 160 pixels; it is
    // raised to the layout's minimum further down.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle() + QGuiApplication::applicationDisplayName()) + 160);
    setSizeGripEnabled(true);

    m_display = new DocumentDisplayPage(m_host, this);
    m_filter = new IdentifierFilterPage(m_host, this);
    m_trigger = new TriggerPage(m_host, this);
    // This order must match Page and PageCaptions, because index i serves as the stack index, the
    // tree item's data and the caption index.
    m_all = {m_display, m_filter, m_trigger};

    m_pages = new QStackedWidget(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("pageTree"));
    m_tree->setHeaderHidden(true);
    // The tree is 150 pixels wide at 96 dpi and scales with the screen, so at 144 dpi it is 225
    // pixels.
    m_tree->setFixedWidth(150 * m_host.pixelsPerInch / 96);
    auto* root = new QTreeWidgetItem(m_tree, {SettingsText::tr("Properties")});
    // The root is enabled but not selectable, so clicking it cannot pick a page.
    root->setFlags(Qt::ItemIsEnabled);
    for (std::size_t i = 0; i < m_all.size(); ++i) {
        m_pages->addWidget(m_all[i]);
        auto* item = new QTreeWidgetItem(root, {DocumentSettingsPage::Text(PageCaptions[i])});
        // Each item stores its page's index, which the selection handler uses to turn the stack.
        item->setData(0, Qt::UserRole, int(i));
        m_all[i]->SetModifiedHandler([this] { UpdateApplyButton(); });
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The root has no parent and a cleared selection gives null, so neither of them changes
        // the shown page.
        if (item && item->parent())
            m_pages->setCurrentIndex(item->data(0, Qt::UserRole).toInt());
    });

    // The first line is the heading, the second says what it means.
    const QStringList headerLines =
        SettingsText::tr("Document-specific settings\nThis information will be stored in the document").split(QLatin1Char('\n'));
    // Both lines are HTML-escaped before they go into the rich text; value() gives an empty string
    // when a translation has no second line.
    auto* header = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                  .arg(headerLines.value(0).toHtmlEscaped(), headerLines.value(1).toHtmlEscaped()),
                              this);
    header->setObjectName(QStringLiteral("header"));
    header->setFrameShape(QFrame::StyledPanel);
    header->setMargin(6);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // Our own texts: Qt's catalogue does not ship with the program.
    m_buttons->button(QDialogButtonBox::Ok)->setText(SettingsText::tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(SettingsText::tr("Cancel"));
    ApplyButton().setText(SettingsText::tr("Apply"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &DocumentSettingsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(&ApplyButton(), &QPushButton::clicked, this, [this] { Apply(); });
    connect(&m_filter->PreviewButton(), &QPushButton::clicked, this, [this] { ShowPreview(); });
    connect(&m_trigger->PreviewButton(), &QPushButton::clicked, this, [this] { ShowPreview(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_tree, 0, 0, 2, 1);
    layout->addWidget(header, 0, 1);
    layout->addWidget(m_pages, 1, 1);
    layout->addWidget(m_buttons, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);
    // A minimum set by hand keeps the layout from setting its own, and a first size is cut
    // to two thirds of a small screen: without the pages' own minimum, longer texts (the
    // German ones) were cut off.
    setMinimumWidth(std::max(minimumWidth(), layout->totalMinimumSize().width()));

    // ShowPage selects the starting page. UpdateApplyButton then sets the button's first state
    // from the pages' modified flags.
    ShowPage(page);
    UpdateApplyButton();
}

QPushButton& DocumentSettingsDialog::ApplyButton() const
{
    return *m_buttons->button(QDialogButtonBox::Apply);
}

void DocumentSettingsDialog::ShowPreview()
{
    // The trigger sees only what the filter passes, so both pages' edits take part.
    std::shared_ptr<const TelegramCondition> signalCondition;
    // The condition is compiled before the preview window is made, so a faulty condition opens no
    // window.
    if (!m_trigger->CompiledSignalCondition(signalCondition))
        return;  // the fault shows under the condition
    // The preview window is made on first use, with this dialog as its parent, and is reused for
    // later previews.
    if (!m_preview)
        m_preview = new ReceptionPreviewDialog(this);
    // The filter block and trigger settings come from the pages' current edits, not from the
    // store, so a preview applies nothing.
    m_preview->Run(m_host.document.Store(), m_filter->Block(), m_trigger->Settings(), m_host.display.identifierHex,
                   std::move(signalCondition));
    m_preview->show();
    m_preview->raise();
}

DocumentSettingsDialog::Page DocumentSettingsDialog::CurrentPage() const
{
    // This relies on the stack indices being equal to the Page values.
    return static_cast<Page>(m_pages->currentIndex());
}

void DocumentSettingsDialog::ShowPage(Page page)
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    // The next line sets the stack directly, because selecting an item that is already current
    // emits no currentItemChanged.
    m_tree->setCurrentItem(root->child(int(page)));
    m_pages->setCurrentIndex(int(page));
}

bool DocumentSettingsDialog::Apply()
{
    bool changed = false;
    // page->Apply() stands first in the or, so every page applies even after an earlier page has
    // reported a change.
    for (DocumentSettingsPage* page : m_all)
        changed = page->Apply() || changed;
    UpdateApplyButton();
    return changed;
}

void DocumentSettingsDialog::accept()
{
    // OK applies every page before closing; whether anything changed does not matter here.
    Apply();
    QDialog::accept();
}

void DocumentSettingsDialog::UpdateApplyButton()
{
    bool modified = false;
    for (const DocumentSettingsPage* page : m_all)
        modified = modified || page->IsModified();
    ApplyButton().setEnabled(modified);
}

} // namespace canrx
