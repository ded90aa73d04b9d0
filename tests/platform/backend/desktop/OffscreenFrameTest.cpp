#include "platform/backend/desktop/OffscreenFrame.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "platform/ui/Image.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"
#include "support/DrawFixture.h"
#include "platform/backend/desktop/TextureLoader.h"
#include "platform/backend/desktop/TtfFont.h"
#include "platform/templates/TemplateLibrary.h"
#include "platform/ui/UIRect.h"

namespace host::platform::desktop {
namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class OffscreenFrameTest : public DrawTest {
protected:
    void ShowPreloadScreen() {
        SceneObject* screen = TemplateLibrary::Of(engine).Instantiate("PreloadView", root);
        ASSERT_NE(screen, nullptr);
        screen->Find("Progress/Text")->GetComponent<Text>()->text = "Update file... 40%";
        screen->Find("Progress/Slider")->GetComponent<Image>()->SetFillAmount(0.4f);
    }

    test::TempDir dir;
};

TEST_F(OffscreenFrameTest, TheSameFrameGivesTheSameBytes) {
    ShowPreloadScreen();
    Draw();
    ASSERT_TRUE(frame->SavePng(dir.path() + "/first.png"));
    // A second frame drawn from scratch, with its own font and atlas.
    OffscreenFrame other(1080, 1920, TtfFont::FromPackage(PackageReader(HOST_SOURCE_DIR "/examples/demo/package"),
                                                          "fonts/DejaVuSans.ttf"));
    other.Draw(engine);
    other.Draw(engine);
    ASSERT_TRUE(other.SavePng(dir.path() + "/second.png"));
    const std::string first = Bytes(dir.path() + "/first.png");
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, Bytes(dir.path() + "/second.png"));
}

TEST_F(OffscreenFrameTest, AScreenshotReadsBackAsTheSamePixels) {
    ShowPreloadScreen();
    Draw();
    const std::string path = dir.path() + "/shot.png";
    ASSERT_TRUE(frame->SavePng(path));
    auto picture = TextureLoader::FromFile(path);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width(), 1080);
    ASSERT_EQ(picture->Height(), 1920);
    for (auto [x, y] : {std::pair{100, 1617}, std::pair{980, 1617}, std::pair{540, 100}, std::pair{0, 0}}) {
        const auto* p = picture->Pixels().data() + (static_cast<size_t>(y) * 1080 + static_cast<size_t>(x)) * 4;
        EXPECT_EQ((Color32{p[0], p[1], p[2], p[3]}), Pixel(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(TextureLoader().Decode("shot.png", Bytes(path))->Pixels(), picture->Pixels());
}

TEST_F(OffscreenFrameTest, FailuresAreLoggedAndGiveNone) {
    ScopedCapture log;
    EXPECT_FALSE(frame->SavePng(dir.path() + "/missing/shot.png"));
    EXPECT_EQ(TextureLoader().Decode("junk.png", "not a picture"), nullptr);
    EXPECT_EQ(TextureLoader::FromFile(dir.path() + "/none.png"), nullptr);
    EXPECT_EQ(TtfFont::FromBytes("junk.ttf", "not a font"), nullptr);
    EXPECT_EQ(TtfFont::FromPackage(PackageReader(dir.path()), "fonts/none.ttf"), nullptr);
    const auto lines = log->Texts();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with("Cannot write the screenshot " + dir.path() + "/missing/shot.png: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Cannot read the picture junk.png: ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Cannot read the picture " + dir.path() + "/none.png: ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("Cannot open the font junk.ttf at 12 pixels: ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("Cannot read the font fonts/none.ttf: ")) << lines[4];
}

TEST_F(OffscreenFrameTest, WithoutAFontTextsAreLeftOut) {
    OffscreenFrame bare(1080, 1920, nullptr);
    SceneObject& label = CreateUIObject(engine, "Label", root);
    label.AddComponent<Text>()->text = "Hello";
    bare.Draw(engine);
    Draw();
    EXPECT_NE(Ink().right, -1);  // the default font draws it
    const SDL_Surface& s = bare.Surface();
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            ASSERT_EQ(static_cast<const std::uint32_t*>(s.pixels)[y * s.pitch / 4 + x], 0xFF000000u) << x << ", " << y;
}

}  // namespace
}  // namespace host::platform::desktop
