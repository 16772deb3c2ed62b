/*
 * Lists the engine classes expected in the class registry, each with its base class name and
 * abstract flag. Provides a name lookup and two gtest checks over that list.
 * ExpectRegisteredClassesInTable walks the registry and compares each engine-namespace class with
 * its row. ExpectEveryTableClassRegistered walks the table and looks each name up in the registry,
 * so it passes only when every listed class is registered.
 */
#pragma once

// Every engine class the program registers at start-up: its registered name
// (the tag of its archive structures), its base class and whether it is
// abstract. Each test program checks the classes its libraries register
// against this table; the program that links every library checks that all
// of them are there.

#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ObjectsTest {

// One table row. Names are full registered class names and are compared as whole strings.
struct EngineClass {
    const char* name;
    const char* base; // null for the root
    // Expected result of IsAbstract for the class.
    bool abstract;
};

// Row order is not checked; the test sorts the names itself. Template instances appear under their
// full registered names, so an argument spelled any other way would not match.
inline constexpr EngineClass ENGINE_CLASS_TABLE[] = {
    { "Zobrel::RootScene", "Zobrel::Scene", false },
    { "Zobrel::Scene", "Zobrel::Control", false },
    { "Zobrel::Control", "Zobrel::Graphic", false },
    { "Zobrel::Graphic", "Zobrel::Actor", false },
    { "Zobrel::Actor", "Zobrel::AnimableObject", false },
    { "Zobrel::AnimableObject", "Zobrel::Object", false },
    { "Zobrel::Object", nullptr, false },
    { "Zobrel::Animator", "Zobrel::Object", true },
    { "Zobrel::Marker", "Zobrel::Object", false },
    { "Zobrel::ParticleEmitter2", "Zobrel::ParticleEmitter", false },
    { "Zobrel::ParticlesMagnet", "Zobrel::Graphic", false },
    { "Zobrel::ParticleEmitter", "Zobrel::Graphic", false },
    { "Zobrel::Image", "Zobrel::Graphic", false },
    { "Zobrel::Text", "Zobrel::Graphic", false },
    { "Zobrel::Movie", "Zobrel::Graphic", false },
    { "Zobrel::DistortionMesh", "Zobrel::Graphic", false },
    { "Zobrel::NineGrid", "Zobrel::Graphic", false },
    { "Zobrel::PointObject", "Zobrel::Actor", false },
    { "Zobrel::FontChar", "Zobrel::Object", false },
    { "Zobrel::Font", "Zobrel::Object", true },
    { "Zobrel::Audio", "Zobrel::Actor", false },
    { "Zobrel::TextPresenter", "Zobrel::Graphic", false },
    { "Zobrel::Visual", "Zobrel::Graphic", false },
    { "Zobrel::SkinnedControl", "Zobrel::Control", false },
    { "Zobrel::Button", "Zobrel::SkinnedControl", false },
    { "Zobrel::MeshPoint", "Zobrel::PointObject", false },
    { "Zobrel::Edit", "Zobrel::SkinnedControl", false },
    { "Zobrel::FolderBegin", "Zobrel::Actor", false },
    { "Zobrel::FolderEnd", "Zobrel::Actor", false },
    { "Zobrel::Slider", "Zobrel::SkinnedControl", false },
    { "Zobrel::Gear", "Zobrel::Actor", false },
    { "Zobrel::ParticleTemplate", "Zobrel::Actor", false },
    { "Zobrel::EmitterShapePoint", "Zobrel::PointObject", false },
    { "Zobrel::Spline", "Zobrel::Graphic", false },
    { "Zobrel::SplinePoint", "Zobrel::PointObject", false },
    { "Zobrel::Sticker", "Zobrel::Graphic", false },
    { "Zobrel::RichText", "Zobrel::Graphic", false },
    { "Zobrel::Bone", "Zobrel::Actor", false },
    { "Zobrel::MaskedEffect", "Zobrel::Actor", false },
    { "Zobrel::TextStyle", "Zobrel::Actor", false },
    { "Zobrel::ModelView", "Zobrel::Graphic", false },
    { "Zobrel::TurnablePage", "Zobrel::Image", false },
    { "Zobrel::TypedAnimator<std::basic_string<char,std::char_traits<char>,std::allocator<char>>>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::Color>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::Vector2>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<float>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<bool>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::BlendMode>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::Movie::Action>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::EmitterShape>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::EmissionType>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::RandomPair>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<int>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::HorizontalAlignment>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::VerticalAlignment>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::Audio::Action>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<unsigned int>", "Zobrel::Animator", false },
    { "Zobrel::TypedAnimator<Zobrel::SoundGroupType>", "Zobrel::Animator", false },
    { "Zobrel::FontCharPair", "Zobrel::Object", false },
};

// Linear scan with an exact string compare. Returns the row for the name, or null when it is not
// listed, for example when a base is spelled differently.
inline const EngineClass* FindEngineClass(const std::string& name)
{
    for (const EngineClass& listed : ENGINE_CLASS_TABLE) {
        if (name == listed.name)
            return &listed;
    }
    return nullptr;
}

// Every registered class of the engine's namespace is in the table, with the
// base and abstract flag the table gives.
inline void ExpectRegisteredClassesInTable()
{
    std::vector<Zobrel::ClassInfo*> classes;
    Zobrel::ClassRegistry::GetInstance().GetClassList(classes);
    for (const Zobrel::ClassInfo* info : classes) {
        const std::string& name = info->GetClassName();
        // rfind from position 0 is a prefix test. Only names starting with "Zobrel::" are checked,
        // so classes in other namespaces, such as the Test:: classes, are skipped.
        if (name.rfind("Zobrel::", 0) != 0)
            continue;
        const EngineClass* listed = FindEngineClass(name);
        if (!listed) {
            ADD_FAILURE() << name << " is registered but not in the class table";
            // Continuing lets one unlisted class be reported without hiding mismatches in the
            // rest.
            continue;
        }
        const Zobrel::ClassInfo* base = info->GetBaseClassInfo();
        // A class with no base and a row with a null base both become an empty string, so the root
        // compares equal. Any mismatch is reported with the class name.
        EXPECT_EQ(base ? base->GetClassName() : std::string(), listed->base ? listed->base : "") << name;
        EXPECT_EQ(info->IsAbstract(), listed->abstract) << name;
    }
}

// Every class in the table is registered.
inline void ExpectEveryTableClassRegistered()
{
    // Each missing class fails on its own, named in the message.
    for (const EngineClass& listed : ENGINE_CLASS_TABLE)
        EXPECT_NE(Zobrel::ClassRegistry::GetInstance().FindClass(listed.name), nullptr) << listed.name;
}

} // namespace ObjectsTest
