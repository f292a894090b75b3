#include "app/run_state.h"

namespace app {

RunState run_state;

}  // namespace app
