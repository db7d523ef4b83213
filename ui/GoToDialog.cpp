/*
 * Builds the Go To dialog, where two radio buttons choose between a number and a time, a line edit
 * takes the entry, and a word-wrapped label under it shows the hint for the current choice.
 * Confirming hands the choice and the typed text to the Go callback. The dialog closes only when
 * that callback returns true, so an entry it rejects stays in the field to be corrected.
 */
#include "ui/GoToDialog.h"

#include "ui/TextContexts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace canrx {

GoToDialog::GoToDialog(Target target, QString numberHint, QString timeHint, Go go, QWidget* parent)
    : QDialog(parent), m_numberHint(std::move(numberHint)), m_timeHint(std::move(timeHint)), m_goTo(std::move(go))
{
    setObjectName(QStringLiteral("GoToDialog"));
    setWindowTitle(GoToText::tr("Go To"));
    m_number = new QRadioButton(GoToText::tr("Telegram &number"), this);
    m_time = new QRadioButton(GoToText::tr("&Time"), this);
    (target == Target::Time ? m_time : m_number)->setChecked(true);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("GoToEntry"));
    // The width is taken from the font, so the field has room for about 32 average characters at
    // any font size.
    m_entry->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_go = buttons->button(QDialogButtonBox::Ok);
    m_go->setText(GoToText::tr("&Go To"));
    buttons->button(QDialogButtonBox::Cancel)->setText(GoToText::tr("Cancel"));

    auto* choices = new QHBoxLayout;
    choices->addWidget(m_number);
    choices->addWidget(m_time);
    choices->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_entry);
    layout->addWidget(m_hint);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
    for (QRadioButton* choice : {m_number, m_time})
        connect(choice, &QRadioButton::toggled, this, [this] { ShowHint(); });
    // setChecked ran before these connections, so the hint for the starting choice has to be set
    // here by hand.
    ShowHint();
    m_entry->setFocus();
}

GoToDialog::Target GoToDialog::Chosen() const
{
    return m_time->isChecked() ? Target::Time : Target::Number;
}

void GoToDialog::ShowHint()
{
    m_hint->setText(Chosen() == Target::Time ? m_timeHint : m_numberHint);
}

void GoToDialog::accept()
{
    // Without a callback any entry is accepted. A false return leaves the dialog open with the
    // entry as typed.
    if (m_goTo && !m_goTo(Chosen(), m_entry->text()))
        return;
    QDialog::accept();
}

} // namespace canrx
