/*
 * Registers the test classes' archived properties: each RegisterProperty binds a tag name and
 * value type to a getter and a setter, and the registration order is the order in which properties
 * are written. Widget also registers a read-only Serial with no setter, an obsolete Caption that
 * aliases the Label accessors, and the Children collection. Gadget and AbstractPart add one
 * property each. RegisterTestClasses registers all three classes in one call.
 */
#include "tests/Common/Objects/TestClasses.h"

#include "Common/Objects/PropertyRegistration.h"

namespace ObjectsTest {

using namespace Zobrel;

void Widget::RegisterProperties()
{
    RegisterProperty<Widget, float>("Ratio", &Widget::GetRatio, &Widget::SetRatio);
    RegisterProperty<Widget, int>("Count", &Widget::GetCount, &Widget::SetCount);
    RegisterProperty<Widget, unsigned>("Mask", &Widget::GetMask, &Widget::SetMask);
    RegisterProperty<Widget, bool>("Enabled", &Widget::GetEnabled, &Widget::SetEnabled);
    RegisterProperty<Widget, char16_t>("Letter", &Widget::GetLetter, &Widget::SetLetter);
    RegisterProperty<Widget, std::string>("Label", &Widget::GetLabel, &Widget::SetLabel);
    RegisterProperty<Widget, Mode>("Mode", &Widget::GetMode, &Widget::SetMode);
    RegisterProperty<Widget, Color>("Tint", &Widget::GetTint, &Widget::SetTint);
    RegisterProperty<Widget, Vector2>("Offset", &Widget::GetOffset, &Widget::SetOffset);
    RegisterProperty<Widget, RandomPair>("Spread", &Widget::GetSpread, &Widget::SetSpread);
    RegisterProperty<Widget, EaseParameters>("Ease", &Widget::GetEase, &Widget::SetEase);
    // A null setter makes Serial read-only, so reading it is fatal; its getter returns the object
    // id, which differs in every instance.
    RegisterProperty<Widget, int>("Serial", &Widget::GetSerial, nullptr);
    // Caption shares Label's accessors, so reading either name sets label, and being obsolete
    // keeps it out of written output.
    RegisterProperty<Widget, std::string>("Caption", &Widget::GetLabel, &Widget::SetLabel, PROPERTY_OBSOLETE);
    RegisterCollection<Widget, WidgetCollection>("Children", &Widget::children);
    SetClassMetadata<Widget>("'Metadata::Class' {\tName '$CLASS_NAME$'}");
}

void Gadget::RegisterProperties()
{
    RegisterProperty<Gadget, int>("Level", &Gadget::GetLevel, &Gadget::SetLevel);
}

void AbstractPart::RegisterProperties()
{
    RegisterProperty<AbstractPart, std::string>("Title", &AbstractPart::GetTitle, &AbstractPart::SetTitle);
}

void RegisterTestClasses()
{
    RegisterClasses<Widget, Gadget, AbstractPart>();
}

} // namespace ObjectsTest
