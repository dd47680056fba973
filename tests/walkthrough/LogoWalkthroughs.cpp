// The technician's own pictures offered as the report logo through Options
// > Business Info > Load New Logo: sound ones of every kind become the
// logo, damaged ones (cut short, sizes beyond the file or beyond any logo,
// metafiles with broken records or an empty frame, garbage JPEG and TIFF)
// are refused with "could not be used" and the logo in use stays byte for
// byte; nothing of an attempt is left in the data folder. Then the test
// report with a run-length logo goes to a PDF file.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/support/DamagedPictures.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;

namespace {

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// The data folder's files whose names begin with "ReportLogo", with their bytes.
std::vector<std::pair<std::wstring, std::string>> LogoFiles()
{
    std::vector<std::pair<std::wstring, std::string>> files;
    std::set<std::wstring> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(walkthrough::DataFolder(), error)) {
        const std::wstring name = entry.path().filename().wstring();
        if (name.rfind(L"ReportLogo", 0) == 0)
            names.insert(name);
    }
    for (const std::wstring& name : names)
        files.emplace_back(name, ReadAll(walkthrough::DataFolder() + L"\\" + name));
    return files;
}

std::string Names(const std::vector<std::pair<std::wstring, std::string>>& files)
{
    std::string text;
    for (const auto& file : files)
        text += drive::Utf8(file.first) + " ";
    return text;
}

class LogoWalkthroughTest : public walkthrough::ProgramTest {
protected:
    void SetUp() override
    {
        m_folder = walkthrough::FreshFolder(walkthrough::TestFolderName());
        ProgramTest::SetUp();
        // Business Info belongs to an open test: a finished one, copied.
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/maple-house.bld", m_folder);
    }

    // Load New Logo with the picture; true when the program took it, false
    // when it said it could not be used (answered with OK).
    bool LoadNewLogo(const std::wstring& path)
    {
        m_program.Menu({L"Options", L"Business Info"});
        const Window dialog = m_program.WaitWindow(Match::Title(L"Business Info"));
        const bool bHadLogo = dialog.Child(IDC_BUS_DELETE_LOGO).IsEnabled();
        dialog.Click(IDC_BUS_LOAD_LOGO);
        if (bHadLogo)
            m_program.WaitMessage(L"A logo file is already loaded").Answer(L"Yes");
        m_program.ChooseFile(path);
        // Read through the dialog's own window procedure: it answers only
        // once the program is back in a message loop, the import done (the
        // Business Info dialog's, or a message box's over it).
        dialog.Text();
        bool bTaken = true;
        if (!(m_program.Top() == dialog)) {
            const drive::Message message = m_program.WaitMessage();
            EXPECT_NE(message.text.find(L"could not be used as the report logo"), std::wstring::npos)
                << drive::Utf8(message.text);
            EXPECT_NE(message.text.find(path), std::wstring::npos) << "the message names the picture";
            message.Answer(L"OK");
            bTaken = false;
        }
        EXPECT_TRUE(dialog.Child(IDC_BUS_DELETE_LOGO).IsEnabled()) << "a header logo is there";
        dialog.Click(IDCANCEL);
        dialog.WaitGone();
        return bTaken;
    }

    std::wstring m_folder;
};

TEST_F(LogoWalkthroughTest, EachSoundOrDamagedPictureIsImportedOrRefusedAndTheOldLogoStays)
{
    const std::vector<DamagedPicture> pictures = DamagedPictures();
    ASSERT_GT(pictures.size(), 40u);
    for (const DamagedPicture& picture : pictures)
        ASSERT_TRUE(WriteAll(m_folder + L"\\" + picture.name, picture.bytes));

    // The first logo, through the program.
    ASSERT_TRUE(LoadNewLogo(m_folder + L"\\depth-24.bmp"));
    for (const DamagedPicture& picture : pictures) {
        const std::string name = drive::Utf8(picture.name);
        SCOPED_TRACE(name);
        const auto before = LogoFiles();
        ASSERT_EQ(before.size(), 1u) << Names(before);
        const bool bTaken = LoadNewLogo(m_folder + L"\\" + picture.name);
        if (picture.outcome != DamagedPicture::kEither) {
            EXPECT_EQ(bTaken, picture.outcome == DamagedPicture::kImported);
        }
        const auto after = LogoFiles();
        ASSERT_EQ(after.size(), 1u) << "one header logo and nothing else: " << Names(after);
        if (!bTaken) {
            EXPECT_TRUE(after == before) << "the logo in use stays byte for byte";
            continue;
        }
        const bool bMetafile = picture.name.substr(picture.name.rfind(L'.')) == L".emf";
        EXPECT_EQ(after[0].first, bMetafile ? L"ReportLogo-Header.emf" : L"ReportLogo-Header.bmp");
        if (bMetafile) {
            EXPECT_EQ(after[0].second, picture.bytes);
        } else {
            ASSERT_GE(after[0].second.size(), 54u);
            EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(after[0].second[28])), picture.nInstalledBits);
        }
    }
}

// A run-length bitmap as the logo (stored as 24 bits) in the test report
// written to a PDF file: the file is written with the logo as an image and
// no message.
TEST_F(LogoWalkthroughTest, RunLengthLogoInTheTestReportToPdf)
{
    for (const DamagedPicture& picture : DamagedPictures()) {
        if (picture.name == L"rle8.bmp") {
            ASSERT_TRUE(WriteAll(m_folder + L"\\logo.bmp", picture.bytes));
        }
    }
    ASSERT_TRUE(LoadNewLogo(m_folder + L"\\logo.bmp"));

    const std::wstring pdf = m_folder + L"\\report.pdf";
    m_program.Menu({L"File", L"Print Report to PDF File", L"Test Report"});
    m_program.ChooseFile(pdf);
    drive::WaitUntil([&] { return walkthrough::FileExists(pdf); }, L"the PDF report " + pdf, m_program.Timeout());
    drive::WaitUntil([&] { return ReadAll(pdf).find("%%EOF") != std::string::npos; }, L"the whole PDF file",
                     m_program.Timeout());
    m_main.WaitEnabled();
    // Answered once the job is over: no message box holds the main window.
    m_main.Text();
    ASSERT_TRUE(m_program.IsRunning());
    EXPECT_TRUE(m_main.IsEnabled()) << drive::Utf8(m_program.Listing(false));
    const std::string bytes = ReadAll(pdf);
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("/Subtype/Image"), std::string::npos) << "the logo is in the report";
    walkthrough::CheckPdf(pdf);
}

}  // namespace
