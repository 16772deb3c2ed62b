#pragma once

// A small animable class for the object-model bindings: a class of no
// script class of its own, so scripts see it as an AnimableObject.

#include "Common/Animation/AnimableObject.h"

#include <string>

namespace BindingsTest {

class Dial : public Zobrel::AnimableClass<Dial, Zobrel::AnimableObject> {
public:
    static void RegisterProperties();

    float GetAngle() const { return angle; }
    void SetAngle(float value) { angle = value; }
    bool GetLit() const { return lit; }
    void SetLit(bool value) { lit = value; }
    std::string GetLabel() const { return label; }
    void SetLabel(std::string value) { label = std::move(value); }
    int GetNotch() const { return 0; }
    void SetNotch(int) {}

private:
    float angle = 0.0f;
    bool lit = true;
    std::string label;
};

// Adds nothing: properties are found in its base.
class FineDial : public Zobrel::AnimableClass<FineDial, Dial> {
public:
    static void RegisterProperties() {}
};

// The object model and animation classes and the two above, once.
void RegisterDialClasses();

} // namespace BindingsTest

template <>
inline constexpr const char* Zobrel::RegisteredClassName<BindingsTest::Dial> = "Test::Dial";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<BindingsTest::FineDial> = "Test::FineDial";
