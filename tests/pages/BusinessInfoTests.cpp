// The business letterhead: its section of the files, the header logo put
// in place from a picture (through the open-file dialog, and at start-up
// without asking) so that a picture that cannot be used never costs the
// logo in use, and the real dialog with its logo buttons, Clear, Enter and
// Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GdiPlus.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "pages/BusinessInfoDialog.h"
#include "res/resource.h"
#include "tests/support/DamagedPictures.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The open-file dialog must be shown with exactly this filter, compared whole: display text and
// pattern pairs split by '|' and ended by "||", four picture types and an "All" entry.
const wchar_t* const kLogoFilter =
    L"Windows Bitmap (*.bmp)|*.bmp|TIFF (*.tif)|*.tif|JPEG (*.jpg)|*.jpg|Extended MetaFile (*.emf)|*.emf|"
    L"All (*.bmp;*.jpg;*.tif;*.emf)|*.bmp;*.jpg;*.tif;*.emf||";

// Sends the notification a click would send, with the button's own handle, and returns after the
// dialog's handler has run; focus and mouse are left alone.
void ClickButton(HWND hDialog, int nID)
{
    ::SendMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nID)));
}

}  // namespace

// Each test gets GDI+ running, empty temporary Documents and pictures folders, and the view's data
// folder, where the header logo is kept; Documents and GDI+ are put back in TearDown in reverse
// order.
class BusinessInfoTest : public ViewFileTest {
protected:
    BusinessInfoTest() : ViewFileTest(L"BusinessView", L"Business") {}
    void SetUp() override
    {
        // The base fixture runs first because V() and the answerer come from it.
        ViewFileTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        // The token is kept for the shutdown in TearDown; a failed start ends the test before any
        // picture is written.
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_nGdiplusToken, &input, nullptr), Gdiplus::Ok);
        // The global is saved here and restored in TearDown, so the temporary Documents folder
        // never outlives the test.
        m_strSavedDocuments = g_strDocumentsFolder;
        m_documents = MakeTempFolder(L"BusinessDocuments");
        // MakeTempFolder's path ends in a separator, which is dropped here; the dialog tests
        // compare the file dialog's initial folder with this value.
        g_strDocumentsFolder = m_documents.substr(0, m_documents.size() - 1).c_str();
        m_pictures = MakeTempFolder(L"BusinessPictures");
        m_data = V()->m_strDataFolder.GetString();
        // Logo and LogoFiles append names straight to the data folder, so it must end in a
        // backslash.
        ASSERT_FALSE(m_data.empty());
        ASSERT_EQ(m_data.back(), L'\\');
        // The dialog is pointed at this fixture's view before any test calls it.
        Biz().m_pView = V();
    }
    void TearDown() override
    {
        g_strDocumentsFolder = m_strSavedDocuments;
        Gdiplus::GdiplusShutdown(m_nGdiplusToken);
        ViewFileTest::TearDown();
    }
    CBusinessInfoDialog& Biz() const { return *V()->m_pBusinessInfo; }
    // The header logo's path for an extension, e.g. ".bmp" gives the data folder plus
    // "ReportLogo-Header.bmp".
    std::wstring Logo(const wchar_t* pszExtension) const { return m_data + L"ReportLogo-Header" + pszExtension; }
    // A picture in the pictures folder; its path.
    std::wstring Picture(const wchar_t* pszName, const std::string& bytes) const
    {
        const std::wstring path = m_pictures + pszName;
        // EXPECT rather than ASSERT because a helper that returns a value cannot end the test; the
        // path is returned either way.
        EXPECT_TRUE(WriteBytes(path, bytes));
        return path;
    }
    std::wstring Jpeg(const wchar_t* pszName) const
    {
        const std::wstring path = m_pictures + pszName;
        // A 9 by 6 JPEG; the capitals case below finds these sizes in the converted bitmap's
        // header.
        EXPECT_TRUE(WriteJpeg(path, 9, 6));
        return path;
    }
    std::wstring Metafile(const wchar_t* pszName) const
    {
        const std::wstring path = m_pictures + pszName;
        // A 2000 by 1000 metafile filled with one colour.
        EXPECT_TRUE(WriteSolidMetafile(path, 2000, 1000, RGB(0, 0, 200)));
        return path;
    }
    // The data folder's files whose names begin with "ReportLogo".
    std::vector<std::wstring> LogoFiles() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data{};
        // The wildcard also matches working files such as "ReportLogo-Header-new.bmp", so a
        // leftover from a failed import shows up in the comparisons.
        HANDLE hFind = ::FindFirstFileW((m_data + L"ReportLogo*").c_str(), &data);
        // No match at all gives an empty list.
        if (hFind == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
        // Sorted so a list compares equal whatever order the search returns, e.g. ".bmp" before
        // ".emf".
        std::sort(names.begin(), names.end());
        return names;
    }
    void RemoveLogos() const
    {
        // Each case starts with no logo at all; a failed delete is not checked here but shows in
        // the next comparison.
        for (const std::wstring& name : LogoFiles())
            ::DeleteFileW((m_data + name).c_str());
    }

    ULONG_PTR m_nGdiplusToken = 0;
    CString m_strSavedDocuments;
    std::wstring m_documents;
    std::wstring m_pictures;
    std::wstring m_data;
    // Runs the step lambdas inside a modal dialog, one step after another.
    CDialogDriver m_driver;
};

using Names = std::vector<std::wstring>;

// Every key is written with ": " and an LF even when its text is empty, in a fixed order of
// eleven.
TEST_F(BusinessInfoTest, TheElevenKeysAreWrittenInOrderAlsoWhenEmptyAndReadBack)
{
    Biz().ClearData();
    EXPECT_EQ(Biz().WriteToFile(), L"Business: \nBusiness_Name_Line2: \nB_Address: \nB_Address_Line2: \nB_City: \n"
                                   L"B_State: \nB_Zip: \nB_Phone: \nB_Fax: \nBusiness_Email: \nBusiness_Website: \n");

    // The last line's key ends in "B_City:" but is longer, so the reader must not take it; the
    // city read stays "Leeds".
    V()->m_strFileText = L"QARSEAL_Vudadar_Version: 5.1.1.0\r\n\r\nBUSINESS INFO\r\n"
                         L"Business: Tight Homes Ltd\r\nBusiness_Name_Line2: Testing Dept.\r\n"
                         L"B_Address: 1 High St\r\nB_Address_Line2: Unit 4\r\nB_City: Leeds\r\nB_State: Yorks\r\n"
                         L"B_Zip: LS1 1AA\r\nB_Phone: 0113 000\r\nB_Fax: 0113 001\r\n"
                         L"Business_Email: a@b.example\r\nBusiness_Website: www.b.example\r\n"
                         L"XB_City: not this\r\n";
    Biz().ReadFromFile();
    EXPECT_EQ(Biz().m_strBusinessName, L"Tight Homes Ltd");
    EXPECT_EQ(Biz().m_strNameLine2, L"Testing Dept.");
    EXPECT_EQ(Biz().m_strAddress, L"1 High St");
    EXPECT_EQ(Biz().m_strAddressLine2, L"Unit 4");
    EXPECT_EQ(Biz().m_strCity, L"Leeds");
    EXPECT_EQ(Biz().m_strState, L"Yorks");
    EXPECT_EQ(Biz().m_strZip, L"LS1 1AA");
    EXPECT_EQ(Biz().m_strPhone, L"0113 000");
    EXPECT_EQ(Biz().m_strFax, L"0113 001");
    EXPECT_EQ(Biz().m_strEmail, L"a@b.example");
    EXPECT_EQ(Biz().m_strWebsite, L"www.b.example");
    // Reading and writing again gives the same texts, now with LF line ends instead of the file's
    // CR LF.
    EXPECT_EQ(Biz().WriteToFile(), L"Business: Tight Homes Ltd\nBusiness_Name_Line2: Testing Dept.\n"
                                   L"B_Address: 1 High St\nB_Address_Line2: Unit 4\nB_City: Leeds\nB_State: Yorks\n"
                                   L"B_Zip: LS1 1AA\nB_Phone: 0113 000\nB_Fax: 0113 001\n"
                                   L"Business_Email: a@b.example\nBusiness_Website: www.b.example\n");

    // An older file without the section leaves every text empty.
    V()->m_strFileText = L"QARSEAL_Vudadar_Version: 3.0\r\nBuilding: House\r\n";
    Biz().ReadFromFile();
    // Position 0 means the written text begins with the empty name keys.
    EXPECT_EQ(Biz().WriteToFile().Find(L"Business: \nBusiness_Name_Line2: \n"), 0);
}

// Every part of the letterhead saved in a test file, cleared as New Test
// clears, and opened again; an empty letterhead is written as keys only.
TEST_F(BusinessInfoTest, TheLetterheadComesBackFromASavedTestFile)
{
    // A test is marked open with a title, as a new test would be.
    V()->m_strTestTitle = L"Untitled";
    V()->m_bTestOpen = 1;
    Biz().ClearData();
    Biz().m_strBusinessName = L"Blöwer & Söns";
    Biz().m_strCity = L"Zürich";
    Biz().m_strWebsite = L"www.example.ch";
    const std::wstring path = m_folder + L"letterhead.bld";
    // The scripted answerer gives the save dialog this path.
    m_answerer.ReplyToFileDialog(path);
    V()->m_bSaveAsTest = 1;
    ASSERT_EQ(V()->SaveFileAs(), CSimbrel1View::kSaveWritten);
    V()->ClearAllRecords();
    ASSERT_EQ(Biz().m_strBusinessName, L"");
    V()->OpenFile(0, path.c_str());
    EXPECT_EQ(Biz().m_strBusinessName, L"Blöwer & Söns");
    EXPECT_EQ(Biz().m_strCity, L"Zürich");
    EXPECT_EQ(Biz().m_strWebsite, L"www.example.ch");
    EXPECT_EQ(Biz().m_strFax, L"");
    CString strFileText = V()->m_strFileText;
    // Line ends are made LF first so one search text covers the section.
    strFileText.Replace(L"\r\n", L"\n");
    // The section heading is followed by the name and then the empty second name line.
    EXPECT_GE(strFileText.Find(L"\nBUSINESS INFO\nBusiness: Blöwer & Söns\nBusiness_Name_Line2: \n"), 0);
}

TEST_F(BusinessInfoTest, ImportLogoFileConvertsOnlyTheExtensionsAsWritten)
{
    // A source name, whether it is written as a JPEG or as a bitmap, and the logo files expected
    // afterwards.
    struct Case {
        const wchar_t* pszName;
        bool bJpeg;
        Names expected;
    };
    const Case cases[] = {
        {L"partner.jpg", true, {L"ReportLogo-Header.bmp"}},
        // Capitals are not converted: the copy keeps its name, and the
        // report, which looks for ".bmp" and ".emf", does not use it.
        {L"partner.JPG", true, {L"ReportLogo-Header.JPG"}},
        {L"partner.bmp", false, {L"ReportLogo-Header.bmp"}},
    };
    for (const Case& c : cases) {
        RemoveLogos();
        // The bitmap case writes a 4 by 3 solid bitmap under the given name.
        const std::wstring path = c.bJpeg ? Jpeg(c.pszName) : Picture(c.pszName, SolidBitmap(4, 3, 10, 20, 30));
        // The case's name is streamed into any failure so the case can be told apart.
        EXPECT_TRUE(Biz().ImportLogoFile(path.c_str())) << c.pszName;
        EXPECT_EQ(LogoFiles(), c.expected) << c.pszName;
    }

    // No question, and a header logo of the other type stays.
    RemoveLogos();
    // An existing metafile header logo; importing a bitmap must neither ask a question nor remove
    // it.
    ASSERT_TRUE(WriteSolidMetafile(Logo(L".emf"), 1000, 1000, RGB(1, 2, 3)));
    EXPECT_TRUE(Biz().ImportLogoFile(Picture(L"plain.bmp", SolidBitmap(2, 2, 0, 0, 0)).c_str()));
    EXPECT_EQ(LogoFiles(), (Names{L"ReportLogo-Header.bmp", L"ReportLogo-Header.emf"}));
    EXPECT_TRUE(m_answerer.programMessages.empty());

    // A damaged picture leaves the logo in use as it was.
    const std::string logo = ReadBytes(Logo(L".bmp"));
    const std::string jpeg = ReadBytes(Jpeg(L"whole.jpg"));
    // The first 40 bytes of a whole JPEG make a cut picture that must be refused.
    EXPECT_FALSE(Biz().ImportLogoFile(Picture(L"cut.jpg", jpeg.substr(0, 40)).c_str()));
    // A file that does not exist is refused the same way.
    EXPECT_FALSE(Biz().ImportLogoFile((m_pictures + L"missing.bmp").c_str()));
    EXPECT_EQ(ReadBytes(Logo(L".bmp")), logo);
    EXPECT_EQ(LogoFiles(), (Names{L"ReportLogo-Header.bmp", L"ReportLogo-Header.emf"}));
}

// Load New Logo through the scripted open-file dialog, case by case.
TEST_F(BusinessInfoTest, LoadNewLogoKeepsOneHeaderLogoAndNeverLosesTheOldOne)
{
    // Which header logo exists before a case: none, a bitmap or a metafile.
    enum Start { kNone, kBmp, kEmf };
    struct Case {
        const char* pszName;
        Start start;
        // The replace question is only asked when a logo exists, so this is unused for kNone.
        INT_PTR nReplace;         // answer to "replace?" when a logo exists
        std::wstring chosen;      // "" cancels the file dialog
        Names expected;
        bool bSameLogo;           // the logo's bytes are those before
        bool bReported;           // the picture is reported as not usable
    };
    const std::string jpeg = ReadBytes(Jpeg(L"photo.jpg"));
    // A small TIFF built in memory, to show TIFF is converted like JPEG.
    const std::string tiff = MakeTiff(3, 2, 3, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 80, 80, 80, 1, 2, 3});
    std::string cutBitmap = SolidBitmap(20, 20, 1, 2, 3);
    // Cut to 80 bytes, far fewer than 20 by 20 pixels need, so the bitmap must be refused.
    cutBitmap.resize(80);
    // "No keeps the logo" names a file that is never offered, since the file dialog is not shown
    // after No.
    const Case cases[] = {
        {"jpg in capitals", kNone, 0, Picture(L"PHOTO.JPG", jpeg), {L"ReportLogo-Header.bmp"}, false, false},
        {"tif", kNone, 0, Picture(L"scan.tif", tiff), {L"ReportLogo-Header.bmp"}, false, false},
        {"No keeps the logo", kBmp, IDNO, L"unused", {L"ReportLogo-Header.bmp"}, true, false},
        {"png ignored", kBmp, IDYES, Picture(L"pic.png", "\x89PNG"), {L"ReportLogo-Header.bmp"}, true, false},
        {"cancelled", kBmp, IDYES, std::wstring(), {L"ReportLogo-Header.bmp"}, true, false},
        {"emf replaces bmp", kBmp, IDYES, Metafile(L"vector.emf"), {L"ReportLogo-Header.emf"}, false, false},
        {"bmp replaces emf", kEmf, IDYES, Picture(L"new.bmp", SolidBitmap(5, 5, 9, 9, 9)), {L"ReportLogo-Header.bmp"},
         false, false},
        {"damaged jpg", kBmp, IDYES, Picture(L"cut.jpg", jpeg.substr(0, 60)), {L"ReportLogo-Header.bmp"}, true,
         true},
        {"damaged bmp", kEmf, IDYES, Picture(L"cut.bmp", cutBitmap), {L"ReportLogo-Header.emf"}, true, true},
        {"damaged emf", kBmp, IDYES, Picture(L"cut.emf", "not a metafile"), {L"ReportLogo-Header.bmp"}, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case starts from only the logo its start calls for.
        RemoveLogos();
        if (c.start == kBmp) {
            ASSERT_TRUE(WriteBytes(Logo(L".bmp"), SolidBitmap(3, 3, 200, 0, 0)));
        }
        if (c.start == kEmf) {
            ASSERT_TRUE(WriteSolidMetafile(Logo(L".emf"), 500, 500, RGB(0, 200, 0)));
        }
        // With no logo the path is not read; beforeBytes stays empty.
        const std::wstring before = c.start == kBmp ? Logo(L".bmp") : Logo(L".emf");
        const std::string beforeBytes = c.start == kNone ? std::string() : ReadBytes(before);
        // Only this case's dialogs are checked below.
        m_answerer.programMessages.clear();
        m_answerer.fileDialogs.clear();
        // Replies are queued in the order the calls are expected: the replace question only when a
        // logo exists, the file dialog unless the answer was No, and the refusal message only for
        // a damaged picture.
        if (c.start != kNone)
            m_answerer.ReplyToProgramMessage(IDS_BUS_REPLACE_LOGO, c.nReplace);
        if (c.nReplace != IDNO)
            m_answerer.ReplyToFileDialog(c.chosen);
        if (c.bReported)
            m_answerer.ReplyToProgramMessage(IDS_BUS_LOGO_NOT_USABLE, IDOK);

        Biz().OnLoadNewLogo();

        // Every queued reply was taken, so each question came exactly as the case expects.
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
        EXPECT_EQ(LogoFiles(), c.expected);
        if (c.bSameLogo) {
            EXPECT_EQ(ReadBytes(before), beforeBytes);
        }
        // One file dialog, or none after No.
        ASSERT_EQ(m_answerer.fileDialogs.size(), c.nReplace == IDNO ? 0u : 1u);
        if (c.nReplace != IDNO) {
            const CTestAnswerer::ShownFileDialog& shown = m_answerer.fileDialogs[0];
            EXPECT_TRUE(shown.bOpen);
            EXPECT_EQ(shown.title, L"Select Logo File");
            EXPECT_EQ(shown.filter, kLogoFilter);
            EXPECT_NE(shown.dwFlags & OFN_HIDEREADONLY, 0u);
        }
        if (c.bReported) {
            ASSERT_FALSE(m_answerer.programMessages.empty());
            const CTestAnswerer::ShownProgramMessage& shown = m_answerer.programMessages.back();
            // The refusal must name the chosen picture's path.
            EXPECT_NE(shown.text.find(c.chosen), std::wstring::npos) << "the message names the picture";
        }
        // The converted picture is the one chosen.
        if (std::string(c.pszName) == "jpg in capitals") {
            // In a bitmap file, bytes 18 to 25 are the width and height as 32-bit little-endian
            // values; 9 and 6 are the JPEG's own sizes.
            EXPECT_EQ(ReadBytes(Logo(L".bmp")).substr(18, 8), std::string("\x09\0\0\0\x06\0\0\0", 8));
        }
    }
}

// Every picture of the table, through ImportLogoFile and through Load New
// Logo: imported (palette and run-length bitmaps as 24-bit ones), or
// refused with "could not be used" and the old logo kept byte for byte,
// with nothing of the attempt left in the data folder.
TEST_F(BusinessInfoTest, EachSoundOrDamagedPictureIsImportedOrRefusedAndTheOldLogoStays)
{
    // The same 3 by 3 bitmap is the logo in use before every attempt.
    const std::string oldLogo = SolidBitmap(3, 3, 200, 0, 0);
    for (const DamagedPicture& picture : DamagedPictures()) {
        // A narrow copy of the name, for the trace text only.
        const std::string name(picture.name.begin(), picture.name.end());
        const std::wstring source = Picture(picture.name.c_str(), picture.bytes);
        // The extension is taken from the last dot.
        std::wstring extension = picture.name.substr(picture.name.rfind(L'.'));
        const bool bMetafile = extension == L".emf";
        const std::wstring installed = bMetafile ? L"ReportLogo-Header.emf" : L"ReportLogo-Header.bmp";
        // The decoder's verdict on a picture it may take either way, as
        // ImportLogoFile found it; Load New Logo must agree.
        bool bExpectImported = picture.outcome == DamagedPicture::kImported;
        // ImportLogoFile runs first, so a kEither verdict is known before Load New Logo is checked
        // against it.
        for (const bool bDialog : {false, true}) {
            SCOPED_TRACE(name + (bDialog ? " through Load New Logo" : " through ImportLogoFile"));
            RemoveLogos();
            ASSERT_TRUE(WriteBytes(Logo(L".bmp"), oldLogo));
            m_answerer.programMessages.clear();
            m_answerer.messages.clear();
            bool bImported = false;
            if (bDialog) {
                // Replies for the replace question, the chosen picture, and the refusal when one
                // is expected.
                m_answerer.ReplyToProgramMessage(IDS_BUS_REPLACE_LOGO, IDYES);
                m_answerer.ReplyToFileDialog(source);
                if (!bExpectImported)
                    m_answerer.ReplyToProgramMessage(IDS_BUS_LOGO_NOT_USABLE, IDOK);
                Biz().OnLoadNewLogo();
                bool bRefused = false;
                // Refused when any shown program message was the not-usable one.
                for (const auto& shown : m_answerer.programMessages)
                    bRefused = bRefused || shown.nIDText == IDS_BUS_LOGO_NOT_USABLE;
                bImported = !bRefused;
                // A refused picture is told only by the program message, never by a plain message
                // box.
                EXPECT_TRUE(m_answerer.messages.empty());
                EXPECT_TRUE(m_answerer.AllRepliesUsed());
            } else {
                bImported = Biz().ImportLogoFile(source.c_str());
                EXPECT_TRUE(m_answerer.programMessages.empty());
                // A picture the decoder may take either way sets the expectation for the dialog
                // pass.
                if (picture.outcome == DamagedPicture::kEither)
                    bExpectImported = bImported;
            }
            EXPECT_EQ(bImported, bExpectImported);
            if (!bImported) {
                // A refused picture leaves only the old logo, byte for byte, and no working file.
                EXPECT_EQ(LogoFiles(), Names{L"ReportLogo-Header.bmp"});
                EXPECT_EQ(ReadBytes(Logo(L".bmp")), oldLogo);
                continue;
            }
            // Load New Logo leaves one header logo; ImportLogoFile keeps one of the other type.
            if (bDialog || !bMetafile) {
                EXPECT_EQ(LogoFiles(), Names{installed});
            } else {
                EXPECT_EQ(LogoFiles(), (Names{L"ReportLogo-Header.bmp", L"ReportLogo-Header.emf"}));
            }
            const std::string bytes = ReadBytes(m_data + installed);
            if (bMetafile) {
                // A metafile is installed as the same bytes.
                EXPECT_EQ(bytes, picture.bytes);
            } else {
                // 54 bytes are the 14-byte file header plus the 40-byte info header; offset 28
                // holds the bits per pixel.
                ASSERT_GE(bytes.size(), 54u);
                EXPECT_EQ(bytes.substr(0, 2), "BM");
                WORD nBits = 0;
                std::memcpy(&nBits, &bytes[28], 2);
                EXPECT_EQ(nBits, picture.nInstalledBits);
                // The byte-for-byte check applies only to a bitmap source that keeps more than 8
                // bits and the same bit count.
                if (extension == L".bmp" && picture.nInstalledBits > 8 &&
                    picture.bytes.size() > 28 && picture.bytes[28] == bytes[28]) {
                    EXPECT_EQ(bytes, picture.bytes) << "a bitmap that needs no conversion is copied as it is";
                }
            }
        }
    }
}

// A logo that cannot be written is told by the file and the cause, not as
// a picture that "could not be used"; the logo in use stays.
TEST_F(BusinessInfoTest, ALogoThatCannotBeWrittenNamesTheFileAndTheCause)
{
    const std::string oldLogo = SolidBitmap(3, 3, 200, 0, 0);
    const std::wstring source = Picture(L"fine.bmp", SolidBitmap(8, 4, 0, 90, 170));
    // The working file written before the logo is replaced; each case blocks it in its own way.
    const std::wstring pending = m_data + L"ReportLogo-Header-new.bmp";
    struct Case {
        const char* name;
        std::function<HANDLE()> block;   // returns a handle to close afterwards, or nullptr
        const wchar_t* cause;
        std::wstring file;
        bool bDiskFull = false;
    };
    const Case cases[] = {
        {"the working file held open by another program",
         [&] {
             // Opened with no sharing, so nothing else can open the working file while it is held.
             EXPECT_TRUE(WriteBytes(pending, "held"));
             return ::CreateFileW(pending.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         },
         L"in use by another program", L"ReportLogo-Header-new.bmp"},
        {"a folder in the way of the working file",
         [&] {
             // A folder with the working file's name.
             EXPECT_TRUE(::CreateDirectoryW(pending.c_str(), nullptr));
             return static_cast<HANDLE>(nullptr);
         },
         L"denied", L"ReportLogo-Header-new.bmp"},
        {"a full disk", [] { return static_cast<HANDLE>(nullptr); }, L"not enough space on the disk",
         L"ReportLogo-Header-new.bmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveLogos();
        ASSERT_TRUE(WriteBytes(Logo(L".bmp"), oldLogo));
        // The handle, if any, is closed after the attempt.
        HANDLE hBlock = c.block();
        m_answerer.messages.clear();
        m_answerer.programMessages.clear();
        // Yes to replace, the picture, then OK to the plain message that reports the failure.
        m_answerer.ReplyToProgramMessage(IDS_BUS_REPLACE_LOGO, IDYES);
        m_answerer.ReplyToFileDialog(source);
        m_answerer.ReplyToMessage(IDOK);
        {
            // The failure lasts only for this block, so cleanup and checks below write normally.
            std::unique_ptr<CScopedFileFailure> full;
            if (c.bDiskFull)
                full = std::make_unique<CScopedFileFailure>(CFile::FailWritesAfter(10));
            Biz().OnLoadNewLogo();
        }
        // CreateFileW gives INVALID_HANDLE_VALUE when it fails, and the folder case gives nullptr.
        if (hBlock != nullptr && hBlock != INVALID_HANDLE_VALUE)
            ::CloseHandle(hBlock);
        ::RemoveDirectoryW(pending.c_str());
        ::DeleteFileW(pending.c_str());
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
        // The failure is told once, as a plain message rather than the "could not be used" one.
        ASSERT_EQ(m_answerer.messages.size(), 1u);
        const std::wstring& text = m_answerer.messages[0].text;
        // The text is streamed as ANSI so a failure shows it.
        EXPECT_NE(text.find(c.cause), std::wstring::npos) << CString(text.c_str()).ToAnsi();
        EXPECT_NE(text.find(c.file), std::wstring::npos) << CString(text.c_str()).ToAnsi();
        EXPECT_NE(text.find(L"The logo in use has not been changed."), std::wstring::npos);
        // The one program message is the replace question.
        EXPECT_EQ(m_answerer.programMessages.size(), 1u) << "only the question to replace the logo";
        EXPECT_EQ(ReadBytes(Logo(L".bmp")), oldLogo);
        EXPECT_EQ(LogoFiles(), Names{L"ReportLogo-Header.bmp"});
    }
}

// ---------------------------------------------------------------------------
// The real dialog.

TEST_F(BusinessInfoTest, TheDialogLoadsAndDeletesTheLogoStartingInDocumentsThenTheLastFolder)
{
    RemoveLogos();
    Biz().ClearData();
    Biz().m_strBusinessName = L"Airtight Inc";
    // The second logo comes from another folder, so the test can tell which folder the next dialog
    // opens in.
    const std::wstring otherFolder = MakeTempFolder(L"BusinessOther");
    const std::wstring first = Metafile(L"first.emf");
    const std::wstring second = otherFolder + L"second.bmp";
    ASSERT_TRUE(WriteBytes(second, SolidBitmap(6, 4, 0, 0, 255)));
    // Replies in order: the first load (no logo yet, so no question), Yes to replace and the
    // second picture, No to delete, Yes to Clear, Yes to delete.
    m_answerer.ReplyToFileDialog(first);
    m_answerer.ReplyToProgramMessage(IDS_BUS_REPLACE_LOGO, IDYES);
    m_answerer.ReplyToFileDialog(second);
    m_answerer.ReplyToProgramMessage(IDS_BUS_DELETE_LOGO_QUESTION, IDNO);
    m_answerer.ReplyToProgramMessage(IDS_CLEAR_ALL_ENTRIES, IDYES);
    m_answerer.ReplyToProgramMessage(IDS_BUS_DELETE_LOGO_QUESTION, IDYES);

    // Each flag starts opposite to what is expected, so a step that never ran fails.
    bool bDeleteAtFirst = true;
    bool bHiddenCombo = false;
    std::wstring caption, headerLabel;
    int nFocusAfterEnter = 0;
    bool bOpenAfterEsc = false;
    std::vector<bool> deleteEnabled;
    std::wstring nameAfterClear;
    Names logosAfterClear;
    auto deleteState = [&](HWND h) {
        deleteEnabled.push_back(::IsWindowEnabled(::GetDlgItem(h, IDC_BUS_DELETE_LOGO)) != FALSE);
    };
    m_answerer.RunDialog(CBusinessInfoDialog::IDD, m_driver.Run({
        [&](HWND h) {
            caption = WindowText(h);
            headerLabel = ItemText(h, IDC_BUS_HEADER_LOGO_LABEL);
            bDeleteAtFirst = ::IsWindowEnabled(::GetDlgItem(h, IDC_BUS_DELETE_LOGO)) != FALSE;
            bHiddenCombo = !::IsWindowVisible(::GetDlgItem(h, IDC_BUS_LOGO_POSITION)) &&
                           !::IsWindowVisible(::GetDlgItem(h, IDC_BUS_LOGO_POSITION_LABEL));
            TypeInto(h, IDC_BUS_PHONE, L"555-0100");
            // Esc must not close the dialog; the next step checks it is still visible.
            PressKey(VK_ESCAPE);
        },
        [&](HWND h) {
            bOpenAfterEsc = ::IsWindowVisible(h) != FALSE;
            ::SetFocus(::GetDlgItem(h, IDC_BUS_NAME));
            // Enter in the name field moves the focus to the next field instead of closing.
            PressKey(VK_RETURN);
        },
        [&](HWND h) {
            nFocusAfterEnter = ::GetDlgCtrlID(::GetFocus());
            // The first load puts the metafile in, the second replaces it with the bitmap.
            ClickButton(h, IDC_BUS_LOAD_LOGO);
            deleteState(h);
            ClickButton(h, IDC_BUS_LOAD_LOGO);
            deleteState(h);
            SaveScreenshot(h, L"business-info-dialog");
            // No to the delete question keeps the logo and the button enabled.
            ClickButton(h, IDC_BUS_DELETE_LOGO);   // No
            deleteState(h);
            // Clear, answered Yes, empties the texts and leaves the logo file.
            ClickButton(h, IDC_BUS_CLEAR);
            nameAfterClear = ItemText(h, IDC_BUS_NAME);
            logosAfterClear = LogoFiles();
            TypeInto(h, IDC_BUS_CITY, L"Boston");
            // Yes deletes the logo, and the button is disabled after.
            ClickButton(h, IDC_BUS_DELETE_LOGO);   // Yes
            deleteState(h);
            ClickButton(h, IDOK);
        },
    }));
    EXPECT_EQ(Biz().DoModal(), IDOK);
    EXPECT_EQ(caption, L"Business Info");
    EXPECT_EQ(headerLabel, L"Report Header Logo");
    EXPECT_FALSE(bDeleteAtFirst);
    EXPECT_TRUE(bHiddenCombo);
    EXPECT_TRUE(bOpenAfterEsc);
    EXPECT_EQ(nFocusAfterEnter, IDC_BUS_NAME2);
    EXPECT_EQ(deleteEnabled, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(nameAfterClear, L"");
    EXPECT_EQ(logosAfterClear, (Names{L"ReportLogo-Header.bmp"}));
    ASSERT_EQ(m_answerer.fileDialogs.size(), 2u);
    // The first dialog opens in Documents, the second in the folder of the picture chosen first
    // (the pictures folder, without its trailing separator).
    EXPECT_EQ(m_answerer.fileDialogs[0].initialDir, g_strDocumentsFolder.GetString());
    EXPECT_EQ(m_answerer.fileDialogs[1].initialDir, m_pictures.substr(0, m_pictures.size() - 1));
    // Clear emptied the texts and left the logo; Delete removed it.
    EXPECT_EQ(Biz().m_strBusinessName, L"");
    EXPECT_EQ(Biz().m_strPhone, L"");
    // The city typed after Clear is kept because the dialog ends with OK.
    EXPECT_EQ(Biz().m_strCity, L"Boston");
    EXPECT_TRUE(LogoFiles().empty());

    // The next opening starts in Documents again.
    m_answerer.fileDialogs.clear();
    // An empty reply cancels the file dialog.
    m_answerer.ReplyToFileDialog(std::wstring());
    m_answerer.RunDialog(CBusinessInfoDialog::IDD, m_driver.Run({
        [](HWND h) {
            ClickButton(h, IDC_BUS_LOAD_LOGO);
            ClickButton(h, IDCANCEL);
        },
    }));
    EXPECT_EQ(Biz().DoModal(), IDCANCEL);
    ASSERT_EQ(m_answerer.fileDialogs.size(), 1u);
    // The folder last used is not kept from one opening to the next.
    EXPECT_EQ(m_answerer.fileDialogs[0].initialDir, g_strDocumentsFolder.GetString());
}

TEST_F(BusinessInfoTest, ALogoHeldOpenElsewhereIsReportedAndTheDialogStaysOpen)
{
    RemoveLogos();
    ASSERT_TRUE(WriteBytes(Logo(L".bmp"), SolidBitmap(3, 3, 1, 1, 1)));
    // Shared for reading only, so deleting the logo fails while it is held.
    HANDLE hHeld = ::CreateFileW(Logo(L".bmp").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    // Yes to delete, then OK to the message reporting it.
    m_answerer.ReplyToProgramMessage(IDS_BUS_DELETE_LOGO_QUESTION, IDYES);
    m_answerer.ReplyToMessage(IDOK);
    bool bStillOpen = false;
    bool bDeleteEnabled = false;
    m_answerer.RunDialog(CBusinessInfoDialog::IDD, m_driver.Run({
        [](HWND h) { ClickButton(h, IDC_BUS_DELETE_LOGO); },
        [&](HWND h) {
            bStillOpen = ::IsWindowVisible(h) != FALSE;
            bDeleteEnabled = ::IsWindowEnabled(::GetDlgItem(h, IDC_BUS_DELETE_LOGO)) != FALSE;
            ClickButton(h, IDCANCEL);
        },
    }));
    EXPECT_EQ(Biz().DoModal(), IDCANCEL);
    ::CloseHandle(hHeld);
    EXPECT_TRUE(bStillOpen);
    // The logo is still there, so Delete stays enabled.
    EXPECT_TRUE(bDeleteEnabled);
    ASSERT_EQ(m_answerer.messages.size(), 1u);
    // The message names the logo file that could not be deleted.
    EXPECT_NE(m_answerer.messages[0].text.find(L"ReportLogo-Header.bmp"), std::wstring::npos);
    EXPECT_EQ(LogoFiles(), (Names{L"ReportLogo-Header.bmp"}));
}
