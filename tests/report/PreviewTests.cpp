// The print preview in the running program, with no printer needed: the
// toolbar's texts from the string table, paging, the one/two-page button,
// zoom, Esc bringing the page dialogs back, pages drawn in any order, and
// Print from the preview going to the printer of the print dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "framework/Preview.h"
#include "pages/CommentsDialog.h"
#include "report/LangPreviewView.h"
#include "report/PrintFrame.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/DamagedPictures.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Each text of a metafile page with its reference point, in the order drawn.
std::vector<std::wstring> MetafileTexts(HENHMETAFILE h)
{
    // Called first with a null buffer, GetEnhMetaFileBits returns the metafile's size in bytes.
    // The second call then copies every record into a buffer of that size.
    std::vector<BYTE> bits(::GetEnhMetaFileBits(h, 0, nullptr));
    ::GetEnhMetaFileBits(h, static_cast<UINT>(bits.size()), bits.data());
    std::vector<std::wstring> texts;
    // Walks the records one after another, stepping by each record's nSize. The loop ends when
    // fewer bytes than a record header remain.
    for (size_t off = 0; off + sizeof(EMR) <= bits.size();) {
        const auto* pRecord = reinterpret_cast<const EMR*>(bits.data() + off);
        // A record shorter than its own header, or one running past the copied bytes, ends the
        // walk. A size of 0 therefore cannot keep off still, and no read goes beyond the buffer.
        if (pRecord->nSize < sizeof(EMR) || off + pRecord->nSize > bits.size())
            break;
        // Only wide-character ExtTextOut records carry text here. Every other record type is
        // stepped over.
        if (pRecord->iType == EMR_EXTTEXTOUTW) {
            const auto* p = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
            // offString counts from the start of the record, so it is added to the record's own
            // offset off.
            const auto* pText = reinterpret_cast<const wchar_t*>(bits.data() + off + p->emrtext.offString);
            // Each entry reads like "720,-3115 Flow": x, a comma, y, a blank, then the nChars
            // characters. Two pages compare equal only when every text and its position match, in
            // the same order.
            texts.push_back(std::to_wstring(p->emrtext.ptlReference.x) + L"," +
                            std::to_wstring(p->emrtext.ptlReference.y) + L" " +
                            std::wstring(pText, p->emrtext.nChars));
        }
        off += pRecord->nSize;
    }
    return texts;
}

// Each test starts the whole program and closes it again, so the preview runs inside the real main
// frame and view held in the inherited m_pFrame and m_pView.
class PreviewTest : public ProgramTest {
protected:
    // ASSERT_NO_FATAL_FAILURE turns a failed start into a fatal failure of SetUp, and gtest then
    // does not run the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartProgram()); }
    void TearDown() override
    {
        // The test data the tests put in are not saved.
        m_answerer.ReplyToProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, IDNO);
        CloseProgram();
        // Leaves the global no pointer to the closed program's view when the next test starts.
        g_pView = nullptr;
    }
    CLangPreviewView* Preview() const
    {
        // Null whenever the active view is not a preview view, as before the preview starts or
        // after it ends. The tests wait on that change.
        return dynamic_cast<CLangPreviewView*>(m_pFrame->GetActiveView());
    }
    HWND ToolBar() const
    {
        CLangPreviewView* p = Preview();
        // Null when there is no preview, or when the preview has no toolbar yet.
        return p != nullptr && p->GetToolBar() != nullptr ? p->GetToolBar()->GetSafeHwnd() : nullptr;
    }
    // A test report of several pages: three closed tests in slot 0.
    void AddTests()
    {
        // Each of the three passes appends seven stations to slot 0: a baseline with ring -1, five
        // flow stations from 60 down to 20 Pa, and a closing baseline.
        CTestGraph1& g = *m_pView->m_pTestGraph;
        for (int t = 0; t < 3; ++t) {
            // i starts where the station list currently ends, so each test's rows follow the
            // previous ones (0, 7, then 14).
            int i = g.m_StationCount[0];
            auto Entry = [&](int nRing, double dP, double dQ) {
                g.m_Ring[0][i] = nRing;
                g.m_Pavg[0][i] = dP;
                g.m_Qavg[0][i] = dQ;
                // Baseline rows (ring below 0) get no fan pressure. Flow rows get 100 above the
                // stored pressure, e.g. 160.5 for the 60.5 Pa station.
                g.m_Pfan[0][i] = nRing < 0 ? 0.0 : 100.0 + dP;
                ++i;
            };
            Entry(-1, 0.5, 0.0);
            for (double dP : {60.0, 50.0, 40.0, 30.0, 20.0})
                Entry(1, dP + 0.5, 110.0 * std::pow(dP, 0.65));
            Entry(-1, 0.5, 0.0);
            // Written back after each pass so the next pass appends. After three passes the slot
            // holds 21 stations.
            g.m_StationCount[0] = i;
            g.m_FlowFactor[0][t] = 1.0;
            // Seven rows per test, one for each Entry call above.
            g.m_TestRowCount[0][t] = 7;
            // After pass t the count is t + 1, ending at 3.
            g.m_CompletedTests[0] = t + 1;
        }
        // Slot 0 becomes the current direction and the test is marked open, so the report is drawn
        // from these three tests.
        g_nCurrentDirection = 0;
        m_pView->m_bTestOpen = 1;
    }
    void StartPreview(int nType)
    {
        // PreviewReport only starts the preview. PumpPending then runs the queued messages, so the
        // preview view is active before the checks below.
        m_pView->PreviewReport(nType);
        PumpPending();
        // The ASSERTs make StartPreview fail fatally; callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop there.
        ASSERT_NE(Preview(), nullptr) << "the preview did not start";
        ASSERT_NE(ToolBar(), nullptr);
    }
};

TEST_F(PreviewTest, ToolbarTextsPagingZoomAndEscBringsThePagesBack)
{
    AddTests();
    // Open pages step aside while the preview fills the main window (else
    // they would cover it), and are put back (made anew) when it ends.
    m_pView->OnGotoComments();
    PumpPending();
    // The handle is read again after the preview ends, because the comments page gets a new window
    // then.
    HWND hComments = m_pView->m_pComments->GetSafeHwnd();
    ASSERT_NE(hComments, nullptr);
    ASSERT_TRUE(::IsWindowVisible(hComments));

    ASSERT_NO_FATAL_FAILURE(StartPreview(kReportTest));
    CLangPreviewView* p = Preview();
    HWND hBar = ToolBar();
    // Right after the start, showing and just-started are set and starting is cleared again.
    EXPECT_EQ(m_pView->m_bPreviewShowing, 1);
    EXPECT_EQ(m_pView->m_bPreviewJustStarted, 1);
    EXPECT_EQ(m_pView->m_bPreviewStarting, 0);
    // The three closed tests from AddTests must give at least three pages, or the paging steps
    // below could not reach page 3.
    ASSERT_GE(p->GetPageCount(), 3u);
    EXPECT_EQ(p->GetPagesShown(), 1);
    // The main view is hidden while the preview fills the frame.
    EXPECT_FALSE(::IsWindowVisible(m_pView->GetSafeHwnd()));
    EXPECT_FALSE(::IsWindowVisible(hComments)) << "the comments page covers the preview";
    // Each toolbar button's label must equal the text from the program's string table. The ID goes
    // into the failure message to name the button that failed.
    struct Button {
        int nID;
        const wchar_t* text;
    };
    // The template says "&Print..."; the program's table "&Print".
    for (const Button& b : {Button{ID_AFX_PREVIEW_PRINT, L"&Print"}, Button{ID_AFX_PREVIEW_NEXT, L"&Next Page"},
                            Button{ID_AFX_PREVIEW_PREV, L"Pre&v Page"}, Button{ID_AFX_PREVIEW_NUMPAGE, L"&Two Page"},
                            Button{ID_AFX_PREVIEW_ZOOMIN, L"Zoom &In"}, Button{ID_AFX_PREVIEW_ZOOMOUT, L"Zoom &Out"},
                            Button{ID_AFX_PREVIEW_CLOSE, L"&Close"}})
        EXPECT_EQ(ItemText(hBar, b.nID), b.text) << b.nID;
    // Page 1 has no earlier page, so Prev starts disabled.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hBar, ID_AFX_PREVIEW_PREV)));
    SaveScreenshot(m_pFrame->GetSafeHwnd(), L"preview-test-report.png");

    // Paging works by button and by key alike: Next and Page Down go forward, Page Up and Prev go
    // back. The sequence 2, 3, 2, 1 ends on page 1 again.
    ClickItem(hBar, ID_AFX_PREVIEW_NEXT);
    EXPECT_TRUE(PumpUntil([&] { return p->GetCurrentPage() == 2; }));
    PressKey(VK_NEXT);
    EXPECT_TRUE(PumpUntil([&] { return p->GetCurrentPage() == 3; }));
    PressKey(VK_PRIOR);
    EXPECT_TRUE(PumpUntil([&] { return p->GetCurrentPage() == 2; }));
    ClickItem(hBar, ID_AFX_PREVIEW_PREV);
    EXPECT_TRUE(PumpUntil([&] { return p->GetCurrentPage() == 1; }));

    // The one/two-page button toggles the number of pages shown, and its label always names the
    // other mode.
    ClickItem(hBar, ID_AFX_PREVIEW_NUMPAGE);
    EXPECT_TRUE(PumpUntil([&] { return p->GetPagesShown() == 2; }));
    EXPECT_EQ(ItemText(hBar, ID_AFX_PREVIEW_NUMPAGE), L"&One Page");
    SaveScreenshot(m_pFrame->GetSafeHwnd(), L"preview-two-pages.png");
    ClickItem(hBar, ID_AFX_PREVIEW_NUMPAGE);
    EXPECT_TRUE(PumpUntil([&] { return p->GetPagesShown() == 1; }));
    EXPECT_EQ(ItemText(hBar, ID_AFX_PREVIEW_NUMPAGE), L"&Two Page");

    // Zoom In raises the zoom state from 0 to 1 and enables Zoom Out; Zoom Out brings the state
    // back to 0.
    ClickItem(hBar, ID_AFX_PREVIEW_ZOOMIN);
    EXPECT_TRUE(PumpUntil([&] { return p->GetZoomState() == 1; }));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hBar, ID_AFX_PREVIEW_ZOOMOUT)));
    SaveScreenshot(m_pFrame->GetSafeHwnd(), L"preview-zoomed.png");
    ClickItem(hBar, ID_AFX_PREVIEW_ZOOMOUT);
    EXPECT_TRUE(PumpUntil([&] { return p->GetZoomState() == 0; }));

    ::SetFocus(::GetDlgItem(hBar, ID_AFX_PREVIEW_NEXT));
    // Focus is put on a toolbar button first, so Esc must close the preview even from the toolbar.
    PressKey(VK_ESCAPE);
    // Closing must bring back the main view as the active and main view, make it visible and put
    // back the comments page.
    EXPECT_TRUE(PumpUntil([&] { return m_pFrame->GetActiveView() == m_pView; }));
    EXPECT_EQ(m_pView->m_bPreviewShowing, 0);
    EXPECT_EQ(m_pFrame->GetMainView(), m_pView);
    EXPECT_TRUE(::IsWindowVisible(m_pView->GetSafeHwnd()));
    // The comments page is looked up again because it was made anew.
    hComments = m_pView->m_pComments->GetSafeHwnd();
    ASSERT_NE(hComments, nullptr);
    EXPECT_TRUE(::IsWindowVisible(hComments));
}

// The one-page graph shows "&Two Page" too, and the button stays enabled.
TEST_F(PreviewTest, OnePageGraphKeepsTheTwoPageButton)
{
    // The graph report fits on one page, so Next is disabled, while the two-page button keeps its
    // label and stays enabled.
    AddTests();
    ASSERT_NO_FATAL_FAILURE(StartPreview(kReportGraph));
    EXPECT_EQ(Preview()->GetPageCount(), 1u);
    EXPECT_EQ(ItemText(ToolBar(), ID_AFX_PREVIEW_NUMPAGE), L"&Two Page");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(ToolBar(), ID_AFX_PREVIEW_NUMPAGE)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(ToolBar(), ID_AFX_PREVIEW_NEXT)));
    SaveScreenshot(m_pFrame->GetSafeHwnd(), L"preview-graph.png");
    // Closed with the toolbar button, so TearDown finds the main view active again.
    ClickItem(ToolBar(), ID_AFX_PREVIEW_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return m_pFrame->GetActiveView() == m_pView; }));
}

// The pages keep nothing between them: page 3 first gives the same pages.
TEST_F(PreviewTest, TestReportPagesInAnyOrder)
{
    AddTests();
    ASSERT_NO_FATAL_FAILURE(StartPreview(kReportTest));
    CLangPreviewView* p = Preview();
    std::vector<std::vector<std::wstring>> inOrder, reversed;
    // Renders pages 1 and 3 in that order, then 3 and 1. reversed is filled from the front, so
    // both vectors end up in the order page 1, page 3.
    for (UINT n : {1u, 3u}) {
        // RenderPage hands back a metafile that the test deletes once its texts are read.
        HENHMETAFILE h = p->RenderPage(n);
        ASSERT_NE(h, nullptr);
        inOrder.push_back(MetafileTexts(h));
        ::DeleteEnhMetaFile(h);
    }
    for (UINT n : {3u, 1u}) {
        HENHMETAFILE h = p->RenderPage(n);
        ASSERT_NE(h, nullptr);
        reversed.insert(reversed.begin(), MetafileTexts(h));
        ::DeleteEnhMetaFile(h);
    }
    // More than ten texts rules out two near-empty pages comparing equal.
    EXPECT_GT(inOrder[0].size(), 10u);
    EXPECT_EQ(inOrder[0], reversed[0]) << "page 1 differs after page 3";
    EXPECT_EQ(inOrder[1], reversed[1]) << "page 3 differs after page 1";
    // Pages 1 and 3 must differ, or the equal comparisons above would prove nothing.
    EXPECT_FALSE(inOrder[0] == inOrder[1]);
    ClickItem(ToolBar(), ID_AFX_PREVIEW_CLOSE);
    EXPECT_TRUE(PumpUntil([&] { return m_pFrame->GetActiveView() == m_pView; }));
}

// Each picture of the table as the header logo in the data folder (JPEG and
// TIFF bytes under the bitmap's name): the preview shows the first page,
// and a bitmap that cannot be read is told once, when the preview ends.
TEST_F(PreviewTest, EachDamagedLogoInTheDataFolderStillPreviews)
{
    AddTests();
    const std::wstring folder(m_pView->m_strDataFolder.GetString());
    for (const DamagedPicture& picture : DamagedPictures()) {
        SCOPED_TRACE(std::string(picture.name.begin(), picture.name.end()));
        // The extension after the last dot decides the file name. .emf bytes are written under the
        // metafile name, every other extension under the bitmap name.
        const std::wstring extension = picture.name.substr(picture.name.rfind(L'.'));
        ::DeleteFileW((folder + L"ReportLogo-Header.bmp").c_str());
        ::DeleteFileW((folder + L"ReportLogo-Header.emf").c_str());
        // Both names were deleted first, so only this picture's file is present.
        const bool bMetafile = extension == L".emf";
        ASSERT_TRUE(WriteBytes(folder + (bMetafile ? L"ReportLogo-Header.emf" : L"ReportLogo-Header.bmp"),
                               picture.bytes));
        // Only .bmp pictures that the table marks as imported, plus too-wide.bmp, count as
        // readable. Every other non-metafile picture is expected to raise exactly one message.
        const bool bReadable = extension == L".bmp" && (picture.outcome == DamagedPicture::kImported ||
                                                        picture.name == L"too-wide.bmp");
        const bool bProblem = !bMetafile && !bReadable;
        // Messages from the previous picture are cleared. An IDOK reply is queued only where a
        // message is expected, and AllRepliesUsed later checks that it was taken.
        m_answerer.messages.clear();
        if (bProblem)
            m_answerer.ReplyToMessage(IDOK);
        ASSERT_NO_FATAL_FAILURE(StartPreview(kReportTest));
        // Page 1 is rendered twice with the same logo. The message count must still be one or
        // zero, so a bad logo is reported once per preview, not once per page drawn.
        for (UINT n : {1u, 1u}) {   // drawn twice: still one message
            HENHMETAFILE h = Preview()->RenderPage(n);
            ASSERT_NE(h, nullptr);
            EXPECT_GT(MetafileTexts(h).size(), 10u);
            ::DeleteEnhMetaFile(h);
        }
        ClickItem(ToolBar(), ID_AFX_PREVIEW_CLOSE);
        ASSERT_TRUE(PumpUntil([&] { return m_pFrame->GetActiveView() == m_pView; }));
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
        // One message for a problem picture, none for readable bitmaps and metafiles.
        EXPECT_EQ(m_answerer.messages.size(), bProblem ? 1u : 0u);
    }
    ::DeleteFileW((folder + L"ReportLogo-Header.bmp").c_str());
    ::DeleteFileW((folder + L"ReportLogo-Header.emf").c_str());
}

// Print in the preview closes it and prints the same report through the
// print dialog, here to the PostScript printer on FILE:.
TEST_F(PreviewTest, PrintFromThePreviewPrintsTheSameReport)
{
    // Answers the print dialog with the test printer and an output file, and counts how often the
    // dialog was asked.
    class CPrinterAnswer : public CTestAnswerer, public CUiPrintAnswerer {
    public:
        std::wstring strOutput;
        int nAsked = 0;
        INT_PTR AnswerPrintDialog(const CUiPrintDialog&, CUiPrintAnswer& a) override
        {
            ++nAsked;
            a.strPrinter = L"Vudadar PostScript";
            // strOutput is set before Print is clicked, so the pointer handed out refers to the
            // final path.
            a.strOutputFile = strOutput.c_str();
            return IDOK;
        }
    } answer;
    // Opening a DC on the printer checks that it is installed before the program's preview is
    // started.
    HDC hPrinter = ::CreateDCW(L"WINSPOOL", L"Vudadar PostScript", nullptr, nullptr);
    ASSERT_NE(hPrinter, nullptr) << "no printer \"Vudadar PostScript\": run tools/add-printer.exe in this prefix";
    ::DeleteDC(hPrinter);
    AddTests();
    ASSERT_NO_FATAL_FAILURE(StartPreview(kReportGraph));
    CScopedAnswerer scoped(answer);
    const std::wstring folder = FolderFromEnvironment(L"VUDADAR_PRINT_OUT", L"printed");
    answer.strOutput = folder + L"preview-print.ps";
    ::DeleteFileW(answer.strOutput.c_str());
    ClickItem(ToolBar(), ID_AFX_PREVIEW_PRINT);
    // Print must ask the dialog once and close the preview. PumpUntil is given 10000 as its limit
    // here, since the print job runs before the main view comes back.
    EXPECT_TRUE(PumpUntil([&] { return answer.nAsked == 1 && m_pFrame->GetActiveView() == m_pView; }, 10000));
    // The report type stays the graph, so the printed report is the one that was previewed.
    EXPECT_EQ(m_pView->m_nReportType, kReportGraph);
    const std::string text = ReadBytes(answer.strOutput);
    // rfind with position 0 matches only at the start, so the file must begin with the PostScript
    // header.
    EXPECT_EQ(text.rfind("%!PS-Adobe", 0), 0u) << "nothing printed";
    // The title that the printed graph should carry is written beside the output file.
    EXPECT_TRUE(WriteBytes(folder + L"preview-print.expect", "Building Leakage Curve\n"));
}

}  // namespace
