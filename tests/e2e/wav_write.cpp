// wav_write FILE < changes: the recording of the speaker changes given as
// "MICROSECONDS DIVISOR" lines (divisor 0: silent), written as the program
// writes it.
#include <cstdint>
#include <fstream>
#include <iostream>

#include "pc_model/wav_recording.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wav_write FILE < changes\n";
        return 2;
    }
    pc_model::WavRecording recording;
    std::uint64_t time_us = 0;
    std::uint32_t divisor = 0;
    while (std::cin >> time_us >> divisor) pc_model::wav_record(recording, time_us, divisor);
    if (!std::cin.eof()) {
        std::cerr << "wav_write: a line is not MICROSECONDS DIVISOR\n";
        return 2;
    }
    const std::string file = pc_model::wav_file(recording);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return out.good() ? 0 : 1;
}
