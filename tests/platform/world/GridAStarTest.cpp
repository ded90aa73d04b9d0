#include "platform/world/GridAStar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "platform/base/Log.h"

namespace host::platform {

void PrintTo(CellPosition c, std::ostream* os) { *os << "(" << c.X << ", " << c.Y << ")"; }

namespace {

// The scene's pattern: left, down, right, up.
constexpr GridOffset kPattern[] = {{-1, 0, 1}, {0, -1, 1}, {1, 0, 1}, {0, 1, 1}};

using Path = std::vector<CellPosition>;

// The rule written out as plainly as it reads: open entries in a list, the
// lowest estimated total taken first and, among equals, the earliest
// inserted; a cell reached more cheaply is inserted again.
Path ReferenceSearch(const GridAStar& grid, CellPosition start, CellPosition end) {
    if (grid.GetCellCost(end) == GridAStar::kBlocked) return {};
    struct Open {
        CellPosition cell;
        float total;
    };
    const int w = grid.Width(), h = grid.Height();
    std::vector<float> costSoFar(static_cast<size_t>(w * h), std::numeric_limits<float>::infinity());
    std::vector<int> parent(static_cast<size_t>(w * h), -1);
    std::vector<bool> closed(static_cast<size_t>(w * h));
    auto index = [w](CellPosition c) { return static_cast<size_t>(c.X + c.Y * w); };
    auto estimate = [&](CellPosition c) { return static_cast<float>(std::abs(c.X - end.X) + std::abs(c.Y - end.Y)); };
    std::vector<Open> open{{start, estimate(start)}};
    costSoFar[index(start)] = 0;
    while (!open.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (open[i].total < open[best].total) best = i;
        const CellPosition cell = open[best].cell;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        if (closed[index(cell)]) continue;
        closed[index(cell)] = true;
        if (cell == end) {
            Path path;
            for (int c = static_cast<int>(index(cell)); c >= 0; c = parent[static_cast<size_t>(c)])
                path.insert(path.begin(), {c % w, c / w});
            return path;
        }
        for (const GridOffset& o : kPattern) {
            const CellPosition next{cell.X + o.X, cell.Y + o.Y};
            if (!grid.Contains(next) || closed[index(next)] || grid.GetCellCost(next) == GridAStar::kBlocked) continue;
            const float reached = costSoFar[index(cell)] + o.Cost * grid.GetCellCost(next);
            if (!(reached < costSoFar[index(next)])) continue;
            costSoFar[index(next)] = reached;
            parent[index(next)] = static_cast<int>(index(cell));
            open.push_back({next, reached + estimate(next)});
        }
    }
    return {};
}

// The cheapest cost from start to every cell, by relaxing until nothing changes.
std::vector<double> CheapestCosts(const GridAStar& grid, CellPosition start) {
    const int w = grid.Width(), h = grid.Height();
    std::vector<double> best(static_cast<size_t>(w * h), std::numeric_limits<double>::infinity());
    best[static_cast<size_t>(start.X + start.Y * w)] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const GridOffset& o : kPattern) {
                    const CellPosition from{x - o.X, y - o.Y};
                    const double cost = grid.GetCellCost({x, y});
                    if (!grid.Contains(from) || cost == GridAStar::kBlocked) continue;
                    const double via = best[static_cast<size_t>(from.X + from.Y * w)] + cost;
                    if (via < best[static_cast<size_t>(x + y * w)] - 1e-4) {
                        best[static_cast<size_t>(x + y * w)] = via;
                        changed = true;
                    }
                }
    }
    return best;
}

double CostOf(const GridAStar& grid, const Path& path) {
    double cost = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(std::abs(path[i].X - path[i - 1].X) + std::abs(path[i].Y - path[i - 1].Y), 1) << "a step at " << i;
        cost += grid.GetCellCost(path[i]);
    }
    return cost;
}

TEST(GridAStarTest, AnswersMatchTheReferenceAndAreCheapestOnRandomGrids) {
    std::mt19937 random(19);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int w = 3 + static_cast<int>(random() % 14), h = 3 + static_cast<int>(random() % 14);
        GridAStar grid(w, h);
        // Whole costs make many equal totals, where the order of insertion decides.
        const bool whole = round % 2 == 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned roll = random() % 100;
                if (roll < 25)
                    grid.SetCellCost({x, y}, GridAStar::kBlocked);
                else if (whole)
                    grid.SetCellCost({x, y}, static_cast<float>(1 + roll % 3));
                else
                    grid.SetCellCost({x, y}, 1 + static_cast<float>(roll % 17) / 7.0f);
            }
        const CellPosition start{static_cast<int>(random() % static_cast<unsigned>(w)),
                                 static_cast<int>(random() % static_cast<unsigned>(h))};
        const auto cheapest = CheapestCosts(grid, start);
        // One finder answers many queries, as the scene's does.
        for (int query = 0; query < 8; ++query) {
            const CellPosition end{static_cast<int>(random() % static_cast<unsigned>(w)),
                                   static_cast<int>(random() % static_cast<unsigned>(h))};
            SCOPED_TRACE(testing::Message()
                         << "from (" << start.X << ", " << start.Y << ") to (" << end.X << ", " << end.Y << ")");
            const Path path = grid.FindPath(start, end, kPattern);
            EXPECT_EQ(path, ReferenceSearch(grid, start, end));
            const double best = cheapest[static_cast<size_t>(end.X + end.Y * w)];
            if (grid.GetCellCost(end) == GridAStar::kBlocked || std::isinf(best)) {
                EXPECT_TRUE(path.empty());
                continue;
            }
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.front(), start);
            EXPECT_EQ(path.back(), end);
            EXPECT_NEAR(CostOf(grid, path), best, 1e-3);
        }
    }
}

TEST(GridAStarTest, EqualTotalsAreExpandedInTheOrderTheyWereInserted) {
    // On an open grid every monotone path costs the same; the first inserted
    // neighbour (left, then down, ...) is expanded first, and the end is
    // reached through the cells found earliest.
    GridAStar grid(3, 3);
    const Path expected{{2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_EQ(grid.FindPath({2, 2}, {0, 0}, kPattern), expected);
    const Path upward{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_EQ(grid.FindPath({0, 0}, {2, 2}, kPattern), upward);
}

TEST(GridAStarTest, OwnCellBlockedEndAndUnreachableEnd) {
    GridAStar grid(4, 3);
    EXPECT_EQ(grid.FindPath({1, 1}, {1, 1}, kPattern), (Path{{1, 1}}));
    grid.SetCellCost({3, 0}, GridAStar::kBlocked);
    EXPECT_TRUE(grid.FindPath({0, 0}, {3, 0}, kPattern).empty());
    // The blocked end is tested first: a start outside the grid is not looked at.
    EXPECT_TRUE(grid.FindPath({-5, 0}, {3, 0}, kPattern).empty());
    // A wall across the grid.
    for (int y = 0; y < 3; ++y) grid.SetCellCost({2, y}, GridAStar::kBlocked);
    EXPECT_TRUE(grid.FindPath({0, 0}, {3, 2}, kPattern).empty());
    // A blocked start still leads out.
    grid.SetCellCost({0, 0}, GridAStar::kBlocked);
    EXPECT_EQ(grid.FindPath({0, 0}, {1, 0}, kPattern), (Path{{0, 0}, {1, 0}}));
}

TEST(GridAStarTest, CoordinatesOutsideTheGridGiveTheRangeTexts) {
    GridAStar grid(5, 4);
    const struct {
        CellPosition start, end;
        const char* text;
    } cases[] = {
        {{0, 0}, {5, 0}, "The x-coordinate 5 is outside of the expected range [0...5])"},
        {{0, 0}, {-1, 2}, "The x-coordinate -1 is outside of the expected range [0...5])"},
        {{0, 0}, {1, 4}, "The y-coordinate 4 is outside of the expected range [0...4])"},
        {{0, -2}, {1, 1}, "The y-coordinate -2 is outside of the expected range [0...4])"},
        {{9, 0}, {1, 1}, "The x-coordinate 9 is outside of the expected range [0...5])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            grid.FindPath(c.start, c.end, kPattern);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(GridAStarTest, CostsBelowOneAreRefusedAndCellsOutsideOnlyLogged) {
    GridAStar grid(3, 3);
    for (float cost : {0.5f, 0.0f, -2.0f}) {
        try {
            grid.SetCellCost({1, 1}, cost);
            ADD_FAILURE() << "no error for " << cost;
        } catch (const std::out_of_range& e) {
            char value[16];
            std::snprintf(value, sizeof value, "%g", static_cast<double>(cost));
            EXPECT_EQ(std::string(e.what()), std::string("Argument with value ") + value +
                                                 " is invalid. The cost of traversing a cell cannot be less than one");
        }
    }
    EXPECT_THROW(grid.SetCellCost({1, 1}, std::nanf("")), std::out_of_range);
    EXPECT_EQ(grid.GetCellCost({1, 1}), 1);
    grid.SetCellCost({1, 1}, 1);  // one is allowed
    ScopedCapture log;
    grid.SetCellCost({3, 1}, 2);
    grid.SetCellCost({0, 7}, GridAStar::kBlocked);
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"The x-coordinate 3 is outside of the expected range [0...3])",
                                                      "The y-coordinate 7 is outside of the expected range [0...3])"}));
}

}  // namespace
}  // namespace host::platform
