/*
 * Carries out Direct3D 8 device calls (present, clear and the three draw kinds) with OpenGL client
 * arrays on the window's context. OnStateChanged only raises dirty flags and forgets cached OpenGL
 * state. Each clear or draw then calls MakeCurrent, which switches contexts only when another
 * window's is current and sets a new context up once. It then calls Sync, which issues just the
 * flagged state before the arrays are bound and the draw is made. Vertices come from caller
 * memory, from a scratch copy moved by the world matrix on the CPU, or from buffer objects
 * uploaded when stale; the file-scope current-window pointer is shared by every device.
 */
#include "Platforms/Direct3D8/OpenGLDevice.h"

#include "Platforms/Direct3D8/DeviceWindow.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <algorithm>
#include <cstring>

namespace Zobrel::Detail {
namespace {

// The window whose context is current on the (main) thread, so that
// switching costs nothing while one device draws.
DeviceWindow* g_currentWindow = nullptr;

// Maps a Direct3D primitive type to the OpenGL mode; a value outside the six listed gives
// triangles.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

} // namespace

OpenGLDevice::OpenGLDevice(const D3DPRESENT_PARAMETERS& parameters, const D3DCAPS8& caps)
    : DeviceBase(parameters, caps)
{
}

OpenGLDevice::~OpenGLDevice()
{
    // Forgets the current window if it is this device's, so a later MakeCurrent makes its own
    // context current instead of trusting a stale pointer.
    if (Window() && g_currentWindow == Window())
        g_currentWindow = nullptr;
}

// After the window goes, the next MakeCurrent must make a context current again and, with
// contextReady_ false, set it up from scratch.
void OpenGLDevice::OnWindowDestroyed()
{
    if (g_currentWindow == Window())
        g_currentWindow = nullptr;
    DeviceBase::OnWindowDestroyed();
    contextReady_ = false;
}

// Returns false with no window or when the context cannot be made current; callers then skip the
// OpenGL work and still report success.
bool OpenGLDevice::MakeCurrent()
{
    DeviceWindow* window = Window();
    if (!window)
        return false;
    // The switch is skipped while the same window stays current, the usual case while one device
    // draws.
    if (g_currentWindow != window) {
        if (!window->MakeContextCurrent())
            return false;
        g_currentWindow = window;
    }
    if (!contextReady_)
        InitializeContext();
    return true;
}

// Sets the context-wide defaults once per context: byte-aligned pixel rows (a 3-pixel RGB row of 9
// bytes needs no padding), no fog or dither, the vertex array always on since every draw gives
// positions, and specular added after texturing. Marking everything changed makes the next Sync
// issue every state, as nothing of the fresh context is known.
void OpenGLDevice::InitializeContext()
{
    contextReady_ = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_FOG);
    glDisable(GL_DITHER);
    glEnableClientState(GL_VERTEX_ARRAY);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    OnStateChanged(StateChange::Everything);
}

// No OpenGL call is made here, so it works without a current context; Sync later issues only what
// is flagged.
void OpenGLDevice::OnStateChanged(StateChange change)
{
    switch (change) {
    // Lighting and clip planes read render states such as D3DRS_LIGHTING and
    // D3DRS_CLIPPLANEENABLE, so any render-state change dirties them too.
    case StateChange::RenderState:
        renderStatesDirty_ = true;
        lightingDirty_ = true;
        clipPlanesDirty_ = true;
        break;
    case StateChange::StageState:
    case StateChange::Texture:
    // The vertex format decides which coordinate sets exist; stage states and textures decide each
    // unit's setup.
    case StateChange::VertexFormat:
        texturesDirty_ = true;
        break;
    case StateChange::World: {
        // The world matrix changes for nearly every sprite; it is kept off
        // the OpenGL matrix stack whenever vertices can be transformed here.
        const D3DMATRIX& m = State().world;
        // Affine means the last column is (0, 0, 0, 1), so w stays 1 and positions can be moved on
        // the CPU; a translate-and-scale matrix qualifies, a perspective one does not.
        worldAffine_ = m._14 == 0.0f && m._24 == 0.0f && m._34 == 0.0f && m._44 == 1.0f;
        // Only a model-view holding view times world goes stale; a view-only one is still right.
        if (loadedModelView_ == ModelView::WorldView)
            loadedModelView_ = ModelView::Unknown;
        break;
    }
    case StateChange::Transform:
        // A new view moves lights and clip planes, which viewDirty_ has Sync capture again;
        // texture matrices are transforms too, hence texturesDirty_.
        viewDirty_ = projectionDirty_ = texturesDirty_ = true;
        loadedModelView_ = ModelView::Unknown;
        break;
    case StateChange::Viewport:
        projectionDirty_ = true;
        break;
    case StateChange::ClipPlane:
        clipPlanesDirty_ = true;
        break;
    case StateChange::Material:
    case StateChange::Light:
        lightingDirty_ = true;
        break;
    case StateChange::RenderTarget:
        // The target decides the framebuffer, the y flip and the height the viewport is measured
        // from.
        targetDirty_ = projectionDirty_ = true;
        break;
    case StateChange::Everything:
        renderStatesDirty_ = texturesDirty_ = projectionDirty_ = viewDirty_ = true;
        lightingDirty_ = clipPlanesDirty_ = targetDirty_ = true;
        // These sentinels (all-ones format, -1 arrays and unit, unknown texture units) force the
        // next Sync and BindVertexArrays to issue every call rather than trust cached values.
        renderStatesKnown_ = false;
        loadedModelView_ = ModelView::Unknown;
        units_ = {};
        arrayFvf_ = 0xFFFFFFFFu;
        texCoordArrays_ = {-1, -1};
        clientUnit_ = -1;
        break;
    }
}

// A lost device gives D3DERR_DEVICELOST, a call inside a scene is refused, and a context that
// cannot be made current presents nothing yet succeeds.
HRESULT OpenGLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (TestCooperativeLevel() != D3D_OK)
        return D3DERR_DEVICELOST;
    if (InScene())
        return D3DERR_INVALIDCALL;
    if (MakeCurrent())
        Window()->PresentFrame();
    return D3D_OK;
}

bool OpenGLDevice::TargetIsTexture() const { return CurrentTarget().Texture() != nullptr; }

HRESULT OpenGLDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    const HRESULT checked = DeviceBase::Clear(count, rects, flags, color, z, stencil);
    if (FAILED(checked) || !MakeCurrent())
        return checked;
    // The target must be bound and its flip known before the scissor rectangles are placed.
    SyncTarget();
    SyncViewport();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        // D3DCOLOR is ARGB: 0x80FF0000 clears to red 1, green 0, blue 0 and alpha 128/255.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     (color >> 24) / 255.0f);
        // The masks are opened so the clear writes every channel, depth and stencil bit whatever
        // the write-enable render states say.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glClearDepth(z);
        glDepthMask(GL_TRUE);
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glClearStencil(GLint(stencil));
        glStencilMask(0xFFFFFFFFu);
    }
    // Direct3D clears inside the viewport, and inside the rectangles when given.
    const D3DVIEWPORT8& viewport = State().viewport;
    const LONG targetHeight = LONG(CurrentTarget().Desc().Height);
    // With no rectangles the single area is the viewport itself.
    const DWORD areas = count ? count : 1;
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < areas; ++i) {
        LONG x1 = LONG(viewport.X), y1 = LONG(viewport.Y);
        LONG x2 = x1 + LONG(viewport.Width), y2 = y1 + LONG(viewport.Height);
        // Each rectangle is cut to the viewport: viewport (0, 0, 640, 480) and rectangle (600,
        // 400, 700, 500) clear from (600, 400) to (640, 480); an empty result is skipped.
        if (count) {
            x1 = std::max(x1, rects[i].x1);
            y1 = std::max(y1, rects[i].y1);
            x2 = std::min(x2, rects[i].x2);
            y2 = std::min(y2, rects[i].y2);
        }
        if (x2 <= x1 || y2 <= y1)
            continue;
        // OpenGL counts rows from the bottom, so on a window 480 high y2 = 480 gives 0; texture
        // targets are drawn flipped, so y1 is used as it is.
        const LONG bottom = TargetIsTexture() ? y1 : targetHeight - y2;
        glScissor(x1, bottom, x2 - x1, y2 - y1);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    // The write masks belong to the render states; have them set again.
    renderStatesKnown_ = false;
    renderStatesDirty_ = true;
    return D3D_OK;
}

bool OpenGLDevice::CanTransformOnCpu(const VertexLayout& layout) const
{
    // Only positions are moved by the world matrix, so the draw must have no normals, no lighting
    // and an affine world.
    return worldAffine_ && layout.normalOffset < 0 && State().renderStates[D3DRS_LIGHTING] == FALSE;
}

const BYTE* OpenGLDevice::TransformedVertices(const BYTE* vertices, UINT count, UINT stride)
{
    const D3DMATRIX& m = State().world;
    // An identity world needs no copy; the caller's memory is used directly.
    if (IsIdentity(m))
        return vertices;
    scratch_.resize(size_t(count) * stride);
    // The whole vertex is copied so colours and texture coordinates survive; only the first three
    // floats, the position, are rewritten.
    std::memcpy(scratch_.data(), vertices, scratch_.size());
    for (UINT i = 0; i < count; ++i) {
        float* p = reinterpret_cast<float*>(scratch_.data() + size_t(i) * stride);
        const float x = p[0], y = p[1], z = p[2];
        // Row vector times matrix: with only _41 = 5 added to the identity, (1, 2, 3) becomes (6,
        // 2, 3). The pointer returned stays valid until the next call reuses scratch_.
        p[0] = x * m._11 + y * m._21 + z * m._31 + m._41;
        p[1] = x * m._12 + y * m._22 + z * m._32 + m._42;
        p[2] = x * m._13 + y * m._23 + z * m._33 + m._43;
    }
    return scratch_.data();
}

HRESULT OpenGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    UINT count = 0;
    const HRESULT checked = CheckDraw(type, primitiveCount, count);
    const VertexLayout layout(State().fvf);
    // A null pointer, a stride smaller than the format's vertex, or a draw outside a scene is
    // refused.
    if (FAILED(checked) || !vertices || stride < layout.size || !InScene())
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent())
        return D3D_OK;
    const bool onCpu = CanTransformOnCpu(layout);
    const BYTE* data = static_cast<const BYTE*>(vertices);
    if (onCpu)
        data = TransformedVertices(data, count, stride);
    // With the world done on the CPU the model-view holds the view alone, so the world is not
    // applied twice.
    Sync(onCpu);
    // Unbinding the array buffer makes the array pointers plain addresses rather than offsets into
    // the last buffer object.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BindVertexArrays(data, stride);
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
    return D3D_OK;
}

HRESULT OpenGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    UINT count = 0;
    HRESULT checked = CheckDraw(type, primitiveCount, count);
    if (SUCCEEDED(checked))
        checked = CheckBufferDraw(startVertex, count);
    if (FAILED(checked) || StreamStride() < VertexLayout(State().fvf).size || !InScene())
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent())
        return D3D_OK;
    Sync(false);
    BindBufferObject(GL_ARRAY_BUFFER, StreamBuffer()->Buffer());
    // The start vertex moves the array pointers so OpenGL draws from element 0: start 10 with
    // stride 24 begins 240 bytes in.
    BindVertexArrays(BufferOffset(size_t(startVertex) * StreamStride()), StreamStride());
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
    return D3D_OK;
}

HRESULT OpenGLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex, UINT primitiveCount)
{
    const uint16_t* indices = nullptr;
    UINT count = 0;
    const HRESULT checked = CheckIndexedDraw(type, startIndex, primitiveCount, indices, count);
    if (FAILED(checked) || !MakeCurrent())
        return checked;
    Sync(false);
    BindBufferObject(GL_ARRAY_BUFFER, StreamBuffer()->Buffer());
    // The base vertex index is folded into the pointers the same way; indices are 16-bit, so
    // startIndex 30 begins 60 bytes into the index buffer.
    BindVertexArrays(BufferOffset(size_t(BaseVertexIndex()) * StreamStride()), StreamStride());
    BindBufferObject(GL_ELEMENT_ARRAY_BUFFER, IndexBuffer()->Buffer());
    glDrawElements(PrimitiveMode(type), GLsizei(count), GL_UNSIGNED_SHORT, BufferOffset(size_t(startIndex) * 2));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return D3D_OK;
}

// With a buffer object bound, OpenGL reads array pointers as byte offsets, so the offset travels
// as a pointer value.
const BYTE* OpenGLDevice::BufferOffset(size_t offset)
{
    return reinterpret_cast<const BYTE*>(offset);
}

void OpenGLDevice::BindBufferObject(unsigned target, const D3DBuffer& buffer)
{
    // A buffer with no OpenGL name gets one here; glStale tells whether its bytes must be sent
    // again.
    const bool made = buffer.glBuffer != 0;
    if (!made)
        glGenBuffers(1, &buffer.glBuffer);
    glBindBuffer(target, buffer.glBuffer);
    if (!buffer.glStale)
        return;
    // Rewriting in place spares the driver a new allocation per draw for
    // buffers rewritten every frame, such as skinned meshes.
    if (made)
        glBufferSubData(target, 0, GLsizeiptr(buffer.Length()), buffer.Data());
    else
        glBufferData(target, GLsizeiptr(buffer.Length()), buffer.Data(), GL_DYNAMIC_DRAW);
    buffer.glStale = false;
}

void OpenGLDevice::OnBufferDestroyed(D3DBuffer& buffer)
{
    // Nothing is deleted if the buffer never reached OpenGL or no context can be made current.
    if (buffer.glBuffer != 0 && MakeCurrent())
        glDeleteBuffers(1, &buffer.glBuffer);
}

// Positions (three floats at offset 0) and the normal and colour pointers are set on every call
// since the base address changes per draw; enable and disable calls are made only when the format
// differs from arrayFvf_.
void OpenGLDevice::BindVertexArrays(const BYTE* vertices, UINT stride)
{
    const DWORD fvf = State().fvf;
    const VertexLayout layout(fvf);
    glVertexPointer(3, GL_FLOAT, GLsizei(stride), vertices);
    if (arrayFvf_ != fvf) {
        if (layout.normalOffset >= 0)
            glEnableClientState(GL_NORMAL_ARRAY);
        else
            glDisableClientState(GL_NORMAL_ARRAY);
        if (layout.diffuseOffset >= 0) {
            glEnableClientState(GL_COLOR_ARRAY);
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            // Without a diffuse array vertices take opaque white, so modulating with a texture
            // leaves the texture unchanged.
            glColor4ub(255, 255, 255, 255);
        }
    }
    if (layout.normalOffset >= 0)
        glNormalPointer(GL_FLOAT, GLsizei(stride), vertices + layout.normalOffset);
    if (layout.diffuseOffset >= 0)
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), vertices + layout.diffuseOffset);
    for (int unit = 0; unit < 2; ++unit) {
        // The low 16 bits of TEXCOORDINDEX pick the coordinate set; units_ must already hold what
        // SyncTextures decided, which is why Sync runs first.
        const int set = int(State().stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        const bool wanted = units_[unit].enabled && set < layout.textureSets;
        // Unchanged client state costs the driver a revalidation, so it is
        // only touched when it changes.
        if (!wanted && texCoordArrays_[unit] == 0)
            continue;
        if (clientUnit_ != unit) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            clientUnit_ = unit;
        }
        if (texCoordArrays_[unit] != (wanted ? 1 : 0)) {
            wanted ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            texCoordArrays_[unit] = wanted ? 1 : 0;
        }
        if (wanted)
            glTexCoordPointer(layout.textureComponents[set], GL_FLOAT, GLsizei(stride),
                              vertices + layout.textureOffsets[set]);
    }
    arrayFvf_ = fvf;
}

// Order matters: the target sets the flip that SyncViewport reads, textures set units_ read by
// BindVertexArrays, and lights and clip planes are captured under a view-only model-view so they
// land in world space.
void OpenGLDevice::Sync(bool worldOnCpu)
{
    SyncTarget();
    SyncViewport();
    if (renderStatesDirty_)
        SyncRenderStates();
    if (texturesDirty_)
        SyncTextures();
    if (lightingDirty_ || clipPlanesDirty_ || viewDirty_) {
        LoadModelView(ModelView::View);
        if (lightingDirty_)
            SyncLighting();
        if (clipPlanesDirty_)
            SyncClipPlanes();
        // viewDirty_ only asks for lights and planes to be captured again under the new view,
        // which is now done.
        viewDirty_ = false;
    }
    LoadModelView(worldOnCpu ? ModelView::View : ModelView::WorldView);
}

void OpenGLDevice::LoadModelView(ModelView wanted)
{
    if (loadedModelView_ == wanted)
        return;
    const DeviceState& state = State();
    glMatrixMode(GL_MODELVIEW);
    // Direct3D's row-vector matrix stored row by row reads as the same transform in OpenGL's
    // column-major form, so it loads untransposed; multiplying by the world then applies the world
    // first, then the view.
    glLoadMatrixf(&state.view.m[0][0]);
    if (wanted == ModelView::WorldView)
        glMultMatrixf(&state.world.m[0][0]);
    loadedModelView_ = wanted;
}

} // namespace Zobrel::Detail
