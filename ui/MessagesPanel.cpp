/*
 * Builds the Messages panel: protocol, address-pair and declared-pair controls above a table that
 * shows a MessageListModel over the panel's own MessageLog. Refresh lets the log follow the store,
 * in time slices for a paged store. It adds new pairs to the pair combo and keeps the list at its
 * end while the user is not holding it. Changing the declared pairs, the symbols or the store
 * resets log and model so the recording is read again, while the filter combos only refilter the
 * model. Selecting rows hands the sorted, distinct telegram numbers of their frames to
 * onSelectFrames and notes when those telegrams were dropped.
 */
#include "MessagesPanel.h"

#include "platform/SettingsStore.h"
#include "store/CellText.h"
#include "store/TelegramStore.h"
#include "ui/DeclaredPairList.h"
#include "ui/MessageDelegate.h"
#include "ui/MessagesViewKeys.h"
#include "ui/RecordingReader.h"
#include "ui/TelegramListModel.h"
#include "ui/TextContexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace canrx {

namespace {

// The order of the protocol combo after its All entry; each item's data is the protocol's int
// value, -1 standing for all.
constexpr TransportProtocol Protocols[] = {TransportProtocol::IsoTp, TransportProtocol::Uds, TransportProtocol::Obd,
                                           TransportProtocol::J1939};

} // namespace

MessagesPanel::MessagesPanel(SettingsStore& settings, std::string section, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_section(std::move(section)), m_model(m_log, this)
{
    setObjectName(QStringLiteral("MessagesPanel"));
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("protocol"));
    m_protocol->addItem(MessagesText::tr("All protocols"), -1);
    for (const TransportProtocol protocol : Protocols)
        m_protocol->addItem(QString::fromUtf8(ProtocolName(protocol)), int(protocol));
    m_pair = new QComboBox(this);
    m_pair->setObjectName(QStringLiteral("pair"));
    // The All entry's data is an empty string, which the filter reads as every pair.
    m_pair->addItem(MessagesText::tr("All address pairs"), QString());
    m_pair->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_declared = new QLineEdit(this);
    m_declared->setObjectName(QStringLiteral("declaredPairs"));
    m_declared->setPlaceholderText(MessagesText::tr("e.g. 7E0:7E8 6F1:6F2x"));
    m_declared->setToolTip(MessagesText::tr(
        "ISO-TP pairs besides the usual diagnostic identifiers: sender:answerer in hex, separated by spaces;\n"
        "eight digits or above 7FF are extended identifiers, an x at the end means an address byte before the data"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pairsError"));
    m_error->setStyleSheet(QStringLiteral("color: #FF0000"));
    m_error->setWordWrap(true);  // the German cause is longer than a narrow dock
    m_error->hide();
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("selectionNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    m_reading = new QLabel(this);
    m_reading->setObjectName(QStringLiteral("readingNote"));
    m_reading->hide();

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("MessageList"));
    m_table->setModel(&m_model);
    m_table->setItemDelegate(new MessageDelegate(m_model, m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height taken from the font spares the view from measuring each row.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Widths from the widest text each column usually holds, never from the rows: a
    // column sized to its contents would read every row.
    const QFontMetrics metrics = m_table->fontMetrics();
    const std::pair<int, const char*> widths[] = {
        {MessageListModel::ChannelColumn, "Channel"},
        {MessageListModel::ProtocolColumn, "OBD-II__"},
        {MessageListModel::AddressColumn, "18DA00F1 -> 18DAF100"},
        {MessageListModel::NameColumn, "ReadDataByIdentifier_"},
        {MessageListModel::LengthColumn, "Length__"},
        {MessageListModel::PayloadColumn, "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    // Each sample's width plus 12 pixels of margin; the Time column is fitted apart because its
    // text follows the store's locale.
    for (const auto& [column, sample] : widths)
        m_table->setColumnWidth(column, metrics.horizontalAdvance(QString::fromLatin1(sample)) + 12);
    FitTimeColumn();

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    auto* protocolLabel = new QLabel(MessagesText::tr("&Protocol:"), this);
    protocolLabel->setBuddy(m_protocol);
    auto* pairLabel = new QLabel(MessagesText::tr("&Address pair:"), this);
    pairLabel->setBuddy(m_pair);
    auto* declaredLabel = new QLabel(MessagesText::tr("&Declared pairs:"), this);
    declaredLabel->setBuddy(m_declared);
    bar->addWidget(protocolLabel);
    bar->addWidget(m_protocol);
    bar->addSpacing(8);
    bar->addWidget(pairLabel);
    bar->addWidget(m_pair);
    bar->addSpacing(8);
    bar->addWidget(declaredLabel);
    bar->addWidget(m_declared, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(bar);
    layout->addWidget(m_error);
    layout->addWidget(m_note);
    layout->addWidget(m_reading);
    layout->addWidget(m_table, 1);

    // Both combos rebuild the whole filter from their current data, so either change yields the
    // full filter.
    connect(m_protocol, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    connect(m_pair, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    // editingFinished fires on Return or when the field loses focus, not on each key.
    connect(m_declared, &QLineEdit::editingFinished, this, [this] { DeclarePairs(m_declared->text()); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });

    const std::string stored = m_settings.GetString(m_section, MessagesViewKey::DeclaredPairs, "");
    m_declared->setText(QString::fromStdString(stored));
    // If the stored text no longer parses, the error shows and the log keeps the pairs it had.
    DeclarePairs(m_declared->text());
}

bool MessagesPanel::DeclarePairs(const QString& text)
{
    // A bad entry shows the error and leaves the log's pairs unchanged; an unchanged list returns
    // without reading again or rewriting the setting.
    const DeclaredPairList list = ParseDeclaredPairList(text.toStdString());
    if (!list.firstBad.empty()) {
        m_error->setText(MessagesText::tr("\"%1\" is no address pair: write sender:answerer in hex, e.g. 7E0:7E8; "
                                          "the pairs declared before stay in force")
                             .arg(QString::fromStdString(list.firstBad)));
        m_error->show();
        return false;
    }
    m_error->hide();
    m_error->clear();
    if (list.pairs == m_log.DeclaredPairs())
        return true;
    m_log.SetDeclaredPairs(list.pairs);
    m_settings.SetString(m_section, MessagesViewKey::DeclaredPairs, DeclaredPairListText(list.pairs));
    // Pairs decide how every telegram is read: the recording is read again under them.
    Restart();
    // Only a visible panel reads the recording at once; otherwise reading waits for a later
    // Refresh.
    if (isVisible())
        Refresh(true);
    return true;
}

QString MessagesPanel::PairsError() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void MessagesPanel::Restart()
{
    // Resetting the log raises its Begin past every kept sequence, so the model's Refresh removes
    // all rows; it finds no new messages, so its returned pairs are empty.
    m_log.Reset();
    m_model.Refresh();
}

void MessagesPanel::SetStore(const TelegramStore* store)
{
    m_store = store;
    // The formatter captures the store pointer and asks for the current format on each call, so a
    // format change shows when the cells are next drawn.
    m_model.SetTimeText([store](const TimeStamp& time) {
        if (!store)
            return QString();
        const CellFormat format = store->CurrentCellFormat(ViewMode::Scroll);
        return QString::fromUtf8(AbsoluteTimeText(time, *format.locale, *format.timeZone));
    });
    FitTimeColumn();
    Restart();
}

void MessagesPanel::SetSymbols(const SymbolDatabase* symbols)
{
    m_log.SetSymbols(symbols);
    Restart();
    if (isVisible())
        Refresh(true);
}

void MessagesPanel::FitTimeColumn()
{
    // Any time reads as wide as the widest day and hour of the locale's format.
    const TimeStamp sample{1703980799, 888, 888};  // 30 December 2023, 23:59:59
    // A default message with only the time set suffices, as the Time cell reads nothing else.
    const QString text = m_model.CellText(TransportMessage{.time = sample}, MessageListModel::TimeColumn);
    m_table->setColumnWidth(MessageListModel::TimeColumn, m_table->fontMetrics().horizontalAdvance(text) + 12);
}

void MessagesPanel::Refresh(bool now)
{
    // Within a period a call returns early unless `now` is set or a paged recording is still being
    // caught up, which reads another slice at every call.
    if (!now && m_sinceRefresh.isValid() && m_sinceRefresh.elapsed() < RefreshPeriodMs && !Behind())
        return;
    m_sinceRefresh.start();
    if (!m_store)
        return;
    // A recording read from its files may be of any size: a slice of it per turn.
    std::function<bool()> goOn;
    if (m_store->IsPaged())
        goOn = [this] { return m_sinceRefresh.elapsed() < RecordingReader::SliceMs; };
    const bool changed = m_log.Follow(*m_store, goOn);
    ShowReading();
    if (!changed)
        return;
    // A list shown at its end stays there as messages arrive, unless the user holds it:
    // Most recent off, or a message selected to be looked at.
    const QScrollBar* scroll = m_table->verticalScrollBar();
    // Taken before the model inserts rows, since the insertion moves the scroll bar's maximum.
    const bool atEnd = scroll->value() == scroll->maximum() && (!followNewest || followNewest())
                    && !m_table->selectionModel()->hasSelection();
    // The model returns each pair once, so the combo gets no duplicates; the key serves as both
    // text and data, matched by ShowPair and the filter.
    for (const std::string& pair : m_model.Refresh())
        m_pair->addItem(QString::fromStdString(pair), QString::fromStdString(pair));
    if (atEnd) {
        // The rows are laid out now, not at the next paint, so the end is the new end.
        m_table->doItemsLayout();
        m_table->scrollToBottom();
    }
}

void MessagesPanel::ShowProtocol(std::optional<TransportProtocol> protocol)
{
    // findData gives -1 when nothing matches; max with 0 falls back to the All entry.
    m_protocol->setCurrentIndex(std::max(0, m_protocol->findData(protocol ? int(*protocol) : -1)));
}

void MessagesPanel::ShowPair(const QString& pairKey)
{
    m_pair->setCurrentIndex(std::max(0, m_pair->findData(pairKey)));
}

void MessagesPanel::ApplyFilter()
{
    MessageListModel::Filter filter;
    // The All entry's -1 leaves the protocol unset.
    if (const int protocol = m_protocol->currentData().toInt(); protocol >= 0)
        filter.protocol = TransportProtocol(protocol);
    filter.pair = m_pair->currentData().toString().toStdString();
    m_model.SetFilter(filter);
}

QString MessagesPanel::SelectionNote() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

bool MessagesPanel::Behind() const
{
    // Only a paged store is read in slices, so only it can leave the log behind.
    return m_store && m_store->IsPaged() && m_log.RowsRead() < m_store->ScrollSize();
}

void MessagesPanel::ShowReading()
{
    m_reading->setText(Behind() ? RecordingReader::CatchingUpText(m_log.RowsRead(), m_store->ScrollSize()) : QString());
    m_reading->setVisible(!m_reading->text().isEmpty());
}

QString MessagesPanel::ReadingNote() const
{
    return m_reading->isHidden() ? QString() : m_reading->text();
}

uint32_t MessagesPanel::OldestHeldTelegram() const
{
    // Without a store or a numbered row this gives UINT32_MAX, so no message counts as gone.
    if (!m_store)
        return UINT32_MAX;
    // Events carry no number; the first numbered row is the oldest telegram held.
    for (std::size_t row = 0; row < m_store->ScrollSize(); ++row)
        if (const uint32_t number = m_store->ScrollRowAt(row).Number(); number != 0)
            return number;
    return UINT32_MAX;
}

void MessagesPanel::OnSelectionChanged()
{
    std::vector<uint32_t> numbers;
    bool gone = false;
    const uint32_t oldest = OldestHeldTelegram();
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows())
        if (const TransportMessage* message = m_model.MessageAt(row.row())) {
            // Telegram numbers rise with arrival, so a first frame below the oldest held means at
            // least that telegram was dropped.
            if (!message->frames.empty() && message->frames.front() < oldest)
                gone = true;
            numbers.insert(numbers.end(), message->frames.begin(), message->frames.end());
        }
    // A message outlives its frames once the telegram limit drops them: selecting it
    // cannot show them, and must say why.
    if (gone) {
        m_note->setText(MessagesText::tr("The telegrams of the selected message are no longer held: the telegram "
                                         "limit dropped them."));
        m_note->show();
    } else {
        m_note->hide();
        m_note->clear();
    }
    if (!onSelectFrames)
        return;
    // Frames of several selected messages can overlap or interleave, so the numbers are sorted and
    // duplicates removed before they go out.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    onSelectFrames(numbers);
}

} // namespace canrx
