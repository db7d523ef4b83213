/*
 * Builds the export dialog from an Offer as three groups of radio buttons plus a compress box. A
 * choice with a zero count or no text is disabled. The first enabled signal choice, the
 * whole-recording span and MF4 start checked. Each button sits in its array at the index of its
 * enum value, so the Chosen getters turn the checked index straight back into the choice. The
 * compress box is enabled only while MF4 is checked.
 */
#include "ui/SignalExportDialog.h"

#include "ui/TextContexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

namespace {

QGroupBox* Group(const QString& title, std::initializer_list<QWidget*> members, QWidget* parent)
{
    // Adding each member to the group's layout makes the group its parent.
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    for (QWidget* member : members)
        layout->addWidget(member);
    return group;
}

// The first choice that can be taken is taken.
template <std::size_t N>
void CheckFirstEnabled(QRadioButton* const (&choices)[N])
{
    // If no choice is enabled, none is checked, and ChosenSignals then falls back to All.
    const auto usable = std::find_if(std::begin(choices), std::end(choices), [](QRadioButton* b) { return b->isEnabled(); });
    if (usable != std::end(choices))
        (*usable)->setChecked(true);
}

} // namespace

SignalExportDialog::SignalExportDialog(const Offer& offer, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignalExportDialog"));
    setWindowTitle(SignalExportText::tr("Export Signals"));
    // The array index is the enum's value, which ChosenSignals relies on when it returns
    // Signals(i).
    m_signals[int(Signals::Watched)] = new QRadioButton(SignalExportText::tr("&Watched signals (%1)").arg(offer.watched), this);
    m_signals[int(Signals::Plotted)] = new QRadioButton(SignalExportText::tr("&Plotted signals (%1)").arg(offer.plotted), this);
    m_signals[int(Signals::All)] =
        new QRadioButton(SignalExportText::tr("&Every signal of the symbol files in use (%1)").arg(offer.all), this);
    m_signals[int(Signals::Watched)]->setEnabled(offer.watched > 0);
    m_signals[int(Signals::Plotted)]->setEnabled(offer.plotted > 0);
    m_signals[int(Signals::All)]->setEnabled(offer.all > 0);

    m_spans[int(Span::Whole)] = new QRadioButton(SignalExportText::tr("The whole &recording"), this);
    m_spans[int(Span::Selection)] = new QRadioButton(
        offer.selection ? SignalExportText::tr("The &selected telegrams: %1").arg(*offer.selection)
                        : SignalExportText::tr("The &selected telegrams"),
        this);
    m_spans[int(Span::Plot)] = new QRadioButton(
        offer.plotSpan ? SignalExportText::tr("The span the p&lot shows: %1").arg(*offer.plotSpan)
                       : SignalExportText::tr("The span the p&lot shows"),
        this);
    // Whole is never disabled, so some span is always checked.
    m_spans[int(Span::Selection)]->setEnabled(offer.selection.has_value());
    m_spans[int(Span::Plot)]->setEnabled(offer.plotSpan.has_value());

    m_forms[int(Form::Mf4)] = new QRadioButton(SignalExportText::tr("Signal-level &MF4"), this);
    m_forms[int(Form::Csv)] = new QRadioButton(SignalExportText::tr("Wide &CSV, a column per signal"), this);
    m_compress = new QCheckBox(SignalExportText::tr("C&ompress the MF4 file"), this);

    CheckFirstEnabled(m_signals);
    m_spans[int(Span::Whole)]->setChecked(true);
    m_forms[int(Form::Mf4)]->setChecked(true);
    // toggled fires on both check and uncheck, so the box follows the MF4 button. MF4 is checked
    // before this connection is made, and the box is already enabled to match.
    connect(m_forms[int(Form::Mf4)], &QRadioButton::toggled, m_compress, &QCheckBox::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_export = buttons->button(QDialogButtonBox::Ok);
    m_export->setText(SignalExportText::tr("&Export..."));
    // The sum is zero only when every choice is empty; Run refuses that case before the dialog
    // opens.
    m_export->setEnabled(offer.watched + offer.plotted + offer.all > 0);
    buttons->button(QDialogButtonBox::Cancel)->setText(SignalExportText::tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SignalExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SignalExportDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(SignalExportText::tr("Signals"), {m_signals[0], m_signals[1], m_signals[2]}, this));
    layout->addWidget(Group(SignalExportText::tr("Telegrams"), {m_spans[0], m_spans[1], m_spans[2]}, this));
    // The compress box sits between the two forms, directly under the MF4 choice it belongs to.
    layout->addWidget(Group(SignalExportText::tr("File"), {m_forms[0], m_compress, m_forms[1]}, this));
    layout->addWidget(buttons);
}

SignalExportDialog::Signals SignalExportDialog::ChosenSignals() const
{
    for (int i = 0; i < 3; ++i)
        if (m_signals[i]->isChecked())
            return Signals(i);
    // This fallback is reached only when no signal choice could be checked.
    return Signals::All;
}

SignalExportDialog::Span SignalExportDialog::ChosenSpan() const
{
    for (int i = 0; i < 3; ++i)
        if (m_spans[i]->isChecked())
            return Span(i);
    return Span::Whole;
}

SignalExportDialog::Form SignalExportDialog::ChosenForm() const
{
    return m_forms[int(Form::Csv)]->isChecked() ? Form::Csv : Form::Mf4;
}

bool SignalExportDialog::Compressed() const
{
    // For CSV the box's state is ignored, even though it stays checked.
    return ChosenForm() == Form::Mf4 && m_compress->isChecked();
}

} // namespace canrx
