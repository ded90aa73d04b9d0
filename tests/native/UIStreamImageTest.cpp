// The stream image on the desktop back end: packaged files through the
// native services adapter and pictures from a server on 127.0.0.1, good
// and bad.
#include "native/UIStreamImage.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/io/PackageReader.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/UIRect.h"
#include "support/EngineFixture.h"
#include "support/PictureMaker.h"
#include "support/ScriptFixture.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

namespace host {
namespace {

using testing::Contains;
using testing::HasSubstr;

// A package and a site with the same 6 x 4 picture, and things that are no
// picture; a picture beside the package, outside it.
struct Pictures {
    // The package folder and the site are separate trees, so a test can tell which of the two a
    // picture came from. The server is already up when this body runs, so it has to find files at
    // request time; one test relies on that by writing another file later.
    Pictures() {
        const std::string png = test::PictureMaker::Png(test::PictureMaker::Pattern(6, 4));
        folder.Write("package/pictures/badge.png", png);
        folder.Write("package/pictures/photo.jpg", test::PictureMaker::Jpeg(test::PictureMaker::Pattern(8, 8)));
        folder.Write("package/notes.txt", "not a picture");
        folder.Write("package/empty.png", "");
        // Lies beside the package folder and is a valid picture, so "../outside.png" would load if
        // paths could climb out. Its refusal then cannot be put down to a bad or absent file.
        folder.Write("outside.png", png);
        site.Write("badge.png", png);
        site.Write("page.html", "<!DOCTYPE html><html><body>Sign in to continue</body></html>");
    }

    std::string Package() const { return folder.path() + "/package"; }

    // Both folders must stay above the server: members are built in order of declaration and the
    // server takes site.path(). In the reverse order on the way out, the server goes before the
    // folders do.
    test::TempDir folder;
    test::TempDir site;
    // Outlives the engine: a connection the engine's client keeps open
    // would hold up the server's end.
    test::TestHttpServer server{site.path()};
};

// Pictures has to stay the first base. Bases are built in this order, so the files and Package()
// are ready when the constructor passes the package to EngineTest, and the engine is taken down
// before the server.
class UIStreamImageTest : protected Pictures, public platform::EngineTest {
protected:
    UIStreamImageTest() : EngineTest(std::make_shared<platform::PackageReader>(Package())) {}

    // A hidden-or-shown picture object with a raw image and the stream image.
    UIStreamImage& Make(const std::string& path) {
        platform::SceneObject& object = platform::CreateUIObject(engine, "Picture");
        object.AddComponent<platform::RawImage>();
        auto& stream = *object.AddComponent<UIStreamImage>();
        // Setting the path after adding the component is early enough, because it is read when
        // frames run and Make runs none. Callers can still change the object before the first
        // load.
        stream.path = path;
        return stream;
    }

    static platform::Vec2 SizeOf(const UIStreamImage& stream) {
        // The cast is unchecked and holds because CreateUIObject gives the object a UIRect as its
        // transform.
        return static_cast<const platform::UIRect&>(stream.GetTransform()).sizeDelta;
    }
    static const platform::Texture* TextureOf(const UIStreamImage& stream) {
        // Null until a picture has loaded. The pointer is borrowed from the RawImage, so it must
        // not be used after the object is destroyed.
        return stream.Owner().GetComponent<platform::RawImage>()->texture.get();
    }

    // Runs frames until done() holds, for at most ten seconds of real time.
    void RunUntil(const std::function<bool()>& done) {
        // Frames advance by a simulated 1/60 s, while a download takes real time, hence the steady
        // clock and the short sleep. A condition that already holds runs no frame at all.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asks once more, so a condition met by the last frame still counts. ASSERT_TRUE returns
        // from the function it stands in, which is why this helper returns void.
        ASSERT_TRUE(done());
    }
    std::string FailureLine(const std::string& source, const std::string& reason) const {
        // Source and reason share one log entry with a line break between them. With an empty
        // reason the result is just the beginning of such an entry, which the network error test
        // searches for.
        return "Failed to Load Texture: " + source + "\n" + reason;
    }

    // Built after both bases, so anything they log during construction is not captured. The test
    // that expects an empty log depends on this.
    platform::ScopedCapture log;
};

TEST_F(UIStreamImageTest, ThePathLoadsAtTheStartAtThePicturesSize) {
    const struct {
        std::string path;
        int width, height;
    } cases[] = {
        {"pictures/badge.png", 6, 4},
        {"pictures/photo.jpg", 8, 8},
        {Package() + "/pictures/badge.png", 6, 4},  // the full path names the same file
        {server.Url("/badge.png"), 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        UIStreamImage& stream = Make(c.path);
        // No frame has run yet, so the object is hidden and shown before its first load. The
        // request count at the end shows that this leads to no second download.
        stream.Owner().SetActive(false);
        stream.Owner().SetActive(true);  // shown again
        RunUntil([&] { return TextureOf(stream) != nullptr; });
        EXPECT_EQ(TextureOf(stream)->Width(), c.width);
        EXPECT_EQ(TextureOf(stream)->Height(), c.height);
        // One picture pixel becomes one unit of sizeDelta, so 6 x 4 gives {6, 4}. The casts are
        // needed because braces do not allow narrowing from int to float.
        EXPECT_EQ(SizeOf(stream), (platform::Vec2{static_cast<float>(c.width), static_cast<float>(c.height)}));
        EXPECT_TRUE(stream.Owner().ActiveSelf());
        engine.Destroy(stream.Owner());
    }
    // Three of the four cases name a badge.png, yet one request is expected: the relative and the
    // full path are read from the package.
    EXPECT_EQ(server.RequestsFor("/badge.png").size(), 1u) << "only the address goes to the server";
}

TEST_F(UIStreamImageTest, AFailedDownloadHidesTheObjectWithTheReason) {
    // 52428800 bytes, over three times the limit of 16777216. The content is no picture either, so
    // the expected reason also shows that the size is judged before the decoding.
    site.Write("huge.png", std::string(50 * 1024 * 1024, '\x89'));
    const struct {
        std::string url, reason;
    } cases[] = {
        {server.Url("/missing.png"), "HTTP error 404"},
        {server.Url("/page.html"), "not a PNG or JPEG picture"},
        {server.Url("/huge.png"), "The answer is larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        UIStreamImage& stream = Make(c.url);
        RunUntil([&] { return !stream.Owner().ActiveSelf(); });
        // Contains compares whole entries, so the reason must match to the last character. The log
        // is not cleared between cases, but the addresses differ, so an earlier entry cannot
        // satisfy a later case.
        EXPECT_THAT(log->Texts(), Contains(FailureLine(c.url, c.reason)));
        EXPECT_EQ(TextureOf(stream), nullptr);
        engine.Destroy(stream.Owner());
    }
}

TEST_F(UIStreamImageTest, ANetworkErrorHidesTheObjectWithLibcurlsText) {
    // Port 1 on the loopback address is expected to have no listener, so the connection fails
    // without leaving the machine.
    const std::string url = "http://127.0.0.1:1/badge.png";
    UIStreamImage& stream = Make(url);
    RunUntil([&] { return !stream.Owner().ActiveSelf(); });
    // The wording after the line break belongs to libcurl and may vary, so just the part before it
    // is compared.
    EXPECT_THAT(log->Texts(), Contains(HasSubstr(FailureLine(url, ""))));
}

TEST_F(UIStreamImageTest, APictureAfterAFailureShowsTheObjectAgain) {
    UIStreamImage& stream = Make(server.Url("/missing.png"));
    RunUntil([&] { return !stream.Owner().ActiveSelf(); });
    // The object is hidden at this point, so the download has to finish and show it again without
    // the object being active.
    stream.LoadURL(server.Url("/badge.png"));
    RunUntil([&] { return stream.Owner().ActiveSelf(); });
    EXPECT_EQ(SizeOf(stream), (platform::Vec2{6, 4}));
    // LoadStream is checked with no frame in between: unlike LoadURL, it has hidden or shown the
    // object and set the size by the time it returns.
    stream.LoadStream("notes.txt");
    EXPECT_FALSE(stream.Owner().ActiveSelf());
    stream.LoadStream("pictures/photo.jpg");
    EXPECT_TRUE(stream.Owner().ActiveSelf());
    EXPECT_EQ(SizeOf(stream), (platform::Vec2{8, 8}));
}

TEST_F(UIStreamImageTest, PackagedFilesThatAreNoPictureHideTheObject) {
    const struct {
        std::string file, reason;
    } cases[] = {
        {"missing.png", "no such file in the package"},
        {"../outside.png", "no such file in the package"},  // the package reader keeps to the package
        {"notes.txt", "not a PNG or JPEG picture"},
        {"empty.png", "nothing in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        UIStreamImage& stream = Make("");
        // Lets the start pass with an empty path first, so the failure checked below comes from
        // the LoadStream call alone.
        engine.RunFrame(0.1);
        stream.LoadStream(c.file);
        EXPECT_FALSE(stream.Owner().ActiveSelf());
        EXPECT_THAT(log->Texts(), Contains(FailureLine(c.file, c.reason)));
        engine.Destroy(stream.Owner());
    }
}

TEST_F(UIStreamImageTest, WithoutAPathNothingLoads) {
    UIStreamImage& stream = Make("");
    engine.RunFrame(0.1);
    EXPECT_TRUE(stream.Owner().ActiveSelf());
    EXPECT_EQ(TextureOf(stream), nullptr);
    // An attempted load would have logged a reason, as empty.png does. An empty log shows that an
    // empty path is skipped, not tried and failed.
    EXPECT_TRUE(log->Texts().empty());
}

// Scripts and templates reach it on the example package.
class UIStreamImageScriptTest : protected Pictures, public test::ScriptFixture {};

TEST_F(UIStreamImageScriptTest, TemplatesSetThePathAndScriptsLoad) {
    platform::SceneObject& object =
        platform::ObjectTemplate::Parse(R"({"name": "Banner", "components": [{"type": "UIRect"}, {"type": "RawImage"},
                                             {"type": "UIStreamImage", "path": "fonts/DejaVuSans.ttf"}]})",
                                        "banner.json")
            .Instantiate(engine);
    // The path from the template is read in this frame. Had it not arrived, nothing would load and
    // the object would stay shown.
    engine.RunFrame(0.1);
    EXPECT_FALSE(object.ActiveSelf()) << "a font is no picture";
    SetGlobal("banner", object.GetComponent<UIStreamImage>());
    Run("banner:LoadURL('" + server.Url("/badge.png") + "')");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!object.ActiveSelf() && std::chrono::steady_clock::now() < end) {
        engine.RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(object.ActiveSelf());
    // LoadURL shows another picture but leaves the path property as the template set it.
    EXPECT_EQ(Eval<std::string>("banner.path"), "fonts/DejaVuSans.ttf");
    EXPECT_EQ(static_cast<platform::Vec2>(static_cast<platform::UIRect&>(object.GetTransform()).sizeDelta),
              (platform::Vec2{6, 4}));
}

}  // namespace
}  // namespace host
