// The pieces of drivers/win32/process.cpp that its tests use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bgz::win32 {

// Quotes one argument so that CommandLineToArgvW and the C runtime read it
// back unchanged.
std::wstring quote_argument(const std::wstring& arg);

// Runs program with args, standard input and error on the null device, no
// console window, in a job that ends it with the game. Waits at most
// timeout_s seconds and reads at most max_bytes of output, then ends it.
// Those first max_bytes, or all its output when it exited with status 0
// within the time; otherwise nothing.
std::optional<std::string> run_to_memory(const std::wstring& program, const std::vector<std::wstring>& args,
                                         int timeout_s, size_t max_bytes);

}  // namespace bgz::win32
