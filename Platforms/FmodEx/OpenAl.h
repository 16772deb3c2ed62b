#pragma once

// OpenAL Soft with its extension entry points (loopback rendering, EFX,
// direct channels, stereo angles) declared for direct linking.
#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
