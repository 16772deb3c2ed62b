/*
 * Tests how PlainTexture loads an image and passes it to Upload, with flags taken from file
 * attributes or given by the caller. RecordingTexture stands in for a device texture by copying
 * each upload it receives. The fixture mounts a temporary directory and reloads attributes at
 * teardown so that none carry over into other tests. A final test checks the defaults of the
 * Texture base class.
 */
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Storage/FileAttributes.h"
#include "Common/Storage/MemoryStream.h"

#include "tests/Common/Storage/StorageFixture.h"

#include <gtest/gtest.h>

using namespace Zobrel;

namespace {

// Keeps what it was asked to upload.
class RecordingTexture : public PlainTexture {
public:
    // Pixel access follows the recorded flags, so it is false until an upload asks for it.
    bool HasPixelAccess() const override { return flags & UPLOAD_PIXEL_ACCESS; }
    void Upload(const MemoryTexture& source, int uploadFlags) override
    {
        flags = uploadFlags;
        // Assign copies the image, so the record stays valid whatever happens to the loader's
        // source.
        image.Assign(source);
        ++uploads;
    }
    void* GetSystemHandle() override { return nullptr; }

    int flags = -1;
    int uploads = 0;
    MemoryTexture image;
};

class PlainTextureTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        bundles->MountDirectory(dir.Path());
        png = VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Render/rgb_3x2.png"));
    }
    void TearDown() override
    {
        // Leave no attributes behind for other tests.
        bundles->UnmountAll();
        // Reloading with nothing mounted drops the attributes read during the test.
        FileAttributes::GetInstance()->LoadAll();
        StorageTest::TearDown();
    }

    std::string png;
};

} // namespace

TEST_F(PlainTextureTest, LoadFromFileUploadsWithTheFileAttributes)
{
    dir.WriteFile("top.png", png);
    dir.WriteFile("ui/button.png", png);
    dir.WriteFile("ui/cursor.png", png);
    // '*' gives MipMaps to every file in ui/, and cursor.png adds PixelAccess written as 'TRUE',
    // so upper-case values are accepted. top.png lies outside ui/ and gets no flags.
    dir.WriteFile("ui/.attributes", "'*' MipMaps 'true'\n'cursor.png' PixelAccess 'TRUE'\n");
    // LoadAll reads the attributes file that was just written, before any texture is loaded.
    FileAttributes::GetInstance()->LoadAll();

    struct Case {
        const char* path;
        int flags;
    } cases[] = {
        { "top.png", 0 },
        { "ui/button.png", PlainTexture::UPLOAD_MIPMAPS },
        { "ui/cursor.png", PlainTexture::UPLOAD_MIPMAPS | PlainTexture::UPLOAD_PIXEL_ACCESS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingTexture texture;
        texture.LoadFromFile(c.path);
        EXPECT_EQ(texture.uploads, 1);
        EXPECT_EQ(texture.flags, c.flags);
        EXPECT_EQ(texture.image.GetWidth(), 3);
        // Each case reads the same 3 x 2 fixture, whose first pixel is 0xFF0A141E.
        EXPECT_EQ(texture.image.GetPixel(0, 0).value, 0xFF0A141Eu);
    }
}

TEST_F(PlainTextureTest, LoadFromStreamUploadsWithTheGivenFlags)
{
    MemoryStream stream(png.data(), int(png.size()), 0);
    RecordingTexture texture;
    texture.LoadFromStream(stream, IMAGE_TYPE_PNG, PlainTexture::UPLOAD_PIXEL_ACCESS);
    EXPECT_EQ(texture.flags, PlainTexture::UPLOAD_PIXEL_ACCESS);
    // With no attributes involved, the flag passed to LoadFromStream is enough to make
    // HasPixelAccess true.
    EXPECT_TRUE(texture.HasPixelAccess());
    EXPECT_EQ(texture.image.GetFormat(), TEXTURE_FORMAT_R8G8B8);
    EXPECT_EQ(texture.image.GetPixel(2, 1).value, 0xFF070809u);
}

TEST(Texture, BaseAnswersOpaqueWhiteAndItsStoredSize)
{
    class BareTexture : public Texture {
    public:
        BareTexture()
        {
            textureWidth_ = 64;
            textureHeight_ = 32;
            format_ = TEXTURE_FORMAT_R8G8B8;
        }
        void* GetSystemHandle() override { return nullptr; }
    } texture;
    // The base GetPixel ignores its coordinates, even ones outside the image, and returns opaque
    // white.
    EXPECT_EQ(texture.GetPixel(-5, 1000).value, 0xFFFFFFFFu);
    // Memory size is the stored 64 x 32 times 3 bytes per R8G8B8 pixel, which is 6144.
    EXPECT_EQ(texture.GetMemorySize(), 64 * 32 * 3);
    EXPECT_EQ(texture.GetScaleX(), 1.0f);
    texture.SetScale(2.0f, 0.5f);
    EXPECT_EQ(texture.GetScaleY(), 0.5f);
}
