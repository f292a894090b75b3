#include "seal/seal_format.h"

#include <algorithm>
#include <functional>

#include "seal/sha256.h"

namespace seal {

std::optional<std::size_t> find_record(std::span<const unsigned char> file,
                                       std::span<const unsigned char, marker_size> marker) {
    const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
    const auto first = std::search(file.begin(), file.end(), searcher);
    if (first == file.end()) return std::nullopt;
    const std::size_t offset = static_cast<std::size_t>(first - file.begin());
    if (file.size() - offset < sizeof(SealRecord)) return std::nullopt;
    // A second marker would make the seal's place ambiguous.
    if (std::search(first + 1, file.end(), searcher) != file.end()) return std::nullopt;
    return offset;
}

Digest file_digest(std::span<const unsigned char> file, std::size_t record_offset) {
    const std::size_t digest_offset = record_offset + marker_size;
    static constexpr unsigned char zeros[digest_size] = {};
    sha256::Context context;
    sha256::init(context);
    sha256::update(context, file.first(digest_offset));
    sha256::update(context, zeros);
    sha256::update(context, file.subspan(digest_offset + digest_size));
    return sha256::finish(context);
}

}  // namespace seal
