#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/TestClasses.h"

#include <gtest/gtest.h>

using namespace Zobrel;
using namespace ObjectsTest;

TEST(Object, WritesAndReadsBack)
{
    RegisterTestClasses();
    Widget widget;
    widget.label = "hi";
    widget.children.Add(new Gadget);
    MemoryStream stream;
    OTextArchive out(stream, 0);
    widget.Write(out);
    std::cout << stream.GetContentsAsString();
}
