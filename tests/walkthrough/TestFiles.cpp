// The test files a walkthrough opens: the fixtures of the source tree,
// copied into the test's own folder, and File > Retrieve Existing Test.
#include <filesystem>

#include "tests/walkthrough/Walkthrough.h"

namespace walkthrough {

drive::Window OpenTestFile(drive::Program& program, const std::wstring& path)
{
    program.Menu({L"File", L"Retrieve Existing Test"});
    program.ChooseFile(path);
    std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    name = name.substr(0, name.find_last_of(L'.'));
    return program.WaitWindow(drive::Match::TitleContains(name + L" - "));
}

std::wstring CopyFixture(const std::wstring& underTests, const std::wstring& folder)
{
    const std::wstring copy = folder + L"\\" + underTests.substr(underTests.find_last_of(L'/') + 1);
    std::filesystem::copy_file(std::filesystem::path(FixturePath(underTests)), std::filesystem::path(copy),
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

std::wstring OpenFixtureCopy(drive::Program& program, const std::wstring& underTests, const std::wstring& folder)
{
    const std::wstring copy = CopyFixture(underTests, folder);
    OpenTestFile(program, copy);
    return copy;
}

}  // namespace walkthrough
