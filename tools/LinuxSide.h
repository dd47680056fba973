// The Linux side of Wine, as the test tools reach it from a Windows program:
// a Windows path's Linux name, and the files a Linux program is handed its
// commands in and leaves its answer in (Wine starts a Linux program without
// a process to wait for, so its answer file is waited for instead).
#pragma once

#include <string>

namespace linuxside {

// The Linux path of a Windows path, as Wine maps it; empty outside Wine.
std::string UnixPathOf(const std::wstring& path);

// A word for sh, whatever it holds.
std::string ShellQuoted(const std::string& s);

// UTF-8 to UTF-16, for a command line made of Linux paths.
std::wstring Wide(const std::string& utf8);

// The whole file; empty when it cannot be read.
std::string ReadWhole(const std::wstring& path);

// Writes the file anew; false when it could not be written whole.
bool WriteWhole(const std::wstring& path, const std::string& bytes);

}  // namespace linuxside
