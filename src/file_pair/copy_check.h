// The end of the output: a copy that a deletion rests on is synced with
// its directory and read back beside the input read again.
#pragma once

#include <string>

#include "file_pair/file_pair.h"

namespace file_pair {

// With -K: the output's directory held for the sync, and where the first
// byte written lands noted, for the reading back.
void prepare_for_deletion(OutputFile& output, const std::string& name);
// The output's end, after the pass. When neither file failed, a regular
// output that is not the caller's must have the size of what was written.
// With `for_deletion`, after a pass that read the whole input, a regular
// output is then synced, and its directory, and read back over exactly the
// range the run wrote beside the regular input read again: only a copy
// that is the input converted, byte for byte, is `verified` (hooks.convert
// converts). A difference where the copy shows another writer is a change
// of the copy, a failure; any other is the input's (`input_differs`). Then
// the reservation is given back and the output closed; its lock stays
// until close_stream.
void finish_output(OutputFile& output, const InputFile& input, bool read_to_end, bool for_deletion);
}  // namespace file_pair
