/*
 * Builds Windows paths into the source tree by converting the compiled-in UTF-8 source folder to
 * UTF-16, prefixing Z: and turning every '/' into '\'.
 */
#include "tests/support/FixturePath.h"

#include <windows.h>

#include <algorithm>

std::wstring SourcePath(const std::wstring& relative)
{
    // CMake gives the source folder to this file alone (tests/CMakeLists.txt).
    const std::string source = VUDADAR_SOURCE_DIR;
    // The first conversion only measures the wide length; the second fills a string of exactly
    // that size.
    std::wstring path(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, source.data(),
                                                                static_cast<int>(source.size()), nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, source.data(), static_cast<int>(source.size()), path.data(),
                          static_cast<int>(path.size()));
    // For example, a source folder /src and L"res/QEhelp.txt" give Z:\src\res\QEhelp.txt.
    path = L"Z:" + path + L"/" + relative;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring FixturePath(const std::wstring& underTests)
{
    return SourcePath(L"tests/" + underTests);
}
