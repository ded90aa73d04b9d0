// A path corner to corner of a 1024 x 1024 grid with 30 % of its cells
// blocked at random: the grid A* against a breadth-first search over the
// same flat arrays (the least a search of that grid can do), and against
// Boost.Graph's astar_search on the same grid with the same estimate.
#include "Ratio.h"

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cstdlib>
#include <random>
#include <vector>

#include "platform/world/GridAStar.h"

namespace host::bench {
namespace {

using platform::CellPosition;
using platform::GridAStar;
using platform::GridOffset;

constexpr int kSide = 1024;
constexpr GridOffset kPattern[] = {{-1, 0, 1}, {0, -1, 1}, {1, 0, 1}, {0, 1, 1}};
constexpr CellPosition kStart{0, 0}, kEnd{kSide - 1, kSide - 1};

// Breadth-first from the start until the end is reached, then the path
// back, on arrays kept from search to search as the A*'s are.
class BreadthFirst {
public:
    BreadthFirst() : mSeen(kSide * kSide), mParents(kSide * kSide), mQueue(kSide * kSide) {}

    void Find(const std::vector<bool>& blocked, std::vector<CellPosition>& path) {
        ++mMark;
        path.clear();
        size_t head = 0, tail = 0;
        const std::int32_t start = kStart.X + kStart.Y * kSide, end = kEnd.X + kEnd.Y * kSide;
        mQueue[tail++] = start;
        mSeen[static_cast<size_t>(start)] = mMark;
        mParents[static_cast<size_t>(start)] = -1;
        while (head < tail) {
            const std::int32_t cell = mQueue[head++];
            if (cell == end) {
                for (std::int32_t c = cell; c >= 0; c = mParents[static_cast<size_t>(c)])
                    path.push_back({c % kSide, c / kSide});
                return;
            }
            const std::int32_t x = cell % kSide, y = cell / kSide;
            for (const GridOffset& o : kPattern) {
                const std::int32_t nx = x + o.X, ny = y + o.Y;
                if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                const auto next = static_cast<size_t>(nx + ny * kSide);
                if (blocked[next] || mSeen[next] == mMark) continue;
                mSeen[next] = mMark;
                mParents[next] = cell;
                mQueue[tail++] = static_cast<std::int32_t>(next);
            }
        }
    }

private:
    std::vector<std::uint32_t> mSeen;
    std::vector<std::int32_t> mParents, mQueue;
    std::uint32_t mMark = 0;
};

// The same blocked cells every run: the first seed from 7 whose grid joins
// the corners.
const std::vector<bool>& Blocked() {
    static const std::vector<bool> blocked = [] {
        BreadthFirst search;
        std::vector<CellPosition> path;
        for (unsigned seed = 7;; ++seed) {
            std::mt19937 random(seed);
            std::vector<bool> cells(kSide * kSide);
            for (size_t i = 0; i < cells.size(); ++i) cells[i] = random() % 100 < 30;
            cells.front() = cells.back() = false;
            search.Find(cells, path);
            if (!path.empty()) return cells;
        }
    }();
    return blocked;
}

GridAStar& Grid() {
    static GridAStar grid = [] {
        GridAStar g(kSide, kSide);
        for (int i = 0; i < kSide * kSide; ++i)
            if (Blocked()[static_cast<size_t>(i)]) g.SetCellCost({i % kSide, i / kSide}, GridAStar::kBlocked);
        return g;
    }();
    return grid;
}

void AStar(benchmark::State& state) {
    GridAStar& grid = Grid();
    std::vector<CellPosition> path;
    for (auto _ : state) {
        grid.FindPath(kStart, kEnd, kPattern, path);
        benchmark::DoNotOptimize(path.data());
    }
    if (path.empty()) state.SkipWithError("the corners are not joined");
    state.counters["cells"] = static_cast<double>(path.size());
}
BENCHMARK(AStar)->Name("GridAStar.FindPath/1024")->Unit(benchmark::kMillisecond);

void BreadthFirstSearch(benchmark::State& state) {
    const auto& blocked = Blocked();
    BreadthFirst search;
    std::vector<CellPosition> path;
    for (auto _ : state) {
        search.Find(blocked, path);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["cells"] = static_cast<double>(path.size());
}
BENCHMARK(BreadthFirstSearch)->Name("Breadth-first search/1024")->Unit(benchmark::kMillisecond);

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = Graph::vertex_descriptor;

struct FoundGoal {};

class StopAtGoal : public boost::default_astar_visitor {
public:
    explicit StopAtGoal(Vertex goal) : mGoal(goal) {}
    void examine_vertex(Vertex u, const Graph&) const {
        if (u == mGoal) throw FoundGoal();
    }

private:
    Vertex mGoal;
};

class Manhattan : public boost::astar_heuristic<Graph, float> {
public:
    float operator()(Vertex u) const {
        const auto x = static_cast<int>(u % kSide), y = static_cast<int>(u / kSide);
        return static_cast<float>(std::abs(x - kEnd.X) + std::abs(y - kEnd.Y));
    }
};

void BoostAStar(benchmark::State& state) {
    const auto& blocked = Blocked();
    Graph graph(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (blocked[static_cast<size_t>(x + y * kSide)]) continue;
            for (const GridOffset& o : kPattern) {
                const int nx = x + o.X, ny = y + o.Y;
                if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide || blocked[static_cast<size_t>(nx + ny * kSide)])
                    continue;
                boost::add_edge(static_cast<Vertex>(x + y * kSide), static_cast<Vertex>(nx + ny * kSide), o.Cost,
                                graph);
            }
        }
    std::vector<Vertex> predecessors(kSide * kSide);
    std::vector<float> distances(kSide * kSide), ranks(kSide * kSide);
    std::vector<boost::default_color_type> colours(kSide * kSide);
    const auto index = boost::get(boost::vertex_index, graph);
    std::vector<CellPosition> path;
    const Vertex goal = static_cast<Vertex>(kEnd.X + kEnd.Y * kSide);
    for (auto _ : state) {
        path.clear();
        try {
            boost::astar_search(graph, 0, Manhattan(),
                                boost::visitor(StopAtGoal(goal))
                                    .predecessor_map(boost::make_iterator_property_map(predecessors.begin(), index))
                                    .distance_map(boost::make_iterator_property_map(distances.begin(), index))
                                    .rank_map(boost::make_iterator_property_map(ranks.begin(), index))
                                    .color_map(boost::make_iterator_property_map(colours.begin(), index)));
        } catch (const FoundGoal&) {
            for (Vertex v = goal;; v = predecessors[v]) {
                path.push_back({static_cast<int>(v % kSide), static_cast<int>(v / kSide)});
                if (v == 0) break;
            }
        }
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["cells"] = static_cast<double>(path.size());
}
BENCHMARK(BoostAStar)->Name("boost::astar_search/1024")->Unit(benchmark::kMillisecond);

const bool kComparedToBreadthFirst = Ratio::Compare("GridAStar.FindPath/1024", "Breadth-first search/1024");
const bool kComparedToBoost = Ratio::Compare("GridAStar.FindPath/1024", "boost::astar_search/1024");

}  // namespace
}  // namespace host::bench
