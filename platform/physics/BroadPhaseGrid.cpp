/*
 * Maps cell coordinates to lists of entries through an open-addressed hash table whose slots hold
 * only a key and an index into lists_. Insert claims a slot and a spare list for each newly
 * occupied cell, and Remove hands both back once the cell empties. Slots move when the table grows
 * or an entry is erased, but a cell keeps its list index while occupied, so callers can hold on to
 * the indices Insert gave them. listTags_ runs parallel to lists_ and must be resized with it.
 */
#include "platform/physics/BroadPhaseGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Must be a power of two, since Home masks with the size less one; Grow doubles it, which keeps it
// so.
constexpr size_t INITIAL_TABLE_SIZE = 1024;
// Lists are recycled between cells; starting each with room for a crowded cell keeps a recycled
// list from growing (allocating) in the middle of a steady scene.
constexpr size_t LIST_CAPACITY = 64;

// Home keeps only the low bits of the result, and the lowest 21 bits of a key come from x alone,
// so the high bits are folded down; otherwise cells differing only in y or z would crowd onto one
// home slot.
uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

} // namespace

BroadPhaseGrid::BroadPhaseGrid(float cellSize)
    : cellSize_(cellSize), inverseCellSize_(1.0f / cellSize), table_(INITIAL_TABLE_SIZE) {}

uint64_t BroadPhaseGrid::Key(int32_t x, int32_t y, int32_t z) {
    // Shifts the clamped range to start at zero: -CELL_LIMIT becomes 0 and CELL_LIMIT becomes
    // 2097150, which fits 21 bits, so three coordinates pack into 63 bits without overlapping.
    auto bits = [](int32_t v) { return static_cast<uint64_t>(v + CELL_LIMIT) & 0x1FFFFFu; };
    return bits(x) | (bits(y) << 21) | (bits(z) << 42);
}

size_t BroadPhaseGrid::Home(uint64_t key) const {
    return static_cast<size_t>(Mix(key)) & (table_.size() - 1);
}

size_t BroadPhaseGrid::Find(uint64_t key) const {
    size_t mask = table_.size() - 1;
    // Ends at the key's own slot or at the free slot where it belongs. Insert keeps the table at
    // most half full, so there is a free slot to stop the loop.
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& s = table_[i];
        if (s.list == EMPTY || s.key == key) {
            return i;
        }
    }
}

void BroadPhaseGrid::Grow() {
    std::vector<Slot> old;
    old.swap(table_);
    table_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old) {
        if (s.list != EMPTY) {
            table_[Find(s.key)] = s;
        }
    }
}

void BroadPhaseGrid::Reserve(size_t cells, size_t perCell) {
    while (lists_.size() < cells) {
        freeLists_.reserve(cells);
        freeLists_.push_back(static_cast<uint32_t>(lists_.size()));
        lists_.emplace_back();
    }
    for (std::vector<GridEntry>& list : lists_) {
        list.reserve(std::max(perCell, LIST_CAPACITY));
    }
    listTags_.resize(lists_.size());
}

void BroadPhaseGrid::Insert(uint32_t item, uint32_t tag, const CellRange& range, uint32_t* lists,
                            size_t room) {
    size_t listed = 0;
    for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
        for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
            for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
                uint64_t key = Key(x, y, z);
                size_t i = Find(key);
                if (table_[i].list == EMPTY) {
                    // Grows before the table passes half full: with 1024 slots, the 513th cell
                    // triggers it. Slots move, so i has to be looked up again.
                    if ((count_ + 1) * 2 > table_.size()) {
                        Grow();
                        i = Find(key);
                    }
                    if (freeLists_.empty()) {
                        // Spare lists in growing batches: the number of occupied cells reaches
                        // its high-water mark after a few allocations rather than one per cell.
                        size_t extra = std::max<size_t>(16, lists_.size() / 2);
                        // Room for every list to be spare at once, so Remove can hand them back
                        // without allocating.
                        freeLists_.reserve(lists_.size() + extra);
                        for (size_t k = 0; k < extra; ++k) {
                            freeLists_.push_back(static_cast<uint32_t>(lists_.size()));
                            lists_.emplace_back().reserve(LIST_CAPACITY);
                        }
                        listTags_.resize(lists_.size());
                    }
                    // A spare list is empty and its tag union is zero, because Remove clears each
                    // tag as its last entry leaves.
                    uint32_t list = freeLists_.back();
                    freeLists_.pop_back();
                    table_[i] = {key, list};
                    ++count_;
                }
                // After the last entry of the same tag, keeping the cell sorted by tag.
                std::vector<GridEntry>& items = lists_[table_[i].list];
                auto at = std::upper_bound(items.begin(), items.end(), tag,
                                           [](uint32_t t, const GridEntry& e) { return t < e.tag; });
                items.insert(at, {item, tag});
                listTags_[table_[i].list] |= tag;
                if (listed < room) {
                    lists[listed++] = table_[i].list;
                }
            }
        }
    }
}

void BroadPhaseGrid::Erase(size_t hole) {
    // Backward-shift deletion: pull later entries of the probe run into the hole so every key
    // stays reachable from its home slot.
    size_t mask = table_.size() - 1;
    size_t j = hole;
    for (;;) {
        j = (j + 1) & mask;
        if (table_[j].list == EMPTY) {
            break;
        }
        size_t home = Home(table_[j].key);
        // An entry may stay only if its home lies after the hole and no later than j, going round
        // the table. With hole 5 and j 7, home 6 stays and home 5 moves; the second form handles a
        // run that wraps past the end.
        bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            table_[hole] = table_[j];
            hole = j;
        }
    }
    table_[hole] = Slot{};
    --count_;
}

void BroadPhaseGrid::Remove(uint32_t item, const CellRange& range, const uint32_t* lists, size_t listed) {
    size_t k = 0;
    for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
        for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
            // k counts cells in the order Insert walked them, so lists[k] belongs to cell (x, y,
            // z).
            for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x, ++k) {
                // A named list needs no look-up unless the cell empties and leaves the table.
                size_t slot = k < listed ? SIZE_MAX : Find(Key(x, y, z));
                if (slot != SIZE_MAX && table_[slot].list == EMPTY) {
                    continue;
                }
                const uint32_t list = slot == SIZE_MAX ? lists[k] : table_[slot].list;
                std::vector<GridEntry>& items = lists_[list];
                auto it = std::find_if(items.begin(), items.end(),
                                       [item](const GridEntry& e) { return e.item == item; });
                if (it != items.end()) {
                    // The tag leaves the cell's union with the last entry of its run.
                    const uint32_t tag = it->tag;
                    it = items.erase(it);
                    // Entries are sorted by tag, so the two neighbours of the gap tell whether the
                    // tag is still present.
                    if ((it == items.end() || it->tag != tag) &&
                        (it == items.begin() || (it - 1)->tag != tag)) {
                        listTags_[list] &= ~tag;
                    }
                }
                if (items.empty()) {
                    if (slot == SIZE_MAX) {
                        slot = Find(Key(x, y, z));
                    }
                    freeLists_.push_back(list);
                    Erase(slot);
                }
            }
        }
    }
}

const GridEntry* BroadPhaseGrid::SearchTagFrom(const GridEntry* e, const GridEntry* end, uint32_t tag) {
    return std::lower_bound(e, end, tag, [](const GridEntry& x, uint32_t t) { return x.tag < t; });
}

const GridEntry* BroadPhaseGrid::PastRun(const GridEntry* e, const GridEntry* end) {
    const uint32_t tag = e->tag;
    // Runs are mostly short: look at a few entries before searching.
    for (int k = 0; k < 4; ++k) {
        if (++e == end || e->tag != tag) {
            return e;
        }
    }
    return std::upper_bound(e, end, tag, [](uint32_t t, const GridEntry& x) { return t < x.tag; });
}

uint32_t BroadPhaseGrid::ListOf(int32_t x, int32_t y, int32_t z) const {
    // For an absent cell Find gives a free slot, whose list is already EMPTY.
    return table_[Find(Key(x, y, z))].list;
}

// The pointer holds only until Insert or Reserve adds lists, which may move the elements of
// lists_.
const std::vector<GridEntry>* BroadPhaseGrid::Cell(int32_t x, int32_t y, int32_t z) const {
    const Slot& s = table_[Find(Key(x, y, z))];
    return s.list == EMPTY ? nullptr : &lists_[s.list];
}
