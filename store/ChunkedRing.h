#pragma once
// A first-in, first-out list of at most a fixed number of rows: a ring of cap slots
// whose memory comes in chunks of ChunkRows slots, allocated when rows first reach
// them. Growing allocates one more chunk and never moves a row: a ring buffer that
// doubles copies every row it holds, which at the step to a million rows stalled the
// window's refresh for tens of milliseconds. At the cap each new row takes the slot of
// the oldest, as in a ring buffer, so the write lands on memory the drop just touched.
// Below the cap a chunk that no longer holds rows is given back, but one is kept as the
// next to fill, so a list that runs at its telegram limit allocates nothing. The
// interface follows the standard containers so the list reads like one.

#include <algorithm>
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
        reference operator*() const { return (*m_ring)[m_position]; }
        pointer operator->() const { return &(*m_ring)[m_position]; }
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
        std::size_t m_position = 0;  // index of the row
    };

    // maxSize: the cap, reached when a push_back drops the oldest row.
    explicit ChunkedRing(std::size_t maxSize)
        : m_maxSize(maxSize), m_chunks((maxSize + ChunkRows - 1) / ChunkRows, nullptr)
    {
        assert(maxSize > 0);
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
    std::size_t AllocatedSlots() const { return (m_allocatedChunks + (m_spare ? 1 : 0)) * ChunkRows; }

    const T& operator[](std::size_t index) const
    {
        assert(index < m_size);
        return Slot(Wrap(m_head + index));
    }
    T& operator[](std::size_t index)
    {
        assert(index < m_size);
        return Slot(Wrap(m_head + index));
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }
    T& back() { return (*this)[m_size - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    void emplace_back(Args&&... args)
    {
        if (m_size == m_maxSize) {
            // Assigned from a finished value, so an argument that refers to the oldest
            // row is still whole while it is read.
            Slot(m_head) = T(std::forward<Args>(args)...);
            m_head = Wrap(m_head + 1);
            return;
        }
        const std::size_t position = Wrap(m_head + m_size);
        T*& chunk = m_chunks[position >> Shift];
        if (!chunk)
            chunk = TakeChunk();
        new (&Slot(position)) T(std::forward<Args>(args)...);
        ++m_size;
    }

    void pop_front()
    {
        assert(m_size > 0);
        const std::size_t first = m_head;
        Slot(first).~T();
        --m_size;
        m_head = Wrap(first + 1);
        // Leaving a chunk frees it unless the rows wrap round into its start.
        if ((m_head >> Shift) != (first >> Shift) && m_size <= m_maxSize - ChunkLength(first >> Shift))
            RetireChunk(std::exchange(m_chunks[first >> Shift], nullptr));
    }

    // Exchanges the rows and memory of two lists of the same cap.
    void swap(ChunkedRing& other) noexcept
    {
        assert(m_maxSize == other.m_maxSize);
        m_chunks.swap(other.m_chunks);
        std::swap(m_allocatedChunks, other.m_allocatedChunks);
        std::swap(m_head, other.m_head);
        std::swap(m_size, other.m_size);
        std::swap(m_spare, other.m_spare);
    }

    // Drops every row and gives all memory back.
    void clear()
    {
        while (m_size > 0)
            pop_front();
        for (T*& chunk : m_chunks) {
            if (chunk)
                FreeChunk(std::exchange(chunk, nullptr));
        }
        m_allocatedChunks = 0;
        m_head = 0;
        if (m_spare)
            FreeChunk(std::exchange(m_spare, nullptr));
    }

private:
    static constexpr std::size_t Shift = [] {
        std::size_t shift = 0;
        while ((std::size_t{1} << shift) < ChunkRows)
            ++shift;
        return shift;
    }();

    // Positions run round the ring: 0 .. m_maxSize - 1.
    std::size_t Wrap(std::size_t position) const { return position >= m_maxSize ? position - m_maxSize : position; }
    T& Slot(std::size_t position) const { return m_chunks[position >> Shift][position & (ChunkRows - 1)]; }
    // Slots of the ring in a chunk: the last one may be short.
    std::size_t ChunkLength(std::size_t chunk) const
    {
        return std::min(ChunkRows, m_maxSize - chunk * ChunkRows);
    }

    T* TakeChunk()
    {
        ++m_allocatedChunks;
        if (m_spare)
            return std::exchange(m_spare, nullptr);
        return std::allocator<T>().allocate(ChunkRows);
    }
    void RetireChunk(T* chunk)
    {
        --m_allocatedChunks;
        if (m_spare)
            FreeChunk(chunk);
        else
            m_spare = chunk;
    }
    static void FreeChunk(T* chunk) { std::allocator<T>().deallocate(chunk, ChunkRows); }

    std::size_t m_maxSize;
    std::vector<T*> m_chunks;  // one per ChunkRows positions, null until rows reach it
    std::size_t m_allocatedChunks = 0;
    std::size_t m_head = 0;  // position of the oldest row
    std::size_t m_size = 0;
    T* m_spare = nullptr;  // an emptied chunk kept for the next one to fill
};

} // namespace canrx
