#pragma once

// Small animable classes that stand in for the scene classes in these tests.
// They carry the engine's registered names ("Zobrel::Graphic",
// "Zobrel::Image"), so archive texts read as they do in real scenes.

#include "Common/Animation/AnimableObject.h"
#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Core/Color.h"
#include "Common/Core/Vector2.h"

#include <string>
#include <vector>

namespace AnimationTest {

struct HookCall {
    Zobrel::AnimableObject* target;
    Zobrel::Animator* animator;
    int keyIndex;
};

// Every call of the "Trigger" key hook, in order.
std::vector<HookCall>& TriggerHookCalls();

class Graphic : public Zobrel::AnimableClass<Graphic, Zobrel::AnimableObject> {
public:
    static void RegisterProperties();

    float GetRotation() const { return rotation; }
    void SetRotation(float value)
    {
        rotation = value;
        ++rotationWrites;
    }
    Zobrel::Vector2 GetPosition() const { return position; }
    void SetPosition(Zobrel::Vector2 value) { position = value; }
    Zobrel::Color GetColor() const { return color; }
    void SetColor(Zobrel::Color value) { color = value; }
    bool GetVisible() const { return visible; }
    void SetVisible(bool value) { visible = value; }
    std::string GetTrigger() const { return trigger; }
    void SetTrigger(std::string value) { trigger = std::move(value); }
    Zobrel::HorizontalAlignment GetHAlign() const { return hAlign; }
    void SetHAlign(Zobrel::HorizontalAlignment value) { hAlign = value; }
    // Not animatable.
    std::string GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    // Obsolete and animatable: no storage.
    float GetRandMotionRadius() const { return 0.0f; }
    void SetRandMotionRadius(float) {}

    int rotationWrites = 0;

private:
    float rotation = 0.0f;
    Zobrel::Vector2 position;
    Zobrel::Color color { 0xFFFFFFFFu };
    bool visible = true;
    std::string trigger;
    Zobrel::HorizontalAlignment hAlign = Zobrel::ALIGN_HORIZONTAL_LEFT;
    std::string name;
};

// Animates the properties of Graphic and registers one of its own.
class Image : public Zobrel::AnimableClass<Image, Graphic> {
public:
    static void RegisterProperties();

    std::string GetTexturePath() const { return texturePath; }
    void SetTexturePath(std::string value) { texturePath = std::move(value); }

private:
    std::string texturePath;
};

// Registers the animation classes and the two stand-ins once per process.
void RegisterTestClasses();

} // namespace AnimationTest

template <>
inline constexpr const char* Zobrel::RegisteredClassName<AnimationTest::Graphic> = "Zobrel::Graphic";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<AnimationTest::Image> = "Zobrel::Image";
