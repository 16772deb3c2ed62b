#include "Common/Actors/SkinnedControl.h"

#include "Common/Actors/TextPresenter.h"
#include "Common/Actors/Visual.h"
#include "Common/Core/StackHeadroom.h"
#include "Common/Objects/BusyHold.h"
#include "Common/Objects/ObjectOwner.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Scene.h"
#include "Common/Scene/SceneServices.h"

#include <vector>

namespace Zobrel {

namespace {
    // Attribute bits a skin must not keep: they would hide it from the
    // walks that reach it through the control.
    constexpr unsigned kSkinClearedAttributes = 0x01 | 0x04;

    // More than the frames of one skin inside another (a copy, its first
    // update and its controls' skin states), so a chain of them ends here.
    constexpr std::uintptr_t SKIN_LEVEL_RESERVE = 64u << 10;

    // The skin visuals whose copies are being made and set to their first
    // state. A copy's own controls make their skins as it plays; one that
    // shows a visual still being made would copy it again without end.
    class SkinBeingMade {
    public:
        explicit SkinBeingMade(const Visual* visual)
            : visual(visual)
        {
            StackHeadroom::CheckWithReserve(
                SKIN_LEVEL_RESERVE, "making a copy of the skin", visual->GetName().c_str());
            for (const Visual* making : Making()) {
                if (making == visual)
                    PanicErrorString(__FILE__, __LINE__,
                        "The skin '" + visual->GetName() + "' holds a control that shows the same skin");
            }
            Making().push_back(visual);
        }
        ~SkinBeingMade() { std::erase(Making(), visual); }
        SkinBeingMade(const SkinBeingMade&) = delete;
        SkinBeingMade& operator=(const SkinBeingMade&) = delete;

    private:
        static std::vector<const Visual*>& Making()
        {
            static std::vector<const Visual*> visuals;
            return visuals;
        }
        const Visual* visual;
    };
} // namespace

std::string SkinnedControl::GetStateName(int state)
{
    switch (state) {
    case STATE_NORMAL:
        return "Normal";
    case STATE_FOCUS:
        return "Focus";
    case STATE_PRESS:
        return "Press";
    case STATE_DISABLE:
        return "Disable";
    default:
        return "";
    }
}

void SkinnedControl::RegisterProperties()
{
    RegisterProperty<SkinnedControl, std::string>("VisualName", &SkinnedControl::GetVisualName,
        &SkinnedControl::SetVisualName);
    RegisterProperty<SkinnedControl, bool>("SuppressSkin", &SkinnedControl::GetSuppressSkin,
        &SkinnedControl::SetSuppressSkin);
    SetClassMetadata<SkinnedControl>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'VisualName' }",
        "'Metadata::BoolProperty' { Name 'SuppressSkin' }",
    }));
}

SkinnedControl::SkinnedControl() { SetCompound(true); }

SkinnedControl::~SkinnedControl() { DeleteClonedSkin(); }

// The copy is not in the tree, so no walk holds it: the control holds it
// busy while it runs the copy's code, and a copy dropped meanwhile (a script
// of the skin may point the control at another visual) goes when that ends.
void SkinnedControl::DeleteClonedSkin()
{
    skin = nullptr;
    skinCopy.Free();
}

void SkinnedControl::PlaySkinState(const std::string& marker)
{
    // The skin holds itself while it plays (Actor::PlayAnimation).
    if (Graphic* found = GetSkin())
        found->PlayAnimation(marker);
}

void SkinnedControl::SetVisualName(std::string name)
{
    visualName = std::move(name);
    if (skin != this)
        DeleteClonedSkin();
}

Visual* SkinnedControl::FindSkinVisual() const
{
    Scene* skinScene = SceneServices::GetSkinScene();
    if (!skinScene)
        return nullptr;
    const std::string& name = visualName.empty() ? classInfo->GetClassName() : visualName;
    return DynamicCast<Visual>(skinScene->GetActors().FindByName(name));
}

Graphic* SkinnedControl::GetSkin()
{
    if (skin || suppressSkin)
        return skin;
    if (GetActors().GetCount() > 0) {
        skin = this;
    } else if (Visual* visual = FindSkinVisual()) {
        const SkinBeingMade making(visual);
        skinCopy.Reset(static_cast<Graphic*>(visual->CloneRecursive()));
        skin = skinCopy.Get();
        skin->SetBasePath(SceneServices::GetSkinScene()->GetBasePath());
        ShowRestingState();
        return skin;
    }
    if (skin)
        ShowRestingState();
    return skin;
}

// The state's scripts (the scene's news of it, the skin's) may delete the
// control while its state change still works on it.
void SkinnedControl::ShowRestingState()
{
    const BusyHold busy(this);
    UpdateSkinState();
}

Graphic* SkinnedControl::GetSeparateSkin()
{
    Graphic* found = GetSkin();
    return found != this ? found : nullptr;
}

int SkinnedControl::GetRestingState() const
{
    if (HasFocus())
        return STATE_FOCUS;
    return GetEnabled() ? STATE_NORMAL : STATE_DISABLE;
}

Scene* SkinnedControl::GetParentScene() const { return DynamicCast<Scene>(GetParent()); }

TextPresenter* SkinnedControl::FindTextPresenter()
{
    const Graphic* found = GetSkin();
    if (!found)
        return nullptr;
    const ActorCollection& children = found->GetActors();
    for (int i = 0; i < children.GetCount(); ++i) {
        if (auto* presenter = DynamicCast<TextPresenter>(children.Get(i)))
            return presenter;
    }
    return nullptr;
}

void SkinnedControl::SetSkinText(const std::string& text)
{
    if (TextPresenter* presenter = FindTextPresenter())
        presenter->SetText(text);
}

std::string SkinnedControl::GetSkinText()
{
    const TextPresenter* presenter = FindTextPresenter();
    return presenter ? presenter->GetText() : std::string();
}

void SkinnedControl::Update(int timeDelta)
{
    Graphic::Update(timeDelta);
    Graphic* separate = GetSeparateSkin();
    if (!separate)
        return;
    const BusyHold busySkin(separate);
    // The skin always covers the control's rectangle in the control's frame.
    separate->SetVisible(true);
    separate->ClearAttribute(kSkinClearedAttributes);
    separate->SetRotation(0.0f);
    separate->SetPosition(Vector2(0.0f, 0.0f));
    separate->SetScale(Vector2(1.0f, 1.0f));
    separate->SetPivot(Vector2(0.0f, 0.0f));
    separate->SetSize(GetSize());
    separate->Update(timeDelta);
}

void SkinnedControl::LoadResources()
{
    if (!IsPresented())
        return;
    Graphic::LoadResources();
    if (Graphic* separate = GetSeparateSkin()) {
        const BusyHold busySkin(separate);
        separate->LoadResources();
    }
}

void SkinnedControl::UnloadResources()
{
    if (!IsPresented())
        return;
    Graphic::UnloadResources();
    if (Graphic* separate = GetSeparateSkin()) {
        const BusyHold busySkin(separate);
        separate->UnloadResources();
    }
}

void SkinnedControl::RenderInContext(const RenderContext& context)
{
    if (!suppressSkin && IsPresented()) {
        if (Graphic* separate = GetSeparateSkin()) {
            const BusyHold busySkin(separate);
            separate->RenderInContext(context);
        }
    }
    Actor::RenderInContext(context);
}

bool SkinnedControl::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    // The skin's test may run a script deleting the control, tested after it.
    const BusyHold busy(this);
    if (!IsPresented())
        return false;
    if (GetHitTestMethod() == HIT_TEST_CONTENTS && !suppressSkin) {
        if (Graphic* separate = GetSeparateSkin()) {
            const BusyHold busySkin(separate);
            RenderContext skinContext;
            if (separate->HitTestInContext(separate->TransformRenderContext(skinContext, context), point))
                return true;
        }
    }
    return Graphic::HitTestInContext(context, point);
}

Vector2 SkinnedControl::GetDefaultSize()
{
    const Visual* visual = FindSkinVisual();
    if (visual && !suppressSkin && GetSourcePath().empty())
        return visual->GetSize();
    return Graphic::GetDefaultSize();
}

void SkinnedControl::SetEnabled(bool value)
{
    const bool changed = value != GetEnabled();
    Control::SetEnabled(value);
    if (changed)
        ShowRestingState();
}

} // namespace Zobrel
