#pragma once

#include "Common/Core/StdThreads/Thread.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/RenderTargetTexture.h"
#include "Common/Render/Texture.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Zobrel {

class TextureManager;

// A cached texture handed out by name, with a count of its users. It keeps
// its place in the manager's recently used list and moves to the front
// whenever it is bound for drawing.
class ManagedTexture final : public Texture {
public:
    ManagedTexture(const std::string& name, std::unique_ptr<Texture> texture, TextureManager* owner);
    ~ManagedTexture() override;

    int GetMemorySize() const override { return texture_->GetMemorySize(); }
    void* GetSystemHandle() override;
    Color GetPixel(int x, int y) const override { return texture_->GetPixel(x, y); }
    bool HasPixelAccess() const override { return texture_->HasPixelAccess(); }

    void AddRef() { ++references_; }
    // The texture stays cached when its last user lets go.
    void Release();
    void Touch();

    const std::string& GetName() const { return name_; }
    int GetReferenceCount() const { return references_; }
    Texture* GetWrappedTexture() const { return texture_.get(); }

private:
    friend class TextureManager;

    std::string name_;
    std::unique_ptr<Texture> texture_;
    TextureManager* owner_; // null once the manager is gone
    ManagedTexture* previous_ = nullptr;
    ManagedTexture* next_ = nullptr;
    int references_ = 0;
};

// Holds one reference on a managed texture.
class ManagedTexturePtr {
public:
    ManagedTexturePtr() = default;
    explicit ManagedTexturePtr(ManagedTexture* texture) : texture_(texture) {}
    ~ManagedTexturePtr() { Reset(); }
    ManagedTexturePtr(const ManagedTexturePtr&) = delete;
    ManagedTexturePtr& operator=(const ManagedTexturePtr&) = delete;

    void Reset();
    ManagedTexture* Get() const { return texture_; }
    ManagedTexture* operator->() const { return texture_; }

private:
    ManagedTexture* texture_ = nullptr;
};

// Loads images in the background into memory textures; the main thread turns
// them into device textures. The done flag hands the request and the result
// from one thread to the other: each side touches them only while the flag
// says it is its turn.
class TexturePreloadingThread final : public wxWidgets::Thread {
public:
    TexturePreloadingThread() = default;
    ~TexturePreloadingThread() override;

    int Run() override;
    // Main thread, only while IsDone().
    void Request(const std::string& path);
    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    const std::string& GetRequestedPath() const { return requestedPath_; }
    const MemoryTexture* GetResult() const { return result_.get(); }

private:
    void Load();

    std::atomic<bool> done_{true};
    std::string requestedPath_;
    std::unique_ptr<MemoryTexture> result_;
};

using RenderTargetTextureMaker = std::unique_ptr<RenderTargetTexture> (*)(int width, int height);
// Render targets are device objects made by the platform; returns the maker
// installed before.
RenderTargetTextureMaker SetRenderTargetTextureMaker(RenderTargetTextureMaker maker);

// The texture cache: every image, render target and font page is asked for
// by name here. Unreferenced textures stay cached until memory runs short;
// names without a file get the stand-by checkerboard.
class TextureManager {
public:
    static constexpr unsigned DEFAULT_MEMORY_LIMIT_BYTES = 268435456u;
    static constexpr int BUCKET_COUNT = 2048;

    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    static TextureManager& GetInstance();

    ManagedTexture* GetTexture(const std::string& name);
    ManagedTexture* GetStubTexture();
    bool Drain(int percent);
    void Cleanup();
    unsigned CalcMemoryUsage() const;

    unsigned GetMemoryLimit() const { return memoryLimitBytes_; }
    void SetMemoryLimit(unsigned bytes) { memoryLimitBytes_ = bytes; }
    int GetNumTextures() const { return textureCount_; }
    bool IsCollectingPreloadingTextures() const { return collecting_; }
    void SetCollectingPreloadingTextures(bool collecting) { collecting_ = collecting; }

    void StartPreloading(int delay) { startDelay_ = delay; }
    void StopPreloading();
    bool IsPreloadingStopped() const { return !preloadingActive_; }
    float GetPreloadingPercent() const;
    void SavePreloadingListToFile(const std::string& path);
    bool LoadPreloadingListFromFile(const std::string& path);
    const std::vector<std::string>& GetPreloadingList() const { return preloadingList_; }
    void Update(int elapsed);

    // The recently used order, most recent first.
    ManagedTexture* GetFirstTexture() const { return first_; }

private:
    friend class ManagedTexture;

    static int BucketOf(const std::string& name);
    ManagedTexture* Find(const std::string& name) const;
    ManagedTexture* Add(const std::string& name, std::unique_ptr<Texture> texture, int references);
    void Link(ManagedTexture* texture);
    void Unlink(ManagedTexture* texture);
    void Unload(ManagedTexture* texture);
    void CheckMemory(int percent);
    void TakePreloadedImage();
    void RequestNextPreload();

    bool collecting_ = false;
    std::vector<std::string> preloadingList_;
    int listPosition_ = 0;
    bool preloadingActive_ = false;
    int startDelay_ = -1;
    TexturePreloadingThread thread_;
    std::string pendingRequest_;
    std::unordered_set<std::string> missingFiles_;
    unsigned memoryLimitBytes_ = DEFAULT_MEMORY_LIMIT_BYTES;
    int textureCount_ = 0;
    ManagedTexture* first_ = nullptr;
    ManagedTexture* last_ = nullptr;
    std::array<std::vector<ManagedTexture*>, BUCKET_COUNT> buckets_;
    ManagedTexture* stub_ = nullptr;
};

} // namespace Zobrel
