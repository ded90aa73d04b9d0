#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace host::platform {

// A cell of a grid, by column and row.
struct CellPosition {
    std::int32_t X = 0, Y = 0;
    friend constexpr bool operator==(CellPosition, CellPosition) = default;
};

// One move of a movement pattern: the step to a neighbour and its factor on
// the neighbour's cost.
struct GridOffset {
    std::int32_t X = 0, Y = 0;
    float Cost = 1;
};

// A* on a grid of per-cell traversal costs. Entering a neighbour costs the
// offset's factor times the neighbour's cost; cells of infinite cost are
// never entered. The estimate is the Manhattan distance, and among open
// cells of equal estimated total the one inserted first is expanded first,
// neighbours being inserted in pattern order. The search state lives in
// flat arrays kept from query to query: a query allocates nothing once the
// arrays have grown to the grid.
class GridAStar {
public:
    static constexpr float kDefaultCost = 1;
    static constexpr float kBlocked = std::numeric_limits<float>::infinity();

    GridAStar(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    bool Contains(CellPosition cell) const { return cell.X >= 0 && cell.Y >= 0 && cell.X < mWidth && cell.Y < mHeight; }

    // Throws std::out_of_range (OutOfRange's text) for a cell outside the grid.
    float GetCellCost(CellPosition cell) const;
    // A cost below 1 throws std::out_of_range and keeps the cell's cost; a
    // cell outside the grid changes nothing and logs OutOfRange's text.
    void SetCellCost(CellPosition cell, float cost);

    // The cells from start to end, both included; empty when the end is
    // blocked (tested before anything else) or cannot be reached. An end or
    // start outside the grid throws std::out_of_range.
    std::vector<CellPosition> FindPath(CellPosition start, CellPosition end, std::span<const GridOffset> pattern);
    // The same into path, reusing its storage.
    void FindPath(CellPosition start, CellPosition end, std::span<const GridOffset> pattern,
                  std::vector<CellPosition>& path);

    // "The x-coordinate 7 is outside of the expected range [0...5])" for the
    // first coordinate of cell that lies outside; empty when it is inside.
    std::string OutOfRange(CellPosition cell) const;

private:
    // The open cells: a FIFO of entries for each distinct estimated total,
    // the totals in a heap, found by value through an open hash table.
    struct Entry {
        std::int32_t cell, next;
    };
    struct Bucket {
        float total;
        std::int32_t head, tail;
    };

    void CheckInside(CellPosition cell) const;
    void BeginQuery();
    void Push(std::int32_t cell, float total);
    std::int32_t Pop();  // -1 when nothing is open
    std::int32_t& Slot(float total);
    void Unhash(float total);
    // The heap's order: the bucket of the lower total comes out first.
    auto LowerTotal() const {
        return [this](std::int32_t a, std::int32_t b) {
            return mBuckets[static_cast<std::size_t>(a)].total > mBuckets[static_cast<std::size_t>(b)].total;
        };
    }

    int mWidth, mHeight;
    std::vector<float> mCosts;

    // Per cell, valid while mMarks says the cell was seen in this query.
    std::vector<float> mCostSoFar;
    std::vector<std::int32_t> mParents;
    std::vector<std::uint32_t> mMarks;  // 2 * query: open, 2 * query + 1: closed
    std::uint32_t mQuery = 0;

    std::vector<Entry> mEntries;
    std::vector<Bucket> mBuckets;
    std::vector<std::int32_t> mFreeBuckets;
    std::vector<std::int32_t> mHeap;    // bucket indices, lowest total on top
    std::vector<std::int32_t> mHashed;  // bucket index by total, -1 for none
    std::size_t mHashedCount = 0;
};

}  // namespace host::platform
