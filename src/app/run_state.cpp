#include "run_record/run_state.h"

namespace run_record {

RunState run_state;

}  // namespace run_record
