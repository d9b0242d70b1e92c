// UTF-8 <-> UTF-16 for the Windows API, which takes wide strings.
// Private to drivers/win32.
#pragma once

#include <string>
#include <string_view>

namespace bgz::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring widen(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace bgz::win32
