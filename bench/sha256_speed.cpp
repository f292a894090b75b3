// Speed of each SHA-256 kernel this processor supports, against sha256sum
// on the same bytes in the same run (from the page cache).
//
//   build/test/bench/sha256_speed [MiB]   (default 256; built with the tests)
//
// Runs every kernel and sha256sum in turn, seven rounds, and prints each
// one's median in MB/s (10^6 bytes a second) and its ratio to sha256sum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "seal/sha256.h"
#include "seal/sha256_kernels.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty; with
// seven samples the index is 7 / 2 = 3, the fourth smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    std::vector<unsigned char> bytes(mebibytes << 20);
    // The fixed seed gives the same bytes on every run of a given size.
    std::mt19937_64 random(15);
    // The size is a multiple of 2^20, so whole 8-byte words fill the buffer and leave no tail.
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t word = random();
        for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    char path[] = "/tmp/sha256-speed.XXXXXX";
    const int fd = ::mkstemp(path);
    // One write has to take the whole buffer; a short count ends the run just as an error does.
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror("sha256_speed: temporary file");
        return 1;
    }
    ::close(fd);
    const std::string command = std::string("sha256sum ") + path + " >/dev/null";

    std::vector<seal::sha256::Kernel> kernels;
    for (const auto& kernel : seal::sha256::kernels()) {
        if (kernel.supported) kernels.push_back(kernel);
    }
    // One list per kernel plus a last one for sha256sum, reached through back().
    std::vector<std::vector<double>> times(kernels.size() + 1);
    std::string first_digest;
    for (int round = 0; round < 7; ++round) {
        // Taking turns within a round spreads a drift in machine speed over all the contenders.
        for (std::size_t k = 0; k < kernels.size(); ++k) {
            const auto start = Clock::now();
            seal::sha256::Context context;
            seal::sha256::init_with(context, kernels[k].compress);
            seal::sha256::update(context, bytes);
            const auto digest = seal::sha256::finish(context);
            // The clock is read before the digest is copied and compared, so neither is timed.
            times[k].push_back(seconds_since(start));
            const std::string text(digest.begin(), digest.end());
            // The first digest of the run is the reference for all later ones; sha256sum's own
            // output is discarded, not compared.
            if (first_digest.empty()) first_digest = text;
            if (text != first_digest) {
                std::fprintf(stderr, "sha256_speed: %s gives another digest\n", kernels[k].name);
                return 1;
            }
        }
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "sha256_speed: sha256sum failed\n");
            return 1;
        }
        times.back().push_back(seconds_since(start));
    }
    ::unlink(path);

    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    const double tool = median(times.back());
    std::printf("%zu MiB, medians of 7 rounds\n", mebibytes);
    for (std::size_t k = 0; k < kernels.size(); ++k) {
        // Both times cover the same bytes, so the speed ratio is the inverse of the time ratio:
        // 0.2 s against sha256sum's 0.5 s prints 2.50x.
        const double t = median(times[k]);
        std::printf("  %-10s %8.0f MB/s  %.2fx sha256sum's speed\n", kernels[k].name, megabytes / t, tool / t);
    }
    std::printf("  %-10s %8.0f MB/s  (whole process, from the page cache)\n", "sha256sum", megabytes / tool);
    return 0;
}
