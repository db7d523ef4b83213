#pragma once
// The groups of the overwrite list (one per telegram key) in display order. A group's
// slot is its key row's number - 1 and never changes; the display order is a separate
// permutation that is sorted only when somebody reads the list after a change, so
// adding a telegram costs the same with 10 keys and with 20,000. Flat row indices
// (groups laid end to end) resolve through prefix sums, not by walking the groups.
// The filtered overwrite list is a second instance in which groups may be absent.

#include "store/GroupKeyIndex.h"
#include "store/ListEntry.h"
#include "store/OverwriteStatistics.h"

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

// The rows of one key: the key row, then the decoded rows of its newest telegram,
// together with the key's interval statistics and change marks. Everything an update
// of the key reads or writes lies in the first four cache lines of the group, so one
// telegram costs one contiguous memory access however many keys exist.
class alignas(64) OverwriteGroup {
public:
    OverwriteGroup() = default;
    explicit OverwriteGroup(const std::vector<ListEntry>& rows);

    std::size_t size() const { return m_present ? 1 + m_decoded.size() : 0; }
    bool empty() const { return !m_present; }
    const ListEntry& front() const { return m_key; }
    ListEntry& front() { return m_key; }
    const ListEntry& operator[](std::size_t index) const { return index == 0 ? m_key : m_decoded[index - 1]; }
    std::vector<ListEntry>& Decoded() { return m_decoded; }
    const std::vector<ListEntry>& Decoded() const { return m_decoded; }

    // Per-key records of the full overwrite list (unused in the filtered one).
    IntervalStatistics& Statistics() { return m_statistics; }
    const IntervalStatistics& Statistics() const { return m_statistics; }
    ChangeMarkState& Marks() { return m_marks; }
    const ChangeMarkState& Marks() const { return m_marks; }
    // The next group with the same frame key (multiplexed messages), or none.
    uint32_t NextSameKey() const { return m_nextSameKey; }
    void SetNextSameKey(uint32_t slot) { m_nextSameKey = slot; }
    // In the first group of a key: the last group of its chain (itself when alone), so
    // that a further group of the key joins the chain without walking it.
    uint32_t LastSameKey() const { return m_lastSameKey; }
    void SetLastSameKey(uint32_t slot) { m_lastSameKey = slot; }

private:
    bool m_present = false;
    ChangeMarkState m_marks;
    uint32_t m_nextSameKey = 0xFFFFFFFFu;
    uint32_t m_lastSameKey = 0xFFFFFFFFu;
    std::vector<ListEntry> m_decoded;
    IntervalStatistics m_statistics;
    ListEntry m_key;
};

class OverwriteList {
public:
    using Group = OverwriteGroup;
    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;

    void Clear();

    // Telegrams, overruns and error frames have groups; events never do.
    static bool HasGroups(EntryKind kind)
    {
        return kind == EntryKind::Message || kind == EntryKind::Overrun || kind == EntryKind::Error;
    }
    // The frame key a row is grouped by: kind, format, identifier and frame type.
    static GroupKey KeyOf(const ListEntry& row);
    // The first group in slot order with the key, or NoSlot. Only groups added through
    // PutIndexed are found; the others follow it through NextSameKey.
    uint32_t FirstWithKey(const GroupKey& key) const;
    // Put, and makes the group findable by its key: the first of its key directly, later
    // ones chained behind the last group of the key, at a cost that does not grow with
    // the chain (an imported list may hold millions of groups of one key).
    void PutIndexed(uint32_t slot, const std::vector<ListEntry>& rows);

    bool Has(uint32_t slot) const { return slot < m_groups.size() && !m_groups[slot].empty(); }
    const Group& At(uint32_t slot) const { return m_groups[slot]; }
    // Replaces the group in a slot, or appends it to the display order when the slot
    // was empty. No rows leave the slot as it was.
    void Put(uint32_t slot, const std::vector<ListEntry>& rows);
    // In-place update of an existing group; call Changed afterwards with its old size.
    Group& Edit(uint32_t slot) { return m_groups[slot]; }
    void Changed(uint32_t slot, std::size_t oldSize);

    std::size_t GroupCount() const { return m_order.size(); }
    std::size_t RowCount() const { return m_rowCount; }
    // Slots in display order.
    const std::vector<uint32_t>& Order(const OverwriteSort& sort) const;

    // Row at a flat index, nullptr outside 0 .. RowCount() - 1.
    const ListEntry* Row(std::size_t flatIndex, const OverwriteSort& sort) const;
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
    GroupKeyIndex m_keyIndex;  // key -> first slot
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
