// Tone on, wait, tone off: the port state machine, and what it sounds like.
// On a Linux virtual console the kernel's tone ioctl plays it; elsewhere a
// terminal bell marks each beep; TARNOVAL_SPEAKER_WAV records it.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/console_state.h"
#include "file_basics/file_identity.h"
#include "file_basics/path_parts.h"
#include "console/monotonic_clock.h"
#include "console/unix/presenting.h"
#include "console/unix/signals.h"
#include "console/unix/speaker.h"
#include "console/unix/terminal.h"
#include "console/unix/wait.h"
#include "console/unix/write_all.h"
#include "pc_model/speaker_ports.h"
#include "pc_model/wav_recording.h"

namespace console {
using file_basics::FileIdentity, file_basics::identity_of;
namespace {

// Tones closer together than this make one beep, and one bell.
constexpr std::uint64_t beep_gap_us = std::uint64_t{30} * 1000;

struct Speaker {
    pc_model::SpeakerPorts ports;
    std::uint32_t sounding = 0;
    bool checked_console = false;
    int console_fd = -1;  // a virtual console that takes KIOCSOUND
    std::uint64_t silent_since_us = 0;
    bool ever_sounded = false;
    pc_model::WavRecording recording;
    FileIdentity kept_off[4];  // the run's named files and the files it opened
    int kept_off_count = 0;
    std::string kept_off_names[2];  // looked at again at the end: a file made since
    int kept_off_name_count = 0;
};
Speaker speaker;

int virtual_console() {
    if (!speaker.checked_console) {
        speaker.checked_console = true;
        for (const int fd : {static_cast<int>(console_state.taken.text_fd), 0}) {
            char type = 0;
            if (::isatty(fd) == 1 && ::ioctl(fd, KDGKBTYPE, &type) == 0) {
                speaker.console_fd = fd;
                break;
            }
        }
    }
    return speaker.console_fd;
}

void remember_kept_off(const FileIdentity& file) {
    if (speaker.kept_off_count < 4) speaker.kept_off[speaker.kept_off_count++] = file;
}

bool kept_off(const FileIdentity& file) {
    for (int k = 0; k < speaker.kept_off_count; ++k) {
        if (speaker.kept_off[k] == file) return true;
    }
    for (int k = 0; k < speaker.kept_off_name_count; ++k) {
        struct stat now {};
        if (::stat(speaker.kept_off_names[k].c_str(), &now) == 0 && identity_of(now) == file) {
            return true;
        }
    }
    return false;
}

// The same entry of the same folder as a name of the command line: a file
// made there now would take the name of the input -K deleted, or of an
// output that was never opened.
bool names_a_named_entry(const char* path) {
    const file_basics::PathParts wanted = file_basics::split_path(path);
    struct stat wanted_folder {};
    if (::stat(wanted.directory.c_str(), &wanted_folder) != 0) return false;
    for (int k = 0; k < speaker.kept_off_name_count; ++k) {
        const file_basics::PathParts named = file_basics::split_path(speaker.kept_off_names[k]);
        struct stat folder {};
        if (named.name == wanted.name && ::stat(named.directory.c_str(), &folder) == 0 &&
            identity_of(folder) == identity_of(wanted_folder)) {
            return true;
        }
    }
    return false;
}

// Where to record what the speaker plays, or none.
const char* recording_path() {
    const char* path = std::getenv("TARNOVAL_SPEAKER_WAV");
    return path != nullptr && *path != '\0' ? path : nullptr;
}

bool on_terminal(int fd) { return fd >= 0 && fd <= 2 && console_state.is_terminal[fd]; }

// Every terminal has a bell, whatever TERM says (dumb's entry lists it
// too): the one the program's text goes to, else standard error's. Never
// a pipe or a file, where the byte would only be a control.
void ring_bell() {
    ConsoleState& state = console_state;
    if (state.left) return;
    if (presenting()) {
        ++state.model.pending_bells;
        present_now();
        return;
    }
    for (const int fd : {static_cast<int>(state.taken.text_fd), state.error_fd}) {
        if (!on_terminal(fd)) continue;
        write_all(fd, "\a", 1);
        return;
    }
}

void sound_changed() {
    const std::uint32_t divisor = pc_model::sounding_divisor(speaker.ports);
    if (divisor == speaker.sounding) return;
    const std::uint64_t now = now_us();
    const bool starts = speaker.sounding == 0;
    speaker.sounding = divisor;
    if (recording_path() != nullptr) pc_model::wav_record(speaker.recording, now, divisor);
    const int fd = virtual_console();
    if (fd >= 0 && ::ioctl(fd, KIOCSOUND, static_cast<unsigned long>(divisor)) == 0) return;
    if (divisor == 0) {
        speaker.silent_since_us = now;
    } else if (starts && (!speaker.ever_sounded || now - speaker.silent_since_us > beep_gap_us)) {
        ring_bell();
    }
    if (divisor != 0) speaker.ever_sounded = true;
}

}  // namespace

void tone_on(unsigned hz) {
    present_now();
    pc_model::speaker_tone_on(speaker.ports, hz);
    sound_changed();
}

void tone_off() {
    pc_model::speaker_tone_off(speaker.ports);
    sound_changed();
}

void wait_ms(unsigned milliseconds) {
    present_now();
    // Every wait ends: one that runs out has waited its time, and the clock
    // only counts what a signal cut short (a clock that cannot be read
    // counts nothing, so the rest is waited again, never for ever).
    std::uint64_t left = static_cast<std::uint64_t>(milliseconds & 0xFFFF) * 1000u;
    std::uint64_t before = now_us();
    while (left > 0 && !break_requested()) {
        const timespec timeout{static_cast<time_t>(left / 1000000u), static_cast<long>((left % 1000000u) * 1000u)};
        if (wait_for(-1, &timeout) != WaitResult::interrupted || break_requested()) return;
        present_now();
        const std::uint64_t now = now_us();
        const std::uint64_t passed = now > before ? now - before : 0;
        left = passed < left ? left - passed : 0;
        before = now;
    }
}

// Without a recording there is nothing to keep off the run's files.
void keep_recording_off(int fd) {
    if (recording_path() == nullptr) return;
    FileIdentity file;
    if (identity_of(fd, file)) remember_kept_off(file);
}

void keep_recording_off_named(const char* path) {
    if (path == nullptr || *path == '\0' || speaker.kept_off_name_count == 2 || recording_path() == nullptr) return;
    speaker.kept_off_names[speaker.kept_off_name_count++] = path;
    // As it is now, too: by the end it may be gone (-K), its inode another file's.
    struct stat now {};
    if (::stat(path, &now) == 0) remember_kept_off(identity_of(now));
}

UnwrittenRecording finish_speaker() {
    if (speaker.sounding != 0) {
        pc_model::speaker_tone_off(speaker.ports);
        sound_changed();
    }
    const char* path = recording_path();
    // Nothing sounded: a file named there is neither made nor cut.
    if (path == nullptr || speaker.recording.changes.empty()) return {};
    if (names_a_named_entry(path)) return {path, 0};
    // A file made just now is none of the run's. One that exists is opened
    // without emptying, so that the run's own files can be told by their
    // identity first (a deleted input's inode number may already belong to
    // a new file, hence not for a new one); without waiting for the reader
    // of a FIFO.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool made_now = fd >= 0;
    if (!made_now && errno == EEXIST) fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {path, errno};
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && !made_now && kept_off(identity_of(opened))) {
        ::close(fd);
        return {path, 0};
    }
    const std::string file = pc_model::wav_file(speaker.recording);
    const bool written = (::ftruncate(fd, 0) == 0 || !S_ISREG(opened.st_mode)) &&
                         write_all(fd, file.data(), file.size());
    const int error = errno;
    if (::close(fd) != 0 && written && errno != EINTR) return {path, errno};
    if (!written) return {path, error};
    return {};
}

}  // namespace console
