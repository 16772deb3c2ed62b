#pragma once

// The OpenGL entry points the device uses, compatibility profile. The driver
// library exports them all, so no loader is needed.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
