// Names as Windows takes and gives them: UTF-16, from and to the UTF-8 that
// the records keep.
#pragma once

#include <string>
#include <string_view>

namespace file_basics {

// False when `name` is no UTF-8 (its bytes cannot be a Windows name).
bool wide_name(std::string_view name, std::wstring& wide);
// A Windows name in UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_name(std::wstring_view wide);

}  // namespace file_basics
