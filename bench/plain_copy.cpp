// The floor one thread can reach: a plain read/write loop in blocks of the
// program's size, no conversion, nothing else.
//
//   plain_copy [--reserve] INPUT OUTPUT
//
// OUTPUT is created or emptied. --reserve first reserves the input's length
// in an empty regular output (size unchanged), as the program may, so that
// the reservation's own cost on a file system can be measured apart.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t block_size = 256 * 1024;
alignas(64) unsigned char block[block_size];

int fail(const char* what) {
    std::fprintf(stderr, "plain_copy: %s: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool reserve = false;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--reserve") == 0) {
        reserve = true;
        first = 2;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: plain_copy [--reserve] INPUT OUTPUT\n");
        return 2;
    }
    const int in = ::open(argv[first], O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(argv[first]);
    const int out = ::open(argv[first + 1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) return fail(argv[first + 1]);
    if (reserve) {
        struct stat input {};
        struct stat output {};
        if (::fstat(in, &input) == 0 && ::fstat(out, &output) == 0 && S_ISREG(output.st_mode) && input.st_size > 0)
            static_cast<void>(::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, input.st_size));
    }
    for (;;) {
        const ssize_t got = ::read(in, block, block_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail("read");
        }
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, block + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return fail("write");
            }
            done += put;
        }
    }
    if (::close(out) != 0) return fail("close");
    return 0;
}
