#pragma once

// Enumerations of the actor and sound classes that key sequences animate.
// Animation sits below those classes, so the types are defined here and the
// owning classes take them over (`using Action = MovieAction;` together with
// `using enum MovieAction;` gives `Movie::Action` and `Movie::PLAY`). Every one
// is held in 32 bits and archived as its integer value.

namespace Zobrel {

// Movie::Action
enum class MovieAction : int {
    PLAY = 0,
    PAUSE = 1,
    STOP = 2,
};

// Audio::Action
enum class AudioAction : int {
    PLAY = 0,
    STOP = 1,
};

// Shape of a particle emitter (all five) or a particles magnet (the first four).
enum EmitterShape : int {
    EMITTER_POINT = 0,
    EMITTER_LINE = 1,
    EMITTER_ELLIPSE = 2,
    EMITTER_AREA = 3,
    EMITTER_CUSTOM = 4, // no script constant
};

// A bit set; a key replaces the whole set.
enum EmissionType : int {
    EMISSION_INNER = 1,
    EMISSION_OUTER = 2,
};

enum HorizontalAlignment : int {
    ALIGN_HORIZONTAL_NONE = -1,
    ALIGN_HORIZONTAL_LEFT = 0,
    ALIGN_HORIZONTAL_CENTER = 1,
    ALIGN_HORIZONTAL_RIGHT = 2,
};

enum VerticalAlignment : int {
    ALIGN_VERTICAL_NONE = -1,
    ALIGN_VERTICAL_TOP = 0,
    ALIGN_VERTICAL_CENTER = 1,
    ALIGN_VERTICAL_BOTTOM = 2,
};

enum SoundGroupType : int {
    SOUND_GROUP_MASTER = 0,
    SOUND_GROUP_MUSIC = 1,
    SOUND_GROUP_MUSIC_SUB_0 = 2,
    SOUND_GROUP_MUSIC_SUB_1 = 3,
    SOUND_GROUP_AMBIENT = 4,
    SOUND_GROUP_AMBIENT_SUB_0 = 5,
    SOUND_GROUP_AMBIENT_SUB_1 = 6,
    SOUND_GROUP_SFX = 7,
    SOUND_GROUP_SFX_SUB_0 = 8,
    SOUND_GROUP_SFX_SUB_1 = 9,
    SOUND_GROUP_SFX_SUB_2 = 10,
    SOUND_GROUP_SFX_SUB_3 = 11,
    SOUND_GROUP_SFX_SUB_4 = 12,
    SOUND_GROUP_SFX_SUB_5 = 13,
    SOUND_GROUP_UI = 14,
    SOUND_GROUP_UI_SUB_0 = 15,
    SOUND_GROUP_UI_SUB_1 = 16,
    SOUND_GROUP_MAX = 17, // the number of groups
};

} // namespace Zobrel
