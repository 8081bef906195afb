#pragma once
// Benchmarks that time a whole process: run a program to its end, or this benchmark binary again
// with one of its own one-shot options.

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cantrevo::bench {

// The path of this benchmark binary, set by its main for runs of itself.
inline std::string& selfPath() {
    static std::string path;
    return path;
}

// Runs a program to its end; false when it cannot be started or fails.
inline bool runToEnd(std::vector<std::string> words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace cantrevo::bench
