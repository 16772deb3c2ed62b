/*
 * Caches textures by name for the whole program. Each ManagedTexture sits in a hash bucket, for
 * lookup by name, and in an intrusive list kept newest first. GetSystemHandle moves a texture to
 * the front, and when memory runs high Drain unloads unreferenced textures from the back.
 * GetTexture answers with a referenced texture, loading a file, making a render target or handing
 * out a shared stub image. A background thread preloads a list of names one at a time; Update
 * polls it, uploads each finished image with no references and requests the next.
 */
#include "Common/Render/TextureManager.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Render/ImageType.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/PlainTextureMaker.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileAttributes.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/FileStream.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/PlainBundle.h"

#include <algorithm>

namespace Zobrel {
namespace {

// Installed by SetRenderTargetTextureMaker; GetTexture panics on a render-target name while it is
// null.
RenderTargetTextureMaker g_renderTargetMaker = nullptr;

constexpr int STUB_SIZE = 128;
constexpr int RENDER_TARGET_CHECK_PERCENT = 30;
constexpr int FILE_CHECK_PERCENT = 30;
constexpr int PRELOAD_CHECK_PERCENT = 20;

[[noreturn]] void SaveFailed(const char* reason, const std::string& path)
{
    PanicErrorString(__FILE__, __LINE__,
                     Sprintf("%s (\"%s\"). %s", reason, path.c_str(),
                             FileSystem::GetInstance()->GetErrorText().c_str()));
}

// The list goes beside the old file and is renamed over it once on the disk,
// so a save cut short by a crash or a full disk leaves the old list whole.
void ReplaceDiskFile(const std::string& full, const std::string& text, const std::string& shownPath)
{
    // SaveFailed does not return, so these cases never fall through into one another.
    switch (FileSystem::GetInstance()->ReplaceFile(full, { text })) {
    case REPLACE_NOT_CREATED:
        SaveFailed("Failed to create file stream", shownPath);
    case REPLACE_NOT_WRITTEN:
        SaveFailed("Failed to flush FileStream buffer", shownPath);
    case REPLACE_DONE:
        return;
    }
}

// Example: "#d" gives 1024, "#c" 512, and "#a" and "#b" 256, all square.
int RenderTargetSize(char letter) { return letter == 'd' ? 1024 : letter == 'c' ? 512 : 256; }

bool IsRenderTargetName(const std::string& name)
{
    return name.size() == 2 && name[0] == '#' && name[1] >= 'a' && name[1] <= 'd';
}

// The stand-by image: white and blue squares of 8 x 8 pixels, white first.
std::unique_ptr<MemoryTexture> MakeStubImage()
{
    auto image = std::make_unique<MemoryTexture>(STUB_SIZE, STUB_SIZE, TEXTURE_FORMAT_R8G8B8, 1);
    std::uint8_t* pixel = image->GetLevelData(0);
    for (int y = 0; y < STUB_SIZE; ++y) {
        for (int x = 0; x < STUB_SIZE; ++x) {
            // Bytes go blue, green, red, so 255, v, v is white for v 255 and blue for 51. Example:
            // (0,0) has square indices 0 and 0 and is white; (8,0) has 1 and 0 and is blue.
            const std::uint8_t v = ((x >> 3) & 1) != ((y >> 3) & 1) ? 51 : 255;
            *pixel++ = 255;
            *pixel++ = v;
            *pixel++ = v;
        }
    }
    return image;
}

int UploadFlagsOf(const std::string& path)
{
    FileAttributes* attributes = FileAttributes::GetInstance();
    int flags = 0;
    if (attributes->GetBool(path, "PixelAccess", false))
        flags |= PlainTexture::UPLOAD_PIXEL_ACCESS;
    if (attributes->GetBool(path, "MipMaps", false))
        flags |= PlainTexture::UPLOAD_MIPMAPS;
    return flags;
}

} // namespace

RenderTargetTextureMaker SetRenderTargetTextureMaker(RenderTargetTextureMaker maker)
{
    const RenderTargetTextureMaker previous = g_renderTargetMaker;
    g_renderTargetMaker = maker;
    return previous;
}

ManagedTexture::ManagedTexture(const std::string& name, std::unique_ptr<Texture> texture, TextureManager* owner)
    : name_(name)
    , texture_(std::move(texture))
    , owner_(owner)
{
    // Copies the wrapped texture's size, scale and format so that Texture's non-virtual getters
    // answer for it; texture must not be null.
    scaleX_ = texture_->GetScaleX();
    scaleY_ = texture_->GetScaleY();
    width_ = texture_->GetWidth();
    height_ = texture_->GetHeight();
    textureWidth_ = texture_->GetTextureWidth();
    textureHeight_ = texture_->GetTextureHeight();
    format_ = texture_->GetFormat();
}

ManagedTexture::~ManagedTexture()
{
    // Only the list is updated here; Unload removes the bucket entry before it deletes. owner_ is
    // null once the manager is gone.
    if (owner_)
        owner_->Unlink(this);
}

void* ManagedTexture::GetSystemHandle()
{
    // Fetching the handle for drawing is what counts as use, so it moves the texture to the newest
    // end.
    Touch();
    return texture_->GetSystemHandle();
}

void ManagedTexture::Release()
{
    // Reaching zero does not unload; the texture stays cached until Drain or Cleanup takes it.
    if (--references_ < 0)
        PanicError(__FILE__, __LINE__, "Attempt to release not referenced texture");
}

void ManagedTexture::Touch()
{
    // Nothing to move when the texture is already newest or no longer owned.
    if (!owner_ || owner_->first_ == this)
        return;
    owner_->Unlink(this);
    owner_->Link(this);
}

void ManagedTexturePtr::Reset()
{
    if (texture_)
        texture_->Release();
    texture_ = nullptr;
}

TexturePreloadingThread::~TexturePreloadingThread()
{
    if (IsAlive())
        Delete();
}

void TexturePreloadingThread::Request(const std::string& path)
{
    // done_ is cleared last, with release order, so the thread sees the new path and the empty
    // result before it loads. Update requests only once IsDone is true.
    requestedPath_ = path;
    result_.reset();
    done_.store(false, std::memory_order_release);
}

int TexturePreloadingThread::Run()
{
    // Polls between sleeps until told to stop, loading once for each request.
    while (!TestDestroy()) {
        if (!done_.load(std::memory_order_acquire)) {
            Load();
            done_.store(true, std::memory_order_release);
        }
        Sleep(1);
    }
    result_.reset();
    requestedPath_.clear();
    done_.store(true, std::memory_order_release);
    return 0;
}

void TexturePreloadingThread::Load()
{
    std::string found;
    if (FindTextureFile(requestedPath_, found)) {
        result_ = std::make_unique<MemoryTexture>();
        result_->LoadFromFile(found);
    } else {
        result_.reset();
        // An empty path is how TakePreloadedImage learns that no file was found.
        requestedPath_.clear();
    }
}

TextureManager::TextureManager() { thread_.Start(0, false, 0); }

TextureManager::~TextureManager()
{
    // The thread is stopped first so that no load runs while textures are unloaded.
    thread_.Delete();
    Cleanup();
    // Textures still referenced stay allocated; they no longer belong to a list.
    for (ManagedTexture* texture = first_; texture; texture = texture->next_)
        texture->owner_ = nullptr;
}

TextureManager& TextureManager::GetInstance() { return *SubSystemSingleton<TextureManager>::Instance(); }

int TextureManager::BucketOf(const std::string& name)
{
    std::uint32_t hash = 5381;
    for (char c : name) {
        if (c == '\0')
            break;
        // Starts at 5381 and takes hash times 33 plus each char read as signed, stopping at an
        // embedded zero. Example: "a" gives 5381*33+97 = 177670 before masking; the mask covers
        // every bucket only if BUCKET_COUNT is a power of two.
        hash = hash * 33 + std::uint32_t(std::int32_t(static_cast<signed char>(c)));
    }
    return int(hash & (BUCKET_COUNT - 1));
}

ManagedTexture* TextureManager::Find(const std::string& name) const
{
    for (ManagedTexture* texture : buckets_[BucketOf(name)]) {
        if (texture->name_ == name)
            return texture;
    }
    return nullptr;
}

void TextureManager::Link(ManagedTexture* texture)
{
    // A sole member has no neighbours but is first_, hence the first test.
    if (texture == first_ || texture->previous_ || texture->next_)
        PanicError("IntrusiveList", 39, "Item already present in the list");
    texture->next_ = first_;
    if (first_)
        first_->previous_ = texture;
    first_ = texture;
    if (!last_)
        last_ = texture;
}

void TextureManager::Unlink(ManagedTexture* texture)
{
    (texture->previous_ ? texture->previous_->next_ : first_) = texture->next_;
    (texture->next_ ? texture->next_->previous_ : last_) = texture->previous_;
    // Cleared links let Link accept the texture again, which Touch relies on.
    texture->previous_ = texture->next_ = nullptr;
}

ManagedTexture* TextureManager::Add(const std::string& name, std::unique_ptr<Texture> texture, int references)
{
    auto* managed = new ManagedTexture(name, std::move(texture), this);
    Link(managed);
    auto& bucket = buckets_[BucketOf(name)];
    // A name already in the bucket keeps its first entry there; callers look the name up before
    // they add.
    if (!Find(name))
        bucket.push_back(managed);
    managed->references_ = references;
    ++textureCount_;
    return managed;
}

void TextureManager::Unload(ManagedTexture* texture)
{
    // The bucket entry goes first; delete then runs ~ManagedTexture, which unlinks the texture
    // from the list.
    if (texture->references_ != 0)
        PanicError(__FILE__, __LINE__, "Attempt to unload a referenced texture");
    auto& bucket = buckets_[BucketOf(texture->name_)];
    const auto found = std::find(bucket.begin(), bucket.end(), texture);
    if (found == bucket.end())
        PanicError(__FILE__, __LINE__, "Object not found");
    bucket.erase(found);
    delete texture;
    --textureCount_;
}

void TextureManager::CheckMemory(int percent)
{
    // Example: with a 100 MB limit, draining starts once usage passes 85 MB.
    if (double(CalcMemoryUsage()) > double(memoryLimitBytes_) * 0.85)
        Drain(percent);
}

ManagedTexture* TextureManager::GetTexture(const std::string& name)
{
    if (name.empty()) {
        ManagedTexture* stub = GetStubTexture();
        stub->AddRef();
        return stub;
    }
    // A cache hit takes a reference but does not move the texture in the list.
    if (ManagedTexture* cached = Find(name)) {
        cached->AddRef();
        return cached;
    }
    std::unique_ptr<Texture> texture;
    if (IsRenderTargetName(name)) {
        // Memory is checked before a new target exists, and for files after loading but before
        // Add, so a new texture is never drained by its own check.
        CheckMemory(RENDER_TARGET_CHECK_PERCENT);
        if (!g_renderTargetMaker)
            PanicError(__FILE__, __LINE__, "Zobrel::TextureManager: no maker of render targets is installed");
        const int size = RenderTargetSize(name[1]);
        texture = g_renderTargetMaker(size, size);
    } else {
        // Textures are loaded while updating, never while drawing.
        if (IsFrameOpen())
            PanicErrorString(__FILE__, __LINE__,
                "Zobrel::TextureManager: texture \"" + name + "\" cannot be loaded while a frame is drawn");
        std::string path;
        // Every name without a file shares the stub; each caller still holds a reference to
        // release.
        if (!FindTextureFile(name, path)) {
            ManagedTexture* stub = GetStubTexture();
            stub->AddRef();
            return stub;
        }
        std::unique_ptr<PlainTexture> plain = MakePlainTexture();
        plain->LoadFromFile(path);
        texture = std::move(plain);
        CheckMemory(FILE_CHECK_PERCENT);
        // While collecting, each file name is recorded once, in the order of first load, for
        // SavePreloadingListToFile.
        if (collecting_ && std::find(preloadingList_.begin(), preloadingList_.end(), name) == preloadingList_.end())
            preloadingList_.push_back(name);
    }
    return Add(name, std::move(texture), 1);
}

ManagedTexture* TextureManager::GetStubTexture()
{
    if (!stub_) {
        std::unique_ptr<PlainTexture> plain = MakePlainTexture();
        plain->Upload(*MakeStubImage(), 0);
        // The manager keeps this reference itself, so the stub cannot be drained until Cleanup
        // releases it.
        stub_ = Add("<stub>", std::move(plain), 1);
    }
    return stub_;
}

bool TextureManager::Drain(int percent)
{
    int n = 0;
    for (ManagedTexture* texture = first_; texture; texture = texture->next_)
        ++n;
    // Example: 10 textures at 30 percent allow 3 unloads, and 2 textures give 0, which is raised
    // to 1. Referenced textures are counted but skipped.
    int left = std::max(n * percent / 100, 1);
    bool unloaded = false;
    for (ManagedTexture* texture = last_; texture && left > 0;) {
        // Taken before Unload, which deletes texture.
        ManagedTexture* newer = texture->previous_;
        if (texture->references_ == 0) {
            Unload(texture);
            unloaded = true;
            --left;
        }
        texture = newer;
    }
    return unloaded;
}

void TextureManager::Cleanup()
{
    if (stub_) {
        stub_->Release();
        stub_ = nullptr;
    }
    // At 100 percent the allowance equals the count, so every unreferenced texture goes.
    Drain(100);
    if (textureCount_ > 0 && first_)
        DebugPrintString(Sprintf(
            "TextureManager::Cleanup() failed - some of textures are still referenced. E.g.: %s", first_->name_.c_str()));
}

unsigned TextureManager::CalcMemoryUsage() const
{
    unsigned total = 0;
    for (ManagedTexture* texture = first_; texture; texture = texture->next_)
        total += unsigned(texture->GetMemorySize());
    return total;
}

void TextureManager::StopPreloading()
{
    preloadingActive_ = false;
    // A negative delay stops Update's countdown.
    startDelay_ = -1;
}

float TextureManager::GetPreloadingPercent() const
{
    if (preloadingList_.empty())
        return 100.0f;
    // Example: position 5 of 20 names gives 25.
    return float(listPosition_) * 100.0f / float(preloadingList_.size());
}

void TextureManager::SavePreloadingListToFile(const std::string& path)
{
    std::string text;
    std::string found;
    for (const std::string& name : preloadingList_) {
        // Only names that still resolve to a file are saved, one per line.
        if (FindTextureFile(name, found))
            text += name + "\n";
    }
    auto* folder = dynamic_cast<PlainBundle*>(BundleSystem::GetInstance()->GetBundleForWriting());
    std::string full;
    // A plain folder bundle takes the replace-by-rename path.
    if (folder && folder->BuildFullPath(path, full))
        return ReplaceDiskFile(full, text, path);
    // A packed bundle has no rename: its entry is rewritten in place.
    FileStream stream(path, OPEN_WRITE | OPEN_CREATE_ALWAYS);
    stream.WriteString(text);
}

bool TextureManager::LoadPreloadingListFromFile(const std::string& path)
{
    // Both are cleared before the existence test, so a missing list leaves nothing to preload.
    preloadingList_.clear();
    missingFiles_.clear();
    if (!BundleSystem::GetInstance()->PathExists(path, FIND_FILE))
        return false;
    FileStream stream(path, OPEN_READ);
    std::string text(size_t(std::max(stream.GetSize(), 0)), '\0');
    // A negative size or read count leaves an empty text.
    text.resize(size_t(std::max(stream.Read(text.data(), int(text.size()), true), 0)));
    preloadingList_ = SplitString(text, '\n');
    return true;
}

void TextureManager::Update(int elapsed)
{
    if (startDelay_ >= 0) {
        startDelay_ -= elapsed;
        // Example: a delay of 100 with 30 at each update gives 70, 40 and then 10, and on that
        // third update preloading starts from the top.
        if (startDelay_ < elapsed) {
            listPosition_ = 0;
            preloadingActive_ = true;
        }
    }
    // One entry per poll: nothing happens while the thread is still loading or the list is
    // finished.
    if (!preloadingActive_ || listPosition_ >= int(preloadingList_.size()) || !thread_.IsDone())
        return;
    TakePreloadedImage();
    RequestNextPreload();
}

void TextureManager::TakePreloadedImage()
{
    const std::string path = thread_.GetRequestedPath();
    if (path.empty()) {
        // The thread found no file for the last request: that entry is
        // passed over, so preloading still reaches its end.
        if (!pendingRequest_.empty())
            missingFiles_.insert(pendingRequest_);
    } else if (!Find(path) && thread_.GetResult()) {
        // Names already loaded are left alone; new images are added with no references, so Drain
        // may drop them.
        CheckMemory(PRELOAD_CHECK_PERCENT);
        std::unique_ptr<PlainTexture> plain = MakePlainTexture();
        plain->Upload(*thread_.GetResult(), UploadFlagsOf(path));
        Add(path, std::move(plain), 0);
    }
    pendingRequest_.clear();
}

void TextureManager::RequestNextPreload()
{
    // listPosition_ stays on the entry just requested; next time it is skipped as found or
    // missing, so the position moves only past finished entries.
    for (; listPosition_ < int(preloadingList_.size()); ++listPosition_) {
        const std::string& name = preloadingList_[size_t(listPosition_)];
        // A blank line names no file; requested, it would never be
        // answered nor marked missing, and preloading would never end.
        if (name.empty() || Find(name) || missingFiles_.count(name))
            continue;
        pendingRequest_ = name;
        thread_.Request(name);
        return;
    }
}

} // namespace Zobrel
