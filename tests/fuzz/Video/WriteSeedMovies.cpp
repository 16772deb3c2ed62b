// Writes the seed movies of TheoraVideoFuzzer into the folder given.
#include "tests/Common/Video/TestMovie.h"

#include <fstream>
#include <string>
#include <vector>

using namespace Zobrel::Testing;

namespace {

// Each movie has four flat frames whose first value runs 30, 80, 130, 180 by index (index 3 gives
// 30 + 150 = 180, within unsigned char) and whose other two values stay 90 and 170.
void Write(const std::string& folder, const std::string& name, const TestMovieOptions& options) {
    std::vector<TestFrame> frames;
    for (int index = 0; index < 4; ++index) {
        frames.push_back(MakeFlatFrame(options, static_cast<unsigned char>(30 + 50 * index), 90, 170));
    }
    // The folder must already exist; if the open fails, the write into the failed stream stores
    // nothing and no error is reported.
    std::ofstream(folder + "/" + name, std::ios::binary) << EncodeTestMovie(options, frames);
}

} // namespace

int main(int argc, char** argv) {
    // Without an argument, the movies go to "corpus" under the working directory.
    const std::string folder = argc > 1 ? argv[1] : "corpus";
    TestMovieOptions plain;
    Write(folder, "plain.ogv", plain);
    // Each variant starts from the plain options and changes only the settings named after it.
    TestMovieOptions shared = plain;
    shared.dataInHeaderPage = true;
    Write(folder, "header-page.ogv", shared);
    TestMovieOptions twoStreams = plain;
    twoStreams.secondStream = true;
    Write(folder, "two-streams.ogv", twoStreams);
    TestMovieOptions full = plain;
    full.format = TH_PF_444;
    Write(folder, "full-chroma.ogv", full);
    TestMovieOptions duplicates = plain;
    duplicates.duplicateAfter = 1;
    duplicates.duplicateCount = 2;
    Write(folder, "duplicates.ogv", duplicates);
    return 0;
}
