/*
 * Turns ASCII a to z into capitals in place, 0x61 into 0x41 for example, counting the changes.
 */
#include "app/upcase.h"

namespace app {

std::uint64_t upcase_block(std::span<unsigned char> bytes) {
    std::uint64_t changed = 0;
    for (unsigned char& byte : bytes) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<unsigned char>(byte - 0x20);
            ++changed;
        }
    }
    return changed;
}

}  // namespace app
