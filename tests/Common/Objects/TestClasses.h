#pragma once

// Registered classes that exercise the object model: every value type the
// object model archives, a collection, an obsolete alias and a read-only
// property. Shared by the tests, the benchmark and the fuzz targets.

#include "Common/Core/Color.h"
#include "Common/Core/EaseParameters.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/Vector2.h"
#include "Common/Objects/Collection.h"
#include "Common/Objects/Object.h"

#include <string>

namespace ObjectsTest {

enum class Mode : int32_t { Off = 0, On = 1, Auto = 2 };

class Widget;

class WidgetCollection : public Zobrel::Collection<WidgetCollection, Widget> {
public:
    WidgetCollection()
        : Collection(true)
    {
    }
};

class Widget : public Zobrel::RTTIClass<Widget, Zobrel::Object> {
public:
    static void RegisterProperties();

    float GetRatio() const { return ratio; }
    void SetRatio(float value) { ratio = value; }
    int GetCount() const { return count; }
    void SetCount(int value) { count = value; }
    unsigned GetMask() const { return mask; }
    void SetMask(unsigned value) { mask = value; }
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    char16_t GetLetter() const { return letter; }
    void SetLetter(char16_t value) { letter = value; }
    std::string GetLabel() const { return label; }
    void SetLabel(std::string value) { label = std::move(value); }
    Mode GetMode() const { return mode; }
    void SetMode(Mode value) { mode = value; }
    Zobrel::Color GetTint() const { return tint; }
    void SetTint(Zobrel::Color value) { tint = value; }
    Zobrel::Vector2 GetOffset() const { return offset; }
    void SetOffset(Zobrel::Vector2 value) { offset = value; }
    Zobrel::RandomPair GetSpread() const { return spread; }
    void SetSpread(Zobrel::RandomPair value) { spread = value; }
    Zobrel::EaseParameters GetEase() const { return ease; }
    void SetEase(Zobrel::EaseParameters value) { ease = value; }
    // Read-only, and different in every instance.
    int GetSerial() const { return GetObjectId(); }

    float ratio = 0.5f;
    int count = 0;
    unsigned mask = 0;
    bool enabled = true;
    char16_t letter = u'a';
    std::string label;
    Mode mode = Mode::Off;
    Zobrel::Color tint = 0xFFFFFFFF;
    Zobrel::Vector2 offset;
    Zobrel::RandomPair spread;
    Zobrel::EaseParameters ease;
    WidgetCollection children;
};

// Adds one property of its own, and hides nothing.
class Gadget : public Zobrel::RTTIClass<Gadget, Widget> {
public:
    static void RegisterProperties();

    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }

    int level = 1;
};

// Made only by its constructor, like a font: the object writer has no
// default instance to compare with and writes every property.
class AbstractPart : public Zobrel::AbstractRTTIClass<AbstractPart, Zobrel::Object> {
public:
    static void RegisterProperties();

    std::string GetTitle() const { return title; }
    void SetTitle(std::string value) { title = std::move(value); }

    std::string title;
};

void RegisterTestClasses();

} // namespace ObjectsTest

template <>
inline constexpr const char* Zobrel::RegisteredClassName<ObjectsTest::Widget> = "Test::Widget";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<ObjectsTest::Gadget> = "Test::Gadget";
template <>
inline constexpr const char* Zobrel::RegisteredClassName<ObjectsTest::AbstractPart> = "Test::AbstractPart";
