// The check of the running executable against the seal that the build
// wrote into it.
#pragma once

#include <string_view>

namespace seal {

// True when the file at `path` carries this program's seal and the seal
// matches the file's bytes.
bool verify_seal(std::string_view path);

}  // namespace seal
