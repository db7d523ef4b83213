/*
 * Keeps each key's group in a fixed slot and a separate display order of slots that is sorted
 * lazily. Put and Changed only keep the row count and mark the order or layout stale. EnsureSorted
 * decides from those marks whether Sort must run, and EnsureLayout rebuilds the position and
 * prefix-offset tables after a sort or size change. Row, Position and RowsBefore call these before
 * reading. PutIndexed adds a key index and a per-key chain of slots on top of Put.
 */
#include "OverwriteList.h"

#include "OverwriteStatistics.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace canrx {

namespace {

bool IsSortColumn(int column)
{
    // Column 3 and anything above 4 have no comparison, so Sort leaves the order as it is for
    // them.
    return column == 0 || column == 1 || column == 2 || column == 4;
}

// Column 4 with decoding on: the first name among the group's rows, else the identifier.
std::string TextKey(const OverwriteGroup& group)
{
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (!group[i].name.empty())
            return group[i].name;
    }
    char buffer[16];
    // When no row has a name, the key row's identifier is used as upper-case hex. These strings
    // compare byte-wise, so "FF" sorts after "100".
    std::snprintf(buffer, sizeof buffer, "%X", group.front().identifier);
    return buffer;
}

} // namespace

OverwriteGroup::OverwriteGroup(const std::vector<ListEntry>& rows)
{
    if (rows.empty())
        return;
    // The first row becomes the key row and the rest become the decoded rows; an empty vector
    // leaves the group absent.
    m_key = rows.front();
    m_decoded.assign(rows.begin() + 1, rows.end());
    m_present = true;
}

GroupKey OverwriteList::KeyOf(const ListEntry& row)
{
    return {static_cast<uint32_t>(row.kind), row.extended, row.identifier, static_cast<uint32_t>(row.frameType)};
}

uint32_t OverwriteList::FirstWithKey(const GroupKey& key) const
{
    // A candidate slot from the index is accepted only if its key row really has this key.
    const uint32_t slot = m_keyIndex.Find(key, [&](uint32_t found) { return KeyOf(m_groups[found].front()) == key; });
    return slot == GroupKeyIndex::None ? NoSlot : slot;
}

void OverwriteList::PutIndexed(uint32_t slot, const std::vector<ListEntry>& rows)
{
    Put(slot, rows);
    const GroupKey key = KeyOf(rows.front());
    const uint32_t first = FirstWithKey(key);
    // This is the first group of its key, or a re-put of that first group: it is its own chain
    // tail.
    if (first == NoSlot || first == slot) {
        if (first == NoSlot)
            m_keyIndex.Insert(key, slot);
        m_groups[slot].SetLastSameKey(slot);
        return;
    }
    // Several groups of one key (multiplexed messages, imports): the add operation finds
    // the first of them in list order and walks on from there.
    Group& head = m_groups[first];
    // Links the current tail to the new slot and moves the head's tail, without walking the chain.
    // For example, head 4 with tail 9 and new slot 12 sets 9's next to 12 and 4's tail to 12.
    m_groups[head.LastSameKey()].SetNextSameKey(slot);
    head.SetLastSameKey(slot);
}

void OverwriteList::Clear()
{
    m_groups.clear();
    m_keyIndex.Clear();
    m_rowCount = 0;
    m_order.clear();
    m_sorted = false;
    m_appended = m_appendedOutOfSlotOrder = m_contentChanged = false;
    m_layoutValid = false;
    m_position.clear();
    m_offsets.clear();
}

void OverwriteList::Put(uint32_t slot, const std::vector<ListEntry>& rows)
{
    if (rows.empty())
        return;
    if (slot >= m_groups.size())
        m_groups.resize(std::size_t(slot) + 1);
    Group& group = m_groups[slot];
    if (group.empty()) {
        // A new slot below the last appended one breaks the rising order that ascending column 0
        // relies on to skip sorting.
        if (!m_order.empty() && slot < m_order.back())
            m_appendedOutOfSlotOrder = true;
        m_order.push_back(slot);
        m_appended = true;
        m_layoutValid = false;
    } else if (group.size() != rows.size()) {
        m_layoutValid = false;
    }
    // Drops the old group's rows (none if it was absent) and adds the new ones.
    m_rowCount = m_rowCount - group.size() + rows.size();
    group = OverwriteGroup(rows);
    m_contentChanged = true;
}

void OverwriteList::Changed(uint32_t slot, std::size_t oldSize)
{
    const std::size_t newSize = m_groups[slot].size();
    if (newSize != oldSize) {
        m_rowCount = m_rowCount - oldSize + newSize;
        m_layoutValid = false;
    }
    m_contentChanged = true;
}

const std::vector<uint32_t>& OverwriteList::Order(const OverwriteSort& sort) const
{
    EnsureSorted(sort);
    return m_order;
}

void OverwriteList::EnsureSorted(const OverwriteSort& sort) const
{
    bool stale = !m_sorted || !(sort == m_lastSort);
    if (IsSortColumn(sort.column)) {
        // Ascending number order survives appends that arrive by rising slot, because slot =
        // number - 1. Column 0 also ignores content changes.
        const bool appendsKeepOrder = sort.column == 0 && sort.ascending && !m_appendedOutOfSlotOrder;
        stale = stale || (m_appended && !appendsKeepOrder) || (m_contentChanged && sort.column != 0);
    }
    if (stale)
        Sort(sort);
}

void OverwriteList::Sort(const OverwriteSort& sort) const
{
    m_lastSort = sort;
    m_sorted = true;
    m_appended = m_appendedOutOfSlotOrder = m_contentChanged = false;
    if (!IsSortColumn(sort.column))
        return;
    // stable_sort keeps equal keys in their previous display order. Descending swaps the
    // comparison's arguments instead of reversing the result, so ties keep that order too.
    auto ordered = [&](auto less) {
        if (sort.ascending)
            std::stable_sort(m_order.begin(), m_order.end(), less);
        else
            std::stable_sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    };
    auto key = [&](uint32_t slot) -> const ListEntry& { return m_groups[slot].front(); };
    switch (sort.column) {
    case 0:
        ordered([&](uint32_t a, uint32_t b) { return key(a).number < key(b).number; });
        break;
    case 1:
        ordered([&](uint32_t a, uint32_t b) {
            return sort.relativeTime ? CompareStamps(key(a).deltaTime, key(b).deltaTime) < 0
                                     : CompareStamps(key(a).time, key(b).time) < 0;
        });
        break;
    case 2:
        ordered([&](uint32_t a, uint32_t b) { return key(a).count < key(b).count; });
        break;
    case 4:
        if (sort.decoding) {
            // Texts are built once per sort into a table indexed by slot, not in every comparison.
            std::vector<std::string> texts(m_groups.size());
            for (const uint32_t slot : m_order)
                texts[slot] = TextKey(m_groups[slot]);
            // Byte-wise, as unsigned characters.
            ordered([&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
        } else {
            ordered([&](uint32_t a, uint32_t b) { return key(a).identifier < key(b).identifier; });
        }
        break;
    }
    m_layoutValid = false;
}

void OverwriteList::EnsureLayout() const
{
    if (m_layoutValid)
        return;
    m_position.assign(m_groups.size(), 0);
    // One extra offset holds the total row count, so upper_bound in Row always finds a following
    // offset.
    m_offsets.resize(m_order.size() + 1);
    std::size_t offset = 0;
    for (std::size_t position = 0; position < m_order.size(); ++position) {
        m_position[m_order[position]] = static_cast<uint32_t>(position);
        m_offsets[position] = offset;
        offset += m_groups[m_order[position]].size();
    }
    m_offsets[m_order.size()] = offset;
    m_layoutValid = true;
}

const ListEntry* OverwriteList::Row(std::size_t flatIndex, const OverwriteSort& sort) const
{
    if (flatIndex >= m_rowCount)
        return nullptr;
    EnsureSorted(sort);
    if (m_rowCount == m_order.size())  // one row per group: flat index = position
        return &m_groups[m_order[flatIndex]].front();
    EnsureLayout();
    // Example: groups of sizes 3, 1 and 2 give offsets 0, 3, 4, 6. Flat index 4 finds 6 at index
    // 3, which gives position 2 and row 0 of that group.
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), flatIndex);
    const std::size_t position = static_cast<std::size_t>(after - m_offsets.begin()) - 1;
    return &m_groups[m_order[position]][flatIndex - m_offsets[position]];
}

std::size_t OverwriteList::Position(uint32_t slot, const OverwriteSort& sort) const
{
    EnsureSorted(sort);
    EnsureLayout();
    return m_position[slot];
}

std::size_t OverwriteList::RowsBefore(uint32_t number, const OverwriteSort& sort) const
{
    // Number 0 has no slot, and an absent group must not be looked up in the position table.
    if (number == 0 || !Has(number - 1))
        return 0;
    const std::size_t position = Position(number - 1, sort);
    return m_offsets[position];
}

} // namespace canrx
