#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "support/BootFlowFixture.h"

namespace host::test {
namespace {

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

class ParallelDownload : public BootFlowFixture {
protected:
    // Bundles of a few KiB, each answered after a pause, so that transfers
    // overlap when they can.
    Files SlowBundles(int count) {
        Files files;
        for (int i = 0; i < count; ++i) {
            const std::string name = "b" + std::to_string(i) + ".ab";
            files[name] = std::string(4096 + i, static_cast<char>('a' + i));
            server->Script("/content/android/" + name, {Behaviour::Stall(100ms)});
        }
        return files;
    }
    int Logged(const std::string& prefix) const {
        const auto texts = (*log)->Texts();
        return static_cast<int>(
            std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(prefix); }));
    }
};

TEST_F(ParallelDownload, SeveralFilesAreInFlightAndTheManifestFollowsTheLast) {
    WriteConfig(ContentConfig("PARALLEL#4\n"));
    const Files bundles = SlowBundles(12);
    Publish("android", bundles);
    Start();
    const std::string manifest = Manifest(bundles);
    bool manifestEarly = false;
    ASSERT_TRUE(RunUntil([&] {
        if (CachedFile("version.txt") == manifest)
            for (const auto& [name, bytes] : bundles) manifestEarly |= CachedFile(name) != bytes;
        return StartedUp();
    }));
    EXPECT_FALSE(manifestEarly) << "the manifest is stored only once every file is in";
    for (const auto& [name, bytes] : bundles) {
        EXPECT_EQ(CachedFile(name), bytes) << name;
        EXPECT_EQ(Fetches("/content/android/" + name).size(), 1u) << name;
    }
    EXPECT_EQ(Logged("Update file: "), 12);

    std::vector<std::chrono::steady_clock::time_point> arrivals;
    for (const auto& request : server->Requests())
        if (request.path.ends_with(".ab")) arrivals.push_back(request.time);
    ASSERT_EQ(arrivals.size(), 12u);
    std::sort(arrivals.begin(), arrivals.end());
    EXPECT_LT(arrivals[3] - arrivals[0], 100ms) << "four requests went out before the first answer";
    EXPECT_GE(arrivals[4] - arrivals[0], 100ms) << "never more than four at once";
}

TEST_F(ParallelDownload, AFailedFileIsRetriedAfterTwoSecondsWhileTheOthersGoOn) {
    WriteConfig(ContentConfig("PARALLEL#3\n"));
    server->Script("/content/android/b1.ab", {Behaviour::Fail(500)});
    const Files bundles = SlowBundles(6);
    Publish("android", bundles);
    Start();
    ASSERT_TRUE(RunUntil([&] { return ScreenText() == "Failed to update: b1.ab... 0%"; }));
    const double failedAt = engine->Time().time;
    ASSERT_TRUE(RunUntil([&] { return Fetches("/content/android/b1.ab").size() == 2; }));
    EXPECT_GE(engine->Time().time - failedAt, 2.0);
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    for (const auto& [name, bytes] : bundles) EXPECT_EQ(CachedFile(name), bytes) << name;
    EXPECT_EQ(Fetches("/content/android/b0.ab").size(), 1u);
    EXPECT_EQ(Logged("Failed to load '"), 1);
}

// A file that cannot take its place in the cache (a folder is in the way)
// stops the update as it does one file at a time: the manifest is not written.
TEST_F(ParallelDownload, AFetcherThatFailsStopsTheUpdateBeforeTheManifest) {
    WriteConfig(ContentConfig("PARALLEL#3\n"));
    const Files bundles = SlowBundles(6);
    Publish("android", bundles);
    std::filesystem::create_directories(CachePath() / "b2.ab" / "in the way");
    Start();
    // However slowly the machine fetches, the failure comes before the start-up.
    ASSERT_TRUE(RunUntil(
        [&] { return StartedUp() || Logged("Task of GameManager on Main failed: filesystem error: cannot rename") > 0; }));
    EXPECT_FALSE(StartedUp());
    EXPECT_EQ(Logged("Task of GameManager on Main failed: filesystem error: cannot rename"), 1);
    EXPECT_NE(CachedFile("version.txt"), Manifest(bundles));
}

TEST_F(ParallelDownload, AValueThatIsNotACountFetchesOneAtATime) {
    WriteConfig(ContentConfig("PARALLEL#many\n"));
    Publish("android", SlowBundles(3));
    Start();
    ASSERT_TRUE(RunUntil([&] { return StartedUp(); }));
    EXPECT_TRUE(
        (*log)->Contains("PARALLEL \"many\" is not a positive number; "
                         "files are fetched one at a time"));
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    for (const auto& request : server->Requests())
        if (request.path.ends_with(".ab")) arrivals.push_back(request.time);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_GE(arrivals[1] - arrivals[0], 100ms);
}

}  // namespace
}  // namespace host::test
