// Mounts the input as a packed bundle and requires its "Main" module, which
// may require others: damaged bundles and scripts must end in a script error
// or a fatal error, never in a crash. Precompiled chunks are not run (the
// script library does not verify their code), and scripts get a step and a
// memory budget so that a fuzzed endless loop is an error too.
#include "Common/App/LuaState.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/PackedBundle.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "tests/fuzz/Support/FuzzFatal.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zobrel;

namespace {

std::string BundlePath;
// Counted from when the budget is installed: blocks made before it are freed
// through it too, so the count may go below 0.
std::int64_t ScriptMemory = 0;
constexpr std::int64_t MEMORY_BUDGET = 64 << 20;

void* LimitedAllocate(void*, void* block, size_t oldSize, size_t size)
{
    const auto before = static_cast<std::int64_t>(block ? oldSize : 0);
    if (size == 0) {
        ScriptMemory -= before;
        std::free(block);
        return nullptr;
    }
    const auto after = static_cast<std::int64_t>(size);
    if (after > before && ScriptMemory + (after - before) > MEMORY_BUDGET)
        return nullptr;
    void* grown = std::realloc(block, size);
    if (grown)
        ScriptMemory += after - before;
    return grown;
}

void OutOfSteps(lua_State* L, lua_Debug*) { luaL_error(L, "step budget spent"); }

void StartOnce()
{
    if (!BundlePath.empty())
        return;
    BundlePath = "/tmp/vandril-fuzz-scripts-" + std::to_string(getpid()) + ".dat";
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
}

void WriteFile(const std::string& path, const std::uint8_t* data, size_t size)
{
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
}

bool HoldsPrecompiledChunk(BundleSystem& bundles)
{
    std::vector<std::string> files;
    bundles.GetDirectoryContents(files, "", FIND_FILE, true);
    for (const std::string& name : files) {
        FileHandle* file = bundles.OpenFile(name, OPEN_READ);
        char first = 0;
        if (file) {
            bundles.ReadFile(file, &first, 1);
            bundles.CloseFile(file);
        }
        if (first == LUA_SIGNATURE[0])
            return true;
    }
    return false;
}

void RequireMain()
{
    lua_State* L = CreateLuaState(false);
    ScriptMemory = 0;
    lua_setallocf(L, LimitedAllocate, nullptr);
    lua_sethook(L, OutOfSteps, LUA_MASKCOUNT, 200000);
    lua_getglobal(L, "require");
    lua_pushliteral(L, "Main");
    lua_pcall(L, 1, 0, 0);
    lua_close(L);
}

// -seeds=FOLDER writes a small valid bundle there and exits.
void WriteSeed(const std::string& folder)
{
    auto bundle = PackedBundle::Open(folder + "/seed.dat", OPEN_CREATE_ALWAYS);
    const std::pair<const char*, const char*> files[] = {
        { "Main.lua", "local lib = require 'lib.util'\nPrint(lib.Twice(21), GetScriptPath())\nmodule('m')\n" },
        { "lib.util.lua", "return { Twice = function(x) return x * 2 end, Folder = GetScriptDirectory() }\n" },
    };
    for (const auto& [name, code] : files) {
        FileHandle* file = bundle->OpenFile(name, OPEN_CREATE_ALWAYS);
        bundle->WriteFile(file, code, static_cast<int>(std::strlen(code)));
        bundle->CloseFile(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-seeds=", 7) == 0) {
            StartOnce();
            WriteSeed((*argv)[i] + 7);
            std::exit(0);
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    WriteFile(BundlePath, data, size);
    BundleSystem& bundles = *BundleSystem::GetInstance();
    try {
        if (!bundles.MountPackage(BundlePath, OPEN_READ))
            return 0;
        if (!HoldsPrecompiledChunk(bundles))
            RequireMain();
    } catch (const VandrilFuzz::FatalError&) {
    }
    bundles.UnmountAll();
    return 0;
}
