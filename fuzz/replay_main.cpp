// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target once over each input file, as the fuzzer replays its
// corpus, with any compiler: the inputs kept in fuzz/corpus/ (ones that broke
// a promise once, small cases worth keeping) are judged again in every test
// run. A broken promise aborts, as under the fuzzer.
//
//   velko_replay_<target> FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::printf("replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code error;
        if (!fs::is_directory(arg, error)) {
            files.push_back(arg);
            continue;
        }
        for (const fs::directory_entry& e : fs::directory_iterator(arg, error))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    if (files.empty()) {
        std::fprintf(stderr, "replay: no input files\n");
        return 2;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files)
        if (!Replay(f)) return 2;
    std::printf("replay: %zu inputs, every promise kept\n", files.size());
    return 0;
}
