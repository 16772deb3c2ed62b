/*
 * Plays a movie file through a MovieTexture that the Action keys on the timeline create, pause or
 * destroy. Each Update advances the texture while the movie is presented, and rendering draws the
 * whole texture over the rectangle, tinted by the movie's and the context's colour. The default
 * size comes from opening the file briefly to read its dimensions.
 */
#include "Common/Actors/Movie.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Video/MovieTexture.h"

namespace Zobrel {

void Movie::RegisterProperties()
{
    // OnActionKey is registered as the key callback, and it is what turns an Action key into
    // ApplyAction.
    RegisterAnimatableProperty<Movie, Action>("Action", &Movie::GetAction, &Movie::SetAction, &Movie::OnActionKey);
    RegisterProperty<Movie, std::string>("File", &Movie::GetFile, &Movie::SetFile);
    RegisterProperty<Movie, unsigned>("Flags", &Movie::GetFlags, &Movie::SetFlags);
    SetClassMetadata<Movie>(MakeClassMetadata({
        "'Metadata::PathProperty' { Name 'File' Wildcard 'Video files (*.ogv)|*.ogv' }",
        "'Metadata::BitMaskProperty' { Name 'Flags' BitNames 'Looped' }",
        "'Metadata::EnumProperty' { Name 'Action' Group 1 Values 'Play,Pause,Stop' }",
    }));
}

Movie::Movie() = default;

Movie::~Movie() = default;

void Movie::OnActionKey(AnimableObject* target, Animator*, int)
{
    // Targets that are not a Movie are ignored.
    if (Movie* movie = DynamicCast<Movie>(target))
        movie->ApplyAction();
}

void Movie::ApplyAction()
{
    switch (action) {
    case PLAY:
        Play();
        break;
    case PAUSE:
        if (movieTexture)
            movieTexture->Pause();
        break;
    case STOP:
        // Stop destroys the texture, so the next Play reopens the file from the beginning.
        movieTexture.reset();
        break;
    }
}

// A Play key on the file already open continues it where it was; any other
// file starts from its beginning.
void Movie::Play()
{
    const std::string path = GetCompletePath(file);
    // The complete path is compared, so a changed File or base path starts a new movie.
    if (!movieTexture || movieTexture->GetFileName() != path) {
        movieTexture.reset();
        // The looped flag is read only here, so changing Flags later does not affect a movie
        // already open.
        movieTexture = MovieTexture::Create(path, (flags & FLAG_LOOPED) != 0);
        // A texture that failed to open is dropped, so GetTexture returns null rather than an
        // unopened movie.
        if (movieTexture && !movieTexture->IsOpen())
            movieTexture.reset();
    }
    if (movieTexture)
        movieTexture->Resume();
}

void Movie::Update(int timeDelta)
{
    Graphic::Update(timeDelta);
    // The movie advances only while it is presented; while it is hidden its time stands still.
    if (IsPresented() && movieTexture)
        movieTexture->Update(timeDelta);
}

void Movie::RenderInContext(const RenderContext& context)
{
    if (!IsPresented() || !movieTexture || IsDrawnByEffect())
        return;
    const RenderContextPush pushed(context);
    const Color colour = Color::Modulate(GetColor(), context.color);
    // The whole texture, from 0 to 1 in both directions, is stretched over 0..size.
    RenderSystem::GetInstance()->DrawTexturedRect2d(movieTexture.get(), Vector2(0.0f, 0.0f), GetSize(),
        Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f, Vector2(1.0f, 1.0f), colour,
        RenderSystem::GetTextureCombineMode(BlendMode(context.blendMode)));
}

Vector2 Movie::GetDefaultSize()
{
    const std::string path = GetCompletePath(file);
    if (!path.empty()) {
        // A throwaway texture is opened on every call just to read its size, and it is destroyed
        // on return.
        const std::unique_ptr<MovieTexture> probe = MovieTexture::Create(path, false);
        if (probe && probe->IsOpen())
            return Vector2(float(probe->GetWidth()), float(probe->GetHeight()));
    }
    return Graphic::GetDefaultSize();
}

Texture* Movie::GetTexture() { return movieTexture.get(); }

} // namespace Zobrel
