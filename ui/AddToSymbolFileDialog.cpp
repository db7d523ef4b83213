/*
 * Turns a found bit range into a DBC signal through a form. The constructor lists the folder's DBC
 * files and fills the edits from the FoundSignal. Save parses the edits back, calls
 * AddFoundSignal, and reports either a refusal in the status label or success through onSaved. The
 * row constructor builds the same form, then adds a RowBitChooser: its choices flow through
 * OnBitsChosen into m_signal's bit layout and the range edits. ShowChoice keeps the Save button
 * and the grid in step with that choice. Only the row constructor sets m_chooser, so ShowChoice is
 * reached only there, and Save checks the chooser only when one exists.
 */
#include "ui/AddToSymbolFileDialog.h"

#include "analysis/ChangedBits.h"
#include "symbols/SymbolRecords.h"
#include "ui/DbcEditEntries.h"
#include "ui/RowBitChooser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

namespace {

struct AddText {
    Q_DECLARE_TR_FUNCTIONS(AddToSymbolFileDialog)
};

// Compares the extension case-insensitively, so "Car.DBC" counts while "car.dbc.bak" does not; the
// unsigned char cast keeps tolower defined for bytes above 127.
bool IsDbcName(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".dbc";
}

// Drops the extended flag and pads to the identifier's usual width: a standard identifier 0x12
// gives "012", an extended 0x18FF00 gives "0018FF00".
QString IdentifierText(uint32_t key)
{
    const bool extended = (key & ExtendedKeyFlag) != 0;
    return QStringLiteral("%1").arg(key & IdentifierMask, extended ? 8 : 3, 16, QLatin1Char('0')).toUpper();
}

// Seventeen significant digits let a double survive the trip through the edit and back through
// Save's C-locale parse, while 'g' keeps 0.5 as "0.5".
QString NumberText(double value)
{
    return QString::number(value, 'g', 17);
}

std::optional<std::pair<double, double>> ObservedOf(const RowBits& row, const std::optional<BitRange>& range)
{
    return range && row.observed ? row.observed(*range) : std::nullopt;
}

// DBC bit notation: start bit 7, length 16, Motorola order, signed gives "7|16@0-".
QString BitsText(const FoundSignal& signal)
{
    return QString::fromStdString(std::to_string(signal.startBit) + "|" + std::to_string(signal.length)
                                  + (signal.motorola ? "@0" : "@1") + (signal.isSigned ? "-" : "+"));
}

} // namespace

AddToSymbolFileDialog::AddToSymbolFileDialog(std::filesystem::path folder, const std::string& preferredFile,
                                             uint32_t messageKey, FoundSignal signal, QWidget* parent)
    : QDialog(parent), m_folder(std::move(folder)), m_messageKey(messageKey), m_signal(std::move(signal))
{
    setObjectName(QStringLiteral("AddToSymbolFileDialog"));
    setWindowTitle(AddText::tr("Add to Symbol File"));

    m_file = new QComboBox(this);
    m_file->setEditable(true);
    std::vector<std::string> files;
    // With the error_code overloads an unreadable folder yields no files instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ignored))
        if (entry.is_regular_file(ignored) && IsDbcName(entry.path()))
            files.push_back(entry.path().filename().string());
    // Sorting first and rotating only the preferred name to the front keeps the rest in order:
    // {a.dbc, b.dbc, c.dbc} with c.dbc preferred becomes {c.dbc, a.dbc, b.dbc}. The match is
    // exact, case included.
    std::sort(files.begin(), files.end());
    const auto preferred = std::find(files.begin(), files.end(), preferredFile);
    if (preferred != files.end())
        std::rotate(files.begin(), preferred, preferred + 1);
    for (const auto& file : files)
        m_file->addItem(QString::fromStdString(file));
    if (files.empty())
        m_file->setEditText(QStringLiteral("Found.dbc"));

    m_name = new QLineEdit(QString::fromStdString(m_signal.name), this);
    m_messageName = new QLineEdit(QStringLiteral("Found_%1").arg(IdentifierText(m_messageKey)), this);
    m_messageName->setToolTip(AddText::tr("The name of the message when the file has none of this identifier"));
    const auto number = [this](double value) { return new QLineEdit(NumberText(value), this); };
    m_factor = number(m_signal.factor);
    m_offset = number(m_signal.offset);
    m_minimum = number(m_signal.minimum);
    m_maximum = number(m_signal.maximum);
    m_unit = new QLineEdit(QString::fromStdString(m_signal.unit), this);
    m_bits = new QLabel(BitsText(m_signal), this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("AddToSymbolFileStatus"));
    m_status->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(AddText::tr("File:"), m_file);
    form->addRow(AddText::tr("Identifier:"), new QLabel(IdentifierText(m_messageKey), this));
    form->addRow(AddText::tr("Message:"), m_messageName);
    form->addRow(AddText::tr("Bits:"), m_bits);
    form->addRow(AddText::tr("Signal name:"), m_name);
    form->addRow(AddText::tr("Factor:"), m_factor);
    form->addRow(AddText::tr("Offset:"), m_offset);
    form->addRow(AddText::tr("Minimum:"), m_minimum);
    form->addRow(AddText::tr("Maximum:"), m_maximum);
    form->addRow(AddText::tr("Unit:"), m_unit);
    // The Save button is kept so ShowChoice can hold it disabled until bits are chosen.
    m_save = LayOutSavingDialog(*this, form, m_status, [this] { return Save(); })->button(QDialogButtonBox::Save);
}

// The delegated constructor builds the form from the row's initial span, or a default BitRange
// when there is none; it reads row before row is moved into m_row below.
AddToSymbolFileDialog::AddToSymbolFileDialog(std::filesystem::path folder, const std::string& preferredFile,
                                             uint32_t messageKey, RowBits row, QWidget* parent)
    : AddToSymbolFileDialog(std::move(folder), preferredFile, messageKey,
                            ObservedFoundSignal(row.initial.value_or(BitRange{}), ObservedOf(row, row.initial)),
                            parent)
{
    m_row = std::move(row);
    m_chooser = new RowBitChooser(messageKey, m_row.dataBytes, m_row.changed, m_row.initial, this);
    m_chooser->onChanged = [this] { OnBitsChosen(); };
    // Under the entries, above the reason a save was refused for.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, m_chooser, 1);
    const auto readFile = [this] {
        const std::string fileName = ChosenFileName();
        m_chooser->SetFile(fileName.empty() ? std::filesystem::path() : m_folder / fileName);
        ShowChoice();
    };
    connect(m_file, &QComboBox::currentTextChanged, this, readFile);
    connect(m_name, &QLineEdit::textChanged, this, [this] { ShowChoice(); });
    // Run once by hand, since the combo box was filled before this connection existed.
    readFile();
}

// Takes only the bit layout and the observed minimum and maximum from the new span; name, factor,
// offset and unit stay as entered. The range goes into the edits, not m_signal, so Save reads it
// like any entry.
void AddToSymbolFileDialog::OnBitsChosen()
{
    const std::optional<BitRange> range = m_chooser->Chosen();
    if (range) {
        const FoundSignal seen = ObservedFoundSignal(*range, ObservedOf(m_row, range));
        m_signal.startBit = seen.startBit;
        m_signal.length = seen.length;
        m_signal.motorola = seen.motorola;
        m_signal.isSigned = seen.isSigned;
        m_minimum->setText(NumberText(seen.minimum));
        m_maximum->setText(NumberText(seen.maximum));
    }
    ShowChoice();
}

// Gives the grid the signal as it would be saved, with the trimmed name Save uses, or nothing
// while no span is chosen.
void AddToSymbolFileDialog::ShowChoice()
{
    const bool chosen = m_chooser->Chosen().has_value();
    m_save->setEnabled(chosen);
    m_bits->setText(chosen ? BitsText(m_signal) : AddText::tr("Choose them on the grid below."));
    std::optional<FoundSignal> shown;
    if (chosen) {
        shown = m_signal;
        shown->name = m_name->text().trimmed().toStdString();
    }
    m_chooser->Show(shown);
}

// "Car" becomes "Car.dbc", "Car.DBC" stays, "Car.txt" becomes "Car.txt.dbc"; an empty entry stays
// empty so Save can refuse it.
std::string AddToSymbolFileDialog::ChosenFileName() const
{
    std::string fileName = m_file->currentText().trimmed().toStdString();
    if (!fileName.empty() && !IsDbcName(fileName))
        fileName += ".dbc";
    return fileName;
}

QString AddToSymbolFileDialog::Status() const
{
    return m_status->text();
}

// Checks run in order and the first failure's reason is shown: chosen bits, the four numbers, the
// file name, then the file's own refusal. The signal is built on a copy, so a refused save leaves
// m_signal untouched.
bool AddToSymbolFileDialog::Save()
{
    const auto refuse = [this](const QString& why) {
        m_status->setText(why);
        return false;
    };
    if (m_chooser && !m_chooser->Chosen())
        return refuse(AddText::tr("Choose the signal's bits on the grid."));
    FoundSignal signal = m_signal;
    signal.name = m_name->text().trimmed().toStdString();
    signal.unit = m_unit->text().toStdString();
    const std::pair<QLineEdit*, double*> numbers[] = {
        {m_factor, &signal.factor}, {m_offset, &signal.offset}, {m_minimum, &signal.minimum}, {m_maximum, &signal.maximum}};
    for (const auto& [edit, value] : numbers) {
        bool ok = false;
        *value = QLocale::c().toDouble(edit->text().trimmed(), &ok);
        if (!ok)
            return refuse(AddText::tr("'%1' is no number").arg(edit->text()));
    }
    const std::string fileName = ChosenFileName();
    if (fileName.empty())
        return refuse(AddText::tr("Name the DBC file the signal goes to."));
    const Result added = AddFoundSignal(m_folder / fileName, m_messageKey, m_messageName->text().trimmed().toStdString(), signal);
    if (!added)
        return refuse(QString::fromStdString(added.Message()));
    // Cleared so that a reason left from an earlier refusal does not outlive a successful save.
    m_status->clear();
    if (onSaved)
        onSaved(fileName);
    return true;
}

} // namespace canrx
