/*
 * Registers the test dial's properties and, through RegisterDialClasses, the object model and
 * animation classes together with Dial and FineDial. The binding tests use these registrations to
 * reach the dial's properties from scripts.
 */
#include "tests/Bindings/BindingTestClasses.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Objects/ObjectClasses.h"

namespace BindingsTest {

using namespace Zobrel;

void Dial::RegisterProperties()
{
    RegisterAnimatableProperty<Dial, float>("Angle", &Dial::GetAngle, &Dial::SetAngle);
    RegisterAnimatableProperty<Dial, bool>("Lit", &Dial::GetLit, &Dial::SetLit);
    RegisterProperty<Dial, std::string>("Label", &Dial::GetLabel, &Dial::SetLabel);
    // Notch always reads 0 and ignores writes, and it is registered with PROPERTY_OBSOLETE.
    RegisterProperty<Dial, int>("Notch", &Dial::GetNotch, &Dial::SetNotch, PROPERTY_OBSOLETE);
}

void RegisterDialClasses()
{
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterClasses<Dial, FineDial>();
}

} // namespace BindingsTest
