#include "platform/world/GridAStar.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <stdexcept>

#include "platform/base/Log.h"

namespace host::platform {
namespace {

std::string Shortest(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::size_t HashOf(float total, std::size_t mask) {
    return (static_cast<std::size_t>(std::bit_cast<std::uint32_t>(total)) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

GridAStar::GridAStar(int width, int height)
    : mWidth(std::max(width, 0)),
      mHeight(std::max(height, 0)),
      mCosts(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), kDefaultCost) {}

std::string GridAStar::OutOfRange(CellPosition cell) const {
    auto text = [](char axis, std::int32_t value, int size) {
        return std::string("The ") + axis + "-coordinate " + std::to_string(value) +
               " is outside of the expected range [0..." + std::to_string(size) + "])";
    };
    if (cell.X < 0 || cell.X >= mWidth) return text('x', cell.X, mWidth);
    if (cell.Y < 0 || cell.Y >= mHeight) return text('y', cell.Y, mHeight);
    return {};
}

void GridAStar::CheckInside(CellPosition cell) const {
    if (!Contains(cell)) throw std::out_of_range(OutOfRange(cell));
}

float GridAStar::GetCellCost(CellPosition cell) const {
    CheckInside(cell);
    return mCosts[static_cast<std::size_t>(cell.X + cell.Y * mWidth)];
}

void GridAStar::SetCellCost(CellPosition cell, float cost) {
    if (!(cost >= 1))  // NaN included
        throw std::out_of_range("Argument with value " + Shortest(cost) +
                                " is invalid. The cost of traversing a cell cannot be less than one");
    if (!Contains(cell)) {
        Log::Warning(OutOfRange(cell));
        return;
    }
    mCosts[static_cast<std::size_t>(cell.X + cell.Y * mWidth)] = cost;
}

std::vector<CellPosition> GridAStar::FindPath(CellPosition start, CellPosition end,
                                              std::span<const GridOffset> pattern) {
    std::vector<CellPosition> path;
    FindPath(start, end, pattern, path);
    return path;
}

void GridAStar::FindPath(CellPosition start, CellPosition end, std::span<const GridOffset> pattern,
                         std::vector<CellPosition>& path) {
    path.clear();
    if (GetCellCost(end) == kBlocked) return;
    CheckInside(start);
    BeginQuery();
    const std::uint32_t open = 2 * mQuery, closed = open + 1;
    const std::int32_t width = mWidth;
    const std::int32_t target = end.X + end.Y * width;
    auto estimate = [&](std::int32_t x, std::int32_t y) {
        return static_cast<float>(std::abs(x - end.X) + std::abs(y - end.Y));
    };
    const std::int32_t first = start.X + start.Y * width;
    mCostSoFar[static_cast<std::size_t>(first)] = 0;
    mParents[static_cast<std::size_t>(first)] = -1;
    mMarks[static_cast<std::size_t>(first)] = open;
    Push(first, estimate(start.X, start.Y));
    for (std::int32_t cell; (cell = Pop()) >= 0;) {
        const auto at = static_cast<std::size_t>(cell);
        if (mMarks[at] == closed) continue;  // reached again more cheaply before
        mMarks[at] = closed;
        if (cell == target) {
            for (std::int32_t c = cell; c >= 0; c = mParents[static_cast<std::size_t>(c)])
                path.push_back({c % width, c / width});
            std::reverse(path.begin(), path.end());
            return;
        }
        const std::int32_t x = cell % width, y = cell / width;
        const float costSoFar = mCostSoFar[at];
        for (const GridOffset& offset : pattern) {
            const std::int32_t nx = x + offset.X, ny = y + offset.Y;
            if (nx < 0 || ny < 0 || nx >= width || ny >= mHeight) continue;
            const std::int32_t next = nx + ny * width;
            const auto to = static_cast<std::size_t>(next);
            const float cost = mCosts[to];
            if (cost == kBlocked || mMarks[to] == closed) continue;
            const float reached = costSoFar + offset.Cost * cost;
            if (mMarks[to] == open && !(reached < mCostSoFar[to])) continue;
            mMarks[to] = open;
            mCostSoFar[to] = reached;
            mParents[to] = cell;
            Push(next, reached + estimate(nx, ny));
        }
    }
}

void GridAStar::BeginQuery() {
    if (mMarks.size() != mCosts.size()) {
        mCostSoFar.assign(mCosts.size(), 0);
        mParents.assign(mCosts.size(), -1);
        mMarks.assign(mCosts.size(), 0);
    }
    if (++mQuery >= 0x7FFFFFFFu) {  // the marks would wrap: start them again
        std::fill(mMarks.begin(), mMarks.end(), 0);
        mQuery = 1;
    }
    mEntries.clear();
    mBuckets.clear();
    mFreeBuckets.clear();
    mHeap.clear();
    if (mHashedCount > 0) std::fill(mHashed.begin(), mHashed.end(), -1);
    mHashedCount = 0;
}

std::int32_t& GridAStar::Slot(float total) {
    const std::size_t mask = mHashed.size() - 1;
    for (std::size_t i = HashOf(total, mask);; i = (i + 1) & mask) {
        std::int32_t& slot = mHashed[i];
        if (slot < 0 || mBuckets[static_cast<std::size_t>(slot)].total == total) return slot;
    }
}

void GridAStar::Push(std::int32_t cell, float total) {
    if ((mHashedCount + 1) * 2 > mHashed.size()) {
        std::vector<std::int32_t> old(std::max<std::size_t>(mHashed.size() * 2, 64), -1);
        old.swap(mHashed);
        for (std::int32_t bucket : old)
            if (bucket >= 0) Slot(mBuckets[static_cast<std::size_t>(bucket)].total) = bucket;
    }
    const auto entry = static_cast<std::int32_t>(mEntries.size());
    mEntries.push_back({cell, -1});
    std::int32_t& slot = Slot(total);
    if (slot >= 0) {
        Bucket& bucket = mBuckets[static_cast<std::size_t>(slot)];
        mEntries[static_cast<std::size_t>(bucket.tail)].next = entry;
        bucket.tail = entry;
        return;
    }
    if (mFreeBuckets.empty()) {
        slot = static_cast<std::int32_t>(mBuckets.size());
        mBuckets.push_back({total, entry, entry});
    } else {
        slot = mFreeBuckets.back();
        mFreeBuckets.pop_back();
        mBuckets[static_cast<std::size_t>(slot)] = {total, entry, entry};
    }
    ++mHashedCount;
    mHeap.push_back(slot);
    std::push_heap(mHeap.begin(), mHeap.end(), LowerTotal());
}

std::int32_t GridAStar::Pop() {
    if (mHeap.empty()) return -1;
    const std::int32_t top = mHeap.front();
    Bucket& bucket = mBuckets[static_cast<std::size_t>(top)];
    const Entry entry = mEntries[static_cast<std::size_t>(bucket.head)];
    bucket.head = entry.next;
    if (bucket.head < 0) {
        std::pop_heap(mHeap.begin(), mHeap.end(), LowerTotal());
        mHeap.pop_back();
        Unhash(bucket.total);
        mFreeBuckets.push_back(top);
    }
    return entry.cell;
}

// Linear probing keeps no tombstones: the entries after the freed slot that
// would no longer be found move back into it.
void GridAStar::Unhash(float total) {
    const std::size_t mask = mHashed.size() - 1;
    std::size_t hole = static_cast<std::size_t>(&Slot(total) - mHashed.data());
    for (std::size_t next = (hole + 1) & mask; mHashed[next] >= 0; next = (next + 1) & mask) {
        const std::size_t home = HashOf(mBuckets[static_cast<std::size_t>(mHashed[next])].total, mask);
        // Moves when its home is not cyclically within (hole, next].
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (between) continue;
        mHashed[hole] = mHashed[next];
        hole = next;
    }
    mHashed[hole] = -1;
    --mHashedCount;
}

}  // namespace host::platform
