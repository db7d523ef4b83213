#pragma once
// An allocator that keeps a running count of the elements it has handed out. The ring
// buffers use it so that their allocated capacity (which grows and shrinks by policy,
// apart from their size) can be read by tests and the memory benchmark.

#include <cstddef>
#include <memory>

namespace canrx {

template <class T>
class CountingAllocator {
public:
    using value_type = T;

    explicit CountingAllocator(std::size_t* allocatedElements) : m_allocated(allocatedElements) {}
    template <class U>
    CountingAllocator(const CountingAllocator<U>& other) : m_allocated(other.Counter())
    {
    }

    T* allocate(std::size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        *m_allocated += n;
        return p;
    }
    void deallocate(T* p, std::size_t n)
    {
        *m_allocated -= n;
        std::allocator<T>().deallocate(p, n);
    }

    std::size_t* Counter() const { return m_allocated; }

    template <class U>
    bool operator==(const CountingAllocator<U>& other) const
    {
        return m_allocated == other.Counter();
    }

private:
    std::size_t* m_allocated;
};

} // namespace canrx
