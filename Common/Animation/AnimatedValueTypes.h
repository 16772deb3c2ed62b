#pragma once

#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Core/Color.h"
#include "Common/Core/RandomPair.h"
#include "Common/Core/RenderContext.h"
#include "Common/Core/Vector2.h"

#include <string>

// The 16 value types that properties can be animated with, each with the
// value-type spelling of its animator's registered class name. The names are
// part of the archive format, so they are written out rather than taken from
// the compiler. X(type, name) is expanded once per type.
#define ZOBREL_FOR_EACH_ANIMATED_TYPE(X)                                                                     \
    X(float, "float")                                                                                        \
    X(int, "int")                                                                                            \
    X(unsigned int, "unsigned int")                                                                          \
    X(bool, "bool")                                                                                          \
    X(std::string, "std::basic_string<char,std::char_traits<char>,std::allocator<char>>")                    \
    X(Zobrel::Color, "Zobrel::Color")                                                                        \
    X(Zobrel::Vector2, "Zobrel::Vector2")                                                                    \
    X(Zobrel::RandomPair, "Zobrel::RandomPair")                                                              \
    X(Zobrel::BlendMode, "Zobrel::BlendMode")                                                                \
    X(Zobrel::MovieAction, "Zobrel::Movie::Action")                                                          \
    X(Zobrel::AudioAction, "Zobrel::Audio::Action")                                                          \
    X(Zobrel::EmitterShape, "Zobrel::EmitterShape")                                                          \
    X(Zobrel::EmissionType, "Zobrel::EmissionType")                                                          \
    X(Zobrel::HorizontalAlignment, "Zobrel::HorizontalAlignment")                                            \
    X(Zobrel::VerticalAlignment, "Zobrel::VerticalAlignment")                                                \
    X(Zobrel::SoundGroupType, "Zobrel::SoundGroupType")
