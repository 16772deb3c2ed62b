#pragma once

#include "Common/Actors/Particle.h"
#include "Common/Actors/ParticleTransform.h"
#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/RandomPair.h"
#include "Common/Scene/Graphic.h"

#include <string>
#include <vector>

namespace Zobrel {

class EmitterShapePoint;
class ParticleTemplate;
class ParticlesMagnet;
struct ParticleTemplateSnapshot;
class Texture;
struct TexturedRect;

// Whose space the particles live in, so that a trail stays behind when the
// emitter moves.
enum ParticlesLinkage : int {
    LINKAGE_ROOT = 0,
    LINKAGE_PARENT = 1,
    LINKAGE_OTHER = 2, // the nearest ancestor named by LinkageActorName
};

// Creates, moves and draws particles: fire, sparks, smoke and trails. Its
// ParticleTemplate children give the particles their look, its own
// properties where, in which direction, how many and with what random
// motion they appear; ParticlesMagnet siblings pull them.
//
// Particles are held in one array, oldest first: spawns append, each step
// moves and compacts them in one pass. Their order is the drawing order and
// the index scripts use.
class ParticleEmitter : public AnimableClass<ParticleEmitter, Graphic> {
public:
    static constexpr int MAX_TEMPLATES = 32;
    static constexpr int MAX_MAGNETS = 100;
    static constexpr int MAX_SHAPE_POINTS = 32;
    // Steps of the pre-warm, in milliseconds.
    static constexpr int PREWARM_STEP = 40;
    // The longest pre-warm, ten minutes: the effect has long been running by
    // then.
    static constexpr int MAX_PREWARM_MS = 600'000;

    // A magnet found for one step, with its transforms to and from the
    // linkage space.
    struct MagnetRecord {
        ParticlesMagnet* magnet = nullptr;
        Matrix32 inverse;   // linkage space to the magnet's space
        Matrix32 transform; // the magnet's space to linkage space
    };

    // No particle is spawned anywhere while false; scripts switch it.
    static bool globalEnabled;

    ParticleEmitter();
    ~ParticleEmitter() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void RenderInContext(const RenderContext& context) override;
    void InitializeDefaults() override;

    // Live particles of all emitters.
    static int GetTotalParticles();

    // Simulation.
    void Step(int timeDelta);
    bool SpawnParticle(Particle& p);
    void UpdateParticle(Particle& p, float dt, const MagnetRecord* magnets, int count);
    Vector2 RandomMotionTarget(float& rotation) const;
    int CollectMagnets(MagnetRecord* records, int limit);
    static void ApplyMagnet(Particle& p, const MagnetRecord& record, float dt);
    Actor* GetLinkageActor() const;

    // The custom shape: the polygon of the EmitterShapePoint children.
    void BuildCustomShape();
    Vector2 RandomPointInCustomShape() const;
    const std::vector<Vector2>& GetShapePolygon() const { return shapePolygon; }
    const std::vector<int>& GetShapeTriangles() const { return shapeTriangles; }
    const std::vector<float>& GetShapeAreas() const { return shapeAreas; }

    // Script queries; indexes count from the oldest particle.
    void KillParticle(int index);
    int ParticleHitTest(const Vector2& point);
    ParticleTransform GetParticleTransform(int index) const;
    int GetParticleCount() const { return static_cast<int>(particles.size()); }
    const Particle& GetParticle(int index) const { return particles[index]; }

    // Drops the particles of a template that leaves this emitter.
    void ForgetTemplate(const ParticleTemplate* templ);

    EmitterShape GetShape() const { return shape; }
    void SetShape(EmitterShape value) { shape = value; }
    EmissionType GetEmissionType() const { return emissionType; }
    void SetEmissionType(EmissionType value) { emissionType = value; }
    ParticlesLinkage GetParticlesLinkage() const { return linkage; }
    void SetParticlesLinkage(ParticlesLinkage value) { linkage = value; }
    std::string GetLinkageActorName() const { return linkageActorName; }
    void SetLinkageActorName(std::string value) { linkageActorName = std::move(value); }
    float GetNumber() const { return number; }
    void SetNumber(float value) { number = value; }
    float GetTimeShift() const { return timeShift; }
    void SetTimeShift(float value) { timeShift = value; }
    bool GetImmortalParticles() const { return immortalParticles; }
    void SetImmortalParticles(bool value) { immortalParticles = value; }
    float GetSpeed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    bool GetAlongTrackOrientation() const { return alongTrackOrientation; }
    void SetAlongTrackOrientation(bool value) { alongTrackOrientation = value; }
    float GetRandMotionAspectRatio() const { return randMotionAspectRatio; }
    void SetRandMotionAspectRatio(float value) { randMotionAspectRatio = value; }
    bool GetFPSIndependent() const { return fpsIndependent; }
    void SetFPSIndependent(bool value) { fpsIndependent = value; }

    // The random ranges of a particle's start, each {median, variation}.
    RandomPair GetLife() const { return life; }
    void SetLife(RandomPair value) { life = value; }
    RandomPair GetVelocity() const { return velocity; }
    void SetVelocity(RandomPair value) { velocity = value; }
    RandomPair GetZoom() const { return zoom; }
    void SetZoom(RandomPair value) { zoom = value; }
    RandomPair GetAspectRatio() const { return aspectRatio; }
    void SetAspectRatio(RandomPair value) { aspectRatio = value; }
    RandomPair GetSpin() const { return spin; }
    void SetSpin(RandomPair value) { spin = value; }
    RandomPair GetAngularVelocity() const { return angularVelocity; }
    void SetAngularVelocity(RandomPair value) { angularVelocity = value; }
    RandomPair GetOrientation() const { return orientation; }
    void SetOrientation(RandomPair value) { orientation = value; }
    RandomPair GetDirection() const { return direction; }
    void SetDirection(RandomPair value) { direction = value; }
    RandomPair GetWindDirection() const { return windDirection; }
    void SetWindDirection(RandomPair value) { windDirection = value; }
    RandomPair GetWindAmount() const { return windAmount; }
    void SetWindAmount(RandomPair value) { windAmount = value; }
    RandomPair GetGravityDirection() const { return gravityDirection; }
    void SetGravityDirection(RandomPair value) { gravityDirection = value; }
    RandomPair GetGravityAmount() const { return gravityAmount; }
    void SetGravityAmount(RandomPair value) { gravityAmount = value; }
    RandomPair GetMagnetAmount() const { return magnetAmount; }
    void SetMagnetAmount(RandomPair value) { magnetAmount = value; }
    RandomPair GetRandMotionRadius() const { return randMotionRadius; }
    void SetRandMotionRadius(RandomPair value) { randMotionRadius = value; }
    RandomPair GetRandMotionRotation() const { return randMotionRotation; }
    void SetRandMotionRotation(RandomPair value) { randMotionRotation = value; }
    RandomPair GetRandMotionSpeed() const { return randMotionSpeed; }
    void SetRandMotionSpeed(RandomPair value) { randMotionSpeed = value; }

protected:
    // 1 for the variant whose particles take the scale of its transform.
    int usesTransformScale = 0;

private:
    // Where a spawn starts: the emitter-to-linkage transform and colour.
    struct SpawnFrame {
        Matrix32 transform;
        Color color;
        float rotationAngle = 0.0f;
        Vector2 scale { 1.0f, 1.0f };
        float scaleFactor = 1.0f;
    };
    SpawnFrame CalcSpawnFrame();
    int CollectEnabledTemplates(ParticleTemplate** templates) const;
    void AccumulateEmission(int timeDelta, float h);
    void SpawnOwedParticles();
    void MoveAndRemoveParticles(float h, const MagnetRecord* magnets, int count);
    void RemoveOldest(int count);
    Vector2 SpawnPosition(float& emissionDirection, float rotationAngle);
    void AnimateFrame(Particle& p, const ParticleTemplateSnapshot& s, float dt) const;
    void UpdateWandering(Particle& p, float dt) const;
    // The rectangle a particle is drawn as and its texture; false when it is
    // not drawn.
    bool ParticleRect(
        const Particle& p, const RenderContext& context, Texture*& texture, TexturedRect& rect) const;
    bool HitsParticle(const Particle& p, const Matrix32& parentTransform, const Vector2& point) const;
    float DrawnAngle(const Particle& p) const;
    bool ShapePointsMoved(const std::vector<EmitterShapePoint*>& points) const;

    EmitterShape shape = EMITTER_POINT;
    EmissionType emissionType = EMISSION_OUTER;
    ParticlesLinkage linkage = LINKAGE_PARENT;
    std::string linkageActorName;
    float number = 100.0f;
    float timeShift = 0.0f;
    bool immortalParticles = false;
    float speed = 1.0f;
    bool alongTrackOrientation = false;
    float randMotionAspectRatio = 1.0f;
    bool fpsIndependent = false;
    RandomPair life { 1.0f, 0.0f };
    RandomPair velocity { 100.0f, 0.0f };
    RandomPair zoom { 1.0f, 0.0f };
    RandomPair aspectRatio { 1.0f, 0.0f };
    RandomPair spin { 0.0f, 0.0f };
    RandomPair angularVelocity { 0.0f, 0.0f };
    RandomPair orientation { 0.0f, 360.0f };
    RandomPair direction { 0.0f, 360.0f };
    RandomPair windDirection { 0.0f, 0.0f };
    RandomPair windAmount { 0.0f, 0.0f };
    RandomPair gravityDirection { 90.0f, 0.0f };
    RandomPair gravityAmount { 0.0f, 0.0f };
    RandomPair magnetAmount { 0.0f, 0.0f };
    RandomPair randMotionRadius { 20.0f, 0.0f };
    RandomPair randMotionRotation { 0.0f, 360.0f };
    RandomPair randMotionSpeed { 0.0f, 0.0f };

    std::vector<Particle> particles;
    float emissionAccumulator = 0.0f;
    bool prewarmPending = true;
    std::vector<Vector2> shapePolygon;
    std::vector<int> shapeTriangles;
    std::vector<float> shapeAreas;
};

template <>
inline constexpr const char* RegisteredClassName<ParticleEmitter> = "Zobrel::ParticleEmitter";

} // namespace Zobrel
