// What an emitter draws on the recording device, and the particle queries of
// scripts: hit tests and transforms.

#include "tests/Common/Actors/ParticleFixtures.h"

#include "Common/Render/TextureManager.h"
#include "Common/Storage/Bundle.h"
#include "Common/Storage/BundleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// A drawn quad: its corners in screen space (the world transform of the
// draw applied), its colour and the texture coordinates of its corners.
struct DrawnQuad {
    // Corners come from the vertices Quads picks, after the recorded world transform.
    std::array<Vector2, 4> corners;
    // The diffuse colour of the quad's first vertex, or 0 when the draw had no vertices.
    std::uint32_t colour = 0;
    // Coordinates of the first texture stage, one per corner, in the same order as corners.
    std::array<Vector2, 4> uv;
    // Every quad taken from one DrawPrimitiveUP call shares this number, so equal values mean one
    // batch.
    int draw = 0; // which draw call, counted from 0
};

class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The 6 x 3 all-white picture "dot"; its 18 pixels give the 6 x 3 frames expected below.
        WritePng("dot", 6, 3, std::vector<std::uint32_t>(18, 0xFFFFFFFF));
    }
    // An emitter at the root's origin spawning one particle at (50, 40)
    // styled by a template of the 6 x 3 picture.
    ParticleEmitter* OneParticle(const std::string& path = "dot")
    {
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetSize(Vector2(100.0f, 80.0f));
        Template(*emitter)->SetTexturePath(path);
        emitter->SetNumber(1.0f);
        // With Number 1, one 1000 ms step spawns exactly one particle.
        emitter->Step(1000);
        return emitter;
    }
    static ParticleTemplate* Template(ParticleEmitter& emitter)
    {
        // The cast assumes the emitter's first child is a ParticleTemplate.
        return static_cast<ParticleTemplate*>(emitter.GetActors().Get(0));
    }
    std::vector<DrawnQuad> DrawFrame()
    {
        // Resources are loaded only around the render, so each call leaves textures unloaded as
        // before.
        Root()->LoadResources();
        BeginFrame();
        Root()->Render();
        EndFrame();
        Root()->UnloadResources();
        return Quads();
    }
    // Replays the recorded calls, following the world transform. A fan is
    // one quad; a triangle list holds one quad in each six vertices, its
    // corners being the first three and the last.
    std::vector<DrawnQuad> Quads() const
    {
        std::vector<DrawnQuad> quads;
        int draws = 0;
        // Identity until the first recorded SetTransform of the world matrix.
        float world[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
        for (const RecordedCall& call : device->Calls()) {
            if (call.text.rfind("SetTransform(D3DTS_WORLD", 0) == 0) {
                // The 16 numbers after '[' are separated by '|' and end in ']'. Both become spaces
                // so the stream reads them row by row.
                std::string numbers = call.text.substr(call.text.find('[') + 1);
                for (char& c : numbers)
                    c = (c == '|' || c == ']') ? ' ' : c;
                std::istringstream in(numbers);
                for (auto& row : world)
                    for (float& value : row)
                        in >> value;
            }
            if (call.text.rfind("DrawPrimitiveUP", 0) != 0)
                continue;
            const std::vector<RecordedVertex> vertices = DecodeVertices(call);
            const bool list = call.text.rfind("DrawPrimitiveUP(D3DPT_TRIANGLELIST", 0) == 0;
            const size_t perQuad = list ? 6 : 4;
            // Running at least once means a call with no vertices still gives one quad, with zero
            // corners and colour 0.
            for (size_t first = 0; first < std::max<size_t>(vertices.size(), 1); first += perQuad) {
                // For a list, vertices 0, 1, 2 and 5 are the four distinct corners of the two
                // triangles; a fan uses 0 to 3.
                const size_t corners[4] = { 0, 1, 2, list ? 5u : 3u };
                DrawnQuad quad;
                for (size_t i = 0; i < 4 && first + corners[i] < vertices.size(); ++i) {
                    const RecordedVertex& v = vertices[first + corners[i]];
                    // Row-vector convention: x' = x * m00 + y * m10 + m30, the translation being
                    // in the last row.
                    quad.corners[i] = Vector2(v.x * world[0][0] + v.y * world[1][0] + world[3][0],
                        v.x * world[0][1] + v.y * world[1][1] + world[3][1]);
                    quad.uv[i] = Vector2(v.texture[0][0], v.texture[0][1]);
                }
                quad.colour = first < vertices.size() ? vertices[first].diffuse : 0;
                quad.draw = draws;
                quads.push_back(quad);
            }
            // This counts draw calls that have vertices, not quads, so batching shows as quads
            // sharing one number.
            ++draws;
        }
        return quads;
    }
    // The corners a particle's frame of w x h pixels should land on.
    static std::array<Vector2, 4> ExpectedCorners(const Particle& p, float w, float h, float degrees)
    {
        // Degrees to radians, as pi / 180.
        const float angle = degrees * 0.017453292519943295f;
        const float c = std::cos(angle), s = std::sin(angle);
        // Corners run top-left, top-right, bottom-right, bottom-left about the centre. Each is
        // scaled, then turned, then moved to the particle. For a plain 6 x 3 particle at (50, 40)
        // they are (47, 38.5), (53, 38.5), (53, 41.5) and (47, 41.5).
        const Vector2 offsets[4] = { { -w / 2, -h / 2 }, { w / 2, -h / 2 }, { w / 2, h / 2 }, { -w / 2, h / 2 } };
        std::array<Vector2, 4> corners;
        for (int i = 0; i < 4; ++i) {
            const Vector2 scaled(offsets[i].x * p.scale.x, offsets[i].y * p.scale.y);
            corners[i] = p.position + Vector2(scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c);
        }
        return corners;
    }
    static void ExpectCorners(const DrawnQuad& quad, const std::array<Vector2, 4>& expected)
    {
        for (int i = 0; i < 4; ++i) {
            // A tolerance of 0.05 pixel allows for float rounding through the trigonometry and the
            // transform.
            EXPECT_NEAR(quad.corners[i].x, expected[i].x, 0.05f) << "corner " << i;
            EXPECT_NEAR(quad.corners[i].y, expected[i].y, 0.05f) << "corner " << i;
        }
    }
};

TEST_F(ParticleDrawTest, AQuadOfTheFrameSizeTurnedScaledAndTintedAtTheParticle)
{
    struct Case {
        const char* name;
        RandomPair orientation;
        RandomPair zoom;
        RandomPair aspect;
        bool alongTrack;
        Color templateColour;
        Color emitterColour;
    } cases[] = {
        { "plain", { 0, 0 }, { 1, 0 }, { 1, 0 }, false, 0xFFFFFFFF, 0xFFFFFFFF },
        { "turned", { 30, 0 }, { 1, 0 }, { 1, 0 }, false, 0xFFFFFFFF, 0xFFFFFFFF },
        { "zoomed and stretched", { 0, 0 }, { 2, 0 }, { 2, 0 }, false, 0xFFFFFFFF, 0xFFFFFFFF },
        { "along its track", { 10, 0 }, { 1, 0 }, { 1, 0 }, true, 0xFFFFFFFF, 0xFFFFFFFF },
        { "tinted", { 0, 0 }, { 1, 0 }, { 1, 0 }, false, 0x80FF8000, 0xFFFFFFFF },
        { "emitter colour", { 0, 0 }, { 1, 0 }, { 1, 0 }, false, 0xFFFFFFFF, 0xC0FFFFFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetSize(Vector2(100.0f, 80.0f));
        emitter->SetOrientation(c.orientation);
        emitter->SetZoom(c.zoom);
        emitter->SetAspectRatio(c.aspect);
        emitter->SetAlongTrackOrientation(c.alongTrack);
        emitter->SetColor(c.emitterColour);
        Template(*emitter)->SetTexturePath("dot");
        Template(*emitter)->SetColor(c.templateColour);
        emitter->SetNumber(1.0f);
        emitter->Step(1000);
        ASSERT_EQ(emitter->GetParticleCount(), 1);
        const Particle& p = emitter->GetParticle(0);
        const std::vector<DrawnQuad> quads = DrawFrame();
        ASSERT_EQ(quads.size(), 1u);
        // Only the median of the orientation pair is used; along the track, the particle's track
        // angle is added.
        const float angle = c.orientation.median + (c.alongTrack ? p.trackAngle : 0.0f);
        ExpectCorners(quads[0], ExpectedCorners(p, 6.0f, 3.0f, angle));
        // The particle's colour, under the context colour of the root.
        EXPECT_EQ(quads[0].colour, static_cast<std::uint32_t>(p.color));
        // The particle colour is its start colour modulated by the template colour, and the quad
        // carries that colour.
        EXPECT_EQ(static_cast<std::uint32_t>(p.color),
            static_cast<std::uint32_t>(Color::Modulate(p.startColor, c.templateColour)));
        // Deleting each case's emitter leaves one quad in the next case's frame.
        delete emitter;
    }
}

TEST_F(ParticleDrawTest, FramesPickTheirPictureAndTheStubStandsInWithoutOne)
{
    WritePng("big", 10, 10, std::vector<std::uint32_t>(100, 0xFFFFFFFF));
    ParticleEmitter* emitter = OneParticle("dot;big");
    ParticleTemplate* templ = Template(*emitter);
    templ->SetLastFrame(2);
    // With no animation speed, the particle stays on the first frame, the 6 x 3 "dot" of
    // "dot;big".
    templ->SetAnimationFPS(0.0f);
    std::vector<DrawnQuad> quads = DrawFrame();
    ASSERT_EQ(quads.size(), 1u);
    const Particle& p = emitter->GetParticle(0);
    ExpectCorners(quads[0], ExpectedCorners(p, 6.0f, 3.0f, 0.0f));

    templ->SetTexturePath("");
    // A zero-time step lets the particle take the emptied path without aging.
    emitter->Step(0);
    ManagedTexture* stub = TextureManager::GetInstance().GetStubTexture();
    quads = DrawFrame();
    ASSERT_EQ(quads.size(), 1u);
    // Without a picture, the frame takes the stub texture's size.
    ExpectCorners(quads[0], ExpectedCorners(p, float(stub->GetWidth()), float(stub->GetHeight()), 0.0f));
}

TEST_F(ParticleDrawTest, EachRunOfOneTextureIsOneDrawInTheParticlesOrder)
{
    // Oldest first: two particles of the small picture, one of the big, one
    // more of the small and, not drawn, a transparent one of the small.
    WritePng("big", 10, 10, std::vector<std::uint32_t>(100, 0xFFFFFFFF));
    ParticleEmitter* emitter = AddEmitter();
    emitter->SetSize(Vector2(100.0f, 80.0f));
    ParticleTemplate* small = Template(*emitter);
    small->SetTexturePath("dot");
    ParticleTemplate* big = AddTemplate(*emitter);
    big->SetTexturePath("big");
    ParticleTemplate* clear = AddTemplate(*emitter);
    clear->SetTexturePath("dot");
    clear->SetColor(Color(0x00FFFFFF));
    const struct {
        ParticleTemplate* templ;
        float number;
    } spawns[] = { { small, 2.0f }, { big, 1.0f }, { small, 1.0f }, { clear, 1.0f } };
    for (const auto& spawn : spawns) {
        for (ParticleTemplate* templ : { small, big, clear })
            templ->SetAttributes(templ == spawn.templ ? 0 : 1);
        emitter->SetNumber(spawn.number);
        emitter->Step(1000);
    }
    ASSERT_EQ(emitter->GetParticleCount(), 5);

    const std::vector<DrawnQuad> quads = DrawFrame();
    ASSERT_EQ(quads.size(), 4u);
    const struct {
        float w, h;
        int draw;
    } expected[] = { { 6, 3, 0 }, { 6, 3, 0 }, { 10, 10, 1 }, { 6, 3, 2 } };
    for (size_t i = 0; i < quads.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectCorners(quads[i],
            ExpectedCorners(emitter->GetParticle(static_cast<int>(i)), expected[i].w, expected[i].h, 0.0f));
        EXPECT_EQ(quads[i].draw, expected[i].draw);
    }
}

TEST_F(ParticleDrawTest, AtlasRectanglesSizeTheFrameAndAFlatOneIsNeverHit)
{
    // The reader ignores the stream and fills the table. "slice" covers u 0.5 to 1 of "dot" and
    // "flat" covers u 0.5 to 0.5, so it has no width.
    BundleSystem::SetAtlasTableReader([](Stream&, Bundle::AtlasTable& table) {
        table["slice"] = TextureAtlasEntry("dot", 0.5f, 0.0f, 1.0f, 1.0f);
        table["flat"] = TextureAtlasEntry("dot", 0.5f, 0.0f, 0.5f, 1.0f);
    });
    dir.WriteFile("atlas/TextureAtlasInfo", "-");
    BundleSystem::GetInstance()->MountDirectory(dir / "atlas");
    // The reader is cleared straight after the mount, so later mounts use no test table.
    BundleSystem::SetAtlasTableReader(nullptr);

    ParticleEmitter* emitter = OneParticle("slice");
    const std::vector<DrawnQuad> quads = DrawFrame();
    ASSERT_EQ(quads.size(), 1u);
    // Half of the 6-pixel width gives a 3 x 3 frame.
    ExpectCorners(quads[0], ExpectedCorners(emitter->GetParticle(0), 3.0f, 3.0f, 0.0f));
    // The right half runs from u = 0.5 to u = 1, so the right corner's u is twice the left's.
    EXPECT_FLOAT_EQ(quads[0].uv[1].x, 2.0f * quads[0].uv[0].x) << "the right half of the picture";

    // A newer particle with a frame of no width over the first.
    Template(*emitter)->SetAttributes(1);
    AddTemplate(*emitter)->SetTexturePath("flat");
    emitter->Step(1000);
    ASSERT_EQ(emitter->GetParticleCount(), 2);
    // The newer, zero-width particle at index 1 is passed over, so the older one, index 0,
    // answers.
    EXPECT_EQ(emitter->ParticleHitTest(Vector2(50.5f, 40.0f)), 0);
}

TEST_F(ParticleDrawTest, TransparentParticlesAreNotDrawnButStillHit)
{
    ParticleEmitter* emitter = OneParticle();
    Template(*emitter)->SetColor(Color(0x00FFFFFF));
    // A zero-time step gives the particle the transparent template colour without moving it.
    emitter->Step(0);
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_EQ(emitter->ParticleHitTest(Vector2(50.0f, 40.0f)), 0);
}

TEST_F(ParticleDrawTest, HitTestsAnswerTheNewestParticleUnderThePoint)
{
    ParticleEmitter* emitter = AddEmitter();
    emitter->SetSize(Vector2(100.0f, 80.0f));
    Template(*emitter)->SetTexturePath("dot");
    emitter->SetNumber(3.0f);
    // All three particles sit at (50, 40), so only their order decides the answer.
    emitter->Step(1000); // three particles on one spot
    ASSERT_EQ(emitter->GetParticleCount(), 3);
    struct Case {
        Vector2 point;
        int index;
    } cases[] = {
        { { 50.0f, 40.0f }, 2 },
        { { 47.1f, 38.6f }, 2 }, // inside the 6 x 3 frame
        { { 53.1f, 40.0f }, -1 },
        { { 50.0f, 41.6f }, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(emitter->ParticleHitTest(c.point), c.index) << c.point.x << "," << c.point.y;
    emitter->KillParticle(2);
    // With index 2 killed, index 1 is now the newest under the point.
    EXPECT_EQ(emitter->ParticleHitTest(Vector2(50.0f, 40.0f)), 1);

    Root()->GetActors().Extract(emitter);
    // Outside any parent, the hit test finds nothing.
    EXPECT_EQ(emitter->ParticleHitTest(Vector2(50.0f, 40.0f)), -1) << "no parent";
    delete emitter;
}

TEST_F(ParticleDrawTest, HitTestsLeaveTheTextureReferencesAsTheyWere)
{
    ParticleEmitter* emitter = OneParticle();
    ParticleTemplate* templ = Template(*emitter);
    ASSERT_EQ(emitter->ParticleHitTest(Vector2(50.0f, 40.0f)), 0);
    // A hit test before LoadResources does not leave the template loaded.
    EXPECT_FALSE(templ->IsLoaded());

    Root()->LoadResources();
    ManagedTexture* texture = templ->GetLoadedFrame(0).texture;
    const int references = texture->GetReferenceCount();
    EXPECT_EQ(emitter->ParticleHitTest(Vector2(50.0f, 40.0f)), 0);
    ASSERT_TRUE(templ->IsLoaded());
    EXPECT_EQ(templ->GetLoadedFrame(0).texture, texture);
    // Testing the loaded particle neither adds nor drops a reference to its frame texture.
    EXPECT_EQ(texture->GetReferenceCount(), references);
    Root()->UnloadResources();
}

TEST_F(ParticleDrawTest, TransformsOfLiveIndexesOnly)
{
    ParticleEmitter* emitter = OneParticle();
    emitter->SetAlongTrackOrientation(true);
    const Particle& p = emitter->GetParticle(0);
    const ParticleTransform transform = emitter->GetParticleTransform(0);
    EXPECT_EQ(transform.position, p.position);
    EXPECT_EQ(transform.scale, p.scale);
    // Rotation is orientation plus track angle because along-track orientation is on.
    EXPECT_EQ(transform.rotation, p.orientation + p.trackAngle);
    EXPECT_EQ(transform.color, p.color);
    // -1, an index past the one live particle, and a far index all give a zero position, scale and
    // colour.
    for (int index : { -1, 1, 1000 }) {
        const ParticleTransform none = emitter->GetParticleTransform(index);
        EXPECT_EQ(none.position, Vector2(0.0f, 0.0f)) << index;
        EXPECT_EQ(none.scale, Vector2(0.0f, 0.0f)) << index;
        EXPECT_EQ(none.color, Color(0)) << index;
    }
}

} // namespace
