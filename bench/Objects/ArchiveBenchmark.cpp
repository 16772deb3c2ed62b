// Writes and reads back a scene-like archive of 10,001 objects (100 groups of
// 99 children under one root), every value type set, in both formats.
#include "Common/Objects/IBinaryArchive.h"
#include "Common/Objects/ITextArchive.h"
#include "Common/Objects/OBinaryArchive.h"
#include "Common/Objects/OTextArchive.h"
#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Objects/TestClasses.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Zobrel;
using namespace ObjectsTest;

namespace {

// Every field comes from the seed so objects differ; seed 3 gives ratio 0.75, mask 0x80000003,
// enabled false, letter 'D', label "Object number 3", tint 0xFF000003 and offset (4.5, -1.5).
void SetEveryValue(Widget& widget, int seed)
{
    widget.ratio = 0.25f * seed;
    widget.count = seed;
    widget.mask = 0x80000000u + seed;
    widget.enabled = seed % 2 == 0;
    widget.letter = static_cast<char16_t>(u'A' + seed % 26);
    widget.label = "Object number " + std::to_string(seed);
    widget.mode = Mode::Auto;
    widget.tint = Color(0xFF000000u | seed);
    widget.offset = Vector2(seed * 1.5f, -seed * 0.5f);
    widget.spread = RandomPair { 1.0f + seed, 0.125f };
    widget.ease = EaseParameters { 0.25f, 0.75f, 1.0f };
}

std::unique_ptr<Widget> MakeScene()
{
    // Test classes are registered here, before any object is built or read back.
    RegisterTestClasses();
    auto root = std::make_unique<Widget>();
    SetEveryValue(*root, 0);
    int seed = 1;
    // The root takes seed 0 and the gadgets and widgets take 1..10000 in creation order: 1 + 100 *
    // (1 + 99) = 10,001 objects.
    for (int group = 0; group < 100; ++group) {
        auto* gadget = new Gadget;
        SetEveryValue(*gadget, seed++);
        gadget->level = group;
        for (int child = 0; child < 99; ++child) {
            auto* widget = new Widget;
            SetEveryValue(*widget, seed++);
            gadget->children.Add(widget);
        }
        root->children.Add(gadget);
    }
    return root;
}

const Widget& Scene()
{
    // Built on the first call and kept for the rest of the run, so every write benchmark
    // serialises the same tree.
    static const std::unique_ptr<Widget> scene = MakeScene();
    return *scene;
}

std::string TextOf(const Object& object)
{
    MemoryStream stream;
    // Text is written with CR LF line ends.
    OTextArchive archive(stream, OTextArchive::CR_LF_LINE_ENDS);
    object.Write(archive);
    return stream.GetContentsAsString();
}

std::string BinaryOf(const Object& object)
{
    // The object is written into the archive's own buffer first; SaveToStream then copies the
    // finished archive into the stream.
    OBinaryArchive archive;
    object.Write(archive);
    MemoryStream stream;
    archive.SaveToStream(stream);
    return stream.GetContentsAsString();
}

void WriteText(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
        bytes += TextOf(Scene()).size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel("vs CopyText");
}

void WriteBinary(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
        bytes += BinaryOf(Scene()).size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel("vs CopyBinary");
}

// Copying an archive's bytes into fresh memory, the floor of writing or
// reading it, for comparison.
void Copy(benchmark::State& state, const std::string& archive)
{
    for (auto _ : state) {
        // A fresh copy per iteration; DoNotOptimize keeps the compiler from dropping it.
        std::string copy(archive);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(archive.size() * state.iterations()));
}

template <class Reader>
void Read(benchmark::State& state, const std::string& archive)
{
    // The stream is built once over the cached bytes; without the rewind below, every read after
    // the first would start at the end.
    MemoryStream stream(archive.data(), static_cast<int>(archive.size()), 0);
    for (auto _ : state) {
        stream.Seek(0, 0);
        Reader reader(stream, "scene");
        // The unique_ptr deletes each read tree within its iteration, so the cost of freeing it is
        // timed too.
        std::unique_ptr<Object> object(ReadObjectFromArchive(reader));
        benchmark::DoNotOptimize(object.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(archive.size() * state.iterations()));
}

const std::string& SceneText()
{
    // Encoded once, so the read and copy benchmarks of a format all use the same bytes.
    static const std::string text = TextOf(Scene());
    return text;
}

const std::string& SceneBinary()
{
    static const std::string binary = BinaryOf(Scene());
    return binary;
}

void ReadText(benchmark::State& state)
{
    Read<ITextArchive>(state, SceneText());
    state.SetLabel("vs CopyText");
}

void ReadBinary(benchmark::State& state)
{
    Read<IBinaryArchive>(state, SceneBinary());
    state.SetLabel("vs CopyBinary");
}

void CopyText(benchmark::State& state)
{
    Copy(state, SceneText());
}

void CopyBinary(benchmark::State& state)
{
    Copy(state, SceneBinary());
}

// Each read and write benchmark labels the copy benchmark of its format as its comparison.
BENCHMARK(WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyText)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyBinary)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
