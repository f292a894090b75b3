// How a wait of the console ended: shared by the console's face and its
// parts.
#pragma once

namespace console {

// timeout: only from the console's own timed waits, never from wait_readable.
enum class WaitResult { ready, timeout, interrupted };

}  // namespace console
