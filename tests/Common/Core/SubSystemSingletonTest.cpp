/*
 * Tests SubSystemSingleton, which holds one instance of an implementation behind an interface
 * type. Create builds it, Instance returns it and Destroy removes it, and misuse ends the process
 * with a message naming the interface. With two arguments the second names the concrete class;
 * with one the interface type is built itself. File-scope counters record constructions and live
 * objects across tests, so each test that creates a service destroys it again.
 */
#include "Common/Core/SubSystemSingleton.h"

#include <gtest/gtest.h>

namespace Zobrel {

// Stand-ins for a service interface and its implementation.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual int Answer() const = 0;
};

class TextureManager {
public:
    // Plain data with no virtual functions, held with a single template argument.
    int constructed = 0;
};

} // namespace Zobrel

using namespace Zobrel;

namespace {

int LiveServices = 0;
int Constructions = 0;
// Set by the destructor to whether Instance still returned the object being destroyed.
bool FoundItselfWhileDestroyed = false;

class TestFileSystem;
using FileSystemHolder = SubSystemSingleton<FileSystem, TestFileSystem>;

class TestFileSystem : public FileSystem {
public:
    int Answer() const override { return 42; }

protected:
    TestFileSystem()
    {
        ++LiveServices;
        ++Constructions;
        // Printed so a death test can see on stderr that the constructor ran, and how often.
        fprintf(stderr, "constructed %d\n", Constructions);
    }
    ~TestFileSystem() override
    {
        // Instance is called during destruction and is expected to return this object rather than
        // fail as for a service that does not exist.
        FoundItselfWhileDestroyed = FileSystemHolder::Instance() == this;
        --LiveServices;
    }
};

TEST(SubSystemSingletonTest, CreateDestroyCreateGivesAFreshObject)
{
    FileSystemHolder::Create();
    EXPECT_EQ(FileSystemHolder::Instance()->Answer(), 42);
    EXPECT_EQ(LiveServices, 1);
    FileSystemHolder::Destroy();
    EXPECT_EQ(LiveServices, 0);
    EXPECT_TRUE(FoundItselfWhileDestroyed);

    // Create after Destroy is allowed and builds a new object.
    FileSystemHolder::Create();
    EXPECT_EQ(LiveServices, 1);
    FileSystemHolder::Destroy();
}

TEST(SubSystemSingletonTest, ServiceWithoutVirtualOperations)
{
    using Holder = SubSystemSingleton<TextureManager>;
    Holder::Create();
    EXPECT_EQ(Holder::Instance()->constructed, 0);
    Holder::Destroy();
}

TEST(SubSystemSingletonDeathTest, MisuseIsFatalNamingTheInterface)
{
    // The messages use the demangled interface name with its namespace, not the implementation's.
    EXPECT_EXIT(FileSystemHolder::Instance(), testing::ExitedWithCode(1),
        "Trying to access non-existent Zobrel::FileSystem singleton");
    EXPECT_EXIT(SubSystemSingleton<TextureManager>::Destroy(), testing::ExitedWithCode(1),
        "Attempt to destroy Zobrel::TextureManager singleton twise");
    EXPECT_EXIT(
        {
            FileSystemHolder::Create();
            FileSystemHolder::Destroy();
            FileSystemHolder::Destroy();
        },
        testing::ExitedWithCode(1), "Attempt to destroy Zobrel::FileSystem singleton twise");
}

TEST(SubSystemSingletonDeathTest, SecondCreateRunsTheConstructorThenFails)
{
    // The second Create runs the constructor before detecting the existing instance. The pattern
    // requires "constructed 2" to come before the error.
    EXPECT_EXIT(
        {
            FileSystemHolder::Create();
            FileSystemHolder::Create();
        },
        testing::ExitedWithCode(1), "constructed 2\n(.|\n)*Attempt to create Zobrel::FileSystem singleton twise");
}

} // namespace
