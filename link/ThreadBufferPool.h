#pragma once
// Fixed 260-byte buffers that carry a file path along with a posted notification; the
// receiver releases the buffer. A budget caps how many may be out at once.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

namespace canrx {

class CThreadBufferPool {
public:
    static constexpr std::size_t BufferSize = 260;
    static constexpr std::size_t DefaultBudget = 1048576;

    explicit CThreadBufferPool(std::size_t budget = DefaultBudget) : m_budget(budget) {}

    // A zeroed buffer, or null when the budget is used up.
    char* Allocate();
    // Unknown buffers are ignored.
    void Release(char* buffer);
    std::size_t BytesInUse() const;

private:
    struct Entry {
        std::size_t size;
        std::unique_ptr<char[]> buffer;
    };

    mutable std::mutex m_lock;
    std::size_t m_budget;
    std::size_t m_inUse = 0;
    std::list<Entry> m_entries;
};

} // namespace canrx
