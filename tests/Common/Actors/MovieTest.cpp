/*
 * Tests when a Movie actor opens, keeps and drops its movie texture, and what it draws. SetUp
 * saves the device's movie texture maker and installs CountingMaker in its place, which counts
 * every texture made and still builds a wxWidgets::MovieTexture. It then writes two small test
 * movies into the temp directory, and TearDown puts the saved maker back. The helpers add a movie
 * to the root and update it once, apply an action, and count the draw calls of one rendered frame.
 * The tests compare g_texturesMade with the number of times a file had to be opened.
 */
#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/Audio.h"
#include "Common/Actors/Movie.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/DirectX/DxMovieTexture.h"
#include "Common/Video/MovieTexture.h"
#include "Common/Scene/SceneFiles.h"
#include "tests/Common/Video/TestMovie.h"
#include "tests/support/TempDir.h"

#include <memory>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

// Counts the movie textures the actors ask for and makes the device's own.
int g_texturesMade = 0;

std::unique_ptr<MovieTexture> CountingMaker(const std::string& path, bool looped)
{
    // SetUp resets this count to 0, so each test counts only the textures it caused.
    ++g_texturesMade;
    return std::make_unique<wxWidgets::MovieTexture>(path, looped);
}

class MovieTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        g_texturesMade = 0;
        // The returned maker is kept so TearDown can restore it. Without that, later tests would
        // still count into this global.
        deviceMaker = SetMovieTextureMaker(&CountingMaker);
        WriteMovie("intro.ogv");
        WriteMovie("other.ogv");
    }
    void TearDown() override
    {
        SetMovieTextureMaker(deviceMaker);
        ActorTest::TearDown();
    }

    // Four 32 x 16 grey frames, at 10 frames a second.
    void WriteMovie(const std::string& name)
    {
        Testing::TestMovieOptions options;
        // All four frames are the same flat frame. At 10 frames a second the movie lasts 400 ms,
        // so the 1000 ms updates below run past its end.
        std::vector<Testing::TestFrame> frames(4, Testing::MakeFlatFrame(options, 120, 128, 128));
        dir.WriteFile(name, Testing::EncodeTestMovie(options, frames));
    }

    Movie* MakeMovie(const std::string& file)
    {
        auto* movie = new Movie();
        movie->SetFile(file);
        Root()->GetActors().Add(movie);
        // A zero-time update lets the movie join the scene without playing anything;
        // DefaultSizeIsTheFrameSizeOfAFileThatOpens checks that no texture is kept afterwards.
        Root()->Update(0);
        return movie;
    }

    // SetAction alone plays nothing, as OnlyKeysOfTheActionPropertyStartTheMovie shows, so
    // ApplyAction is called straight after it.
    void Apply(Movie* movie, Movie::Action action)
    {
        movie->SetAction(action);
        movie->ApplyAction();
    }

    // Only this movie is rendered between BeginFrame and EndFrame, so the count is its own draw
    // calls.
    int DrawCount(Movie* movie)
    {
        BeginFrame();
        movie->Render();
        EndFrame();
        return int(Draws().size());
    }

    // Holds the device maker saved in SetUp until TearDown restores it.
    MovieTextureMaker deviceMaker = nullptr;
};

// The count traced: PLAY makes texture 1, and PAUSE then PLAY reuses it. STOP frees it, the PAUSE
// with no texture opens nothing, and PLAY makes 2. A new file and PLAY make 3.
TEST_F(MovieTest, PlayPauseAndStopOpenTheFileOnlyWhenTheyMust)
{
    Movie* movie = MakeMovie("intro.ogv");
    Apply(movie, Movie::PLAY);
    MovieTexture* first = movie->GetMovieTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFileName(), "intro.ogv");

    Apply(movie, Movie::PAUSE);
    EXPECT_TRUE(first->IsPaused());
    Apply(movie, Movie::PLAY); // the same file resumes where it was
    EXPECT_EQ(movie->GetMovieTexture(), first);
    EXPECT_FALSE(first->IsPaused());
    EXPECT_EQ(g_texturesMade, 1);

    Apply(movie, Movie::STOP);
    EXPECT_EQ(movie->GetMovieTexture(), nullptr);
    Apply(movie, Movie::PAUSE); // nothing to pause
    Apply(movie, Movie::PLAY);
    // The count is 2, not 3, because the PAUSE between STOP and PLAY opened no file.
    EXPECT_EQ(g_texturesMade, 2);

    movie->SetFile("other.ogv");
    Apply(movie, Movie::PLAY);
    EXPECT_EQ(g_texturesMade, 3);
    EXPECT_EQ(movie->GetMovieTexture()->GetFileName(), "other.ogv");

    Apply(movie, Movie::Action(7)); // an unknown action does nothing
    EXPECT_NE(movie->GetMovieTexture(), nullptr);
}

// The property value alone, even while the root animation runs for 200 ms, opens no file.
TEST_F(MovieTest, OnlyKeysOfTheActionPropertyStartTheMovie)
{
    Movie* movie = MakeMovie("intro.ogv");
    movie->SetAction(Movie::PLAY);
    Root()->PlayAnimation(0);
    Root()->SafeUpdate(200);
    EXPECT_EQ(g_texturesMade, 0);
    EXPECT_EQ(movie->GetMovieTexture(), nullptr);

    auto* keys = static_cast<TypedAnimator<MovieAction>*>(movie->GetAnimators().Create("Action"));
    keys->GetKeySequence().SetKey(6, Movie::PLAY, 0);
    keys->GetKeySequence().SetKey(7, Movie::STOP, 0);
    // 200 + 100 ms at 20 frames a second is frame 6, the PLAY key.
    Root()->SafeUpdate(100); // frame 6 of 20 a second
    ASSERT_NE(movie->GetMovieTexture(), nullptr);
    // 350 ms reaches frame 7, the STOP key, which drops the texture; only one texture was made.
    Root()->SafeUpdate(50);
    EXPECT_EQ(movie->GetMovieTexture(), nullptr);
    EXPECT_EQ(g_texturesMade, 1);
}

TEST_F(MovieTest, LoopedFlagAndUpdatesReachTheTextureWhilePresented)
{
    Movie* movie = MakeMovie("intro.ogv");
    movie->SetFlags(Movie::FLAG_LOOPED);
    Apply(movie, Movie::PLAY);
    // 1000 ms is ten frames at 10 a second, past the four-frame end; the looped texture restarts
    // instead of stopping.
    movie->SafeUpdate(1000); // four frames of a looped movie: it starts again
    EXPECT_FALSE(movie->GetMovieTexture()->IsStopped());

    Movie* once = MakeMovie("other.ogv");
    Apply(once, Movie::PLAY);
    once->SetVisible(false);
    // The unlooped movie passes its 400 ms end only once it is visible and updated again.
    once->SafeUpdate(1000); // hidden: its time stands still
    EXPECT_FALSE(once->GetMovieTexture()->IsStopped());
    once->SetVisible(true);
    once->SafeUpdate(1000);
    EXPECT_TRUE(once->GetMovieTexture()->IsStopped());
}

// Only a file that opens gives its 32 x 16 frame size. A broken, missing or empty path falls back
// to 100 x 100.
TEST_F(MovieTest, DefaultSizeIsTheFrameSizeOfAFileThatOpens)
{
    dir.WriteFile("broken.ogv", "not a movie");
    struct Case {
        const char* file;
        Vector2 size;
    } cases[] = {
        { "intro.ogv", { 32.0f, 16.0f } },
        { "broken.ogv", { 100.0f, 100.0f } },
        { "missing.ogv", { 100.0f, 100.0f } },
        { "", { 100.0f, 100.0f } },
    };
    for (const Case& c : cases) {
        Movie* movie = MakeMovie(c.file);
        EXPECT_EQ(movie->GetDefaultSize(), c.size) << c.file;
        EXPECT_EQ(movie->GetMovieTexture(), nullptr) << "the probe is not kept";
    }
}

// A broken file leaves no texture and no draw. With a texture, one quad is drawn at the actor
// size; a child adds no draw; being drawn by an effect removes the draw.
TEST_F(MovieTest, DrawsItsFrameOnlyWithAnOpenTextureAndNoEffectDrawingIt)
{
    dir.WriteFile("broken.ogv", "not a movie");
    Movie* broken = MakeMovie("broken.ogv");
    Apply(broken, Movie::PLAY);
    EXPECT_EQ(broken->GetMovieTexture(), nullptr);
    EXPECT_EQ(DrawCount(broken), 0);

    Movie* movie = MakeMovie("intro.ogv");
    movie->SetSize(Vector2(64.0f, 32.0f));
    EXPECT_EQ(DrawCount(movie), 0); // no Play key yet
    Apply(movie, Movie::PLAY);
    movie->SetCompound(true);
    movie->GetActors().Add(new Graphic()); // a movie draws no children
    movie->Update(0);
    ASSERT_EQ(DrawCount(movie), 1);
    const std::vector<RecordedVertex> quad = Draws()[0];
    float maxX = 0.0f;
    // The right edge follows the set width of 64, not the 32-pixel frame width.
    for (const RecordedVertex& vertex : quad)
        maxX = std::max(maxX, vertex.x);
    EXPECT_NEAR(maxX, 64.0f, 1.0f);

    movie->SetDrawnByEffect(true);
    EXPECT_EQ(DrawCount(movie), 0);
}

// A script later in the frame may delete a movie that was just drawn, or
// give it another file: its frame texture goes while still bound for
// drawing, and the frame's end must not reach it.
TEST_F(MovieTest, AMovieTextureFreedWhileBoundLeavesTheFrameDrawing)
{
    for (const bool deleted : { true, false }) {
        Movie* movie = MakeMovie("intro.ogv");
        movie->SetSize(Vector2(64.0f, 32.0f));
        Apply(movie, Movie::PLAY);
        BeginFrame();
        movie->Render();
        if (deleted)
            delete movie;
        else
            movie->SetFile("other.ogv");
        EndFrame();
        // The one draw recorded before the texture went still stands at EndFrame in both passes.
        EXPECT_EQ(Draws().size(), 1u) << deleted;
        // Clearing the root's actors lets the next pass start without this pass's movie.
        Root()->GetActors().Clear();
    }
}

TEST_F(MovieTest, SceneFilesBringMediaActorsWithTheirKeys)
{
    WriteMovie("clip.ogv");
    // The scene file names clip.ogv, written just above, for its Clip movie.
    dir.WriteFile("media.scene", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("Scene/media.scene")));
    std::unique_ptr<Actor> scene(CreateSceneFromFile("media.scene"));
    auto* movie = DynamicCast<Movie>(scene->GetActors().FindByName("Clip"));
    auto* audio = DynamicCast<Audio>(scene->GetActors().FindByName("Music"));
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(movie->GetFlags(), Movie::FLAG_LOOPED);
    EXPECT_EQ(audio->GetFile(), "tune.ogg");
    EXPECT_EQ(audio->GetFlags(), Audio::FLAG_STREAMED | Audio::FLAG_LOOPED);
    EXPECT_EQ(audio->GetGroup(), SOUND_GROUP_MUSIC);
    EXPECT_FLOAT_EQ(audio->GetPriority(), 0.8f);
    EXPECT_FLOAT_EQ(audio->GetFadeTime(), 0.5f);
    EXPECT_FLOAT_EQ(audio->GetPan(), -0.25f);
    EXPECT_EQ(movie->GetMovieTexture(), nullptr) << "reading the Action property plays nothing";

    scene->PlayAnimation(0);
    // Each 100 ms step advances two frames, so the keys at frames 2, 4 and 6 are reached in turn.
    scene->SafeUpdate(100); // frame 2: Play
    ASSERT_NE(movie->GetMovieTexture(), nullptr);
    scene->SafeUpdate(100); // frame 4: Pause
    EXPECT_TRUE(movie->GetMovieTexture()->IsPaused());
    scene->SafeUpdate(100); // frame 6: Stop
    EXPECT_EQ(movie->GetMovieTexture(), nullptr);
    // Pausing keeps the same texture, so the whole Play, Pause and Stop run opens the file once.
    EXPECT_EQ(g_texturesMade, 1);
}

} // namespace
