#pragma once

#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Scene/Graphic.h"

#include <memory>
#include <string>

namespace Zobrel {

class MovieTexture;

// Shows a Theora movie over its rectangle. The movie is started, paused and
// stopped only by keys of its Action property on the timeline: setting the
// property from a script or an archive by itself changes nothing.
class Movie : public AnimableClass<Movie, Graphic> {
public:
    using Action = MovieAction;
    using enum MovieAction;

    // Bit of Flags.
    static constexpr unsigned FLAG_LOOPED = 1;

    Movie();
    ~Movie() override;

    static void RegisterProperties();
    static void OnActionKey(AnimableObject* target, Animator* animator, int keyIndex);

    void Update(int timeDelta) override;
    void RenderInContext(const RenderContext& context) override;
    Vector2 GetDefaultSize() override;
    Texture* GetTexture() override;

    // Carries out the current Action on the movie texture.
    void ApplyAction();

    Action GetAction() const { return action; }
    void SetAction(Action value) { action = value; }
    std::string GetFile() const { return file; }
    void SetFile(std::string value) { file = std::move(value); }
    unsigned GetFlags() const { return flags; }
    void SetFlags(unsigned value) { flags = value; }

    MovieTexture* GetMovieTexture() const { return movieTexture.get(); }

private:
    void Play();

    Action action = PLAY;
    std::string file;
    unsigned flags = 0;
    std::unique_ptr<MovieTexture> movieTexture;
};

template <>
inline constexpr const char* RegisteredClassName<Movie> = "Zobrel::Movie";

} // namespace Zobrel
