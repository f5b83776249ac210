#pragma once
// A uniform grid over world space, stored sparsely: only cells that hold something exist, in
// an open-addressed table (linear probing, entries removed by backward shift, so no tombstones
// pile up as bodies wander). Items are small integers (the physics' collider slots) kept in
// every cell their bounds touch, each with a tag (the physics' layer bit: one bit, or none). A
// cell keeps its entries sorted by tag and the union of its tags, so a search for some tags
// passes over the cells and runs of the others (a cell full of debris costs a bullet nothing).
// Cell lists and the table keep their memory, so inserting and removing in a steady scene does
// not allocate; the table grows only when the number of occupied cells outgrows it.

#include "platform/physics/Bounds.h"

#include <cstdint>
#include <vector>

struct CellRange {
    int32_t lo[3] = {0, 0, 0};
    int32_t hi[3] = {-1, -1, -1};

    bool empty() const { return hi[0] < lo[0]; }
    int64_t count() const {
        if (empty()) {
            return 0;
        }
        return int64_t(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
    }
    bool operator==(const CellRange&) const = default;
};

struct GridEntry {
    uint32_t item;
    uint32_t tag;
};

class BroadPhaseGrid {
public:
    // Coordinates are clamped to this many cells either side of the origin, so any position,
    // however far off, maps to a valid cell.
    static constexpr int32_t CELL_LIMIT = (1 << 20) - 1;

    explicit BroadPhaseGrid(float cellSize);

    float cellSize() const { return cellSize_; }
    int32_t CellOf(float coordinate) const;
    CellRange RangeOf(const Bounds& bounds) const;
    // The cell's key in the grid's table.
    static uint64_t Key(int32_t x, int32_t y, int32_t z);
    // Room for `perCell` entries in every cell list, those in use and the spare ones, and for
    // `cells` occupied cells in all.
    void Reserve(size_t cells, size_t perCell);

    // With `lists`, the first `room` cells' lists (in the order ForEachIn walks them) are written
    // there, for ForEachTaggedInLists.
    void Insert(uint32_t item, uint32_t tag, const CellRange& range, uint32_t* lists = nullptr,
                size_t room = 0);
    // `range` must be the one the item was inserted with.
    void Remove(uint32_t item, const CellRange& range);
    // The items in one cell, or null when the cell is empty.
    const std::vector<GridEntry>* Cell(int32_t x, int32_t y, int32_t z) const;
    // Calls visit(entry) for every entry in the cells of `range`.
    template <class Visit> void ForEachIn(const CellRange& range, Visit&& visit) const {
        for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
            for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
                for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
                    if (const std::vector<GridEntry>* items = Cell(x, y, z)) {
                        for (const GridEntry& e : *items) {
                            visit(e);
                        }
                    }
                }
            }
        }
    }
    // Calls visit(entry) for the entries in the cells of `range` whose tag shares a bit with
    // `tags`; runs of other tags are stepped over whole.
    template <class Visit> void ForEachTaggedIn(const CellRange& range, uint32_t tags, Visit&& visit) const {
        for (int32_t z = range.lo[2]; z <= range.hi[2]; ++z) {
            for (int32_t y = range.lo[1]; y <= range.hi[1]; ++y) {
                for (int32_t x = range.lo[0]; x <= range.hi[0]; ++x) {
                    const uint32_t list = ListOf(x, y, z);
                    if (list != EMPTY) {
                        VisitTagged(list, tags, visit);
                    }
                }
            }
        }
    }
    // The same for one cell.
    template <class Visit>
    void ForEachTaggedInCell(int32_t x, int32_t y, int32_t z, uint32_t tags, Visit&& visit) const {
        const uint32_t list = ListOf(x, y, z);
        if (list != EMPTY) {
            VisitTagged(list, tags, visit);
        }
    }
    // The same for an item's own cells, given by the lists Insert named for it: no look-ups. They
    // hold while the item is in those cells (a cell keeps its list while anything is in it).
    template <class Visit>
    void ForEachTaggedInLists(const uint32_t* lists, size_t count, uint32_t tags, Visit&& visit) const {
        for (size_t k = 0; k < count; ++k) {
            VisitTagged(lists[k], tags, visit);
        }
    }
    size_t occupiedCells() const { return count_; }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t list = EMPTY;
    };
    static constexpr uint32_t EMPTY = 0xFFFFFFFFu;

    template <class Visit> void VisitTagged(uint32_t list, uint32_t tags, Visit& visit) const {
        const uint32_t wanted = listTags_[list] & tags;
        if (wanted == 0) {
            return; // none of the wanted tags in this cell
        }
        const std::vector<GridEntry>& items = lists_[list];
        const GridEntry* end = items.data() + items.size();
        // Tags are single bits: the wanted runs lie from the lowest wanted bit to the highest.
        const GridEntry* e = FirstWithTagFrom(items.data(), end, wanted & (~wanted + 1u));
        while (e != end && e->tag <= wanted) {
            if ((e->tag & wanted) != 0) {
                visit(*e);
                ++e;
            } else {
                e = PastRun(e, end);
            }
        }
    }
    // The first entry in [e, end) whose tag is `tag` or more.
    static const GridEntry* FirstWithTagFrom(const GridEntry* e, const GridEntry* end, uint32_t tag);
    // The first entry after `e` with a larger tag than e's (or `end`).
    static const GridEntry* PastRun(const GridEntry* e, const GridEntry* end);
    // The list of a cell, or EMPTY.
    uint32_t ListOf(int32_t x, int32_t y, int32_t z) const;
    size_t Home(uint64_t key) const;
    size_t Find(uint64_t key) const;
    void Grow();
    void Erase(size_t slot);

    float cellSize_;
    float inverseCellSize_;
    std::vector<Slot> table_;
    size_t count_ = 0;
    std::vector<std::vector<GridEntry>> lists_;
    std::vector<uint32_t> freeLists_;
    // Per list, every tag its entries carry, so a search passes over cells with none it wants.
    std::vector<uint32_t> listTags_;
};
