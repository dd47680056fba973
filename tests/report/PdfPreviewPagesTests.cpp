// The PDF file holds the pages the print preview shows: the same number and
// the same page breaks, for a test whose comments are long lines that the
// comment field wraps. Each PDF is written with <name>.preview beside it
// (the texts of each preview page, pages parted by a form feed), which
// tests/report/check-printed-pages holds the PDF's pages to, page by page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "framework/Preview.h"
#include "report/LangPreviewView.h"
#include "report/PrintFrame.h"
#include "res/resource.h"
#include "tests/report/PrintedPageCheck.h"
#include "tests/support/FixturePath.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/MetafileRecorder.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/QpdfCheck.h"
#include "tests/support/TestSupport.h"

namespace {

// A test file of the committed CGSB test whose comments are nLines lines of
// 4096 characters, words of a technician's notes, each line numbered and
// ending with "end.".
std::wstring WriteLongComments(const std::wstring& folder, int nLines)
{
    const std::string bytes = ReadBytes(FixturePath(L"report/files/cgsb-pressurization.bld"));
    EXPECT_GT(bytes.size(), 2u);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    const size_t nKey = text.find(L"Comments: ");
    EXPECT_NE(nKey, std::wstring::npos);
    const size_t nEnd = text.find(L"\r\n", nKey);
    static const wchar_t* const kWords[] = {L"sealed", L"window", L"frame", L"leaks", L"near", L"the", L"attic",
                                            L"hatch", L"and", L"basement", L"rim", L"joist", L"behind", L"tub"};
    std::wstring comments = L"Comments: ";
    for (int i = 0; i < nLines; ++i) {
        std::wstring line = L"Line " + std::to_wstring(i + 1) + L":";
        for (int w = 0; line.size() < 4096; ++w)
            line += L" " + std::wstring(kWords[(w * 5 + i) % 14]) + std::to_wstring(w);
        // The line's end is known, to be found on the last page.
        line.resize(4096 - 5);
        line += L" end.";
        comments += line + (i + 1 < nLines ? L"\r\n" : L"");
    }
    comments += L"\f\r\nEND OF COMMENTS";
    text.replace(nKey, nEnd - nKey, comments);
    std::string out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    const std::wstring path = folder + L"long-comment-lines.bld";
    EXPECT_TRUE(WriteBytes(path, out));
    return path;
}

size_t CountPdfPages(const std::wstring& path)
{
    const std::string pdf = ReadBytes(path);
    size_t n = 0;
    for (size_t at = pdf.find("/Type/Page/"); at != std::string::npos; at = pdf.find("/Type/Page/", at + 1))
        ++n;
    return n;
}

class PdfPreviewPagesTest : public ProgramTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartProgram()); }
    void TearDown() override
    {
        // Counting the lines made the field's wrapping real: the test changed.
        m_answerer.ReplyToProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, IDNO);
        CloseProgram();
        g_pView = nullptr;
    }
    CLangPreviewView* Preview() const { return dynamic_cast<CLangPreviewView*>(m_pFrame->GetActiveView()); }

    // The test opened from its file, as File > Retrieve Existing Test opens
    // the file chosen: the comments as the file holds them.
    void Open(const std::wstring& path)
    {
        m_pView->OpenFile(0, path.c_str());
        PumpPending();
        ASSERT_EQ(m_pView->m_bTestOpen, 1);
    }
    // File > Print Report to PDF File > Test Report into the file.
    void WritePdf(const std::wstring& path)
    {
        ::DeleteFileW(path.c_str());
        m_answerer.ReplyToFileDialog(path);
        m_pView->OnReportCommand(ID_PDF_TEST_REPORT);
        PumpPending();
        ASSERT_TRUE(FileExists(path)) << "no PDF written";
        EXPECT_EQ(QpdfProblems(path), "");
    }
    // File > Preview Report > Test Report: every page the preview shows,
    // read back, and the preview closed again. The pages are checked as
    // every printed page is.
    std::vector<CRecordedDrawing> PreviewPages()
    {
        std::vector<CRecordedDrawing> pages;
        m_pView->OnReportCommand(ID_PREVIEW_TEST_REPORT);
        PumpPending();
        CLangPreviewView* p = Preview();
        EXPECT_NE(p, nullptr) << "the preview did not start";
        if (p == nullptr)
            return pages;
        const CPageCaps& caps = p->GetPrintInfo()->m_PageCaps;
        for (UINT n = 1; n <= p->GetPageCount(); ++n) {
            HENHMETAFILE h = p->RenderPage(n);
            EXPECT_NE(h, nullptr);
            if (h == nullptr)
                continue;
            pages.push_back(CMetafileRecorder::Read(h));
            for (const std::string& problem : CheckPrintedPage(pages.back(), MillimetresToTwips(caps.nHorzSize),
                                                               MillimetresToTwips(caps.nVertSize)))
                ADD_FAILURE() << "preview page " << n << ": " << problem;
            if (!ScreensFolder().empty() && (n == 1 || n + 1 >= p->GetPageCount()))
                SavePagePicture(h, caps.nHorzSize, caps.nVertSize, 100,
                                ScreensFolder() + L"preview-long-comments-page" + std::to_wstring(n) + L".png");
            ::DeleteEnhMetaFile(h);
        }
        ClickItem(p->GetToolBar()->GetSafeHwnd(), AFX_ID_PREVIEW_CLOSE);
        EXPECT_TRUE(PumpUntil([&] { return m_pFrame->GetActiveView() == m_pView; }));
        return pages;
    }
    // <name>.preview beside the PDF: each page's texts, one a line, pages
    // parted by a line holding a form feed; and <name>.expect.
    static void WritePreviewTexts(const std::wstring& pdf, const std::vector<CRecordedDrawing>& pages,
                                  const std::string& expect)
    {
        std::string text;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                text += "\f\n";
            for (const CRecordedText& t : pages[i].texts)
                if (t.text.find_first_not_of(L" \t") != std::wstring::npos)
                    text += Utf8(t.text) + "\n";
        }
        const std::wstring name = pdf.substr(0, pdf.size() - 4);
        EXPECT_TRUE(WriteBytes(name + L".preview", text));
        EXPECT_TRUE(WriteBytes(name + L".expect", expect));
    }
};

// A comment line of 4096 characters: the PDF written first, the preview,
// and the PDF once more, as a technician who has opened the test may ask
// for them. The page made for counting the comment lines was not laid out
// while a PDF was written, so its field wrapped at another width than the
// preview's: the first PDF had a comments page fewer than the preview
// (one such line is enough to show it), and its comments pages broke at
// other lines.
TEST_F(PdfPreviewPagesTest, PdfHoldsThePagesThePreviewShows)
{
    const std::wstring out = FolderFromEnvironment(L"VUDADAR_PRINT_OUT", L"printed");
    const std::wstring file = WriteLongComments(MakeTempFolder(L"pdfpreviewpages"), 1);
    const std::wstring first = out + L"pdf-long-comments-first.pdf";
    const std::wstring again = out + L"pdf-long-comments-again.pdf";
    ASSERT_NO_FATAL_FAILURE(Open(file));
    ASSERT_NO_FATAL_FAILURE(WritePdf(first));
    const std::vector<CRecordedDrawing> pages = PreviewPages();
    ASSERT_NO_FATAL_FAILURE(WritePdf(again));

    // The comments take several pages, their last line the last page.
    ASSERT_GE(pages.size(), 5u);
    EXPECT_EQ(pages.size(), static_cast<size_t>(m_pView->m_nTotalPages));
    EXPECT_NE(GetPageCharacters(pages.back()).find(L"end."), std::wstring::npos);
    EXPECT_EQ(CountPdfPages(first), pages.size()) << "the PDF written first";
    EXPECT_EQ(CountPdfPages(again), pages.size()) << "the PDF written after the preview";
    const std::string expect = "Line 1:\nComments continued on the next page\n(Continued)\n";
    WritePreviewTexts(first, pages, expect);
    WritePreviewTexts(again, pages, expect);
}

}  // namespace
