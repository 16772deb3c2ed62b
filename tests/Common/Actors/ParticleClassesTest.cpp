// Registration of the particle classes: class table, property rows, old
// names and editor metadata.

#include "tests/Common/Actors/ClassRows.h"
#include "tests/Common/Objects/EngineClassTable.h"

#include "Common/Actors/EmitterShapePoint.h"
#include "Common/Actors/ParticleEmitter2.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/ParticlesMagnet.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Storage/MemoryStream.h"

#include <memory>

using namespace Zobrel;

namespace {

using ActorsTest::PropertyRows;
using ActorsTest::RegisterAll;

// Reads one object from text and hands it back as C. When the cast succeeds, ownership moves from
// object to typed, so the object is deleted once. When it fails, object deletes it and the result
// is null.
template <class C>
std::unique_ptr<C> ReadText(const std::string& text)
{
    MemoryStream stream(text.data(), static_cast<int>(text.size()), MemoryStream::AUTO_RESIZE);
    ITextArchive archive(stream, "test");
    std::unique_ptr<Object> object(ReadObjectFromArchive(archive));
    std::unique_ptr<C> typed(DynamicCast<C>(object.get()));
    if (typed)
        object.release();
    return typed;
}

// Each of the five class names must be found in the registry after RegisterAll, and every
// registered class must match the shared class table.
TEST(ParticleClasses, RegisteredAsTheClassTableSays)
{
    RegisterAll();
    for (const char* name : { "Zobrel::ParticleEmitter", "Zobrel::ParticleEmitter2", "Zobrel::ParticlesMagnet",
             "Zobrel::ParticleTemplate", "Zobrel::EmitterShapePoint" })
        EXPECT_NE(ClassRegistry::GetInstance().FindClass(name), nullptr) << name;
    ObjectsTest::ExpectRegisteredClassesInTable();
}

// The rows are compared as ordered lists, so adding or moving a property row fails this test.
// ParticleEmitter2 and EmitterShapePoint list no rows of their own.
TEST(ParticleClasses, PropertyRowsInOrder)
{
    RegisterAll();
    using Rows = std::vector<std::string>;
    EXPECT_EQ(PropertyRows(ParticleEmitter::GetClassInfo()),
        (Rows { "Shape*", "EmissionType*", "ParticlesLinkage", "LinkageActorName", "Number*", "TimeShift",
            "ImmortalParticles", "Speed*", "Life*", "Velocity*", "Zoom*",
            "AspectRatio*", "Spin*", "AngularVelocity*", "Orientation*", "AlongTrackOrientation*", "Direction*",
            "WindDirection*", "WindAmount*", "GravityDirection*", "GravityAmount*", "MagnetAmount*",
            "RandMotionRadius*", "RandMotionRotation*", "RandMotionSpeed*", "RandMotionAspectRatio*",
            "FPSIndependent" }));
    EXPECT_TRUE(PropertyRows(ParticleEmitter2::GetClassInfo()).empty());
    EXPECT_EQ(PropertyRows(ParticleTemplate::GetClassInfo()),
        (Rows { "TexturePath", "FirstFrame*", "LastFrame*", "LoopedAnimation*", "AnimationFPS*", "Scale*",
            "AspectRatio*", "Velocity*", "WindAmount*", "GravityAmount*", "MagnetAmount*", "Spin*",
            "AngularVelocity*", "Color*" }));
    // With true, the lists hold the names that OldNamesReadIntoTheirProperties reads:
    // ParticlesLimit, InitialPhase and the two RandMotion rows of the template.
    EXPECT_EQ(PropertyRows(ParticleEmitter::GetClassInfo(), true), (Rows { "InitialPhase", "ParticlesLimit" }));
    EXPECT_EQ(PropertyRows(ParticleTemplate::GetClassInfo(), true), (Rows { "RandMotionRadius*", "RandMotionSpeed*" }));
    EXPECT_EQ(PropertyRows(ParticlesMagnet::GetClassInfo()), (Rows { "Shape*", "Attenuation*", "Strength*" }));
    EXPECT_TRUE(PropertyRows(EmitterShapePoint::GetClassInfo()).empty());
}

// ParticlesLimit 50 lands in Number, and TimeShift stays 0. InitialPhase 1.5 lands in TimeShift,
// and Number keeps its default of 100. For ParticleEmitter2, ParticlesLimit 9 comes after Number
// 7, and the later 9 is the value read.
TEST(ParticleClasses, OldNamesReadIntoTheirProperties)
{
    RegisterAll();
    struct Case {
        const char* text;
        float number;
        float timeShift;
    } cases[] = {
        { "\"Zobrel::ParticleEmitter\" {\n\tParticlesLimit 50\n}\n", 50.0f, 0.0f },
        { "\"Zobrel::ParticleEmitter\" {\n\tInitialPhase 1.5\n}\n", 100.0f, 1.5f },
        { "\"Zobrel::ParticleEmitter2\" {\n\tNumber 7\n\tParticlesLimit 9\n}\n", 9.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ParticleEmitter2 text is read as a ParticleEmitter here, so the cast must also accept
        // the derived class.
        std::unique_ptr<ParticleEmitter> emitter = ReadText<ParticleEmitter>(c.text);
        ASSERT_TRUE(emitter);
        EXPECT_EQ(emitter->GetNumber(), c.number);
        EXPECT_EQ(emitter->GetTimeShift(), c.timeShift);
    }
    std::unique_ptr<ParticleTemplate> templ
        = ReadText<ParticleTemplate>("\"Zobrel::ParticleTemplate\" {\n\tRandMotionRadius 5\n\tScale 2\n}\n");
    ASSERT_TRUE(templ);
    // RandMotionRadius 5 is read without error but leaves GetRetired at 0, while the Scale line
    // that follows it is still read.
    EXPECT_EQ(templ->GetRetired(), 0.0f);
    EXPECT_EQ(templ->GetScale(), 2.0f);
}

// Each metadata text must match byte for byte, tabs included. Its property order differs from the
// row order above, so the two lists change separately. EmitterShapePoint gives an empty text.
TEST(ParticleClasses, MetadataTextsByteForByte)
{
    RegisterAll();
    struct Case {
        const ClassInfo* info;
        const char* text;
    } cases[] = {
        { ParticleEmitter::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::ParticleEmitter'\tProperties [\t\t'Metadata::EnumProperty' { Name "
            "'Shape' Values 'Point,Line,Ellipse,Area,Custom' }\t\t'Metadata::BoolProperty' { Name "
            "'ImmortalParticles' }\t\t'Metadata::BoolProperty' { Name 'FPSIndependent' }\t\t'Metadata::EnumProperty' "
            "{ Name 'ParticlesLinkage' Values 'Root,Parent,Other' }\t\t'Metadata::StringProperty' { Name "
            "'LinkageActorName' }\t\t'Metadata::FloatProperty' { Name 'Number' }\t\t'Metadata::FloatProperty' { "
            "Name 'TimeShift' }\t\t'Metadata::FloatProperty' { Name 'Speed' Step 0.1 }\t\t'Metadata::BoolProperty' "
            "{ Name 'AlongTrackOrientation' }\t\t'Metadata::BitMaskProperty' { Name 'EmissionType' BitNames "
            "'Inner,Outer' }\t\t'Metadata::RandomPairProperty' { Name 'Direction' Step[ 1 1 ] }"
            "\t\t'Metadata::RandomPairProperty' { Name 'Orientation' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' "
            "{ Name 'WindDirection' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' { Name 'WindAmount' Step[ 1 1 ] "
            "}\t\t'Metadata::RandomPairProperty' { Name 'GravityDirection' Step[ 1 1 ] }"
            "\t\t'Metadata::RandomPairProperty' { Name 'GravityAmount' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' "
            "{ Name 'MagnetAmount' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' { Name 'Life' Step[ 0.1 0.1 ] }"
            "\t\t'Metadata::RandomPairProperty' { Name 'Zoom' Step[ 0.01 0.01 ] }\t\t'Metadata::RandomPairProperty' "
            "{ Name 'AspectRatio' Step[ 0.01 0.01 ] }\t\t'Metadata::RandomPairProperty' { Name 'Velocity' Step[ 1 1 "
            "] }\t\t'Metadata::RandomPairProperty' { Name 'Spin' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' { "
            "Name 'AngularVelocity' Step[ 1 1 ] }\t\t'Metadata::RandomPairProperty' { Name 'RandMotionRadius' Step[ "
            "0.1 0.1 ] }\t\t'Metadata::RandomPairProperty' { Name 'RandMotionSpeed' Step[ 0.1 0.1 ] }"
            "\t\t'Metadata::RandomPairProperty' { Name 'RandMotionRotation' Step[ 1 1 ] }\t\t'Metadata::FloatProperty' "
            "{ Name 'RandMotionAspectRatio' Step 0.1 }\t]}" },
        { ParticleEmitter2::GetClassInfo(), "'Metadata::Class' {\tName 'Zobrel::ParticleEmitter2'}" },
        { ParticleTemplate::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::ParticleTemplate'\tProperties [\t\t'Metadata::PathProperty' { Name "
            "'TexturePath' Wildcard 'Image files (*.png, *.dds)|*.*;*.png;*.dds' }\t\t'Metadata::IntProperty' { "
            "Name 'FirstFrame' Group 1 }\t\t'Metadata::IntProperty' { Name 'LastFrame' Group 1 }"
            "\t\t'Metadata::BoolProperty' { Name 'LoopedAnimation' Group 1 }\t\t'Metadata::FloatProperty' { Name "
            "'AnimationFPS' Group 1 }\t\t'Metadata::FloatProperty' { Name 'Scale' Step 0.01 Group 2 }"
            "\t\t'Metadata::FloatProperty' { Name 'AspectRatio' Step 0.01 Group 3 }\t\t'Metadata::FloatProperty' { "
            "Name 'Velocity' Step 0.01 Group 4 }\t\t'Metadata::FloatProperty' { Name 'WindAmount' Step 0.01 Group 5 "
            "}\t\t'Metadata::FloatProperty' { Name 'GravityAmount' Step 0.01 Group 6 }\t\t'Metadata::FloatProperty' "
            "{ Name 'MagnetAmount' Step 0.01 Group 7 }\t\t'Metadata::FloatProperty' { Name 'Spin' Step 0.01 Group 8 "
            "}\t\t'Metadata::FloatProperty' { Name 'AngularVelocity' Step 0.01 Group 9 }"
            "\t\t'Metadata::ColorProperty' { Name 'Color' Group 11 }\t]}" },
        { ParticlesMagnet::GetClassInfo(),
            "'Metadata::Class' {\tName 'Zobrel::ParticlesMagnet'\tProperties [\t\t'Metadata::EnumProperty' { Name "
            "'Shape' Values 'Point,Line,Ellipse,Area' }\t\t'Metadata::FloatProperty' { Name 'Strength' Step 0.01 }"
            "\t\t'Metadata::FloatProperty' { Name 'Attenuation' Step 0.01 }\t]}" },
        { EmitterShapePoint::GetClassInfo(), "" },
    };
    // The class name is printed on failure to show which case differed.
    for (const Case& c : cases)
        EXPECT_EQ(c.info->GetMetadata(), c.text) << c.info->GetClassName();
}

} // namespace
