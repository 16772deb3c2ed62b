// Brings OpenGL up to date with the Direct3D state before a draw or clear.
#include "Platforms/Direct3D8/OpenGLDevice.h"

#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <algorithm>
#include <cmath>

namespace Zobrel::Detail {
namespace {

// Any value not listed, D3DBLEND_ONE among them, gives GL_ONE.
GLenum BlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum CompareFunction(DWORD function)
{
    // Direct3D numbers its compare functions 1 to 8 in this order, so the value minus one indexes
    // the table: D3DCMP_LESSEQUAL (4) gives GL_LEQUAL; anything outside gives GL_ALWAYS.
    static constexpr GLenum FUNCTIONS[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                            GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return function >= D3DCMP_NEVER && function <= D3DCMP_ALWAYS ? FUNCTIONS[function - 1] : GL_ALWAYS;
}

GLenum StencilOperation(DWORD operation)
{
    // Direct3D's stencil operations run 1 to 8 as keep, zero, replace, saturating increment and
    // decrement, invert, then wrapping increment and decrement, matching this table:
    // D3DSTENCILOP_INCRSAT (4) gives GL_INCR. Values outside keep.
    static constexpr GLenum OPERATIONS[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR,
                                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return operation >= D3DSTENCILOP_KEEP && operation <= D3DSTENCILOP_DECR ? OPERATIONS[operation - 1] : GL_KEEP;
}

GLenum CombineSource(DWORD argument)
{
    // The low four bits select the argument and modifier bits above them are dropped;
    // D3DTA_CURRENT and anything unlisted read the previous stage, which on unit 0 is the incoming
    // fragment colour.
    switch (argument & 0xF) {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

// One colour or alpha operation of a texture stage as an OpenGL combiner.
void SetCombiner(bool alpha, DWORD operation, DWORD argument1, DWORD argument2)
{
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum source0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
    const GLenum source1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    const GLenum scale = alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE;
    // Unlisted operations, D3DTOP_MODULATE among them, multiply the two arguments at scale 1.
    GLenum function = GL_MODULATE;
    GLfloat factor = 1.0f;
    DWORD first = argument1, second = argument2;
    switch (operation) {
    case D3DTOP_SELECTARG1:
        function = GL_REPLACE;
        break;
    case D3DTOP_SELECTARG2:
        function = GL_REPLACE;
        first = argument2;
        break;
    case D3DTOP_MODULATE2X:
        // The scale multiplies the result: 0.6 × 0.5 × 2 gives 0.6.
        factor = 2.0f;
        break;
    case D3DTOP_MODULATE4X:
        factor = 4.0f;
        break;
    case D3DTOP_ADD:
        function = GL_ADD;
        break;
    case D3DTOP_DISABLE:
        // Alpha passes through a stage whose alpha operation is off.
        function = GL_REPLACE;
        // D3DTA_CURRENT maps to GL_PREVIOUS, so the stage hands on what came in.
        first = D3DTA_CURRENT;
        break;
    default:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, GLint(function));
    glTexEnvi(GL_TEXTURE_ENV, source0, GLint(CombineSource(first)));
    glTexEnvi(GL_TEXTURE_ENV, source1, GLint(CombineSource(second)));
    // Operands always take the source's own colour or alpha, so complement and alpha-replicate
    // modifiers have no effect.
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
}

// D3DCOLOR is ARGB: 0xFF336699 gives 0.2, 0.4, 0.6 and alpha 1.
void ColourValue(D3DCOLOR colour, GLfloat out[4])
{
    out[0] = ((colour >> 16) & 0xFF) / 255.0f;
    out[1] = ((colour >> 8) & 0xFF) / 255.0f;
    out[2] = (colour & 0xFF) / 255.0f;
    out[3] = (colour >> 24) / 255.0f;
}

void ColourValue(const D3DCOLORVALUE& colour, GLfloat out[4])
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

GLint MinFilter(DWORD minFilter, DWORD mipFilter)
{
    // Any minification filter from D3DTEXF_LINEAR up counts as linear; the mip filter picks no
    // mipmaps, the nearest level, or a blend of two, so linear with linear mips gives
    // GL_LINEAR_MIPMAP_LINEAR.
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

GLint AddressMode(DWORD address)
{
    // D3DTADDRESS_WRAP and any unlisted mode repeat.
    switch (address) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

} // namespace

// Binds the texture target's framebuffer, or 0 for the window, and keeps flip, projection, culling
// and depth test in step with it; nothing happens unless the target changed.
void OpenGLDevice::SyncTarget()
{
    if (!targetDirty_)
        return;
    targetDirty_ = false;
    D3DTexture* texture = CurrentTarget().Texture();
    GLuint framebuffer = 0;
    if (texture) {
        // The texture's framebuffer is made if needed before its name is read.
        EnsureFramebuffer(*texture);
        framebuffer = texture->glFramebuffer;
    }
    // boundFramebuffer_ avoids rebinding the framebuffer already bound.
    if (framebuffer != boundFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        boundFramebuffer_ = framebuffer;
    }
    // Render-target images are read from row 0 as the top, so drawing into
    // them flips y; that also turns the winding round.
    if (appliedFlip_ != (texture != nullptr)) {
        appliedFlip_ = texture != nullptr;
        // SyncViewport reads appliedFlip_, so the projection must be rebuilt, and culling must
        // swap its front face.
        projectionDirty_ = true;
        SyncCulling();
    }
    // The depth test depends on whether the target is a texture; while render states are unknown,
    // SyncRenderStates issues it instead.
    if (renderStatesKnown_)
        SyncDepthTest();
}

void OpenGLDevice::SyncDepthTest()
{
    // Without a depth surface Direct3D tests nothing; the window's own depth
    // buffer must not take its place.
    const bool on = State().renderStates[D3DRS_ZENABLE] != D3DZB_FALSE && CurrentDepth() && !TargetIsTexture();
    // Issued when it changes, and unconditionally while render states are unknown, as the
    // context's setting is then not cached.
    if (on != depthTestOn_ || !renderStatesKnown_) {
        on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        depthTestOn_ = on;
    }
}

void OpenGLDevice::SyncViewport()
{
    if (!projectionDirty_)
        return;
    projectionDirty_ = false;
    const D3DVIEWPORT8& viewport = State().viewport;
    const GLint targetHeight = GLint(CurrentTarget().Desc().Height);
    // OpenGL measures the viewport from the bottom: a window 600 high with viewport Y 100 and
    // height 200 gives bottom 300; a flipped texture target keeps Y as is.
    const GLint bottom = appliedFlip_ ? GLint(viewport.Y) : targetHeight - GLint(viewport.Y + viewport.Height);
    glViewport(GLint(viewport.X), bottom, GLsizei(viewport.Width), GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);

    // Direct3D clip space to OpenGL's: pixel centres move by half a pixel
    // (Direct3D samples at integer coordinates), depth 0..1 widens to -1..1,
    // and render targets are drawn upside down.
    const float flip = appliedFlip_ ? -1.0f : 1.0f;
    // Clip coordinates are multiplied by this as a row vector: the entries set keep x, scale y by
    // the flip, double z, and through the fourth row add w/Width to x, -flip·w/Height to y and -w
    // to z. After division by w that is half a pixel (a pixel spans 2/Width, so 1/640 for a
    // 640-wide viewport), and z in 0..1 becomes 2z - 1 in -1..1.
    D3DXMATRIX toOpenGL;
    toOpenGL._11 = 1.0f;
    toOpenGL._22 = flip;
    toOpenGL._33 = 2.0f;
    toOpenGL._41 = 1.0f / float(viewport.Width);
    toOpenGL._42 = -flip / float(viewport.Height);
    toOpenGL._43 = -1.0f;
    toOpenGL._44 = 1.0f;
    // Direct3D's projection acts first, then the conversion.
    const D3DXMATRIX projection = D3DXMATRIX(State().projection) * toOpenGL;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection.m[0][0]);
    // Leaves the model-view matrix mode selected, as SyncTextureMatrix does.
    glMatrixMode(GL_MODELVIEW);
}

void OpenGLDevice::SyncCulling()
{
    const DWORD cull = State().renderStates[D3DRS_CULLMODE];
    // D3DCULL_NONE and any unknown value draw both faces.
    if (cull != D3DCULL_CW && cull != D3DCULL_CCW) {
        glDisable(GL_CULL_FACE);
        return;
    }
    // Culling clockwise triangles keeps the counter-clockwise ones as front
    // faces; a flipped target mirrors what the window would show.
    const bool keepCounterClockwise = (cull == D3DCULL_CW) != appliedFlip_;
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(keepCounterClockwise ? GL_CCW : GL_CW);
}

// Compares each group of render states with the copy last applied and issues only groups that
// differ; with renderStatesKnown_ false every group is issued. The copy is taken only after every
// group.
void OpenGLDevice::SyncRenderStates()
{
    renderStatesDirty_ = false;
    const auto& rs = State().renderStates;
    auto& applied = appliedRenderStates_;
    const bool all = !renderStatesKnown_;
    auto changed = [&](std::initializer_list<D3DRENDERSTATETYPE> states) {
        return all || std::any_of(states.begin(), states.end(), [&](auto s) { return rs[s] != applied[s]; });
    };
    auto enable = [](GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); };

    if (changed({D3DRS_ALPHABLENDENABLE}))
        enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    if (changed({D3DRS_SRCBLEND, D3DRS_DESTBLEND}))
        glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
    // The depth test also depends on the depth surface and target, so it is checked every time
    // rather than by render-state change.
    SyncDepthTest();
    if (changed({D3DRS_ZFUNC}))
        glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    if (changed({D3DRS_ZWRITEENABLE}))
        glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (changed({D3DRS_CULLMODE}))
        SyncCulling();
    if (changed({D3DRS_ALPHATESTENABLE}))
        enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != FALSE);
    if (changed({D3DRS_ALPHAFUNC, D3DRS_ALPHAREF}))
        glAlphaFunc(CompareFunction(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    if (changed({D3DRS_FILLMODE})) {
        const DWORD fill = rs[D3DRS_FILLMODE];
        glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT
                                             : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                         : GL_FILL);
    }
    if (changed({D3DRS_SHADEMODE}))
        glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (changed({D3DRS_COLORWRITEENABLE})) {
        const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
        // Bits 1, 2, 4 and 8 enable red, green, blue and alpha: 0x7 writes colour but not alpha.
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
    }
    if (changed({D3DRS_TEXTUREFACTOR})) {
        GLfloat factor[4];
        ColourValue(rs[D3DRS_TEXTUREFACTOR], factor);
        // The texture factor is each unit's combiner constant (D3DTA_TFACTOR maps to GL_CONSTANT),
        // so both units get it; unit 0 is left active afterwards.
        for (int unit = 0; unit < 2; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    // Stencil state is issued in full every time, without comparing.
    SyncStencil();
    applied = rs;
    renderStatesKnown_ = true;
}

void OpenGLDevice::SyncStencil()
{
    const auto& rs = State().renderStates;
    if (rs[D3DRS_STENCILENABLE]) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(CompareFunction(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
        glStencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                    StencilOperation(rs[D3DRS_STENCILPASS]));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    // The write mask is set whether the test is on or off.
    glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void OpenGLDevice::SyncTextures()
{
    texturesDirty_ = false;
    // Only two stages are set up.
    for (int unit = 0; unit < 2; ++unit)
        SyncTextureUnit(unit);
    glActiveTexture(GL_TEXTURE0);
}

void OpenGLDevice::SyncTextureUnit(int unit)
{
    const auto& ss = State().stageStates[unit];
    D3DTexture* texture = AsTexture(BoundTexture(DWORD(unit)));
    // A stage that is off switches off every stage after it; a stage without
    // a texture passes the colour through, so untextured draws show the
    // vertex colour.
    const bool earlierOff = unit > 0 && State().stageStates[0][D3DTSS_COLOROP] == D3DTOP_DISABLE;
    // A texture that is also the current render target is not sampled.
    const bool enabled = texture && ss[D3DTSS_COLOROP] != D3DTOP_DISABLE && !earlierOff
                         && !(texture == CurrentTarget().Texture());
    AppliedTextureUnit& applied = units_[unit];
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!enabled) {
        // Disabled only if it was on or unknown, sparing redundant calls.
        if (applied.enabled || !applied.known)
            glDisable(GL_TEXTURE_2D);
        applied.enabled = false;
        applied.known = true;
        return;
    }
    // A texture is uploaded on first use and again whenever any level is dirty.
    if (!texture->uploaded || texture->HasDirtyLevels())
        UploadTexture(*texture);
    // The unit's cached name starts at UNKNOWN_TEXTURE, so the first use always binds.
    if (applied.texture != texture->glTexture) {
        glBindTexture(GL_TEXTURE_2D, texture->glTexture);
        applied.texture = texture->glTexture;
    }
    if (!applied.enabled || !applied.known) {
        glEnable(GL_TEXTURE_2D);
        applied.enabled = true;
        applied.known = true;
    }
    SyncSampler(*texture, unit);
    const std::array<DWORD, 7> combine = {ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2],
                                          ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2], 1};
    // The combiner takes eleven OpenGL calls, so it is issued only when a stage value differs from
    // what this unit last had.
    if (!applied.combineValid || applied.combine != combine) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SetCombiner(false, combine[0], combine[1], combine[2]);
        SetCombiner(true, combine[3], combine[4], combine[5]);
        applied.combine = combine;
        applied.combineValid = true;
    }
    SyncTextureMatrix(unit);
}

void OpenGLDevice::SyncSampler(D3DTexture& texture, int unit)
{
    const auto& ss = State().stageStates[unit];
    // A single-level texture uses no mip filter, since a mipmapping minification filter would need
    // levels OpenGL does not have.
    const DWORD sampler[5] = {ss[D3DTSS_MINFILTER], ss[D3DTSS_MAGFILTER],
                              texture.LevelCount() > 1 ? ss[D3DTSS_MIPFILTER] : DWORD(D3DTEXF_NONE),
                              ss[D3DTSS_ADDRESSU], ss[D3DTSS_ADDRESSV]};
    // The cached settings live on the texture because OpenGL keeps them there; a texture shared by
    // both stages with different settings is rewritten at each bind.
    if (std::equal(sampler, sampler + 5, texture.appliedSampler))
        return;
    // Direct3D samples per stage, OpenGL per texture: the stage's settings
    // go onto the texture when it is bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(sampler[0], sampler[2]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler[1] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(sampler[3]));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(sampler[4]));
    std::copy(sampler, sampler + 5, texture.appliedSampler);
}

void OpenGLDevice::SyncTextureMatrix(int unit)
{
    const DWORD flags = State().stageStates[unit][D3DTSS_TEXTURETRANSFORMFLAGS];
    AppliedTextureUnit& applied = units_[unit];
    glMatrixMode(GL_TEXTURE);
    // Identity is loaded only when the unit does not already have it.
    if (flags == D3DTTFF_DISABLE) {
        if (!applied.matrixIdentity)
            glLoadIdentity();
        applied.matrixIdentity = true;
    } else {
        // Direct3D extends two coordinates to (u, v, 1) and so keeps the
        // translation in the third row; OpenGL extends them to (s, t, 0, 1).
        const D3DMATRIX& m = State().textureMatrices[unit];
        D3DMATRIX moved{};
        // Rows one and two pass through and the third, the translation, moves to the fourth, three
        // columns each into a zeroed matrix: a Direct3D matrix with _31 = 0.5 adds 0.5 to s.
        for (int column = 0; column < 3; ++column) {
            moved.m[0][column] = m.m[0][column];
            moved.m[1][column] = m.m[1][column];
            moved.m[3][column] = m.m[2][column];
        }
        moved._44 = 1.0f;
        glLoadMatrixf(&moved.m[0][0]);
        applied.matrixIdentity = false;
    }
    glMatrixMode(GL_MODELVIEW);
}

void OpenGLDevice::SyncLighting()
{
    lightingDirty_ = false;
    const DeviceState& state = State();
    const auto& rs = state.renderStates;
    if (!rs[D3DRS_LIGHTING]) {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    rs[D3DRS_NORMALIZENORMALS] ? glEnable(GL_NORMALIZE) : glDisable(GL_NORMALIZE);
    GLfloat ambient[4];
    ColourValue(rs[D3DRS_AMBIENT], ambient);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? GL_TRUE : GL_FALSE);

    GLfloat colour[4];
    ColourValue(state.material.Diffuse, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    ColourValue(state.material.Ambient, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    ColourValue(state.material.Emissive, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colour);
    // Specular is zeroed while D3DRS_SPECULARENABLE is off.
    ColourValue(rs[D3DRS_SPECULARENABLE] ? state.material.Specular : D3DCOLORVALUE{0, 0, 0, 0}, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
    // OpenGL limits shininess to 0..128, so Power 200 becomes 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(state.material.Power, 0.0f, 128.0f));
    // Vertex colours feed the diffuse material (Direct3D's colour 1 source).
    if (rs[D3DRS_COLORVERTEX] && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1
        && (state.fvf & D3DFVF_DIFFUSE)) {
        glColorMaterial(GL_FRONT_AND_BACK,
                        rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1 ? GL_AMBIENT_AND_DIFFUSE : GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }

    // Lights are placed in world space: the model-view holds the view alone.
    GLenum slot = GL_LIGHT0;
    // Enabled lights fill GL_LIGHT0 to GL_LIGHT7 in the order state.lights yields them, whatever
    // their Direct3D index; a ninth and later are left out, and unused slots are switched off
    // after the loop.
    for (const auto& [index, entry] : state.lights) {
        if (!entry.enabled || slot > GL_LIGHT7)
            continue;
        const D3DLIGHT8& light = entry.light;
        glEnable(slot);
        ColourValue(light.Diffuse, colour);
        glLightfv(slot, GL_DIFFUSE, colour);
        ColourValue(light.Specular, colour);
        glLightfv(slot, GL_SPECULAR, colour);
        ColourValue(light.Ambient, colour);
        glLightfv(slot, GL_AMBIENT, colour);
        if (light.Type == D3DLIGHT_DIRECTIONAL) {
            // An OpenGL position with w = 0 is a direction towards the light, the opposite of
            // Direct3D's travel direction, hence the negation.
            const GLfloat towards[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            glLightfv(slot, GL_POSITION, towards);
            // Cutoff and attenuation are reset since the slot may have held a point or spot light
            // before.
            glLightf(slot, GL_SPOT_CUTOFF, 180.0f);
            glLightf(slot, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(slot, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(slot, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const GLfloat position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
            glLightfv(slot, GL_POSITION, position);
            glLightf(slot, GL_CONSTANT_ATTENUATION, light.Attenuation0);
            glLightf(slot, GL_LINEAR_ATTENUATION, light.Attenuation1);
            glLightf(slot, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
            if (light.Type == D3DLIGHT_SPOT) {
                const GLfloat direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
                glLightfv(slot, GL_SPOT_DIRECTION, direction);
                // Phi is the full outer cone in radians while OpenGL wants half of it in degrees,
                // so Phi = 1.0 gives about 28.65, clamped to OpenGL's 0..90 for spots; Theta is
                // not used.
                const float cutoff = std::clamp(light.Phi * 0.5f * 57.29578f, 0.0f, 90.0f);
                glLightf(slot, GL_SPOT_CUTOFF, cutoff);
                // Falloff becomes the spot exponent, limited to OpenGL's 0..128.
                glLightf(slot, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
            } else {
                // 180 is OpenGL's value for a light with no cone.
                glLightf(slot, GL_SPOT_CUTOFF, 180.0f);
            }
        }
        ++slot;
    }
    for (; slot <= GL_LIGHT7; ++slot)
        glDisable(slot);
}

void OpenGLDevice::SyncClipPlanes()
{
    clipPlanesDirty_ = false;
    // Each bit enables one plane: 0x5 turns on planes 0 and 2 and switches the rest off.
    const DWORD enabled = State().renderStates[D3DRS_CLIPPLANEENABLE];
    for (DWORD i = 0; i < MAX_CLIP_PLANES; ++i) {
        const GLenum plane = GL_CLIP_PLANE0 + i;
        if (enabled & (1u << i)) {
            // OpenGL keeps planes in eye space, transformed by the model-view
            // current now, which holds the view alone: world-space planes.
            const auto& p = State().clipPlanes[i];
            // glClipPlane takes doubles, so the plane is widened.
            const GLdouble equation[4] = {p[0], p[1], p[2], p[3]};
            glClipPlane(plane, equation);
            glEnable(plane);
        } else {
            glDisable(plane);
        }
    }
}

} // namespace Zobrel::Detail
