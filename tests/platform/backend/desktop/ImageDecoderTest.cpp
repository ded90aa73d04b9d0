// Both back ends decode pictures; they must agree on what a picture holds.
#include "platform/graphics/ImageDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/backend/desktop/TextureLoader.h"
#include "platform/backend/null/StbImageDecoder.h"
#include "platform/base/Log.h"
#include "support/PictureMaker.h"

namespace host::platform {
namespace {

using test::PictureMaker;

class ImageDecoderTest : public testing::TestWithParam<std::shared_ptr<const ImageDecoder>> {
protected:
    const ImageDecoder& Decoder() const { return *GetParam(); }
};

TEST_P(ImageDecoderTest, DecodesPngExactlyAndJpegClosely) {
    const Texture source = PictureMaker::Pattern(40, 30);
    const auto png = Decoder().Decode("a.png", PictureMaker::Png(source));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Name(), "a.png");
    EXPECT_EQ(png->Pixels(), source.Pixels());

    const auto jpeg = Decoder().Decode("a.jpg", PictureMaker::Jpeg(source));
    ASSERT_NE(jpeg, nullptr);
    ASSERT_EQ(jpeg->Width(), 40);
    ASSERT_EQ(jpeg->Height(), 30);
    const Color corner = jpeg->GetPixel(39, 29);  // top right: red 39, green 0
    EXPECT_NEAR(corner.r * 255, 39, 6);
    EXPECT_NEAR(corner.g * 255, 0, 6);
    EXPECT_EQ(corner.a, 1);
}

TEST_P(ImageDecoderTest, BytesThatAreNoPictureGiveNoneWithALine) {
    const std::string png = PictureMaker::Png(PictureMaker::Pattern(8, 8));
    for (const std::string& bytes : {std::string(), std::string("not a picture"), png.substr(0, png.size() / 2)}) {
        ScopedCapture capture;
        EXPECT_EQ(Decoder().Decode("bad.png", bytes), nullptr);
        ASSERT_EQ(capture->Lines().size(), 1u);
        EXPECT_EQ(capture->Lines()[0].text.rfind("Cannot read the picture bad.png: ", 0), 0u) << capture->Lines()[0].text;
    }
}

TEST_P(ImageDecoderTest, APictureDeclaringSidesAbove8192IsRefusedBeforeItsPixelsAreRead) {
    for (const auto& [width, height] : {std::pair{8193u, 1u}, std::pair{1u, 100000u}}) {
        ScopedCapture capture;
        EXPECT_EQ(Decoder().Decode("huge.png", PictureMaker::PngHeader(width, height)), nullptr);
        ASSERT_EQ(capture->Lines().size(), 1u);
        EXPECT_EQ(capture->Lines()[0].text, "Cannot read the picture huge.png: it declares a side longer than 8192 pixels")
            << width << "x" << height;
    }
    {  // stb_image itself refuses a header whose pixels would pass a gigabyte
        ScopedCapture capture;
        EXPECT_EQ(Decoder().Decode("huge.png", PictureMaker::PngHeader(65535, 65535)), nullptr);
        ASSERT_EQ(capture->Lines().size(), 1u);
        EXPECT_EQ(capture->Lines()[0].text.rfind("Cannot read the picture huge.png: ", 0), 0u);
    }
    const auto widest = Decoder().Decode("wide.png", PictureMaker::Png(PictureMaker::Pattern(8192, 1)));
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->Width(), 8192);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ImageDecoderTest,
                         testing::Values(std::make_shared<null::StbImageDecoder>(),
                                         std::make_shared<desktop::TextureLoader>()),
                         [](const auto& info) { return info.index == 0 ? "Null" : "Desktop"; });

}  // namespace
}  // namespace host::platform
