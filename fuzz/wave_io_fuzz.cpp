// libFuzzer target: any byte string as a WAVE file.
#include "wave_io_exercise.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One pair of files per fuzzing process, rewritten for every input.
struct ScratchFiles {
    ScratchFiles() {
        char pattern[] = "/tmp/cantrevo-fuzz-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder)
            std::abort();
        this->folder = folder;
        input = this->folder + "/input.wav";
        output = this->folder + "/output.wav";
    }
    ~ScratchFiles() {
        std::remove(input.c_str());
        std::remove(output.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, input, output;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFiles files;
    FILE* file = std::fopen(files.input.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    cantrevo::fuzzing::exerciseWaveFile(files.input, files.output);
    return 0;
}
