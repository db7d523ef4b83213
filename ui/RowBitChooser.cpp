/*
 * Lets the user pick the bits of a signal on a grid of one message's data bytes and returns the
 * pick as a BitRange. The grid reports a press and drag through OnMarked, which stores the bit
 * pressed on and the bit reached. Chosen turns that pair into a start bit and length with
 * dbc::SpanBetween, in the byte order selected in the combo box. SetFile loads the file's message
 * for the key, and Show redraws the grid from that message, the proposed signal and the
 * changed-bit mask, naming under the grid what the loaded message refuses. onChanged fires after a
 * new mark or a change of byte order.
 */
#include "ui/RowBitChooser.h"

#include "symbols/DbcBitGrid.h"
#include "symbols/DbcEditor.h"
#include "symbols/FoundSignalModel.h"
#include "ui/DbcBitGridView.h"
#include "ui/TextContexts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

RowBitChooser::RowBitChooser(uint32_t messageKey, unsigned dataBytes, const DataBitMask& changed,
                             std::optional<BitRange> initial, QWidget* parent)
    : QWidget(parent), m_messageKey(messageKey), m_dataBytes(std::min<unsigned>(dataBytes, 64)), m_changed(changed)
{
    setObjectName(QStringLiteral("RowBitChooser"));
    // The initial span is held as first and last bit: start 8 with length 4 gives bits 8 to 11. A
    // zero length leaves nothing marked.
    if (initial && initial->length > 0)
        m_marked = std::pair(unsigned(initial->startBit), unsigned(initial->startBit) + initial->length - 1u);
    m_byteOrder = new QComboBox(this);
    // The signal editor's texts: the same choice reads the same in both dialogs.
    m_byteOrder->addItems({DbcEditText::tr("Intel (little-endian)"), DbcEditText::tr("Motorola (big-endian)")});
    m_grid = new DbcBitGridView(this);
    m_grid->onMarked = [this](unsigned from, unsigned to) { OnMarked(from, to); };
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("RowBitProblem"));
    m_problem->setWordWrap(true);

    auto* order = new QFormLayout;
    order->addRow(DbcEditText::tr("Byte order:"), m_byteOrder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(order);
    layout->addWidget(new QLabel(DbcEditText::tr("Bits (byte by row, bit 7 to 0):"), this));
    layout->addWidget(m_grid->InScrollArea(this), 1);
    layout->addWidget(m_problem);
    connect(m_byteOrder, &QComboBox::currentIndexChanged, this, [this] {
        if (onChanged)
            onChanged();
    });
    // The grid is drawn once with no signal, showing the row's bytes and the changed ticks before
    // SetFile or Show is called.
    Show(std::nullopt);
}

RowBitChooser::~RowBitChooser() = default;

std::optional<BitRange> RowBitChooser::Chosen() const
{
    if (!m_marked)
        return std::nullopt;
    // Index 1 is the Motorola entry added in the constructor; the marked pair is read in that
    // order's walk.
    const bool motorola = m_byteOrder->currentIndex() == 1;
    const dbc::BitSpan span = dbc::SpanBetween(m_marked->first, m_marked->second, motorola);
    BitRange range;
    range.messageKey = m_messageKey;
    range.startBit = uint16_t(span.startBit);
    // A longer drag keeps its first 64 bits in the byte order's walk, as a signal holds no more.
    range.length = uint8_t(std::min<uint64_t>(span.length, 64));
    range.motorola = motorola;
    return range;
}

void RowBitChooser::SetFile(const std::filesystem::path& file)
{
    m_fileMessage.reset();
    m_fileProblem.clear();
    // A file that cannot be loaded sets the problem text. A file that loads but lacks the key
    // leaves m_fileMessage empty, so no file signals show as taken.
    dbc::DbcDocument document = dbc::DbcDocument::FromModel({});
    if (Result loaded = LoadDbcFile(file, document); !loaded)
        m_fileProblem = QString::fromStdString(loaded.Message());
    else if (const dbc::DbcMessage* message = document.FindMessage(m_messageKey))
        m_fileMessage = std::make_unique<dbc::DbcMessage>(*message);
}

void RowBitChooser::Show(const std::optional<FoundSignal>& signal)
{
    // Without a loaded message a default DbcMessage is drawn, so only the edited signal shows as
    // taken.
    dbc::DbcMessage shown = m_fileMessage ? *m_fileMessage : dbc::DbcMessage{};
    shown.size = m_dataBytes;  // the grid shows the row's bytes, whatever the file says
    dbc::DbcSignal edited;
    if (signal)
        edited = DbcSignalOf(*signal);
    std::vector<dbc::GridBit> bits = dbc::MessageBitGrid(shown, edited, std::nullopt);
    // The mask holds one bit per data bit, byte by byte with the lowest bit first: grid bit 13
    // reads bit 5 of byte 1.
    for (std::size_t bit = 0; bit < bits.size(); ++bit)
        bits[bit].changed = (m_changed[bit / 8] >> (bit % 8)) & 1;
    m_grid->SetBits(std::move(bits));
    // A load failure is shown first; the signal is checked against the file's message only when no
    // load failure was recorded.
    QString problem = m_fileProblem;
    // A message the file lacks is made to fit the signal, so only one it has can refuse it.
    if (problem.isEmpty() && signal && m_fileMessage)
        problem = QString::fromStdString(dbc::SignalProblem(*m_fileMessage, edited, std::nullopt));
    m_problem->setText(problem);
}

QString RowBitChooser::Problem() const
{
    return m_problem->text();
}

void RowBitChooser::OnMarked(unsigned from, unsigned to)
{
    // The pair keeps the order of press and reach: a drag from bit 12 back to bit 4 is stored as
    // (12, 4) and passed to SpanBetween that way.
    m_marked = std::pair(from, to);
    if (onChanged)
        onChanged();
}

} // namespace canrx
