/*
 * Checks that the file-backed text and binary archives find their files through the bundles the
 * storage fixture mounts, read back what their writers produced, and end the process when the file
 * is absent. The fixture mounts the test's temporary directory before each test, so bare names
 * resolve against it. The readers open each file under a different letter case than it was written
 * with. The assertions show such a name still resolves, and that GetSourceName returns the name
 * exactly as given.
 */
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextFileArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextFileArchive.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Storage/StorageFixture.h"

namespace Zobrel {
namespace {

class FileArchivesTest : public VandrilTest::StorageTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp must run first, since it provides the directory and bundles
        // mounted on the next line.
        StorageTest::SetUp();
        bundles->MountDirectory(dir.Path());
    }
};

TEST_F(FileArchivesTest, TextArchivesRoundTripThroughTheirFiles)
{
    {
        // The writer lives in its own block so that it is destroyed before the file is inspected
        // and reopened below.
        OTextFileArchive out("scene.txt");
        out.BeginStructure("Thing");
        out.BeginField("Name");
        out.WriteString("hero");
        out.EndField();
        out.EndStructure();
    }
    EXPECT_EQ(dir.ReadFile("scene.txt").find('\r'), std::string::npos) << "LF line ends";

    ITextFileArchive in("Scene.TXT");
    EXPECT_EQ(in.GetSourceName(), "Scene.TXT");
    EXPECT_EQ(in.BeginStructure(), "Thing");
    EXPECT_EQ(in.ReadFieldName(), "Name");
    EXPECT_EQ(in.ReadString(), "hero");
}

TEST_F(FileArchivesTest, BinaryArchiveLoadsItsFileAndClosesIt)
{
    OBinaryArchive out;
    out.BeginStructure("Thing");
    out.BeginField("Count");
    out.WriteInt(7);
    out.EndStructure();
    MemoryStream bytes;
    out.SaveToStream(bytes);
    dir.WriteFile("Tables/Things.bin", bytes.GetContentsAsString());

    IBinaryArchive in("tables/things.BIN");
    EXPECT_EQ(in.GetSourceName(), "tables/things.BIN");
    // If UnmountAll succeeds while the archive is still in use, no file stays open after
    // construction; the reads below still work from what was loaded.
    EXPECT_EQ(bundles->UnmountAll(), true) << "the file is closed once the archive is loaded";
    EXPECT_EQ(in.BeginStructure(), "Thing");
    EXPECT_EQ(in.ReadFieldName(), "Count");
    EXPECT_EQ(in.ReadInt(), 7);
}

using FileArchivesDeathTest = FileArchivesTest;

TEST_F(FileArchivesDeathTest, AMissingFileIsTheStreamsFatalError)
{
    EXPECT_EXIT(ITextFileArchive("none.txt"), testing::ExitedWithCode(1), "Failed to create file stream");
    EXPECT_EXIT(IBinaryArchive("none.bin"), testing::ExitedWithCode(1), "Failed to create file stream");
}

} // namespace
} // namespace Zobrel
