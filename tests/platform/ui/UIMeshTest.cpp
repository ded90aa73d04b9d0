#include "platform/ui/UIMesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace host::platform {
namespace {

std::vector<UIVertex> Stream(int count) {
    std::vector<UIVertex> stream;
    for (int i = 0; i < count; ++i) stream.push_back({{static_cast<float>(i), 0, 0}, {}, {}});
    return stream;
}

// Two quads as a text's layout streams them: each corner once in the list.
std::vector<UIVertex> Quads() {
    std::vector<UIVertex> stream;
    for (float q : {0.0f, 10.0f}) {
        const UIVertex tl{{q, 1, 0}, {}, {}}, tr{{q + 1, 1, 0}, {}, {}}, br{{q + 1, 0, 0}, {}, {}},
            bl{{q, 0, 0}, {}, {}};
        stream.insert(stream.end(), {tl, tr, br, br, bl, tl});
    }
    return stream;
}

TEST(UIMeshTest, QuadsKeepFourCornersUnderTwoTrianglesAndStreamBackAsTheyCame) {
    UIMesh mesh;
    mesh.AddQuadStream(Quads());
    EXPECT_EQ(mesh.VertexCount(), 8);
    EXPECT_EQ(mesh.Indices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    std::vector<UIVertex> back = Stream(1);  // replaced, not appended to
    mesh.GetStream(back);
    ASSERT_EQ(back.size(), 12u);
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].position, Quads()[i].position) << i;

    // A corner written once shows wherever the triangles use it.
    mesh.SetVertex(2, {{5, 5, 0}, {}, {}});
    mesh.GetStream(back);
    EXPECT_EQ(back[2].position, (Vec3{5, 5, 0}));
    EXPECT_EQ(back[3].position, (Vec3{5, 5, 0}));
}

TEST(UIMeshTest, TrianglesTakeAVertexEachAndARestIsLeftOut) {
    UIMesh mesh;
    mesh.AddTriangleStream(Stream(7));
    EXPECT_EQ(mesh.VertexCount(), 6);
    mesh.AddQuadStream(Stream(9));  // one quad and one triangle
    EXPECT_EQ(mesh.VertexCount(), 6 + 4 + 3);
    std::vector<UIVertex> back;
    mesh.GetStream(back);
    EXPECT_EQ(back.size(), 6u + 6 + 3);
    mesh.Clear();
    mesh.GetStream(back);
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(mesh.VertexCount(), 0);
}

}  // namespace
}  // namespace host::platform
