// Another program that has a file mapped shared and writable, as an editor
// or a database may: it dirties the page at OFFSET at once, which is when
// the kernel moves the file's times, then waits until GATE.write exists
// and changes the byte at OFFSET through the mapping, which moves no time
// while the page is still dirty.
//
//   map_writer FILE OFFSET GATE
//
// Creates GATE.mapped once mapped and GATE.written once the byte changed;
// each wait is bounded (60 s). Status 0 when the byte was changed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void create(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

bool wait_for(const std::string& name) {
    struct stat info {};
    for (int waited = 0; waited < 6000; ++waited) {
        if (::stat(name.c_str(), &info) == 0) return true;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: map_writer FILE OFFSET GATE\n");
        return 2;
    }
    const std::string gate = argv[3];
    const off_t offset = std::strtoll(argv[2], nullptr, 10);
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || offset < 0 || offset >= info.st_size) {
        std::perror(argv[1]);
        return 1;
    }
    void* mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    volatile unsigned char* bytes = static_cast<unsigned char*>(mapped);
    // The same value written back: the page is dirty and writable from now on.
    bytes[offset] = bytes[offset];
    create(gate + ".mapped");
    if (!wait_for(gate + ".write")) return 1;
    bytes[offset] = static_cast<unsigned char>(bytes[offset] ^ 1);  // another byte, once upper-cased too
    create(gate + ".written");
    // Unmapped without msync: nothing the file's times would show.
    ::munmap(mapped, static_cast<std::size_t>(info.st_size));
    ::close(fd);
    return 0;
}
