#include "FindDialog.h"

#include "app/Version.h"
#include "platform/SettingsStore.h"
#include "ui/ExpressionEdit.h"
#include "ui/TelegramKeyEditor.h"
#include "ui/TextContexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace canrx {

// The program version replaces %1 in the pattern, so each version keeps its own dialog positions.
std::string FindDialog::PositionsSection()
{
    return QString::fromLatin1(PositionsSectionPattern).arg(QString::fromLatin1(ProductVersion)).toStdString();
}

FindDialog::FindDialog(const FindKey& key, bool identifierHex, bool dataHex, SettingsStore& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(FindText::tr("Find"));
    setSizeGripEnabled(true);

    // The editor starts from the caller's key, shown in the number formats the lists use.
    m_editor = new TelegramKeyEditor(TelegramKeyEditor::Offer::SearchKeys, FindText::tr("Search key:"), this);
    m_editor->SetNumberFormats(identifierHex, dataHex);
    m_editor->SetKey(key);

    auto* direction = new QGroupBox(FindText::tr("Direction"), this);
    auto* directionLayout = new QHBoxLayout(direction);
    m_up = new QRadioButton(FindText::tr("&Move Up"), direction);
    m_down = new QRadioButton(FindText::tr("M&ove Down"), direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    (key.direction == 1 ? m_up : m_down)->setChecked(true);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // As the default button, Find Next accepts the dialog when Enter is pressed, which runs the
    // overridden accept below.
    m_findNext = buttons->addButton(FindText::tr("Find Next"), QDialogButtonBox::AcceptRole);
    m_findNext->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(FindText::tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The object name lets OfferCondition find this layout later and insert the condition group
    // into it.
    auto* fields = new QVBoxLayout;
    fields->setObjectName(QStringLiteral("FindFields"));
    fields->addWidget(m_editor);
    fields->addWidget(direction);
    fields->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);

    // When no geometry has been saved yet, the dialog keeps its default size and position.
    if (const auto geometry = m_settings.GetBinary(PositionsSection(), PositionEntry))
        restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()), qsizetype(geometry->size())));
}

void FindDialog::OfferCondition(std::function<const SymbolDatabaseSet*()> symbols, const QString& text)
{
    auto* group = new QGroupBox(FindText::tr("Or a condition on decoded signals:"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_condition = new ExpressionEdit(std::move(symbols), group);
    m_condition->SetText(text);
    groupLayout->addWidget(m_condition);
    // The key means nothing while a condition is entered.
    const auto follow = [this] { m_editor->setEnabled(m_condition->Empty()); };
    connect(&m_condition->Line(), &QLineEdit::textChanged, this, follow);
    // Called once so the editor's enabled state matches the initial condition text before any
    // edit.
    follow();
    // Index 1 places the condition group between the key editor and the direction box.
    if (auto* fields = findChild<QVBoxLayout*>(QStringLiteral("FindFields")))
        fields->insertWidget(1, group);
}

void FindDialog::accept()
{
    // A condition that fails its check keeps the dialog open. Without a condition entry, accept
    // goes straight through.
    if (m_condition && !m_condition->Check())
        return;
    QDialog::accept();
}

FindKey FindDialog::Key() const
{
    FindKey key = m_editor->Key();
    key.direction = m_up->isChecked() ? 1 : 0;
    return key;
}

// The geometry is saved on every hide, whether the dialog was accepted or cancelled.
void FindDialog::hideEvent(QHideEvent* event)
{
    const QByteArray geometry = saveGeometry();
    m_settings.SetBinary(PositionsSection(), PositionEntry, std::vector<uint8_t>(geometry.begin(), geometry.end()));
    QDialog::hideEvent(event);
}

} // namespace canrx
