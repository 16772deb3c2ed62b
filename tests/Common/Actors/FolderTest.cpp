/*
 * Checks that folder markers survive a load and a save. A scene holding a closed FolderBegin, an
 * open one and a FolderEnd with no begin is written to disk, loaded and checked, then dumped back
 * to text and searched.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/FolderBegin.h"
#include "Common/Actors/FolderEnd.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/Scene/SceneFiles.h"

#include <memory>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

using FolderTest = ActorTest;

TEST_F(FolderTest, FolderMarkersLoadAndSaveAsWritten)
{
    dir.WriteFile("folders.scene", "\"Zobrel::Scene\" {\n"
                                   "\tName \"Root\"\n"
                                   "\tActors [\n"
                                   "\t\t\"Zobrel::FolderBegin\" {\n\t\t\tName \"Closed\"\n\t\t\tExpanded false\n\t\t}\n"
                                   "\t\t\"Zobrel::FolderBegin\" {\n\t\t\tName \"Open\"\n\t\t}\n"
                                   "\t\t\"Zobrel::FolderEnd\" {\n\t\t\tName \"Lone\"\n\t\t}\n"
                                   "\t]\n"
                                   "}\n");
    // The lambda owns the loaded root, so the root is freed before the dumped text is checked.
    const std::string scene = [&] {
        std::unique_ptr<Actor> root(CreateSceneFromFile("folders.scene"));
        EXPECT_FALSE(static_cast<FolderBegin*>(root->FindChild("Closed"))->GetExpanded());
        EXPECT_TRUE(static_cast<FolderBegin*>(root->FindChild("Open"))->GetExpanded());
        EXPECT_EQ(root->FindChild("Lone")->GetClassName(), "Zobrel::FolderEnd");
        return DumpObject(root.get());
    }();
    EXPECT_NE(scene.find("Expanded false"), std::string::npos) << scene;
    // The default expanded state is not written out; only the false one appears.
    EXPECT_EQ(scene.find("Expanded true"), std::string::npos) << scene;
    EXPECT_NE(scene.find("\"Zobrel::FolderEnd\""), std::string::npos) << scene;
}

} // namespace
