/*
 * Implements the engine's script utilities: saving and loading objects as text archives through a
 * memory stream and the profile store, reading and writing files through the bundle and file
 * systems, measuring text, looking up localized texts, a shared particle total, and a list of
 * class names. Saves to a folder bundle or the working folder go through the file system's replace
 * step, and each failed outcome becomes a fatal panic naming the file. Reading application data
 * catches a panic from the archive and returns null with the reason logged.
 */
#include "Common/App/ScriptUtilities.h"

#include "Common/App/ScriptObjects.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/PanicRecovery.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ClassInfo.h"
#include "Common/Objects/ClassRegistry.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Objects/Object.h"
#include "Common/Render/Font.h"
#include "Common/Render/FontSystem.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileStream.h"
#include "Common/Storage/FileSystem.h"
#include "Common/Storage/Localization.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/PlainBundle.h"
#include "Common/Storage/ProfileSystem.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Zobrel {

namespace {

    std::atomic<int> TotalParticles { 0 };

    // Marked noreturn, so the switch cases that call it never fall through into the next case.
    [[noreturn]] void SaveFailed(const char* reason, const std::string& path)
    {
        PanicErrorString(__FILE__, __LINE__,
            Sprintf("%s (\"%s\"). %s", reason, path.c_str(), FileSystem::GetInstance()->GetErrorText().c_str()));
    }

    // Through the file system's replace step: a cut-short save leaves the old
    // file whole.
    void ReplaceFolderFile(PlainBundle& folder, const std::string& path, const std::string& text)
    {
        std::string full;
        // A path the folder cannot resolve fails with the same message as a file that could not be
        // created.
        if (!folder.BuildFullPath(path, full))
            SaveFailed("Failed to create file stream", path);
        switch (FileSystem::GetInstance()->ReplaceFile(full, { text })) {
        case REPLACE_NOT_CREATED:
            SaveFailed("Failed to create file stream", path);
        case REPLACE_NOT_WRITTEN:
            SaveFailed("Failed to flush FileStream buffer", path);
        case REPLACE_DONE:
            return;
        }
    }

} // namespace

bool DoesPathExist(const std::string& path)
{
    return BundleSystem::GetInstance()->PathExists(path, FIND_FILE_DIRECTORY);
}

std::string DumpObject(const Object* object)
{
    MemoryStream stream;
    {
        // The archive's scope closes before the stream's contents are read, so the whole archive
        // is in the string.
        OTextArchive archive(stream, 0);
        object->Write(archive);
    }
    return stream.GetContentsAsString();
}

int SaveApplicationData(const Object* object)
{
    MemoryStream stream;
    {
        // As in DumpObject, the archive ends before the stream is handed to the profile store.
        OTextArchive archive(stream, 1);
        object->Write(archive);
    }
    return ProfileSystem::GetInstance()->Save(stream);
}

Object* ReadApplicationData()
{
    ProfileSystem* profiles = ProfileSystem::GetInstance();
    const auto notRead = [profiles](const std::string& reason) -> Object* {
        DebugPrintString(
            Sprintf("Application data \"%s\" not read: %s\n", profiles->GetProfilePath().c_str(), reason.c_str()));
        return nullptr;
    };
    MemoryStream stream;
    // A profile that is missing reads as none in silence; a damaged one, or
    // one that an earlier release wrote, reads as none with the reason named,
    // and the game can still start and save anew.
    int status = profiles->CheckData();
    if (status == PROFILE_OK)
        status = profiles->Load(stream);
    if (status == PROFILE_NODATA)
        return nullptr;
    // The store's own reason when it gives one, else the bare status, for example "profile error
    // 3".
    if (status != PROFILE_OK)
        return notRead(
            profiles->GetLastReason().empty() ? Sprintf("profile error %d", status) : profiles->GetLastReason());
    // Load leaves the position after the data it wrote; without rewinding, the archive would start
    // reading at the end.
    stream.Seek(0, 0);
    try {
        // While recovery lives, a panic raised by the archive or the object reader arrives below
        // as RecoveredPanic, so bad data yields null instead of ending the program.
        PanicRecovery recovery;
        ITextArchive archive(stream, "application data");
        return ReadObjectFromArchive(archive);
    } catch (const RecoveredPanic& failure) {
        return notRead(failure.what());
    }
}

Vector2 CalcStringRenderSize(const std::string& fontName, const std::string& text, float scale)
{
    Vector2 size;
    FontSystem::GetInstance()->GetFont(fontName)->MeasureString(size, Utf8ToWide(text), scale);
    return size;
}

std::string Localize(const Localization* dictionary, bool hideLocalizedTexts, const std::string& text)
{
    if (!dictionary)
        return text;
    // "$Title" is looked up as "Title", while "Title" is looked up unchanged.
    const std::string key = !text.empty() && text[0] == '$' ? text.substr(1) : text;
    const std::string translation = dictionary->GetEntry(key);
    // An empty entry counts as missing, so the caller gets the original text back, "$" included.
    if (translation.empty())
        return text;
    return hideLocalizedTexts ? std::string() : translation;
}

void SaveStringToFile(const std::string& path, const std::string& text)
{
    // A null bundle or one that is not a folder falls through to a direct stream write at the path
    // as given, without the replace step.
    if (auto* folder = dynamic_cast<PlainBundle*>(BundleSystem::GetInstance()->GetBundleForWriting())) {
        ReplaceFolderFile(*folder, path, text);
        return;
    }
    FileStream stream(path, OPEN_WRITE | OPEN_CREATE_ALWAYS);
    stream.WriteString(text);
}

std::string LoadFileToString(const std::string& path)
{
    FileStream stream(path, OPEN_READ);
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0, 0);
    // A short read keeps only the bytes read, and a negative result leaves the string empty.
    const int read = stream.Read(text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(read > 0 ? read : 0));
    return text;
}

std::string ChooseDirectory(const std::string&, const std::string&) { return std::string(); }

int GetTotalParticles() { return TotalParticles.load(std::memory_order_relaxed); }

// Relaxed order is enough because the total is a count that guards no other data.
void AddToTotalParticles(int change) { TotalParticles.fetch_add(change, std::memory_order_relaxed); }

void CheckDestroyedLuaObjects(bool on) { SetDestroyedObjectCheck(on); }

void WriteClassList()
{
    std::vector<ClassInfo*> classes;
    ClassRegistry::GetInstance().GetClassList(classes);
    std::string text;
    for (const ClassInfo* info : classes)
        text += info->GetClassName() + "\n";
    // Drops only the final line end: "A\nB\n" becomes "A\nB", and an empty registry writes an
    // empty file.
    if (!text.empty())
        text.pop_back();
    FileSystem* disk = FileSystem::GetInstance();
    const std::string path = disk->GetCurrentDirectory() + "/classes.txt";
    switch (disk->ReplaceFile(path, { text })) {
    case REPLACE_NOT_CREATED:
        PanicError(__FILE__, __LINE__, "Failed to open \"classes.txt\" for writing");
    case REPLACE_NOT_WRITTEN:
        PanicError(__FILE__, __LINE__, "Failed to write \"classes.txt\"");
    case REPLACE_DONE:
        return;
    }
}

} // namespace Zobrel
