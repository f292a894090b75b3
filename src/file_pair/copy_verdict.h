// The meaning of a copy read back beside its input, the same on every
// system; copy_verdict.cpp, which also holds the order of the output's end
// (copy_check.h's finish_output).
#pragma once

#include <cstdint>

#include "file_pair/copy_comparison.h"
#include "file_pair/file_pair.h"

namespace file_pair {

// What the comparison of the copy, read back beside its input, means for
// the deletion, with the copy's stamp and the input's size as they stand
// after it: a copy that moved since the pass and differs, or grew, was
// changed by another program (noted on the output, as a failed read of it
// is); a failed read of the input, or an input shorter, other or grown
// since it was converted, keeps the input.
CopyCheck copy_verdict(OutputFile& output, const InputFile& input, const ComparisonResult& found,
                       const FileStamp& copy_now, std::int64_t input_size_now);

}  // namespace file_pair
