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

#include <algorithm>
#include <cstdint>
#include <vector>
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <emmintrin.h>
#endif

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
    // `range` must be the one the item was inserted with; with `lists`, the lists Insert named
    // for it (`listed` of them), which spare looking those cells up.
    void Remove(uint32_t item, const CellRange& range, const uint32_t* lists = nullptr, size_t listed = 0);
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
    // The first entry in [e, end) whose tag is `tag` or more: mostly `e` itself, told inline.
    static const GridEntry* FirstWithTagFrom(const GridEntry* e, const GridEntry* end, uint32_t tag) {
        return e == end || e->tag >= tag ? e : SearchTagFrom(e, end, tag);
    }
    static const GridEntry* SearchTagFrom(const GridEntry* e, const GridEntry* end, uint32_t tag);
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

namespace broad_phase_detail {

// The cell of a coordinate already divided by the cell size, clamped to the limit either side (a
// NaN to the low one). Written without branches, so the six of a range come out of one pass.
inline int32_t ClampedFloor(float c) {
    constexpr float LIMIT = static_cast<float>(BroadPhaseGrid::CELL_LIMIT);
    c = c > -LIMIT ? c : -LIMIT;
    c = c < LIMIT ? c : LIMIT;
    // Floor by truncation (std::floor is a library call on the baseline instruction set).
    const int32_t cell = static_cast<int32_t>(c);
    return cell - (c < static_cast<float>(cell) ? 1 : 0);
}

} // namespace broad_phase_detail

inline int32_t BroadPhaseGrid::CellOf(float coordinate) const {
    return broad_phase_detail::ClampedFloor(coordinate * inverseCellSize_);
}

// Inline: every placed collider calls it.
inline CellRange BroadPhaseGrid::RangeOf(const Bounds& b) const {
    CellRange r;
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
    // The three axes of a corner in one register, each lane exactly the scalar clamp and floor:
    // max and min return their second operand for a NaN, as the scalar comparisons do.
    static_assert(sizeof(Bounds) == 6 * sizeof(float));
    const float* f = &b.min.x;
    const __m128 scale = _mm_set1_ps(inverseCellSize_);
    const __m128 low = _mm_set1_ps(-static_cast<float>(CELL_LIMIT));
    const __m128 high = _mm_set1_ps(static_cast<float>(CELL_LIMIT));
    auto floorCells = [&](__m128 c) {
        c = _mm_min_ps(_mm_max_ps(_mm_mul_ps(c, scale), low), high);
        const __m128i cell = _mm_cvttps_epi32(c);
        // Minus one (all bits set) where truncation went up.
        return _mm_add_epi32(cell, _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(cell))));
    };
    // Lanes min.x, min.y, min.z (and max.x, unused); then max.x, max.y, max.z from the last four
    // floats, all within the bounds.
    const __m128i lo = floorCells(_mm_loadu_ps(f));
    const __m128 tail = _mm_loadu_ps(f + 2);
    const __m128i top = floorCells(_mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 3, 2, 1)));
    const __m128i below = _mm_cmpgt_epi32(lo, top);
    const __m128i hi = _mm_or_si128(_mm_and_si128(below, lo), _mm_andnot_si128(below, top));
    alignas(16) int32_t out[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(out + 4), hi);
    for (int k = 0; k < 3; ++k) {
        r.lo[k] = out[k];
        r.hi[k] = out[4 + k];
    }
#else
    // Axis by axis by name: Vector3's indexed access is a chain of branches.
    const float s = inverseCellSize_;
    r.lo[0] = broad_phase_detail::ClampedFloor(b.min.x * s);
    r.lo[1] = broad_phase_detail::ClampedFloor(b.min.y * s);
    r.lo[2] = broad_phase_detail::ClampedFloor(b.min.z * s);
    r.hi[0] = std::max(r.lo[0], broad_phase_detail::ClampedFloor(b.max.x * s));
    r.hi[1] = std::max(r.lo[1], broad_phase_detail::ClampedFloor(b.max.y * s));
    r.hi[2] = std::max(r.lo[2], broad_phase_detail::ClampedFloor(b.max.z * s));
#endif
    return r;
}
