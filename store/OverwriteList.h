#pragma once
// The groups of the overwrite list (one per telegram key) in display order. A group's
// slot is its key row's number - 1 and never changes; the display order is a separate
// permutation that is sorted only when somebody reads the list after a change, so
// adding a telegram costs the same with 10 keys and with 20,000. Flat row indices
// (groups laid end to end) resolve through prefix sums, not by walking the groups.
// The filtered overwrite list is a second instance in which groups may be absent.

#include "store/CanRxEntry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace canrx {

// What decides the display order: the sort column (0 number, 1 time, 2 count, 4
// identifier or name; others leave the order alone), its direction, and the two
// switches that change what columns 1 and 4 compare.
struct OverwriteSort {
    int column = 0;
    bool ascending = true;
    bool relativeTime = false;
    bool decoding = false;
    friend bool operator==(const OverwriteSort&, const OverwriteSort&) = default;
};

// The rows of one key: the key row, then the decoded rows of its newest telegram. The
// key row sits inline so that updating a key touches one contiguous stretch of memory.
class alignas(64) OverwriteGroup {
public:
    OverwriteGroup() = default;
    explicit OverwriteGroup(const std::vector<CanRxEntry>& rows);

    std::size_t size() const { return m_present ? 1 + m_decoded.size() : 0; }
    bool empty() const { return !m_present; }
    const CanRxEntry& front() const { return m_key; }
    CanRxEntry& front() { return m_key; }
    const CanRxEntry& operator[](std::size_t index) const { return index == 0 ? m_key : m_decoded[index - 1]; }
    std::vector<CanRxEntry>& Decoded() { return m_decoded; }
    const std::vector<CanRxEntry>& Decoded() const { return m_decoded; }
    std::vector<CanRxEntry> Rows() const;

private:
    bool m_present = false;
    std::vector<CanRxEntry> m_decoded;
    CanRxEntry m_key;
};

class OverwriteList {
public:
    using Group = OverwriteGroup;

    void Clear();

    bool Has(uint32_t slot) const { return slot < m_groups.size() && !m_groups[slot].empty(); }
    // Brings a slot's group into the cache ahead of its use; any slot number is fine.
    void Prefetch(uint32_t slot) const
    {
        if (slot >= m_groups.size())
            return;
        // The first three lines hold everything an update reads or writes while the
        // group has no decoded rows; the names and texts further on are not needed.
        const char* group = reinterpret_cast<const char*>(&m_groups[slot]);
        for (std::size_t offset = 0; offset < 192; offset += 64)
            __builtin_prefetch(group + offset, 1);
    }
    const Group& At(uint32_t slot) const { return m_groups[slot]; }
    // Replaces the group in a slot, or appends it to the display order when the slot
    // was empty. No rows leave the slot as it was.
    void Put(uint32_t slot, const std::vector<CanRxEntry>& rows);
    // In-place update of an existing group; call Changed afterwards with its old size.
    Group& Edit(uint32_t slot) { return m_groups[slot]; }
    void Changed(uint32_t slot, std::size_t oldSize);

    std::size_t GroupCount() const { return m_order.size(); }
    std::size_t RowCount() const { return m_rowCount; }
    // Slots in display order.
    const std::vector<uint32_t>& Order(const OverwriteSort& sort) const;

    // Row at a flat index, nullptr outside 0 .. RowCount() - 1.
    const CanRxEntry* Row(std::size_t flatIndex, const OverwriteSort& sort) const;
    // Rows in the groups in front of the group with this key number; 0 when absent.
    std::size_t RowsBefore(uint32_t number, const OverwriteSort& sort) const;
    // Display position of a present slot.
    std::size_t Position(uint32_t slot, const OverwriteSort& sort) const;

    // Sorts now, whatever changed since the last sort.
    void Sort(const OverwriteSort& sort) const;

private:
    void EnsureSorted(const OverwriteSort& sort) const;
    void EnsureLayout() const;

    std::vector<Group> m_groups;
    std::size_t m_rowCount = 0;
    mutable std::vector<uint32_t> m_order;
    // Why the order may be stale: a group was appended (only column 0 ascending keeps
    // appends in order, and only when they arrive by rising slot), or a key changed.
    mutable bool m_sorted = false;
    mutable bool m_appended = false;
    mutable bool m_appendedOutOfSlotOrder = false;
    mutable bool m_contentChanged = false;
    mutable OverwriteSort m_lastSort;
    // Layout caches, valid while m_layoutValid.
    mutable bool m_layoutValid = false;
    mutable std::vector<uint32_t> m_position;     // slot -> display position
    mutable std::vector<std::size_t> m_offsets;   // display position -> first flat row
};

} // namespace canrx
