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
// The order is the same on every system (copy_verdict.cpp); the steps are
// the system's (unix/ or win/copy_check.cpp), below.
void finish_output(OutputFile& output, const InputFile& input, bool read_to_end, bool for_deletion);

// The size and times of an open file; size -1 when they cannot be had.
FileStamp stamp_of(NativeFile file);
// True when a regular output holds exactly what was written to it (its
// size is `position`), else noted as changed; anything else passes.
bool holds_what_was_written(OutputFile& output);
// The output synced, and the folder that names it; false, noted where it
// failed, when the copy is not known to be on the disk.
bool sync_to_disk(OutputFile& output);
// The copy read back beside the input read again, and what that means
// (copy_verdict).
CopyCheck read_back(OutputFile& output, const InputFile& input);
}  // namespace file_pair
