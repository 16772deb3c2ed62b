/*
 * Registers the scene's properties, keeps one reference to a shared render-target texture, draws
 * the children into it, and passes control notifications up the scene tree. The texture reference
 * is taken in LoadResources, and only when a valid target is set and none is held. It is dropped
 * by SetRenderTarget, UnloadResources and the destructor. While a texture is held, RenderInContext
 * draws into it instead of the screen. Each notification goes to the parent scene unless this
 * scene is modal or has no parent scene.
 */
#include "Common/Scene/Scene.h"

#include "Common/Core/IntVector2.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/RenderTargetPush.h"
#include "Common/Render/SavedViewport.h"
#include "Common/Render/TextureManager.h"
#include "Common/Render/TransformPush.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

namespace {

    // "#a" to "#d"; empty for no target, and for a number outside the
    // enumeration, which archives and scripts can hold.
    std::string RenderTargetName(RenderTargetNumber target)
    {
        // A range check, not a switch, so any integer held outside the enumeration gives the empty
        // name.
        if (target < RENDER_TARGET_A || target > RENDER_TARGET_D)
            return std::string();
        // For example, RENDER_TARGET_C (3) gives 'a' + 2, so the name is "#c".
        return std::string { '#', static_cast<char>('a' + (target - RENDER_TARGET_A)) };
    }

} // namespace

void Scene::RegisterProperties()
{
    RegisterProperty<Scene, RenderTargetNumber>("RenderTarget", &Scene::GetRenderTarget, &Scene::SetRenderTarget);
    // The obsolete properties' getters return empty and false, and their setters discard the
    // value.
    RegisterProperty<Scene, std::string>("VisualName", &Scene::GetVisualName, &Scene::SetVisualName,
        PROPERTY_OBSOLETE);
    RegisterProperty<Scene, bool>("SuppressSkin", &Scene::GetSuppressSkin, &Scene::SetSuppressSkin,
        PROPERTY_OBSOLETE);
    // The labels are listed in the enumeration's value order, from None (0) to D (4).
    SetClassMetadata<Scene>(MakeClassMetadata({
        "'Metadata::EnumProperty' { Name 'RenderTarget' Values "
        "'None,A (256x256),B (256x256),C (512x512),D (1024x1024)' }",
    }));
}

Scene::Scene() { SetCompound(true); }

Scene::~Scene() { ReleaseRenderTargetTexture(); }

void Scene::ReleaseRenderTargetTexture()
{
    // Nulling after the release stops a second call from releasing again, and lets LoadResources
    // fetch a new texture.
    if (renderTargetTexture)
        renderTargetTexture->Release();
    renderTargetTexture = nullptr;
}

void Scene::SetRenderTarget(RenderTargetNumber value)
{
    renderTarget = value;
    // Until the next LoadResources, no texture is held, so RenderInContext draws to the screen as
    // a plain actor.
    ReleaseRenderTargetTexture();
}

Texture* Scene::GetTexture() { return renderTargetTexture; }

void Scene::LoadResources()
{
    Graphic::LoadResources();
    const std::string name = RenderTargetName(renderTarget);
    // A NONE target, or one outside the range, gives an empty name, so nothing is fetched; a
    // texture already held is kept.
    if (!renderTargetTexture && !name.empty())
        renderTargetTexture = TextureManager::GetInstance().GetTexture(name);
}

void Scene::UnloadResources()
{
    Graphic::UnloadResources();
    // The base resources go first; afterwards, rendering falls back to the screen.
    ReleaseRenderTargetTexture();
}

void Scene::RenderInContext(const RenderContext& context)
{
    if (renderTargetTexture)
        RenderIntoTarget(*renderTargetTexture);
    else
        Actor::RenderInContext(context);
}

void Scene::RenderIntoTarget(Texture& target)
{
    const Vector2 size = GetSize();
    // Written as a negation so that NaN sizes also return without drawing, along with zero and
    // negative ones.
    if (!(size.x > 0.0f) || !(size.y > 0.0f))
        return;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    // An image showing the target maps the scene's size onto the texture.
    target.SetScale(static_cast<float>(width) / size.x, static_cast<float>(height) / size.y);
    RenderSystem& renderSystem = *RenderSystem::GetInstance();
    // Undone in the reverse order, also when a child's script fails: the
    // camera push brings back the projection set below.
    const TransformPush camera(renderSystem, true);
    const TransformPush world(renderSystem, false);
    const SavedViewport viewport(renderSystem);
    const RenderTargetPush intoTarget(renderSystem, target);
    renderSystem.SetViewport(IntVector2(0, 0), IntVector2(width, height));
    // The viewport covers the whole texture, and the projection maps the scene's 0 to size space
    // onto it.
    renderSystem.SetProjection2d(0.0f, 0.0f, size.x, size.y);
    // The scene's own placement, colour and blend mode stay outside.
    Actor::RenderInContext(RenderContext());
}

// ---- notifications ----

Scene* Scene::GetForwardingTarget() const { return GetModal() ? nullptr : DynamicCast<Scene>(GetParent()); }

void Scene::OnButtonClick(Button* button)
{
    // Each scene forwards to its parent scene, so a notification climbs until it reaches a modal
    // scene or a parent that is not a scene, where it stops.
    if (Scene* target = GetForwardingTarget())
        target->OnButtonClick(button);
}

void Scene::OnSliderChange(Slider* slider)
{
    if (Scene* target = GetForwardingTarget())
        target->OnSliderChange(slider);
}

void Scene::OnEditChange(Edit* edit)
{
    if (Scene* target = GetForwardingTarget())
        target->OnEditChange(edit);
}

void Scene::OnControlStateChange(Control* control, int state, const std::string& stateName)
{
    if (Scene* target = GetForwardingTarget())
        target->OnControlStateChange(control, state, stateName);
}

bool Scene::OnEditChanging(Edit* edit, const std::string& newText)
{
    Scene* target = GetForwardingTarget();
    // With no scene to ask, the edit is allowed.
    return target ? target->OnEditChanging(edit, newText) : true;
}

} // namespace Zobrel
