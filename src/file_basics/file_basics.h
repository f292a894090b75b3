// General helpers for files, below both the console and the file pair:
// which file an open file is, a system error's text, its name under /proc
// (Linux), a path's parts, and what a file system's kind means for the
// program.
#pragma once

#include "file_basics/file_identity.h"
#include "file_basics/file_system_kinds.h"
#include "file_basics/path_parts.h"
#include "file_basics/self_fd_path.h"
#include "file_basics/system_error.h"
