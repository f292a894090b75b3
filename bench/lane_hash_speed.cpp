// Speed of the seal's digest: the time to hash KiB bytes from the cache,
// as the check at start does with the program's code and text.
//
//   build/test/bench/lane_hash_speed [KiB]   (default 64; built with the tests)
//
// Hashes the same bytes over and over for about a second, in rounds of a
// tenth of that, and prints the median round's time per digest in
// microseconds and its speed in MB/s (10^6 bytes a second).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "seal/lane_hash.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char* argv[]) {
    const std::size_t kibibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    if (kibibytes == 0) {
        std::fprintf(stderr, "usage: lane_hash_speed [KiB], at least 1\n");
        return 2;
    }
    std::vector<unsigned char> bytes(kibibytes << 10);
    std::uint32_t state = 15;
    for (unsigned char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    // Enough digests a round for a tenth of a second, found from a first try.
    std::size_t per_round = 1;
    unsigned char sink = 0;
    const auto hash_all = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            seal::lane_hash::Context context;
            seal::lane_hash::init(context);
            seal::lane_hash::update(context, bytes);
            sink = static_cast<unsigned char>(sink ^ seal::lane_hash::finish(context)[0]);
        }
    };
    for (;;) {
        const auto start = Clock::now();
        hash_all(per_round);
        if (seconds_since(start) > 0.01) break;
        per_round *= 2;
    }
    per_round *= 10;
    std::vector<double> rounds;
    for (int round = 0; round < 11; ++round) {
        const auto start = Clock::now();
        hash_all(per_round);
        rounds.push_back(seconds_since(start) / static_cast<double>(per_round));
    }
    std::sort(rounds.begin(), rounds.end());
    const double each = rounds[rounds.size() / 2];
    std::printf("%zu KiB: %.2f us a digest, %.0f MB/s (median of %zu rounds; %u)\n", kibibytes, each * 1e6,
                static_cast<double>(bytes.size()) / each / 1e6, rounds.size(), unsigned{sink});
    return 0;
}
