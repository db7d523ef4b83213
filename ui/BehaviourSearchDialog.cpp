/*
 * Narrows candidate bit ranges by what they did between two times of the recording. ReadRecording
 * builds a BehaviourRecording and starts a fresh BehaviourSearch on it: the BehaviourRecording
 * comes from the store's scroll rows when they are held in memory, or through BehaviourSpans when
 * the store is paged. Each Narrow checks the entries in Condition, reads the span of a paged store
 * in ReadSpan, narrows the search and lists what is left in ShowCandidates. m_listed holds one
 * range per list row in the same order, so CurrentRange maps the selected row to its range. The
 * copy, plot, watch and add buttons act on that range through the hooks.
 */
#include "BehaviourSearchDialog.h"

#include "store/TelegramStore.h"
#include "symbols/SymbolRecords.h"
#include "ui/WalkProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

namespace canrx {

namespace {

struct BehaviourText {
    Q_DECLARE_TR_FUNCTIONS(BehaviourSearchDialog)
};

// The combo box lists these in this order; each item carries its enum value as data, so the
// condition is read from the data rather than the position.
constexpr Behaviour Choices[] = {Behaviour::Changed, Behaviour::Unchanged, Behaviour::Increased, Behaviour::Decreased,
                                 Behaviour::Equals};

QString ChoiceText(Behaviour behaviour)
{
    switch (behaviour) {
    case Behaviour::Changed: return BehaviourText::tr("changed");
    case Behaviour::Unchanged: return BehaviourText::tr("did not change");
    case Behaviour::Increased: return BehaviourText::tr("increased");
    case Behaviour::Decreased: return BehaviourText::tr("decreased");
    case Behaviour::Equals: return BehaviourText::tr("equals");
    }
    return {};
}

} // namespace

BehaviourSearchDialog::BehaviourSearchDialog(const TelegramStore& store, Hooks hooks, QWidget* parent)
    : QDialog(parent), m_store(store), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("BehaviourSearchDialog"));
    setWindowTitle(BehaviourText::tr("Find a Signal by Its Behaviour"));
    setSizeGripEnabled(true);

    m_summary = new QLabel(this);
    m_from = new QDoubleSpinBox(this);
    m_to = new QDoubleSpinBox(this);
    // Three decimals give millisecond steps; the times count seconds from the recording's first
    // telegram, as TakeSelectedSpan's conversion shows.
    for (QDoubleSpinBox* edit : {m_from, m_to}) {
        edit->setDecimals(3);
        edit->setSuffix(QStringLiteral(" s"));
        edit->setRange(0, 1e9);
    }
    auto* selection = new QPushButton(BehaviourText::tr("From the &Selected Rows"), this);
    connect(selection, &QPushButton::clicked, this, [this] { TakeSelectedSpan(); });
    auto* span = new QHBoxLayout;
    span->addWidget(m_from);
    span->addWidget(new QLabel(BehaviourText::tr("to"), this));
    span->addWidget(m_to);
    span->addWidget(selection);

    m_behaviour = new QComboBox(this);
    for (const Behaviour behaviour : Choices)
        m_behaviour->addItem(ChoiceText(behaviour), int(behaviour));
    m_value = new QLineEdit(this);
    m_value->setPlaceholderText(BehaviourText::tr("value"));
    // Only Equals takes a value; run once so the edit starts disabled for the first choice,
    // Changed.
    const auto followChoice = [this] {
        m_value->setEnabled(Behaviour(m_behaviour->currentData().toInt()) == Behaviour::Equals);
    };
    connect(m_behaviour, &QComboBox::currentIndexChanged, this, followChoice);
    followChoice();
    auto* what = new QHBoxLayout;
    what->addWidget(m_behaviour, 1);
    what->addWidget(m_value);

    auto* form = new QFormLayout;
    form->addRow(BehaviourText::tr("Between:"), span);
    form->addRow(BehaviourText::tr("The quantity:"), what);

    auto* narrow = new QPushButton(BehaviourText::tr("&Narrow"), this);
    narrow->setDefault(true);
    connect(narrow, &QPushButton::clicked, this, [this] { Narrow(); });
    m_undo = new QPushButton(BehaviourText::tr("&Undo"), this);
    connect(m_undo, &QPushButton::clicked, this, [this] { Undo(); });
    auto* restart = new QPushButton(BehaviourText::tr("Start &Over"), this);
    connect(restart, &QPushButton::clicked, this, [this] { StartOver(); });
    auto* copy = new QPushButton(BehaviourText::tr("&Copy as DBC Line"), this);
    // With no candidate selected the clipboard keeps what it had.
    connect(copy, &QPushButton::clicked, this, [this] {
        if (const QString line = CurrentDbcLine(); !line.isEmpty())
            QApplication::clipboard()->setText(line);
    });
    auto* plot = new QPushButton(BehaviourText::tr("&Plot"), this);
    plot->setToolTip(BehaviourText::tr("Plots the candidate's values as whole numbers"));
    connect(plot, &QPushButton::clicked, this, [this] { PlotCurrent(); });
    auto* watch = new QPushButton(BehaviourText::tr("&Watch"), this);
    watch->setToolTip(BehaviourText::tr("Adds the candidate to the signal watch panel"));
    connect(watch, &QPushButton::clicked, this, [this] { WatchCurrent(); });
    auto* add = new QPushButton(BehaviourText::tr("Add to Symbol &File..."), this);
    add->setToolTip(BehaviourText::tr("Adds the candidate as a signal to a DBC file of the symbol folder"));
    connect(add, &QPushButton::clicked, this, [this] {
        if (const BitRange* range = CurrentRange(); range && m_hooks.addToSymbolFile)
            m_hooks.addToSymbolFile(*range);
    });
    // These act on the selected candidate, so ShowCandidates enables them only when rows are
    // listed.
    m_candidateButtons = {plot, watch, copy, add};
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(narrow);
    buttons->addWidget(m_undo);
    buttons->addWidget(restart);
    buttons->addStretch(1);
    buttons->addWidget(plot);
    buttons->addWidget(watch);
    buttons->addWidget(copy);
    buttons->addWidget(add);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("BehaviourStatus"));
    m_status->setWordWrap(true);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({BehaviourText::tr("Candidate"), BehaviourText::tr("What it did"),
                             BehaviourText::tr("Alike")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);
    resize(620, 480);

    ReadRecording();
}

BehaviourSearchDialog::~BehaviourSearchDialog() = default;

void BehaviourSearchDialog::ReadRecording()
{
    // Both go before m_recording is rebuilt or replaced, so no old search is left reading it.
    m_search.reset();
    m_spans.reset();
    std::size_t telegrams = 0;
    std::size_t identifiers = 0;
    double duration = 0.0;
    // A paged store is not read whole here: counts and duration come from the store and the spans,
    // and each Narrow reads its own span in ReadSpan.
    if (m_store.IsPaged()) {
        m_spans = std::make_unique<BehaviourSpans>(m_store);
        m_spans->Prepare(m_recording);
        telegrams = std::size_t(m_store.PagedRecordCount());
        identifiers = m_spans->IdentifierCount();
        duration = m_spans->Duration();
    } else {
        m_recording = BehaviourRecording();
        const std::size_t size = m_store.ScrollSize();
        for (std::size_t index = 0; index < size; ++index) {
            const StoredRow& row = m_store.ScrollRowAt(index);
            // Only received data frames count: other entry kinds, decoded copies and remote
            // frames, which carry no data, are skipped.
            if (row.Kind() != EntryKind::Message || row.IsDecodedCopy() || row.Frame() == FrameType::Remote)
                continue;
            const std::size_t count = DlcToByteCount(row.Dlc());
            // Data is cut to the byte count of the DLC, and time becomes seconds, e.g. 2,500,000
            // µs gives 2.5 s.
            m_recording.Add(MakeMessageKey(row.Identifier(), row.IsExtended()), double(row.Time().TotalMicros()) / 1e6,
                            std::span(row.Data()).first(count));
        }
        telegrams = m_recording.TelegramCount();
        identifiers = m_recording.IdentifierCount();
        duration = m_recording.Duration();
    }
    m_search = std::make_unique<BehaviourSearch>(m_recording);
    const QLocale locale;
    m_summary->setText(BehaviourText::tr("%1 telegrams of %2 identifiers over %3 s")
                           .arg(locale.toString(qulonglong(telegrams)))
                           .arg(locale.toString(qulonglong(identifiers)))
                           .arg(locale.toString(duration, 'f', 3)));
    m_from->setValue(0);
    m_to->setValue(duration);
    ShowStatus(BehaviourText::tr("Say what the quantity did between two times, then Narrow."));
    ShowCandidates();
}

// Only a paged store is read here; in memory the whole recording is already in m_recording. On
// failure m_recording is unchanged and the status gives the reason, or says the reading was
// cancelled when the result carries no message.
bool BehaviourSearchDialog::ReadSpan(const BehaviourCondition& condition)
{
    if (!m_spans)
        return true;
    WalkProgress walk(parentWidget() ? *parentWidget() : *this, BehaviourText::tr("Reading the recording..."),
                      m_hooks.reader);
    BehaviourRecording read;
    const Result result =
        m_spans->Read(condition.from, condition.to, read, [&walk](double done) { return walk.Proceed(done); });
    if (!result) {
        ShowStatus(result.Message().empty() ? BehaviourText::tr("The reading of the recording was cancelled.")
                                            : QString::fromStdString(result.Message()));
        return false;
    }
    // The search reads this very object: its identifiers stay where they were.
    m_recording = std::move(read);
    return true;
}

std::optional<BehaviourCondition> BehaviourSearchDialog::Condition()
{
    // A span whose end equals its start is accepted.
    BehaviourCondition condition;
    condition.from = m_from->value();
    condition.to = m_to->value();
    condition.behaviour = Behaviour(m_behaviour->currentData().toInt());
    if (condition.to < condition.from) {
        ShowStatus(BehaviourText::tr("The span ends before it begins."));
        return std::nullopt;
    }
    // The value must be a whole decimal number filling the trimmed text: "12" passes, while "12a"
    // stops at 'a' and "0x10" at 'x', so both are refused, as is a number too large for the field.
    if (condition.behaviour == Behaviour::Equals) {
        const std::string text = m_value->text().trimmed().toStdString();
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, condition.value);
        if (text.empty() || error != std::errc() || stop != end) {
            ShowStatus(BehaviourText::tr("\"%1\" is no whole number.").arg(m_value->text()));
            m_value->setFocus();
            return std::nullopt;
        }
    }
    return condition;
}

// Entries are checked before anything is read, and the span is read before narrowing, since the
// search works on m_recording; on any failure the list stays as it was and the status tells why.
bool BehaviourSearchDialog::Narrow()
{
    const std::optional<BehaviourCondition> condition = Condition();
    if (!condition)
        return false;
    if (!ReadSpan(*condition))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Result narrowed = m_search->Narrow(*condition);
    // Restored before the result is looked at, so no return path leaves the wait cursor on.
    QApplication::restoreOverrideCursor();
    if (!narrowed) {
        ShowStatus(QString::fromStdString(narrowed.Message()));
        return false;
    }
    ShowCandidates();
    return true;
}

void BehaviourSearchDialog::Undo()
{
    // Undo tells whether a condition was taken back; only then is the list redrawn.
    if (m_search->Undo())
        ShowCandidates();
}

void BehaviourSearchDialog::StartOver()
{
    // Rereading drops every condition and candidate and resets the span to the whole recording.
    ReadRecording();
}

void BehaviourSearchDialog::TakeSelectedSpan()
{
    const auto span = m_hooks.selectedSpan ? m_hooks.selectedSpan() : std::nullopt;
    if (!span) {
        ShowStatus(BehaviourText::tr("Select the rows of the span in the scroll list first."));
        return;
    }
    // The hook's times become offsets from the recording's first telegram, clamped at zero: with a
    // first time of 100.0 and a selection from 99.5 to 103.25 the span becomes 0 to 3.25.
    m_from->setValue(std::max(0.0, span->first - m_recording.FirstTime()));
    m_to->setValue(std::max(0.0, span->second - m_recording.FirstTime()));
}

void BehaviourSearchDialog::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

QString BehaviourSearchDialog::Status() const
{
    return m_status->text();
}

void BehaviourSearchDialog::ShowCandidates()
{
    // The list and m_listed are cleared together so that row n of one is always entry n of the
    // other.
    m_list->clear();
    m_listed.clear();
    m_undo->setEnabled(!m_search->Conditions().empty());
    for (QPushButton* button : m_candidateButtons)
        button->setEnabled(false);
    // Before the first Narrow nothing is listed and the status keeps its prompt.
    if (!m_search->Started())
        return;
    const auto& conditions = m_search->Conditions();
    // Only the rows Candidates returns for ListedCandidates are listed; the count in the status
    // comes from CandidateCount.
    for (const BehaviourSearch::Candidate& candidate : m_search->Candidates(ListedCandidates)) {
        QStringList did;
        // Behaviours pair with conditions by position, up to the shorter of the two lists.
        for (std::size_t i = 0; i < candidate.behaviours.size() && i < conditions.size(); ++i)
            did << QString::fromStdString(CandidateBehaviourText(conditions[i], candidate.behaviours[i]));
        new QTreeWidgetItem(m_list, {QString::fromStdString(CandidateText(candidate.range)), did.join(QStringLiteral("; ")),
                                     QString::fromStdString(EquivalentRangesText(candidate.equivalents))});
        m_listed.push_back(candidate.range);
    }
    const QLocale locale;
    const std::size_t count = m_search->CandidateCount();
    // Gives e.g. "1 candidate after 1 condition" or "250 candidates after 3 conditions".
    const QString candidates = count == 1 ? BehaviourText::tr("1 candidate")
                                          : BehaviourText::tr("%1 candidates").arg(locale.toString(qulonglong(count)));
    const QString after = conditions.size() == 1 ? BehaviourText::tr("after 1 condition")
                                                 : BehaviourText::tr("after %1 conditions").arg(conditions.size());
    ShowStatus(BehaviourText::tr("%1 %2").arg(candidates, after));
    // The first row is selected so the candidate buttons have a range to act on at once.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    for (QPushButton* button : m_candidateButtons)
        button->setEnabled(!m_listed.empty());
}

const BitRange* BehaviourSearchDialog::CurrentRange() const
{
    // No current item gives -1 and so nullptr; the pointer goes stale at the next ShowCandidates,
    // which clears m_listed.
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || std::size_t(row) >= m_listed.size())
        return nullptr;
    return &m_listed[std::size_t(row)];
}

QString BehaviourSearchDialog::CurrentDbcLine() const
{
    const BitRange* range = CurrentRange();
    return range ? QString::fromStdString(DbcSignalLine(*range, "Found")) : QString();
}

std::optional<PlottedSignal> BehaviourSearchDialog::CurrentSignal() const
{
    const BitRange* range = CurrentRange();
    return range ? CandidateSignal(*range) : std::nullopt;
}

void BehaviourSearchDialog::PlotCurrent()
{
    // Each hook may be unset and gets a list of one signal.
    if (const auto signal = CurrentSignal(); signal && m_hooks.plot)
        m_hooks.plot({*signal});
}

void BehaviourSearchDialog::WatchCurrent()
{
    if (const auto signal = CurrentSignal(); signal && m_hooks.watch)
        m_hooks.watch({*signal});
}

} // namespace canrx
