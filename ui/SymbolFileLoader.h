#pragma once
// Reads a symbol file into a fresh symbol database on a thread of its own, so that a
// file of many thousand messages never stalls the window, and hands the whole result
// back on the thread of its context object. The read takes its inputs by value and
// shares nothing with the window but two progress counters.
//
// A read cannot be broken off: a start while one runs waits for it, drops its result
// and then reads the newer file, so at most one thread reads at a time and only the
// last request is answered.

#include "platform/Result.h"
#include "symbols/SymbolRecords.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace canrx {

class LocaleFormat;
class SymbolDatabase;

struct LoadedSymbolFile {
    std::filesystem::path file;
    std::unique_ptr<SymbolDatabase> database;  // what was read, also after a failure
    SymbolFileSideData sideData;
    Result result;
};

class SymbolFileLoader {
public:
    using Done = std::function<void(LoadedSymbolFile loaded)>;

    // done runs on the context's thread; the context must outlive the loader. A loader may
    // go before its context: an answer on its way then goes with it.
    SymbolFileLoader(QObject& context, Done done);
    // Waits for a running read; its result is dropped.
    ~SymbolFileLoader();
    SymbolFileLoader(const SymbolFileLoader&) = delete;
    SymbolFileLoader& operator=(const SymbolFileLoader&) = delete;

    // The database is made for the locale, which must outlive it.
    void Start(std::filesystem::path file, const LocaleFormat& locale);
    // Drops the answer of a running read and of a waiting request.
    void Cancel();
    bool Busy() const { return m_thread.joinable() || m_waiting.has_value(); }

    // Items of the current section of the file and how many of them are read.
    struct Progress {
        std::size_t range = 0;
        std::size_t done = 0;
    };
    Progress CurrentProgress() const;

private:
    struct Request {
        std::filesystem::path file;
        const LocaleFormat* locale;
    };
    struct Counters;

    void Run(Request request);
    void OnFinished(std::shared_ptr<LoadedSymbolFile> loaded);

    Done m_done;
    std::unique_ptr<QObject> m_answers;  // on the context's thread; goes with the loader
    std::thread m_thread;
    std::shared_ptr<Counters> m_counters;
    std::optional<Request> m_waiting;
    bool m_dropRunning = false;
};

} // namespace canrx
