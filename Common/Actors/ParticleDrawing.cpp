// Drawing the particles and the particle queries of scripts.

#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zobrel {

namespace {

    // What a particle shows: its frame texture and rectangle, and the
    // frame's size in pixels.
    struct ParticleFrame {
        Texture* texture = nullptr;
        Vector2 texMin { 0.0f, 0.0f };
        Vector2 texMax { 1.0f, 1.0f };
        Vector2 size;
    };

    ParticleFrame FrameOf(const Particle& p)
    {
        ParticleFrame frame;
        const int count = p.templ->GetLoadedFrameCount();
        if (count == 0) {
            frame.texture = TextureManager::GetInstance().GetStubTexture();
        } else {
            // Compared as a float first: a frame number far out of range
            // has no int.
            const float index = p.frame - 1.0f;
            int clamped = 0;
            if (index >= static_cast<float>(count - 1))
                clamped = count - 1;
            else if (index > 0.0f)
                clamped = static_cast<int>(index);
            const ParticleTemplate::LoadedFrame& loaded = p.templ->GetLoadedFrame(clamped);
            frame.texture = loaded.texture;
            frame.texMin = loaded.texMin;
            frame.texMax = loaded.texMax;
        }
        if (frame.texture) {
            const Vector2 extent = frame.texMax - frame.texMin;
            frame.size.x = std::max(0.0f, static_cast<float>(frame.texture->GetWidth()) * extent.x);
            frame.size.y = std::max(0.0f, static_cast<float>(frame.texture->GetHeight()) * extent.y);
        }
        return frame;
    }

    // Loads the frame textures of the templates that do not hold theirs,
    // and lets go of exactly those again: a hit test between a frame's
    // loading and unloading leaves the drawn textures in place.
    class TemplateTextureLease {
    public:
        explicit TemplateTextureLease(const ActorCollection& children)
        {
            for (int i = 0; i < children.GetCount(); ++i) {
                auto* templ = DynamicCast<ParticleTemplate>(children.Get(i));
                if (templ && !templ->IsLoaded()) {
                    templ->LoadResources();
                    loaded_.push_back(templ);
                }
            }
        }
        ~TemplateTextureLease()
        {
            for (ParticleTemplate* templ : loaded_)
                templ->UnloadResources();
        }
        TemplateTextureLease(const TemplateTextureLease&) = delete;
        TemplateTextureLease& operator=(const TemplateTextureLease&) = delete;

    private:
        std::vector<ParticleTemplate*> loaded_;
    };

    // Gathers the particles' rectangles and draws each run of one texture
    // with one call, in the particles' order, so that the blending is that of
    // drawing them one by one. The storage is kept from frame to frame.
    class RectBatch {
    public:
        explicit RectBatch(int combineMode)
            : combineMode_(combineMode)
        {
            rects_.swap(Spare());
            rects_.clear();
        }
        ~RectBatch() { Spare().swap(rects_); }
        RectBatch(const RectBatch&) = delete;
        RectBatch& operator=(const RectBatch&) = delete;

        void Add(Texture* texture, const TexturedRect& rect)
        {
            if (texture != texture_)
                Flush();
            texture_ = texture;
            rects_.push_back(rect);
        }

        void Flush()
        {
            if (!rects_.empty())
                RenderSystem::GetInstance()->DrawTexturedRects2d(
                    texture_, rects_.data(), static_cast<int>(rects_.size()), combineMode_);
            rects_.clear();
        }

    private:
        // A batch drawn while another is open (an emitter inside a drawn
        // actor's frame) simply starts with empty storage.
        static std::vector<TexturedRect>& Spare()
        {
            static std::vector<TexturedRect> spare;
            return spare;
        }

        int combineMode_;
        Texture* texture_ = nullptr;
        std::vector<TexturedRect> rects_;
    };

} // namespace

float ParticleEmitter::DrawnAngle(const Particle& p) const
{
    return alongTrackOrientation ? p.orientation + p.trackAngle : p.orientation;
}

void ParticleEmitter::RenderInContext(const RenderContext& context)
{
    Actor::RenderInContext(context);
    if (!IsPresented())
        return;
    // Particles live in the linkage actor's space, drawn with the context
    // that actor was last drawn with.
    RenderContext particleContext;
    if (const Actor* linkageActor = GetLinkageActor()) {
        particleContext.transform = linkageActor->GetLastRenderContext().transform;
        particleContext.color = linkageActor->GetLastRenderContext().color;
    } else {
        particleContext.color = context.color;
    }
    particleContext.blendMode = context.blendMode;
    const RenderContextPush pushed(particleContext);
    RectBatch batch(RenderSystem::GetTextureCombineMode(static_cast<BlendMode>(particleContext.blendMode)));
    for (const Particle& p : particles) {
        Texture* texture = nullptr;
        TexturedRect rect;
        if (ParticleRect(p, particleContext, texture, rect))
            batch.Add(texture, rect);
    }
    batch.Flush();
}

bool ParticleEmitter::ParticleRect(
    const Particle& p, const RenderContext& context, Texture*& texture, TexturedRect& rect) const
{
    const ParticleFrame frame = FrameOf(p);
    if (!frame.texture)
        return false;
    const Color color = Color::Modulate(p.color, context.color);
    if (color.GetA() == 0)
        return false;
    const Vector2 half = frame.size * 0.5f;
    texture = frame.texture;
    rect
        = { p.position - half, p.position + half, frame.texMin, frame.texMax, DrawnAngle(p), p.scale, color };
    return true;
}

int ParticleEmitter::ParticleHitTest(const Vector2& point)
{
    if (!IsPresented() || !GetParent())
        return -1;
    const TemplateTextureLease lease(GetActors());
    const Matrix32 parentTransform = GetParent()->CalcFullRenderContext().transform;
    for (int index = GetParticleCount() - 1; index >= 0; --index)
        if (HitsParticle(particles[index], parentTransform, point))
            return index;
    return -1;
}

bool ParticleEmitter::HitsParticle(const Particle& p, const Matrix32& parentTransform, const Vector2& point) const
{
    const ParticleFrame frame = FrameOf(p);
    const float w = frame.size.x, h = frame.size.y;
    if (!frame.texture || w < 0.001f || h < 0.001f)
        return false;
    float c = 0.0f;
    const float s = FastSinCos(DegreesToRadians(DrawnAngle(p)), &c, true);
    // Maps the frame rectangle (0, 0)-(w, h) onto the drawn quad.
    Matrix32 quad;
    quad._11 = p.scale.x * c;
    quad._12 = p.scale.x * s;
    quad._21 = -p.scale.y * s;
    quad._22 = p.scale.y * c;
    quad._31 = p.position.x - (w / 2.0f * quad._11 + h / 2.0f * quad._21);
    quad._32 = p.position.y - (w / 2.0f * quad._12 + h / 2.0f * quad._22);
    const Vector2 q = quad.Multiply(parentTransform).CalcInversed().TransformVector(point);
    return q.x >= 0.0f && q.x < w && q.y >= 0.0f && q.y < h;
}

ParticleTransform ParticleEmitter::GetParticleTransform(int index) const
{
    ParticleTransform transform;
    if (index < 0 || index >= GetParticleCount())
        return transform;
    const Particle& p = particles[index];
    transform.position = p.position;
    transform.scale = p.scale;
    transform.rotation = DrawnAngle(p);
    transform.color = p.color;
    return transform;
}

} // namespace Zobrel
