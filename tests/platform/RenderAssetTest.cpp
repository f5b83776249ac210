/*
 * Checks loading of sprites and meshes, with good input and with broken input. Sprites are written
 * as files into a temporary folder and loaded through Content, while meshes come from built-in
 * shapes or from OBJ text held in memory. Failed loads and parses return null and fill an error
 * string, whose text the tests search for the file, line or cause. Damage inside a sprite's pixel
 * data shows up later, when the pixels are first read.
 */
#include "TempContent.h"
#include "platform/Log.h"
#include "platform/content/Content.h"
#include "platform/content/FileBytes.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

namespace {

class SpriteTest : public ::testing::Test {
protected:
    // LoadAsset returns a general asset pointer. The static cast relies on the same Sprite type
    // being requested through the type index. A null result stays null, with the reason left in
    // error.
    std::shared_ptr<const Sprite> Load(const std::string& path, std::string& error) {
        return std::static_pointer_cast<const Sprite>(
            content.LoadAsset(std::type_index(typeid(Sprite)), path, error));
    }
    // Declared before content, because members are initialised in this order and content is built
    // from this folder's root.
    TempContent files;
    Content content{files.root()};
};

TEST_F(SpriteTest, DecodesPngPixelsWithRowsCountedFromTheBottom) {
    // Top row red, green; bottom row blue, half-transparent white.
    files.WritePng("sprites/coin.png", 2, 2,
                   {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128});
    std::string error;
    auto sprite = Load("sprites/coin", error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->name(), "sprites/coin");
    EXPECT_EQ(sprite->width(), 2);
    EXPECT_EQ(sprite->height(), 2);
    EXPECT_EQ(sprite->pixels().size(), 16u);
    EXPECT_EQ(sprite->GetPixel(0, 1), Color::red);
    EXPECT_EQ(sprite->GetPixel(1, 1), Color::green);
    EXPECT_EQ(sprite->GetPixel(0, 0), Color::blue);
    EXPECT_NEAR(sprite->GetPixel(1, 0).a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(sprite->GetPixel(2, 0), Color::clear) << "outside the image";
    // Compares shared pointers, so this asks for the same object and not merely for equal pixels.
    EXPECT_EQ(Load("sprites/coin", error), sprite) << "loaded once, shared";
}

TEST_F(SpriteTest, MissingOrBrokenImagesNameTheFile) {
    files.Write("sprites/text.png", "this is not an image");
    std::string png = "\x89PNG\r\n\x1a\n";
    files.Write("sprites/cut.png", png + "garbage after the signature");
    struct Case {
        const char* path;
        const char* mentions;
    };
    // The cases fail at different stages: no file, no PNG signature, a signature with nonsense
    // behind it, and a path that leaves the content root. The last is refused for its path, so its
    // message speaks of climbing out.
    for (const Case& c : {Case{"sprites/absent", "absent.png"}, Case{"sprites/text", "text.png"},
                          Case{"sprites/cut", "cut.png"}, Case{"../escape", "climb out"}}) {
        std::string error;
        EXPECT_FALSE(Load(c.path, error)) << c.path;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST_F(SpriteTest, DamagedImageDataIsFoundOnFirstUseAndReadsAsTransparent) {
    // An intact header over a damaged compressed stream: loading reads only the header.
    std::string bytes;
    ASSERT_TRUE(
        ReadFileBytes(files.WritePng("sprites/torn.png", 2, 2, std::vector<uint8_t>(16, 200)), bytes));
    size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    // Skips the four letters of the chunk type and overwrites up to eight bytes of the data behind
    // it. The image header comes earlier in the file and stays intact, so the size can still be
    // read.
    for (size_t i = data + 4; i < data + 12 && i < bytes.size(); ++i) {
        bytes[i] = '\xff';
    }
    files.Write("sprites/torn.png", bytes);

    std::string error;
    auto sprite = Load("sprites/torn", error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->width(), 2);
    EXPECT_EQ(sprite->height(), 2);

    // Capture begins after loading, so the errors counted below come from reading pixels.
    LogCapture log;
    EXPECT_EQ(sprite->GetPixel(0, 0), Color(0, 0, 0, 0));
    // This second read still gives a full buffer of 2 * 2 * 4 bytes, and must not log the fault
    // again.
    EXPECT_EQ(sprite->pixels().size(), 16u);
    ASSERT_EQ(log.errors().size(), 1u) << "the fault is logged once, not on every read";
    EXPECT_NE(log.errors()[0].find("torn.png"), std::string::npos) << log.errors()[0];
    EXPECT_NE(sprite->PixelFault().find("torn.png"), std::string::npos);

    files.WritePng("sprites/whole.png", 1, 1, {1, 2, 3, 4});
    auto whole = Load("sprites/whole", error);
    ASSERT_TRUE(whole) << error;
    // An empty string is how an image with readable pixels reports that it has no fault.
    EXPECT_EQ(whole->PixelFault(), "");
}

TEST(MeshTest, PrimitivesFaceOutwardAndHaveTheirUsualSizes) {
    struct Case {
        std::shared_ptr<const Mesh> mesh;
        Vector3 min;
        Vector3 max;
    };
    const Case cases[] = {
        {Mesh::Primitive(MeshKind::Cube), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Mesh::Primitive(MeshKind::Sphere), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        // The coarser spheres and cylinders a front end draws far away are the same shapes.
        {Mesh::Sphere(8, 12), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Mesh::Sphere(6, 8), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Mesh::Primitive(MeshKind::Cylinder), {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {Mesh::Cylinder(8), {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {Mesh::Primitive(MeshKind::Quad), {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {Mesh::Primitive(MeshKind::Plane), {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
    };
    for (const Case& c : cases) {
        const auto& mesh = c.mesh;
        ASSERT_TRUE(mesh);
        const auto& p = mesh->positions();
        const auto& n = mesh->normals();
        const auto& idx = mesh->indices();
        ASSERT_GT(mesh->triangleCount(), 0);
        for (size_t i = 0; i < idx.size(); i += 3) {
            // The cross product of two edges gives the side the triangle is wound towards, and it
            // must agree with the stored normal. A triangle without area gives zero and fails too,
            // so the spheres may not hold collapsed triangles at their poles.
            Vector3 cross = Vector3::Cross(p[idx[i + 1]] - p[idx[i]], p[idx[i + 2]] - p[idx[i]]);
            ASSERT_GT(Vector3::Dot(cross, n[idx[i]]), 0.0f) << mesh->name() << " triangle " << i / 3;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 1e-4f) << mesh->name();
            EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 1e-4f) << mesh->name();
        }
    }
    EXPECT_EQ(Mesh::Primitive(MeshKind::Quad)->normals()[0], Vector3::back) << "a quad faces the camera";
    EXPECT_EQ(Mesh::Primitive(MeshKind::Sphere)->triangleCount(), Mesh::Sphere(16, 24)->triangleCount());
    // The two arguments multiply to 96 instead of 384, about a quarter, which leaves room under
    // the limit of a third.
    EXPECT_LT(Mesh::Sphere(8, 12)->triangleCount(), Mesh::Primitive(MeshKind::Sphere)->triangleCount() / 3);
    // This kind stands for no built-in shape, so callers must expect null.
    EXPECT_EQ(Mesh::Primitive(MeshKind::File), nullptr);
}

TEST(MeshTest, ReadsObjFaces) {
    // Covers both index styles. Negative indices count back from the latest vertex, so with four
    // vertices -4, -2 and -1 mean 1, 3 and 4.
    const std::string obj = "# a square in two styles\n"
                            "o Square\n"
                            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "vn 0 0 -1\n"
                            "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                            "f -4 -2 -1\n";
    std::string error;
    auto mesh = Mesh::ParseObj(obj, "square", "square.obj", error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_EQ(mesh->triangleCount(), 3) << "the quad is fanned into two triangles";
    // The first face makes four vertices. The second reuses three of its positions but gives no
    // texture or normal, so it adds three more.
    EXPECT_EQ(mesh->positions().size(), 7u)
        << "a position with a different texture or normal is a new vertex";
    EXPECT_EQ(mesh->uvs()[2], Vector2(1, 1));
    // The normal given in the file is kept, although the winding of this face points towards +Z.
    EXPECT_EQ(mesh->normals()[0], Vector3(0, 0, -1));
    // The last face gave no normals: they come from the face, wound 1 -> 3 -> 4 (facing +Z).
    EXPECT_EQ(mesh->normals().back(), Vector3(0, 0, 1));
}

TEST(MeshTest, BrokenObjNamesFileAndLine) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // In order: a vertex with two coordinates, an index past the last vertex, a face with two
    // corners, a missing texture coordinate, and text without faces. Where a line is expected, it
    // is the faulty one, counted from 1.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0\n", "m.obj:2"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "m.obj:4"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "m.obj:3"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n", "texture"},
        {"v 0 0 0\n", "no faces"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Mesh::ParseObj(c.text, "m", "m.obj", error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace
