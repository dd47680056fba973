// Where the tests find the files they open: the source tree as Wine
// programs see it (drive Z: is the Linux root). Win32 alone, no program
// code, so that the in-process suites and the walkthroughs share it.
#pragma once

#include <string>

// A file of the source tree, given relative to it with '/'
// (SourcePath(L"res/QEhelp.txt")), as a Windows path.
std::wstring SourcePath(const std::wstring& relative);
// A test file under tests/ (FixturePath(L"app/files/saved-test.bld"),
// FixturePath(L"walkthrough/fixtures/maple-house.bld")).
std::wstring FixturePath(const std::wstring& underTests);
