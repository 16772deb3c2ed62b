// Templates: per-life values from keys, frames from paths and numbered
// sequences, and the custom emitter shape of shape points.

#include "tests/Common/Actors/ParticleFixtures.h"

#include "Common/Actors/EmitterShapePoint.h"
#include "Common/Core/Random.h"
#include "Common/Render/TextureManager.h"

#include <cmath>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// Each AddDefaultTemplate call adds a new emitter and puts a new template on it, so no two callers
// share template state.
class ParticleTemplateTest : public ParticleTest {
protected:
    ParticleTemplate* AddDefaultTemplate()
    {
        ParticleEmitter* emitter = AddEmitter();
        ParticleTemplate* templ = AddTemplate(*emitter);
        return templ;
    }
};

// The default keys take alpha from 0 at the start up to 255 at fraction 0.5 and back to 0 at the
// end, blending linearly between them. At 0.25 that gives 255 / 2 = 127.5, which falls within 1 of
// 128. Fractions outside 0..1 (3 and -1) also give 0, the value of the end keys.
TEST_F(ParticleTemplateTest, DefaultColourKeysFadeInAndOutOverALife)
{
    ParticleTemplate* templ = AddDefaultTemplate();
    templ->InitializeDefaults();
    struct Case {
        float fraction;
        int alpha;
    } cases[] = { { 0.0f, 0 }, { 0.25f, 128 }, { 0.5f, 255 }, { 0.75f, 128 }, { 1.0f, 0 }, { 3.0f, 0 }, { -1.0f, 0 } };
    for (const Case& c : cases)
        EXPECT_NEAR(templ->Evaluate(c.fraction).color.GetA(), c.alpha, 1) << c.fraction;
    // Masking off the top byte checks that only alpha is keyed: red, green and blue stay at full
    // white while the template fades.
    EXPECT_EQ(templ->Evaluate(0.5f).color & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ParticleTemplateTest, KeysBlendLinearlyAndFramesComeFromTheFirstKey)
{
    // The two captures record keys at times 0 and 20, so fraction 0.5 lands halfway between them.
    ParticleTemplate* templ = AddDefaultTemplate();
    templ->GetAnimators().Create("Scale");
    templ->GetAnimators().Create("FirstFrame");
    templ->SetScale(1.0f);
    templ->SetFirstFrame(2);
    templ->CaptureAll(0);
    templ->SetScale(3.0f);
    templ->SetFirstFrame(7);
    templ->CaptureAll(20);
    const ParticleTemplateSnapshot middle = templ->Evaluate(0.5f);
    // Scale blends linearly: 1 + (3 - 1) * 0.5 = 2.
    EXPECT_FLOAT_EQ(middle.Scale, 2.0f);
    // FirstFrame is not blended: it keeps the earlier key's 2 until the later key is reached at
    // fraction 1.
    EXPECT_EQ(middle.FirstFrame, 2);
    EXPECT_EQ(middle.Velocity, 1.0f); // equal ends stay exact
    EXPECT_EQ(templ->Evaluate(1.0f).FirstFrame, 7);
}

// No captures are made here, so Evaluate has no keys and returns the values given to the setters
// at each fraction.
TEST_F(ParticleTemplateTest, WithoutKeysEveryEvaluationGivesThePropertyValues)
{
    ParticleTemplate* templ = AddDefaultTemplate();
    templ->SetSpin(4.0f);
    templ->SetColor(Color(0x80102030));
    for (float fraction : { 0.0f, 0.5f, 1.0f }) {
        const ParticleTemplateSnapshot s = templ->Evaluate(fraction);
        EXPECT_EQ(s.Spin, 4.0f);
        EXPECT_EQ(s.color, Color(0x80102030));
    }
}

TEST_F(ParticleTemplateTest, SettersMarkTheTableStaleExceptTheLoopSwitch)
{
    ParticleTemplate* templ = AddDefaultTemplate();
    // Evaluate builds the snapshot table, and AreSnapshotsValid reports whether that table is
    // still current.
    templ->Evaluate(0.0f);
    ASSERT_TRUE(templ->AreSnapshotsValid());
    templ->SetLoopedAnimation(false);
    EXPECT_TRUE(templ->AreSnapshotsValid());
    templ->SetTexturePath("");
    EXPECT_TRUE(templ->AreSnapshotsValid()) << "an equal path changes nothing";
    templ->SetAnimationFPS(10.0f);
    EXPECT_FALSE(templ->AreSnapshotsValid());
    // The table is rebuilt before the path change, so only SetTexturePath can be what marks it
    // stale again.
    templ->Evaluate(0.0f);
    templ->SetTexturePath("spark01");
    EXPECT_FALSE(templ->AreSnapshotsValid());
}

TEST_F(ParticleTemplateTest, PathsGiveFramesAndNumberedSequencesCountUp)
{
    // Every frame file is a 2 x 2 white PNG, because only whether a numbered file exists matters
    // here. spark06 is left out on purpose, to end the spark run.
    const std::vector<std::uint32_t> white(4, 0xFFFFFFFF);
    for (const char* name : { "spark01", "spark02", "spark03", "spark04", "spark05", "spark07", "0101", "0102",
             "a", "b", "x9", "x98", "x99" })
        WritePng(name, 2, 2, white);
    struct Case {
        const char* path;
        size_t frames;
    } cases[] = {
        { "Spark01", 5 },      // up to the first missing number
        { "spark03", 3 },
        { "0101", 1 },         // digits only
        { "a;b", 2 },          // several paths never count
        { "x98", 2 },          // ends at 99
        { "x9", 1 },           // one digit
        { "missing01", 1 },
        { "", 0 },
    };
    // Each case gets its own template, so its frame list starts empty. Evaluate is what resolves
    // the path into frames. "Spark01" finds spark01 to spark05 and stops at the missing 06, so the
    // spark07 file is never counted. "x98" counts x98 and x99, then stops at 99.
    for (const Case& c : cases) {
        ParticleTemplate* templ = AddDefaultTemplate();
        templ->SetTexturePath(c.path);
        templ->Evaluate(0.0f);
        EXPECT_EQ(templ->GetFrames().size(), c.frames) << c.path;
    }
}

TEST_F(ParticleTemplateTest, FramesFollowTheBasePath)
{
    WritePng("sub/flame01", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    WritePng("sub/flame02", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    ParticleEmitter* emitter = AddEmitter();
    ParticleTemplate* templ = AddTemplate(*emitter);
    // With no base path set, flame01 is looked up where only sub/ holds it, so the template
    // reports a missing resource.
    templ->SetTexturePath("flame01");
    templ->Evaluate(0.0f);
    EXPECT_TRUE(templ->IsResourceMissing());
    emitter->SetBasePath("sub");
    // Evaluating again after SetBasePath resolves the sequence under "sub/", and the frames then
    // carry the prefixed file names.
    templ->Evaluate(0.0f);
    ASSERT_EQ(templ->GetFrames().size(), 2u);
    EXPECT_EQ(templ->GetFrames()[1].textureFile, "sub/flame02");
    EXPECT_FALSE(templ->IsResourceMissing());
}

TEST_F(ParticleTemplateTest, LoadingTwiceHoldsOneReferencePerFrame)
{
    WritePng("dot", 2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
    ParticleTemplate* templ = AddDefaultTemplate();
    templ->SetTexturePath("dot");
    templ->Evaluate(0.0f);
    // LoadResources is called twice in a row, yet the frame count stays 1. Since one
    // UnloadResources then lowers the texture's reference count by exactly one, the second load
    // added no reference.
    templ->LoadResources();
    templ->LoadResources();
    ASSERT_EQ(templ->GetLoadedFrameCount(), 1);
    ManagedTexture* texture = templ->GetLoadedFrame(0).texture;
    const int references = texture->GetReferenceCount();
    templ->UnloadResources();
    EXPECT_EQ(texture->GetReferenceCount(), references - 1);
    EXPECT_EQ(templ->GetLoadedFrameCount(), 0);
}

// ---- custom shapes ----

class CustomShapeTest : public ParticleTest {
protected:
    // Builds an EMITTER_CUSTOM emitter with one EmitterShapePoint child per corner, in the given
    // order, then BuildCustomShape turns them into a polygon, triangles and areas. The raw
    // pointers go into points so that tests can move corners later. Clear points before each call,
    // because the pointers belong to the emitter built last.
    ParticleEmitter* EmitterWithPoints(std::initializer_list<Vector2> corners)
    {
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetShape(EMITTER_CUSTOM);
        for (const Vector2& corner : corners) {
            auto* point = new EmitterShapePoint();
            point->SetPosition(corner);
            emitter->GetActors().Add(point);
            points.push_back(point);
        }
        emitter->BuildCustomShape();
        return emitter;
    }
    // Shoelace formula, counter-clockwise positive. For (0,0), (10,0), (0,10) the terms are 0 +
    // 100 + 0, so the result is 100 / 2 = 50.
    static float SignedArea(const std::vector<Vector2>& polygon)
    {
        float twice = 0.0f;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vector2& a = polygon[i];
            const Vector2& b = polygon[(i + 1) % polygon.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        return twice / 2.0f;
    }
    // Reads GetShapeTriangles as index triples into GetShapePolygon and sums their unsigned areas.
    // For a correct triangulation this total equals the polygon's area.
    static float TrianglesArea(const ParticleEmitter& emitter)
    {
        const std::vector<int>& t = emitter.GetShapeTriangles();
        const std::vector<Vector2>& p = emitter.GetShapePolygon();
        float total = 0.0f;
        for (size_t i = 0; i < t.size(); i += 3)
            total += std::fabs(SignedArea({ p[t[i]], p[t[i + 1]], p[t[i + 2]] }));
        return total;
    }
    // Even-odd ray cast towards +x: the flag flips at each edge that straddles q's height with its
    // crossing to the right of q. The straddle test fails when a.y == b.y, so the division never
    // runs on a horizontal edge.
    static bool InsidePolygon(const std::vector<Vector2>& polygon, const Vector2& q)
    {
        bool inside = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const Vector2& a = polygon[i];
            const Vector2& b = polygon[j];
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside;
    }
    std::vector<EmitterShapePoint*> points;
};

TEST_F(CustomShapeTest, PolygonsAreCutIntoTrianglesOfTheirArea)
{
    struct Case {
        const char* name;
        std::initializer_list<Vector2> corners;
        size_t triangles;
    } cases[] = {
        { "two points", { { 0, 0 }, { 10, 0 } }, 0 },
        { "triangle", { { 0, 0 }, { 10, 0 }, { 0, 10 } }, 1 },
        { "concave", { { 0, 0 }, { 40, 0 }, { 40, 40 }, { 20, 10 }, { 0, 40 } }, 3 },
        { "concave, other winding", { { 0, 40 }, { 20, 10 }, { 40, 40 }, { 40, 0 }, { 0, 0 } }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        ParticleEmitter* emitter = EmitterWithPoints(c.corners);
        // An n-gon yields n - 2 triangles, so the pentagon gives 3 in either winding, and two
        // points give none.
        ASSERT_EQ(emitter->GetShapeTriangles().size(), c.triangles * 3);
        if (c.triangles == 0) {
            // With no triangles, a random point falls back to the origin.
            EXPECT_EQ(emitter->RandomPointInCustomShape(), Vector2(0.0f, 0.0f));
            delete emitter;
            continue;
        }
        EXPECT_FLOAT_EQ(TrianglesArea(*emitter), std::fabs(SignedArea(emitter->GetShapePolygon())));
        // GetShapeAreas ends at 1, so the areas run cumulatively as fractions of the whole, for
        // picking a triangle by weight.
        EXPECT_FLOAT_EQ(emitter->GetShapeAreas().back(), 1.0f);
        // 300 random samples must all pass the even-odd test against the built polygon.
        for (int i = 0; i < 300; ++i) {
            const Vector2 q = emitter->RandomPointInCustomShape();
            EXPECT_TRUE(InsidePolygon(emitter->GetShapePolygon(), q)) << q.x << "," << q.y;
        }
        delete emitter;
    }
}

TEST_F(CustomShapeTest, AFlatEarWeighsNothingAndLeavesTheOthersTheirShare)
{
    // The first ear, (0, 0), (7.2, 21.6), (51.1, 153.3), is all but flat; in
    // single precision its Heron product comes out below 0.
    ParticleEmitter* emitter
        = EmitterWithPoints({ { 7.2f, 21.6f }, { 51.1f, 153.3f }, { 51.1f, 0.0f }, { 0.0f, 0.0f } });
    // A negative Heron product would give a square root that is not a number. Every cumulative
    // area must stay finite, and the last must still reach 1.
    const std::vector<float>& areas = emitter->GetShapeAreas();
    ASSERT_FALSE(areas.empty());
    for (float area : areas)
        EXPECT_TRUE(std::isfinite(area));
    EXPECT_FLOAT_EQ(areas.back(), 1.0f);
}

TEST_F(CustomShapeTest, OnlyMovesOfAThousandthOrMoreRebuildTheShape)
{
    ParticleEmitter* emitter = EmitterWithPoints({ { 0, 0 }, { 10, 0 }, { 0, 10 } });
    // A move of 0.0005 is under the threshold, so Step keeps the old corner at exactly 10.
    points[1]->SetPosition(Vector2(10.0005f, 0.0f));
    emitter->Step(0);
    EXPECT_EQ(emitter->GetShapePolygon()[1].x, 10.0f);
    // A move of 0.002 reaches the threshold, and the next Step rebuilds the polygon with the new
    // x.
    points[1]->SetPosition(Vector2(10.002f, 0.0f));
    emitter->Step(0);
    EXPECT_FLOAT_EQ(emitter->GetShapePolygon()[1].x, 10.002f);
}

TEST_F(CustomShapeTest, DegeneratePolygonsStillSpawnInsideTheirBounds)
{
    struct Case {
        const char* name;
        std::initializer_list<Vector2> corners;
    } cases[] = {
        { "collinear", { { 0, 0 }, { 10, 0 }, { 20, 0 } } },
        { "self-crossing", { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } } },
        { "repeated", { { 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points.clear();
        ParticleEmitter* emitter = EmitterWithPoints(c.corners);
        // Step(100) spawns particles over the degenerate shape. The bounds 0..20 by 0..10, with a
        // 0.001 margin, enclose the corners of all three cases.
        emitter->Step(100);
        for (int i = 0; i < emitter->GetParticleCount(); ++i) {
            const Vector2 start = emitter->GetParticle(i).basePosition;
            EXPECT_TRUE(std::isfinite(start.x) && std::isfinite(start.y));
            EXPECT_TRUE(start.x >= -0.001f && start.x <= 20.001f && start.y >= -0.001f && start.y <= 10.001f);
        }
        delete emitter;
    }
}

} // namespace
