/*
 * Round-trips a small structure through the text archive pair: `OTextFileArchive` writes a file in
 * the mounted test folder, and `ITextFileArchive` reads it back under a differently cased name. A
 * missing input file ends the process.
 */
#include "Common/Storage/ITextFileArchive.h"
#include "Common/Storage/OTextFileArchive.h"
#include "tests/Common/Storage/StorageFixture.h"

namespace Zobrel {
namespace {

class FileArchivesTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        // Mounting the test folder lets the archives open it by bare file names.
        bundles->MountDirectory(dir.Path());
    }
};

TEST_F(FileArchivesTest, TextArchivesRoundTripThroughTheirFiles)
{
    {
        // The inner block destroys the writer before the file's bytes are checked.
        OTextFileArchive out("scene.txt");
        out.BeginStructure("Thing");
        out.BeginField("Name");
        out.WriteString("hero");
        out.EndField();
        out.EndStructure();
    }
    EXPECT_EQ(dir.ReadFile("scene.txt").find('\r'), std::string::npos) << "LF line ends";

    // The name differs in case from the written file and still opens, while `GetSourceName` keeps
    // the spelling it was given.
    ITextFileArchive in("Scene.TXT");
    EXPECT_EQ(in.GetSourceName(), "Scene.TXT");
    EXPECT_EQ(in.BeginStructure(), "Thing");
    EXPECT_EQ(in.ReadFieldName(), "Name");
    EXPECT_EQ(in.ReadString(), "hero");
}

using FileArchivesDeathTest = FileArchivesTest;

TEST_F(FileArchivesDeathTest, AMissingFileIsTheStreamsFatalError)
{
    // A missing input file exits with code 1 and a stream-creation message; it does not just
    // return an empty archive.
    EXPECT_EXIT(ITextFileArchive("none.txt"), testing::ExitedWithCode(1), "Failed to create file stream");
}

} // namespace
} // namespace Zobrel
