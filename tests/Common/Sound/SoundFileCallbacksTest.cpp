/*
 * Tests the callbacks that hand the sound library file data read through the bundle system. Open
 * returns an opaque handle and the file size; seek and read move through the file; close ends it.
 * Names match regardless of case. A read past the end returns the bytes left together with the
 * end-of-file code. Null handles, missing files and an impossible seek each return a library error
 * code.
 */
#include "Common/Sound/SoundFileCallbacks.h"
#include "tests/Common/Sound/SoundSystemFixture.h"

namespace Zobrel {
namespace {

using namespace Detail;

class SoundFileCallbacksTest : public VandrilTest::SoundSystemTest {
protected:
    // Fails the test unless the open callback returns FMOD_OK, and fills `size` through the
    // reference. The user-data pointer is passed but never looked at.
    void* Open(const char* name, unsigned int& size)
    {
        void* handle = nullptr;
        void* userData = nullptr;
        EXPECT_EQ(OpenSoundFile(name, 0, &size, &handle, &userData), FMOD_OK);
        return handle;
    }
};

TEST_F(SoundFileCallbacksTest, ReadThroughTheBundles)
{
    game.WriteFile("Sounds/a.bin", "0123456789");
    unsigned int size = 0;
    void* handle = Open("sounds/A.bin", size);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(size, 10u);

    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(SeekSoundFile(handle, 4, nullptr), FMOD_OK);
    EXPECT_EQ(ReadSoundFile(handle, buffer, 4, &read, nullptr), FMOD_OK);
    EXPECT_EQ(std::string(buffer, read), "4567");
    // Asking for 16 bytes with 2 left yields those 2 and the end-of-file code rather than FMOD_OK.
    EXPECT_EQ(ReadSoundFile(handle, buffer, 16, &read, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(std::string(buffer, read), "89");
    EXPECT_EQ(CloseSoundFile(handle, nullptr), FMOD_OK);
}

TEST_F(SoundFileCallbacksTest, AnswerTheLibraryCodesForFailures)
{
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(OpenSoundFile("missing.wav", 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND);

    unsigned int read = 0;
    char buffer[4];
    EXPECT_EQ(CloseSoundFile(nullptr, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(ReadSoundFile(nullptr, buffer, 4, &read, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(SeekSoundFile(nullptr, 0, nullptr), FMOD_ERR_INVALID_PARAM);

    game.WriteFile("a.bin", "abc");
    handle = Open("a.bin", size);
    // A seek to 0x80000000 in a 3-byte file is refused with the could-not-seek code.
    EXPECT_EQ(SeekSoundFile(handle, 0x80000000u, nullptr), FMOD_ERR_FILE_COULDNOTSEEK);
    CloseSoundFile(handle, nullptr);
}

} // namespace
} // namespace Zobrel
