#pragma once
// A first-in, first-out list of at most a fixed number of rows, held in chunks of
// ChunkRows slots. Growing allocates one more chunk and never moves a row: a ring
// buffer that doubles copies every row it holds, which at the step to a million rows
// stalled the window's refresh for tens of milliseconds. At the cap each new row drops
// the oldest, as in a ring buffer. The chunk that empties at the front is kept as the
// next one to fill, so a list that runs at its cap or its telegram limit allocates
// nothing. The interface follows the standard containers so the list reads like one.

#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace canrx {

template <class T, std::size_t ChunkRows>
class ChunkedRing {
    static_assert(ChunkRows > 0 && (ChunkRows & (ChunkRows - 1)) == 0, "positions split by shift and mask");

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return m_ring->Slot(m_position); }
        pointer operator->() const { return &m_ring->Slot(m_position); }
        const_iterator& operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_position == b.m_position;
        }

    private:
        friend class ChunkedRing;
        const_iterator(const ChunkedRing* ring, std::size_t position) : m_ring(ring), m_position(position) {}

        const ChunkedRing* m_ring = nullptr;
        std::size_t m_position = 0;  // counted from the first slot of the first chunk
    };

    // maxSize: the cap, reached when a push_back drops the oldest row.
    explicit ChunkedRing(std::size_t maxSize) : m_maxSize(maxSize)
    {
        assert(maxSize > 0);
        // Room for the chunk pointers at the cap, so the table itself never grows while
        // rows arrive: a partly used first chunk, the rows, and the row being pushed.
        m_chunks.reserve((maxSize + 1 + ChunkRows - 1) / ChunkRows + 1);
    }
    ~ChunkedRing() { clear(); }
    ChunkedRing(const ChunkedRing&) = delete;
    ChunkedRing& operator=(const ChunkedRing&) = delete;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool full() const { return m_size == m_maxSize; }
    std::size_t max_size() const { return m_maxSize; }
    static constexpr std::size_t ChunkSize() { return ChunkRows; }
    // Slots allocated, holding rows or not: the chunks in use and the one kept for reuse.
    std::size_t AllocatedSlots() const { return (m_chunks.size() + (m_spare ? 1 : 0)) * ChunkRows; }

    const T& operator[](std::size_t index) const
    {
        assert(index < m_size);
        return Slot(m_head + index);
    }
    T& operator[](std::size_t index)
    {
        assert(index < m_size);
        return Slot(m_head + index);
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }
    T& back() { return (*this)[m_size - 1]; }

    const_iterator begin() const { return {this, m_head}; }
    const_iterator end() const { return {this, m_head + m_size}; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    // At the cap the oldest row goes after the new one is in place, so an argument that
    // refers to the oldest row is still whole while it is copied.
    template <class... Args>
    void emplace_back(Args&&... args)
    {
        const std::size_t position = m_head + m_size;
        if (position == m_chunks.size() * ChunkRows)
            m_chunks.push_back(TakeChunk());
        new (&Slot(position)) T(std::forward<Args>(args)...);
        ++m_size;
        if (m_size > m_maxSize)
            pop_front();
    }

    void pop_front()
    {
        assert(m_size > 0);
        Slot(m_head).~T();
        --m_size;
        if (++m_head == ChunkRows) {
            RetireChunk(m_chunks.front());
            m_chunks.erase(m_chunks.begin());
            m_head = 0;
        }
    }

    // Drops every row and gives all memory back.
    void clear()
    {
        while (m_size > 0)
            pop_front();
        for (T* chunk : m_chunks)
            FreeChunk(chunk);
        m_chunks.clear();
        m_head = 0;
        if (m_spare)
            FreeChunk(std::exchange(m_spare, nullptr));
    }

    // Asks for the memory of the slot `ahead` places behind the last row, for writing,
    // when its chunk is already allocated: a chunk taken for reuse was last written a
    // whole list ago and is out of every cache.
    void PrefetchSlotBehindBack(std::size_t ahead) const
    {
        const std::size_t position = m_head + m_size + ahead;
        if (position < m_chunks.size() * ChunkRows) {
            const char* slot = reinterpret_cast<const char*>(&Slot(position));
            __builtin_prefetch(slot, 1);
            __builtin_prefetch(slot + sizeof(T) - 1, 1);
        }
    }

private:
    static constexpr std::size_t Shift = [] {
        std::size_t shift = 0;
        while ((std::size_t{1} << shift) < ChunkRows)
            ++shift;
        return shift;
    }();

    T& Slot(std::size_t position) const { return m_chunks[position >> Shift][position & (ChunkRows - 1)]; }

    T* TakeChunk()
    {
        if (m_spare)
            return std::exchange(m_spare, nullptr);
        return std::allocator<T>().allocate(ChunkRows);
    }
    void RetireChunk(T* chunk)
    {
        if (m_spare)
            FreeChunk(chunk);
        else
            m_spare = chunk;
    }
    static void FreeChunk(T* chunk) { std::allocator<T>().deallocate(chunk, ChunkRows); }

    std::size_t m_maxSize;
    std::vector<T*> m_chunks;  // oldest first; rows start at m_head in the first one
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    T* m_spare = nullptr;  // an emptied chunk kept for the next one to fill
};

} // namespace canrx
