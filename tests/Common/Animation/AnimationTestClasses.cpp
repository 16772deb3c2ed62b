#include "AnimationTestClasses.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"

namespace AnimationTest {

using namespace Zobrel;

namespace {

    void RecordTriggerKey(AnimableObject* target, Animator* animator, int keyIndex)
    {
        // Entries are appended in call order, so tests clear the list first and then read the
        // entries by index.
        TriggerHookCalls().push_back({ target, animator, keyIndex });
    }

} // namespace

std::vector<HookCall>& TriggerHookCalls()
{
    // A function-local static is built on first use and shared by every test in the process, so it
    // keeps its contents from one test to the next.
    static std::vector<HookCall> calls;
    return calls;
}

void Graphic::RegisterProperties()
{
    RegisterAnimatableProperty<Graphic, float>("Rotation", &Graphic::GetRotation, &Graphic::SetRotation);
    RegisterAnimatableProperty<Graphic, Vector2>("Position", &Graphic::GetPosition, &Graphic::SetPosition);
    RegisterAnimatableProperty<Graphic, Color>("Color", &Graphic::GetColor, &Graphic::SetColor);
    RegisterAnimatableProperty<Graphic, bool>("Visible", &Graphic::GetVisible, &Graphic::SetVisible);
    RegisterAnimatableProperty<Graphic, std::string>(
        "Trigger", &Graphic::GetTrigger, &Graphic::SetTrigger, &RecordTriggerKey);
    RegisterAnimatableProperty<Graphic, HorizontalAlignment>("HAlign", &Graphic::GetHAlign, &Graphic::SetHAlign);
    // Registered with RegisterProperty rather than the animatable form, so the animator registry
    // holds no binding for Name.
    RegisterProperty<Graphic, std::string>("Name", &Graphic::GetName, &Graphic::SetName);
    RegisterObsoleteAnimatableProperty<Graphic, float>(
        "RandMotionRadius", &Graphic::GetRandMotionRadius, &Graphic::SetRandMotionRadius);
}

void Image::RegisterProperties()
{
    RegisterAnimatableProperty<Image, std::string>("TexturePath", &Image::GetTexturePath, &Image::SetTexturePath);
}

void RegisterTestClasses()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterClasses<Graphic, Image>();
}

} // namespace AnimationTest
