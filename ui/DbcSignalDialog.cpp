/*
 * Builds the signal form from a copy of the signal and of its message, converting between the
 * stored value type, sign and multiplexing fields and the indices of the combo boxes. Every change
 * to an entry runs OnEntriesChanged, which rebuilds the signal from the entries, shows what
 * dbc::SignalProblem finds wrong with it in the message and redraws the bit grid from
 * dbc::MessageBitGrid. Marking bits on the grid sets the start bit and length through
 * dbc::SpanBetween. Save runs Entered and hands the signal, or the reason it could not be built,
 * to ApplyEntered. Combo indices are cast straight to ValueKind and Role, so the item lists must
 * keep the order of those enums.
 */
#include "ui/DbcSignalDialog.h"

#include "symbols/DbcBitGrid.h"
#include "symbols/DbcEditor.h"
#include "ui/DbcBitGridView.h"
#include "ui/DbcEditEntries.h"
#include "ui/TextContexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace canrx {

namespace {

using Kind = DbcSignalDialog::ValueKind;
using Role = DbcSignalDialog::Role;

// Stored value type 1 is a float and 2 a double; anything else is an integer whose sign flag picks
// Signed or Unsigned. The result is the value-type combo's index.
Kind KindOf(const dbc::DbcSignal& signal)
{
    if (signal.valueType == 1)
        return Kind::Float;
    if (signal.valueType == 2)
        return Kind::Double;
    return signal.isSigned ? Kind::Signed : Kind::Unsigned;
}

// RoleOf and MuxOf map one to one; the returns after the switches give None for a value outside
// the enums.
Role RoleOf(dbc::MuxRole mux)
{
    switch (mux) {
    case dbc::MuxRole::None: return Role::None;
    case dbc::MuxRole::Multiplexor: return Role::Multiplexor;
    case dbc::MuxRole::Multiplexed: return Role::Multiplexed;
    case dbc::MuxRole::MultiplexedMultiplexor: return Role::MultiplexedMultiplexor;
    }
    return Role::None;
}

dbc::MuxRole MuxOf(Role role)
{
    switch (role) {
    case Role::None: return dbc::MuxRole::None;
    case Role::Multiplexor: return dbc::MuxRole::Multiplexor;
    case Role::Multiplexed: return dbc::MuxRole::Multiplexed;
    case Role::MultiplexedMultiplexor: return dbc::MuxRole::MultiplexedMultiplexor;
    }
    return dbc::MuxRole::None;
}

// One line per value text, number first, such as "0 Off" then "1 On", the form ParseValueTexts
// reads back.
QString ValueTextsOf(const dbc::DbcSignal& signal)
{
    QStringList lines;
    for (const auto& [value, text] : signal.values)
        lines << QStringLiteral("%1 %2").arg(value).arg(QString::fromStdString(text));
    return lines.join(QLatin1Char('\n'));
}

// "0 Off" per line: a whole number, then the text.
bool ParseValueTexts(const QString& entry, std::vector<std::pair<int64_t, std::string>>& values, QString& why)
{
    // Blank lines are skipped but still counted, so an error names the line as the user sees it,
    // counting from 1. "3 Fault now" gives 3 and "Fault now", "5" alone gives 5 with an empty
    // text, and "x Off" is refused. Values are appended, so the caller clears the list first.
    const QStringList lines = entry.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString number = blank < 0 ? line : line.left(blank);
        bool ok = false;
        // Read in base 10 and signed, so "-1 Error" is accepted.
        const qlonglong value = number.toLongLong(&ok);
        if (!ok) {
            why = DbcEditText::tr("Value texts, line %1: '%2' does not begin with a whole number").arg(i + 1).arg(line);
            return false;
        }
        values.emplace_back(value, blank < 0 ? std::string() : line.mid(blank).trimmed().toStdString());
    }
    return true;
}

std::vector<std::string> NamesOf(const QString& entry)
{
    std::vector<std::string> names;
    // Commas, whitespace or both separate names and empty parts are dropped, so "A, B,,C" gives A,
    // B and C.
    for (const QString& name : entry.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
        names.push_back(name.toStdString());
    return names;
}

} // namespace

DbcSignalDialog::DbcSignalDialog(dbc::DbcMessage message, std::optional<std::size_t> replacing, dbc::DbcSignal signal,
                                 std::vector<std::string> nodes, Apply apply, QWidget* parent)
    : QDialog(parent), m_message(std::move(message)), m_replacing(replacing), m_original(std::move(signal)),
      m_nodes(std::move(nodes)), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("DbcSignalDialog"));
    setWindowTitle(replacing ? DbcEditText::tr("Signal of %1").arg(QString::fromStdString(m_message.name))
                             : DbcEditText::tr("New Signal of %1").arg(QString::fromStdString(m_message.name)));
    const dbc::DbcSignal& s = m_original;
    const auto line = [this](const QString& text) { return new QLineEdit(text, this); };
    m_name = line(QString::fromStdString(s.name));
    m_startBit = new QSpinBox(this);
    // 0 to 511 covers every bit of the longest data, 64 bytes of 8 bits.
    m_startBit->setRange(0, 511);
    m_startBit->setValue(int(s.startBit));
    m_length = new QSpinBox(this);
    m_length->setRange(1, 64);
    // The spin box starts at 1, so a stored length of 0 shows, and is saved, as 1.
    m_length->setValue(int(std::max<uint64_t>(1, s.length)));
    m_byteOrder = new QComboBox(this);
    m_byteOrder->addItems({DbcEditText::tr("Intel (little-endian)"), DbcEditText::tr("Motorola (big-endian)")});
    // Index 1 is Motorola, the same reading Entered and OnMarked use.
    m_byteOrder->setCurrentIndex(s.motorola ? 1 : 0);
    m_valueKind = new QComboBox(this);
    m_valueKind->addItems({DbcEditText::tr("Unsigned"), DbcEditText::tr("Signed"), DbcEditText::tr("Float (32 bits)"),
                           DbcEditText::tr("Double (64 bits)")});
    m_valueKind->setCurrentIndex(int(KindOf(s)));
    m_factor = line(DbcNumberText(s.factor));
    m_offset = line(DbcNumberText(s.offset));
    m_minimum = line(DbcNumberText(s.minimum));
    m_maximum = line(DbcNumberText(s.maximum));
    m_unit = line(QString::fromStdString(s.unit));
    m_values = new QPlainTextEdit(ValueTextsOf(s), this);
    m_values->setPlaceholderText(DbcEditText::tr("One per line: value, then text (0 Off)"));
    m_values->setMaximumHeight(5 * fontMetrics().height());
    QStringList receivers;
    for (const std::string& receiver : s.receivers)
        receivers << QString::fromStdString(receiver);
    m_receivers = line(receivers.join(QStringLiteral(", ")));
    m_receivers->setPlaceholderText(DbcEditText::tr("Nodes of the file, separated by commas"));
    m_comment = new QPlainTextEdit(QString::fromStdString(s.comment), this);
    m_comment->setMaximumHeight(4 * fontMetrics().height());
    m_role = new QComboBox(this);
    m_role->addItems({DbcEditText::tr("None"), DbcEditText::tr("Multiplexor"), DbcEditText::tr("Multiplexed by value"),
                      DbcEditText::tr("Multiplexed and multiplexor")});
    m_role->setCurrentIndex(int(RoleOf(s.mux)));
    m_muxValue = line(QString::number(s.muxValue));
    m_extendedMux = new QLabel(this);
    // Extended multiplexing is only shown as text, with a range whose ends are equal written once,
    // as in "3, 5-7".
    if (!s.muxRanges.empty()) {
        QStringList ranges;
        for (const auto& [low, high] : s.muxRanges)
            ranges << (low == high ? QString::number(low) : QStringLiteral("%1-%2").arg(low).arg(high));
        m_extendedMux->setText(DbcEditText::tr("Present while %1 is %2; kept while the role and value stay.")
                                   .arg(QString::fromStdString(s.muxSwitch), ranges.join(QStringLiteral(", "))));
    }
    m_extendedMux->setVisible(!s.muxRanges.empty());
    m_grid = new DbcBitGridView(this);
    m_grid->onMarked = [this](unsigned from, unsigned to) { OnMarked(from, to); };
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("DbcSignalStatus"));
    m_status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(DbcEditText::tr("Name:"), m_name);
    form->addRow(DbcEditText::tr("Start bit:"), m_startBit);
    form->addRow(DbcEditText::tr("Length:"), m_length);
    form->addRow(DbcEditText::tr("Byte order:"), m_byteOrder);
    form->addRow(DbcEditText::tr("Value type:"), m_valueKind);
    form->addRow(DbcEditText::tr("Factor:"), m_factor);
    form->addRow(DbcEditText::tr("Offset:"), m_offset);
    form->addRow(DbcEditText::tr("Minimum:"), m_minimum);
    form->addRow(DbcEditText::tr("Maximum:"), m_maximum);
    form->addRow(DbcEditText::tr("Unit:"), m_unit);
    form->addRow(DbcEditText::tr("Value texts:"), m_values);
    form->addRow(DbcEditText::tr("Receivers:"), m_receivers);
    form->addRow(DbcEditText::tr("Comment:"), m_comment);
    form->addRow(DbcEditText::tr("Multiplexing:"), m_role);
    form->addRow(DbcEditText::tr("Multiplexor value:"), m_muxValue);
    form->addRow(QString(), m_extendedMux);
    auto* gridColumn = new QVBoxLayout;
    gridColumn->addWidget(new QLabel(DbcEditText::tr("Bits (byte by row, bit 7 to 0):"), this));
    gridColumn->addWidget(m_grid->InScrollArea(this), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(gridColumn);
    LayOutSavingDialog(*this, columns, m_status, [this] { return Save(); });

    // The connections come after the entries are filled, so filling them runs no checks; the call
    // at the end runs the first one.
    for (QSpinBox* spin : {m_startBit, m_length})
        connect(spin, &QSpinBox::valueChanged, this, [this] { OnEntriesChanged(); });
    // A float has 32 bits and a double 64: choosing one sets the length.
    connect(m_valueKind, &QComboBox::currentIndexChanged, this, [this](int kind) {
        // Setting the length emits its own change, so the check runs before the one connected
        // below for the value type.
        if (Kind(kind) == Kind::Float || Kind(kind) == Kind::Double)
            m_length->setValue(Kind(kind) == Kind::Float ? 32 : 64);
    });
    for (QComboBox* choice : {m_byteOrder, m_valueKind, m_role})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { OnEntriesChanged(); });
    for (QLineEdit* edit : {m_name, m_muxValue, m_factor, m_offset, m_minimum, m_maximum, m_receivers})
        connect(edit, &QLineEdit::textChanged, this, [this] { OnEntriesChanged(); });
    connect(m_values, &QPlainTextEdit::textChanged, this, [this] { OnEntriesChanged(); });
    OnEntriesChanged();
}

QString DbcSignalDialog::Status() const
{
    return m_status->text();
}

std::optional<dbc::DbcSignal> DbcSignalDialog::Entered(QString& why) const
{
    // Starting from the original keeps the fields the form does not show, such as the extended
    // multiplexing switch and ranges.
    dbc::DbcSignal signal = m_original;
    signal.name = m_name->text().trimmed().toStdString();
    signal.startBit = uint64_t(m_startBit->value());
    signal.length = uint64_t(m_length->value());
    signal.motorola = m_byteOrder->currentIndex() == 1;
    const auto kind = Kind(m_valueKind->currentIndex());
    // 1 for a float, 2 for a double, 0 for an integer.
    signal.valueType = kind == Kind::Float ? 1 : kind == Kind::Double ? 2 : 0;
    // A float is written signed, as the tools that write floats do.
    signal.isSigned = kind != Kind::Unsigned;
    // The four numbers are read in this order, and the first entry that DbcNumberEntry refuses
    // ends the reading with its reason.
    const std::pair<QLineEdit*, double*> numbers[] = {{m_factor, &signal.factor},
                                                      {m_offset, &signal.offset},
                                                      {m_minimum, &signal.minimum},
                                                      {m_maximum, &signal.maximum}};
    const QString labels[] = {DbcEditText::tr("Factor"), DbcEditText::tr("Offset"), DbcEditText::tr("Minimum"),
                              DbcEditText::tr("Maximum")};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<double> value = DbcNumberEntry(*numbers[i].first, labels[i], why);
        if (!value)
            return std::nullopt;
        *numbers[i].second = *value;
    }
    signal.unit = m_unit->text().toStdString();
    // Cleared because ParseValueTexts appends to the list it is given.
    signal.values.clear();
    if (!ParseValueTexts(m_values->toPlainText(), signal.values, why))
        return std::nullopt;
    signal.receivers = NamesOf(m_receivers->text());
    // Receivers are checked against the file's nodes only when they changed, so a receiver the
    // file already had but that is no node survives an edit elsewhere.
    if (signal.receivers != m_original.receivers && !KnownNodes(signal.receivers, m_nodes, why))
        return std::nullopt;
    signal.comment = m_comment->toPlainText().toStdString();
    signal.mux = MuxOf(Role(m_role->currentIndex()));
    // Roles without a multiplexor value store 0; for the others the entry must be a whole number
    // that toULongLong accepts, so a negative value is refused.
    signal.muxValue = 0;
    if (signal.mux == dbc::MuxRole::Multiplexed || signal.mux == dbc::MuxRole::MultiplexedMultiplexor) {
        bool ok = false;
        signal.muxValue = m_muxValue->text().trimmed().toULongLong(&ok);
        if (!ok) {
            why = DbcEditText::tr("Multiplexor value: '%1' is no whole number").arg(m_muxValue->text());
            return std::nullopt;
        }
    }
    // Extended multiplexing the dialog does not show holds only while what it shows stays.
    if (signal.mux != m_original.mux || signal.muxValue != m_original.muxValue) {
        signal.muxSwitch.clear();
        signal.muxRanges.clear();
    }
    return signal;
}

void DbcSignalDialog::OnEntriesChanged()
{
    // The multiplexor value is editable only for the roles that use it; for the others the entry
    // is ignored.
    const Role role = Role(m_role->currentIndex());
    m_muxValue->setEnabled(role == Role::Multiplexed || role == Role::MultiplexedMultiplexor);
    QString why;
    std::optional<dbc::DbcSignal> signal = Entered(why);
    if (!signal) {
        // The grid still shows the bits; only an entry the grid does not need is wrong.
        signal = m_original;
        // Only the bit entries are taken over, so the grid follows them even while, for example,
        // the factor cannot be read; the status then shows that entry's reason.
        signal->startBit = uint64_t(m_startBit->value());
        signal->length = uint64_t(m_length->value());
        signal->motorola = m_byteOrder->currentIndex() == 1;
    } else {
        // With every entry readable, the status shows what SignalProblem finds for the signal in
        // the message, given the place of the signal it replaces, if any.
        why = QString::fromStdString(dbc::SignalProblem(m_message, *signal, m_replacing));
    }
    // The grid is drawn from the message and the entered signal, with the same place of the
    // replaced signal.
    m_grid->SetBits(dbc::MessageBitGrid(m_message, *signal, m_replacing));
    m_status->setText(why);
}

void DbcSignalDialog::OnMarked(unsigned from, unsigned to)
{
    // SpanBetween turns the two marked bits into a start bit and length for the chosen byte order.
    // The blockers keep each spin box from running the check with only half of the change; the
    // single call below checks both values together.
    const dbc::BitSpan span = dbc::SpanBetween(from, to, m_byteOrder->currentIndex() == 1);
    const QSignalBlocker blockStart(m_startBit);
    const QSignalBlocker blockLength(m_length);
    m_startBit->setValue(int(span.startBit));
    m_length->setValue(int(span.length));
    OnEntriesChanged();
}

bool DbcSignalDialog::Save()
{
    // Save gives back what ApplyEntered returns for the entered signal, or for the reason Entered
    // left in `why`.
    QString why;
    const std::optional<dbc::DbcSignal> signal = Entered(why);
    return ApplyEntered(signal, why, m_apply, *m_status);
}

} // namespace canrx
