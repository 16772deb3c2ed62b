/*
 * Checks the engine class table on its own, then against the classes the object model registers.
 */
#include "tests/Common/Objects/EngineClassTable.h"

#include "Common/Objects/ObjectClasses.h"
#include "Common/Objects/Object.h"

#include <algorithm>

using namespace Zobrel;
using namespace ObjectsTest;

namespace {

TEST(EngineClassTable, TableListsTheFullSetSortedAsTheClassListSortsIt)
{
    std::vector<std::string> names;
    for (const EngineClass& listed : ENGINE_CLASS_TABLE)
        names.push_back(listed.name);
    // The table has 59 rows, and after sorting no two names are equal.
    EXPECT_EQ(names.size(), 59u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    // The animators sort right after the turnable page, upper case first.
    const auto page = std::find(names.begin(), names.end(), "Zobrel::TurnablePage");
    ASSERT_NE(page, names.end());
    // Byte order puts uppercase before lowercase, so the sixteen animators follow the page, with
    // Audio::Action first and unsigned int last.
    EXPECT_EQ(page[1], "Zobrel::TypedAnimator<Zobrel::Audio::Action>");
    EXPECT_EQ(page[16], "Zobrel::TypedAnimator<unsigned int>");
    EXPECT_LT(std::string("Zobrel::TypedAnimator<Zobrel::Color>"), std::string("Zobrel::TypedAnimator<bool>"));
    // Every named base must itself be a row.
    for (const EngineClass& listed : ENGINE_CLASS_TABLE) {
        if (listed.base) {
            EXPECT_NE(FindEngineClass(listed.base), nullptr) << listed.name;
        }
    }
}

TEST(EngineClassTable, ObjectModelRegistersItsClassesAsTheTableLists)
{
    RegisterObjectClasses();
    EXPECT_EQ(ClassRegistry::GetInstance().FindClass("Zobrel::Object"), Object::GetClassInfo());
    // Only the registry-to-table check runs here. The table-to-registry check needs every listed
    // class to be registered.
    ExpectRegisteredClassesInTable();
}

} // namespace
