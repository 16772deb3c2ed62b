/*
 * Tests how image types follow file names, and how texture files are found and loaded through
 * mounted storage. The fixture mounts a temporary directory, so FindTextureFile and
 * MemoryTexture::LoadFromFile see the files each test writes into it.
 */
#include "Common/Render/ImageType.h"
#include "Common/Render/MemoryTexture.h"

#include "tests/Common/Render/ImageFiles.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <gtest/gtest.h>

using namespace Zobrel;

TEST(ImageType, FollowsTheExtensionInAnyCase)
{
    struct Case {
        const char* path;
        ImageType type;
    } cases[] = {
        { "a.png", IMAGE_TYPE_PNG },
        { "Data/Title.PNG", IMAGE_TYPE_PNG },
        { "x.dds", IMAGE_TYPE_DDS },
        { "x.DdS", IMAGE_TYPE_DDS },
        { "y/z.pvr", IMAGE_TYPE_PVR },
        { "photo.jpg", IMAGE_TYPE_UNKNOWN },
        { "png", IMAGE_TYPE_UNKNOWN },
        { "folder.png/file", IMAGE_TYPE_UNKNOWN },
        { "", IMAGE_TYPE_UNKNOWN },
    };
    // The extension is matched in any case and only after a dot in the last path component, so
    // "png" and "folder.png/file" are both unknown.
    for (const Case& c : cases)
        EXPECT_EQ(GetImageType(c.path), c.type) << c.path;
}

class TextureFileTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        // Mounting after the base SetUp makes files written into dir visible under their relative
        // paths.
        bundles->MountDirectory(dir.Path());
    }
};

TEST_F(TextureFileTest, FindTextureFilePrefersDdsThenPvrThenPng)
{
    // A failed search must leave the out-parameter as it was.
    std::string path = "unchanged";
    EXPECT_FALSE(FindTextureFile("Images/Hero", path));
    EXPECT_EQ(path, "unchanged");

    // Each later write adds a file of higher priority, so the expected path moves from .png to
    // .pvr to .dds.
    dir.WriteFile("Images/Hero.png", "png");
    ASSERT_TRUE(FindTextureFile("Images/Hero", path));
    EXPECT_EQ(path, "Images/Hero.png");

    dir.WriteFile("Images/Hero.pvr", "pvr");
    ASSERT_TRUE(FindTextureFile("Images/Hero", path));
    EXPECT_EQ(path, "Images/Hero.pvr");

    dir.WriteFile("Images/Hero.dds", "dds");
    ASSERT_TRUE(FindTextureFile("Images/Hero", path));
    EXPECT_EQ(path, "Images/Hero.dds");

    // Folders do not count as files.
    dir.WriteFile("Images/Villain.dds/inside", "");
    // Villain.dds exists only as a directory, so the search skips it and falls back to the .png
    // file.
    dir.WriteFile("Images/Villain.png", "png");
    ASSERT_TRUE(FindTextureFile("Images/Villain", path));
    EXPECT_EQ(path, "Images/Villain.png");
}

TEST_F(TextureFileTest, LoadFromFileReadsByExtension)
{
    // The upper-case .PNG extension still selects the PNG reader. The fixture decodes to R8G8B8,
    // whose pixels read back with alpha 0xFF.
    dir.WriteFile("Sprites/dot.PNG", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png")));
    MemoryTexture texture;
    texture.LoadFromFile("Sprites/dot.PNG");
    EXPECT_EQ(texture.GetFormat(), TEXTURE_FORMAT_R8G8B8);
    EXPECT_EQ(texture.GetPixel(0, 0).value, 0xFF0A141Eu);
}

TEST_F(TextureFileTest, LoadFromFileRefusesUnknownTypesAndMissingFiles)
{
    dir.WriteFile("photo.jpg", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png")));
    MemoryTexture texture;
    // The type comes from the extension, not the contents, so valid PNG bytes named .jpg still
    // exit.
    EXPECT_EXIT(texture.LoadFromFile("photo.jpg"), testing::ExitedWithCode(1), "Invalid image type");
    EXPECT_EXIT(texture.LoadFromFile("missing.png"), testing::ExitedWithCode(1),
        "Failed to create file stream \\(\"missing.png\"\\)");
}
