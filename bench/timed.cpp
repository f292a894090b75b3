// Wall-clock time of one run of a program started directly, with no shell
// in front of it (a shell's own start-up would hide the program's).
//
//   timed [-i INPUT] [-o OUTPUT] -- PROGRAM [ARGUMENT...]
//
// Standard input comes from INPUT and standard output goes to OUTPUT
// (created or emptied), both /dev/null when not given; the opening is part
// of the time, as it is for a shell's redirection. Prints the seconds from
// just before the start to the end of the run; exits 1 when the program did
// not end with status 0.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    const char* input = "/dev/null";
    const char* output = "/dev/null";
    int option = 0;
    while ((option = ::getopt(argc, argv, "+i:o:")) != -1) {
        if (option == 'i') input = optarg;
        else if (option == 'o') output = optarg;
        else return 2;
    }
    if (optind >= argc) {
        std::fprintf(stderr, "usage: timed [-i INPUT] [-o OUTPUT] -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    timespec start{}, end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[optind], &actions, nullptr, argv + optind, environ);
    if (failed != 0) {
        std::fprintf(stderr, "timed: %s: %s\n", argv[optind], std::strerror(failed));
        return 1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    std::printf("%.6f\n", static_cast<double>(end.tv_sec - start.tv_sec) +
                              static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "timed: %s did not end with status 0\n", argv[optind]);
        return 1;
    }
    return 0;
}
