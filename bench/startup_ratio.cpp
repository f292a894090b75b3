// The start-up of one program against another's, spawned and waited for in
// turn, interleaved (the first of each round alternates), with no shell
// or timer process in front of either run:
//
//   startup_ratio ROUNDS [-r FILE] -- [-o OUTPUT] [-e NAME=VALUE]... A...
//                                  -- [-o OUTPUT] [-e NAME=VALUE]... B...
//
// Each run's standard input is /dev/null and its standard output OUTPUT
// (created or emptied inside the time, as a shell's redirection is), or
// /dev/null; -e sets a variable of its environment. -r FILE removes FILE after every run, outside the time, so
// that each run makes a new one. Pin it with taskset -c N: both sides then
// run on that one core. Prints each side's median and quartiles in ms and
// the ratio of the medians with the quartiles of the rounds' own ratios.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Side {
    const char* output = "/dev/null";
    std::vector<char*> argv;
    std::vector<char*> env;  // the caller's, with the side's own settings in front
};

double run_once(const Side& side) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, side.output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    timespec start{}, end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, side.argv[0], &actions, nullptr, side.argv.data(), side.env.data());
    if (failed != 0) {
        std::fprintf(stderr, "startup_ratio: %s: %s\n", side.argv[0], std::strerror(failed));
        std::exit(1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_ratio: %s did not end with status 0\n", side.argv[0]);
        std::exit(1);
    }
    return static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
           static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6;
}

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(position);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (position - static_cast<double>(low));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: startup_ratio ROUNDS [-r FILE] -- [-o OUTPUT] [-e NAME=VALUE]... A... -- ... B...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const char* removed = nullptr;
    int i = 2;
    if (std::string_view(argv[i]) == "-r" && i + 1 < argc) {
        removed = argv[i + 1];
        i += 2;
    }
    Side sides[2];
    for (Side& side : sides) {
        if (i >= argc || std::string_view(argv[i]) != "--") {
            std::fprintf(stderr, "startup_ratio: expected -- before each command\n");
            return 2;
        }
        ++i;
        for (;;) {
            if (i + 1 < argc && std::string_view(argv[i]) == "-o") {
                side.output = argv[i + 1];
            } else if (i + 1 < argc && std::string_view(argv[i]) == "-e") {
                side.env.push_back(argv[i + 1]);
            } else {
                break;
            }
            i += 2;
        }
        for (char** variable = environ; *variable != nullptr; ++variable) side.env.push_back(*variable);
        side.env.push_back(nullptr);
        while (i < argc && std::string_view(argv[i]) != "--") side.argv.push_back(argv[i++]);
        if (side.argv.empty()) return 2;
        side.argv.push_back(nullptr);
    }
    std::vector<double> times[2], ratios;
    for (int round = 0; round < rounds; ++round) {
        double taken[2] = {};
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            taken[which] = run_once(sides[which]);
            if (removed != nullptr) ::unlink(removed);
        }
        times[0].push_back(taken[0]);
        times[1].push_back(taken[1]);
        ratios.push_back(taken[0] / taken[1]);
    }
    for (int k = 0; k < 2; ++k) {
        std::printf("%s: median %.3f ms [quartiles %.3f, %.3f]\n", k == 0 ? "A" : "B", quantile(times[k], 0.5),
                    quantile(times[k], 0.25), quantile(times[k], 0.75));
    }
    std::printf("A/B: %.3f (ratio of medians); the rounds' own ratios: median %.3f [quartiles %.3f, %.3f], %d rounds\n",
                quantile(times[0], 0.5) / quantile(times[1], 0.5), quantile(ratios, 0.5), quantile(ratios, 0.25),
                quantile(ratios, 0.75), rounds);
    return 0;
}
