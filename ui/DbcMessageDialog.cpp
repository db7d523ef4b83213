/*
 * Builds the message form from a copy of the message, with the extended flag split off the
 * identifier into a checkbox and the sender chosen among the file's nodes. Entered writes the
 * entries back onto that copy, so fields the form does not show, such as the signals, carry over
 * unchanged. Save hands the result, or the reason there is none, to ApplyEntered together with the
 * Apply callback and the status label.
 */
#include "ui/DbcMessageDialog.h"

#include "ui/DbcEditEntries.h"
#include "ui/TextContexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace canrx {

namespace {

// The top bit of a stored identifier marks an extended frame; the form shows the identifier
// without it and the bit as the checkbox, so 0x80000123 shows as "123" with Extended checked.
constexpr uint32_t ExtendedFlag = 0x80000000u;

} // namespace

DbcMessageDialog::DbcMessageDialog(dbc::DbcMessage message, bool isNew, std::vector<std::string> nodes, Apply apply,
                                   QWidget* parent)
    : QDialog(parent), m_original(std::move(message)), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("DbcMessageDialog"));
    setWindowTitle(isNew ? DbcEditText::tr("New Message") : DbcEditText::tr("Message %1").arg(QString::fromStdString(m_original.name)));
    m_name = new QLineEdit(QString::fromStdString(m_original.name), this);
    m_identifier = new QLineEdit(QString::number(m_original.id & ~ExtendedFlag, 16).toUpper(), this);
    m_identifier->setToolTip(DbcEditText::tr("Hexadecimal: 0 to 7FF, extended 0 to 1FFFFFFF"));
    m_extended = new QCheckBox(DbcEditText::tr("Extended (29 bits)"), this);
    m_extended->setChecked((m_original.id & ExtendedFlag) != 0);
    m_length = new QSpinBox(this);
    m_length->setRange(0, 64);
    m_length->setSuffix(DbcEditText::tr(" bytes"));
    m_length->setValue(int(m_original.size));
    m_sender = new QComboBox(this);
    m_sender->addItem(DbcEditText::tr("(none)"), QString());
    for (const std::string& node : nodes)
        m_sender->addItem(QString::fromStdString(node), QString::fromStdString(node));
    // An empty sender and "Vector__XXX" both select the "(none)" item, whose data is an empty
    // string.
    const bool noSender = m_original.sender.empty() || m_original.sender == "Vector__XXX";
    // A sender that is not among the given nodes is still added as an item, so opening and saving
    // the dialog keeps it.
    if (!noSender && m_sender->findData(QString::fromStdString(m_original.sender)) < 0)
        m_sender->addItem(QString::fromStdString(m_original.sender), QString::fromStdString(m_original.sender));
    // findData finds the sender here even when it was not a node, because the line above added it.
    m_sender->setCurrentIndex(noSender ? 0 : m_sender->findData(QString::fromStdString(m_original.sender)));
    m_cycleTime = new QSpinBox(this);
    m_cycleTime->setRange(0, 3600000);
    m_cycleTime->setSuffix(DbcEditText::tr(" ms"));
    m_cycleTime->setSpecialValueText(DbcEditText::tr("none"));
    m_cycleTime->setValue(int(m_original.cycleTime));
    m_comment = new QPlainTextEdit(QString::fromStdString(m_original.comment), this);
    m_comment->setMaximumHeight(4 * fontMetrics().height());
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("DbcMessageStatus"));
    m_status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(DbcEditText::tr("Name:"), m_name);
    form->addRow(DbcEditText::tr("Identifier:"), m_identifier);
    form->addRow(QString(), m_extended);
    form->addRow(DbcEditText::tr("Length:"), m_length);
    form->addRow(DbcEditText::tr("Sender:"), m_sender);
    form->addRow(DbcEditText::tr("Cycle time:"), m_cycleTime);
    form->addRow(DbcEditText::tr("Comment:"), m_comment);
    LayOutSavingDialog(*this, form, m_status, [this] { return Save(); });
}

QString DbcMessageDialog::Status() const
{
    return m_status->text();
}

std::optional<dbc::DbcMessage> DbcMessageDialog::Entered(QString& why) const
{
    dbc::DbcMessage message = m_original;
    message.name = m_name->text().trimmed().toStdString();
    QString identifier = m_identifier->text().trimmed();
    // An "0x" prefix, in either case, is dropped, so "0x1A" and "1A" give the same identifier.
    if (identifier.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        identifier = identifier.mid(2);
    bool ok = false;
    const uint32_t id = identifier.toUInt(&ok, 16);
    // A number with the top bit set would clash with the extended flag, so "80000000" is refused
    // like text that is not hexadecimal; only the checkbox sets that bit.
    if (!ok || (id & ExtendedFlag) != 0) {
        why = DbcEditText::tr("Identifier: '%1' is no hexadecimal identifier").arg(m_identifier->text());
        return std::nullopt;
    }
    message.id = id | (m_extended->isChecked() ? ExtendedFlag : 0);
    // The spin box keeps the length within 0 to 64 bytes.
    message.size = uint64_t(m_length->value());
    message.sender = m_sender->currentData().toString().toStdString();
    if (message.sender.empty() && m_original.sender == "Vector__XXX")
        message.sender = m_original.sender;  // no sender, spelt as the file spelt it
    // A cycle time of 0 is what the spin box shows as "none".
    message.cycleTime = uint32_t(m_cycleTime->value());
    message.comment = m_comment->toPlainText().toStdString();
    return message;
}

bool DbcMessageDialog::Save()
{
    // Save gives back what ApplyEntered returns for the entered message, or for the reason Entered
    // left in `why`.
    QString why;
    const std::optional<dbc::DbcMessage> message = Entered(why);
    return ApplyEntered(message, why, m_apply, *m_status);
}

} // namespace canrx
