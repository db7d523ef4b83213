#include "SymbolFileLoader.h"

#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <QMetaObject>

namespace canrx {

struct SymbolFileLoader::Counters final : SymbolFileProgress {
    std::atomic<std::size_t> range{0};
    std::atomic<std::size_t> done{0};

    void SetRange(std::size_t items) override
    {
        done = 0;
        range = items;
    }
    void Step() override { done.fetch_add(1, std::memory_order_relaxed); }
};

SymbolFileLoader::SymbolFileLoader(QObject& context, Done done)
    : m_done(std::move(done)), m_answers(std::make_unique<QObject>())
{
    m_answers->moveToThread(context.thread());
}

SymbolFileLoader::~SymbolFileLoader()
{
    // The posted answer, if any, goes with the object it was posted to, after the join.
    if (m_thread.joinable())
        m_thread.join();
}

void SymbolFileLoader::Start(std::filesystem::path file, const LocaleFormat& locale)
{
    Request request{std::move(file), &locale};
    if (m_thread.joinable()) {
        m_dropRunning = true;
        m_waiting = std::move(request);
        return;
    }
    Run(std::move(request));
}

void SymbolFileLoader::Cancel()
{
    m_waiting.reset();
    if (m_thread.joinable())
        m_dropRunning = true;
}

void SymbolFileLoader::Run(Request request)
{
    m_dropRunning = false;
    m_counters = std::make_shared<Counters>();
    m_thread = std::thread([request = std::move(request), counters = m_counters, context = m_answers.get(), this] {
        auto loaded = std::make_shared<LoadedSymbolFile>();
        loaded->file = request.file;
        loaded->database = std::make_unique<SymbolDatabase>(*request.locale);
        loaded->result = ReadAnySymbolFile(request.file, *loaded->database, loaded->sideData, counters.get());
        // The loader's destructor joins this thread before the object posted to goes, and
        // a call posted to an object that went is dropped: the call never outlives the loader.
        QMetaObject::invokeMethod(context, [this, loaded] { OnFinished(loaded); }, Qt::QueuedConnection);
    });
}

void SymbolFileLoader::OnFinished(std::shared_ptr<LoadedSymbolFile> loaded)
{
    m_thread.join();
    const bool drop = m_dropRunning;
    m_dropRunning = false;
    if (m_waiting) {
        Request next = std::move(*m_waiting);
        m_waiting.reset();
        Run(std::move(next));
    }
    if (!drop)
        m_done(std::move(*loaded));
}

SymbolFileLoader::Progress SymbolFileLoader::CurrentProgress() const
{
    if (!m_counters)
        return {};
    return {m_counters->range.load(), m_counters->done.load()};
}

} // namespace canrx
