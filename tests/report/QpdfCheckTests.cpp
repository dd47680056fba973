// The qpdf check the report and walkthrough tests rely on: many files at
// once, at long paths, each answered in its place.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/QpdfCheck.h"
#include "tests/support/TestSupport.h"

namespace {

// The smallest PDF qpdf finds nothing wrong with: one empty page, its
// cross-reference table at the offsets of its objects.
std::string SmallPdf()
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010u 00000 n \n", static_cast<unsigned>(offset));
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace

// Enough files at paths long enough that one command line naming them all
// would pass the 32,767 characters Windows allows: every file is checked,
// and the one damaged file is named in its own place, not its neighbours'.
TEST(QpdfCheck, ManyFilesAtLongPathsEachGetTheirOwnAnswer)
{
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    // A folder deep enough that each file's path is about 200 characters,
    // within the 260 a Windows path may have.
    std::wstring folder = std::wstring(temp) + L"qpdf-many-files";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\" + std::wstring(100, L'f');
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::string good = SmallPdf();
    const std::string damaged = good.substr(0, good.find("xref")) + "no cross-reference table here\n";
    constexpr size_t kFiles = 200;
    constexpr size_t kDamaged = 137;
    std::vector<std::wstring> files;
    size_t nCharacters = 0;
    for (size_t i = 0; i < kFiles; ++i) {
        files.push_back(folder + L"\\report-" + std::to_wstring(i) + L"-" + std::wstring(40, L'p') + L".pdf");
        ASSERT_LT(files.back().size(), static_cast<size_t>(MAX_PATH));
        ASSERT_TRUE(WriteBytes(files.back(), i == kDamaged ? damaged : good)) << i;
        nCharacters += files.back().size();
    }
    ASSERT_GT(nCharacters, 32767u);

    const std::vector<std::string> answers = QpdfProblems(files);
    ASSERT_EQ(answers.size(), kFiles);
    for (size_t i = 0; i < kFiles; ++i) {
        if (i == kDamaged)
            EXPECT_NE(answers[i].find("qpdf exit "), std::string::npos) << answers[i];
        else
            EXPECT_EQ(answers[i], "") << "file " << i;
    }
    for (const std::wstring& file : files)
        ::DeleteFileW(file.c_str());
    ::RemoveDirectoryW(folder.c_str());
}
