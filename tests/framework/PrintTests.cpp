// The print job of the class library: print dialog through the answerer,
// the page loop with its document calls, page ranges, cancel and abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "tests/support/MetafileRecorder.h"
#include "tests/support/TestSupport.h"

namespace {

// Records the document calls; a call can be made to fail.
class CRecordingSink : public CPrintJobSink {
public:
    // Each document call appends its name here, so a test can compare the whole order of calls at
    // once.
    std::vector<std::string> calls;
    int nFailStartPage = 0;   // the StartPage call (1-based) that fails; 0 none

    int StartDoc(CDC*, const DOCINFOW* pInfo) override
    {
        calls.push_back("StartDoc");
        // A null document name is stored as an empty string, so it is never read as a null
        // pointer.
        docName = pInfo->lpszDocName != nullptr ? pInfo->lpszDocName : L"";
        return 1;
    }
    int StartPage(CDC*) override
    {
        calls.push_back("StartPage");
        // The counter rises before the compare. With nFailStartPage 2 the first call sees 1 and
        // returns 1, and the second sees 2 and returns -1. With 0 no call fails, because the
        // counter is never 0 after the increment.
        return ++nStartPages == nFailStartPage ? -1 : 1;
    }
    int EndPage(CDC*) override
    {
        calls.push_back("EndPage");
        return 1;
    }
    int EndDoc(CDC*) override
    {
        calls.push_back("EndDoc");
        return 1;
    }
    int AbortDoc(CDC*) override
    {
        calls.push_back("AbortDoc");
        return 1;
    }
    std::wstring docName;
    int nStartPages = 0;
};

// Answers the print dialog with a metafile DC and a page range.
class CPrintAnswerer : public CUiAnswerer, public CUiPrintAnswerer {
public:
    // Returned by AnswerPrintDialog. IDOK lets the job go on, and IDCANCEL is used to cancel it.
    INT_PTR nResult = IDOK;
    HDC hDC = nullptr;
    // The page range put in the answer. The cases below treat 0 to 0 as all pages.
    UINT nFrom = 0, nTo = 0;
    // A copy of the last dialog asked, so tests can check the page limits the job offered.
    CUiPrintDialog shown{0, 0};
    int nAsked = 0;

    // A print job should raise no other UI, so any message box or dialog fails the test. It still
    // answers cancel so the code under test can go on.
    int AnswerMessageBox(const wchar_t*, UINT) override
    {
        ADD_FAILURE() << "unexpected message box";
        return IDCANCEL;
    }
    bool AnswerDialog(CDialog*, UINT nID, INT_PTR* pResult) override
    {
        ADD_FAILURE() << "unexpected dialog " << nID;
        *pResult = IDCANCEL;
        return true;
    }
    INT_PTR AnswerFileDialog(const CUiFileDialog&, CString&) override { return IDCANCEL; }
    // Counts the request and keeps a copy of the dialog. It answers with the fixture's metafile
    // DC, the set range and fixed page figures.
    INT_PTR AnswerPrintDialog(const CUiPrintDialog& dialog, CUiPrintAnswer& answer) override
    {
        ++nAsked;
        shown = dialog;
        answer.hDC = hDC;
        answer.nFromPage = nFrom;
        answer.nToPage = nTo;
        // 216 by 279 mm at 300 dpi: 2550 / 300 is 8.5 inches, and tests expect 2550 as HORZRES.
        answer.caps = CPageCaps{216, 279, 2550, 3300, 300, 300};
        return nResult;
    }
};

// An answerer that knows nothing of print dialogs.
class CPlainAnswerer : public CUiAnswerer {
public:
    // This class does not derive from CUiPrintAnswerer, so the print job finds no print answer and
    // cancels.
    int AnswerMessageBox(const wchar_t*, UINT) override { return IDCANCEL; }
    bool AnswerDialog(CDialog*, UINT, INT_PTR* pResult) override
    {
        *pResult = IDCANCEL;
        return true;
    }
    INT_PTR AnswerFileDialog(const CUiFileDialog&, CString&) override { return IDCANCEL; }
};

class CPrintingView : public CView {
public:
    UINT nPages = 3;
    bool bPrepared = false;
    std::vector<std::string> events;
    std::vector<UINT> printedPages;
    std::vector<int> pageWidths;   // HORZRES as OnPrint sees it through the print info

    void OnDraw(CDC*) override {}
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        events.push_back("Prepare");
        pInfo->SetMaxPage(nPages);
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override
    {
        // Notes whether the DC is in printing mode when printing begins.
        events.push_back(pDC->IsPrinting() ? "Begin(printing)" : "Begin");
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        printedPages.push_back(pInfo->m_nCurPage);
        // Read through the print info, so the job's page figures win over the metafile DC's own.
        pageWidths.push_back(pInfo->GetPageCaps(pDC, HORZRES));
        // In MM_TWIPS, y grows upward, so (720, -720) is half an inch right of and below the
        // origin.
        pDC->SetMapMode(MM_TWIPS);
        CString str;
        str.Format(L"page %u", pInfo->m_nCurPage);
        pDC->TextOut(720, -720, str);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { events.push_back("End"); }
};

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer's DC is the recorder's, so all pages land in one metafile. m_recorder is
        // declared first, so it already exists when SetUp runs.
        m_answerer.hDC = m_recorder.Dc().GetSafeHdc();
        // The previous answerer is kept so TearDown can put it back for later tests.
        m_pPrevious = AfxSetUiAnswerer(&m_answerer);
        // The view copies its print info from this template, so document calls go to m_sink and
        // not to the DC.
        m_template.m_pJobSink = &m_sink;
        m_view.m_pPrintInfoTemplate = &m_template;
    }
    void TearDown() override
    {
        AfxSetUiAnswerer(m_pPrevious);
        // Clears any abort check a test set, so it cannot end the next test's job.
        AfxSetPrintAbortCheck({});
    }

    CMetafileRecorder m_recorder;
    CPrintAnswerer m_answerer;
    CUiAnswerer* m_pPrevious = nullptr;
    CRecordingSink m_sink;
    CPrintInfo m_template;
    CPrintingView m_view;
};

TEST_F(PrintJobTest, AllPagesRunInOrderBetweenTheDocumentCalls)
{
    ASSERT_TRUE(m_recorder.IsReady());
    EXPECT_TRUE(m_view.OnFilePrint());

    EXPECT_EQ(m_answerer.nAsked, 1);
    EXPECT_EQ(m_answerer.shown.nMinPage, 1u);
    // The dialog's maximum comes from SetMaxPage(3) in OnPreparePrinting.
    EXPECT_EQ(m_answerer.shown.nMaxPage, 3u);
    EXPECT_EQ(m_view.printedPages, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(m_view.events, (std::vector<std::string>{"Prepare", "Begin(printing)", "End"}));
    EXPECT_EQ(m_sink.calls, (std::vector<std::string>{"StartDoc", "StartPage", "EndPage", "StartPage", "EndPage",
                                                      "StartPage", "EndPage", "EndDoc"}));
    // The page the answer stood for, not the metafile's reference screen.
    EXPECT_EQ(m_view.pageWidths, (std::vector<int>{2550, 2550, 2550}));

    // Ends the recording and reads back the text drawn on all pages in order.
    const CRecordedDrawing drawing = m_recorder.Finish();
    EXPECT_EQ(drawing.AllText(), L"page 1page 2page 3");
}

TEST_F(PrintJobTest, TheChosenRangeIsHeldToTheDocument)
{
    struct Case {
        UINT nFrom, nTo;
        std::vector<UINT> pages;
    };
    // {2, 9} is cut at the last page, 3. With {3, 1}, To before From leaves only page 3.
    const Case cases[] = {
        {2, 3, {2, 3}},
        {2, 2, {2}},
        {0, 0, {1, 2, 3}},   // All
        {2, 9, {2, 3}},      // past the last page
        {3, 1, {3}},         // To before From
    };
    for (const Case& c : cases) {
        m_view.printedPages.clear();
        m_answerer.nFrom = c.nFrom;
        m_answerer.nTo = c.nTo;
        // The fixture is reused across cases, so only printedPages is reset. Sink calls pile up
        // and are not checked here.
        EXPECT_TRUE(m_view.OnFilePrint());
        EXPECT_EQ(m_view.printedPages, c.pages) << c.nFrom << "-" << c.nTo;
    }
}

TEST_F(PrintJobTest, CancelledOrUnansweredDialogPrintsNothing)
{
    m_answerer.nResult = IDCANCEL;
    EXPECT_FALSE(m_view.OnFilePrint());
    EXPECT_TRUE(m_view.printedPages.empty());
    // A cancel stops after OnPreparePrinting: no begin, end or document call.
    EXPECT_EQ(m_view.events, (std::vector<std::string>{"Prepare"}));
    EXPECT_TRUE(m_sink.calls.empty());

    // An installed answerer that does not answer print dialogs cancels them:
    // an unattended run never waits for a person.
    CPlainAnswerer plain;
    // Switched by hand, then set back to m_answerer, because TearDown only restores the answerer
    // saved in SetUp.
    AfxSetUiAnswerer(&plain);
    EXPECT_FALSE(m_view.OnFilePrint());
    EXPECT_TRUE(m_view.printedPages.empty());
    AfxSetUiAnswerer(&m_answerer);
}

TEST_F(PrintJobTest, AFailedPageOrAnAbortEndsTheDocumentWithAbortDoc)
{
    // The second StartPage fails, so page 1 is printed before the job aborts.
    m_sink.nFailStartPage = 2;
    EXPECT_FALSE(m_view.OnFilePrint());
    EXPECT_EQ(m_view.printedPages, (std::vector<UINT>{1}));
    EXPECT_EQ(m_sink.calls.back(), "AbortDoc");
    EXPECT_EQ(m_view.events.back(), "End");   // the view still ends its printing

    // Fresh sink, so the second half's calls are checked alone.
    m_sink = CRecordingSink();
    m_view.printedPages.clear();
    int nChecks = 0;
    // The check returns false on its first two calls and true from the third on. The test expects
    // only page 1 printed, and AbortDoc with no EndDoc.
    AfxSetPrintAbortCheck({[](void* p) { return ++*static_cast<int*>(p) > 2; }, &nChecks});
    EXPECT_FALSE(m_view.OnFilePrint());
    EXPECT_EQ(m_view.printedPages, (std::vector<UINT>{1}));
    EXPECT_EQ(m_sink.calls.back(), "AbortDoc");
    EXPECT_EQ(std::count(m_sink.calls.begin(), m_sink.calls.end(), std::string("EndDoc")), 0);
}

TEST_F(PrintJobTest, AJobWithoutAPageCountPrintsOnePage)
{
    // OnPreparePrinting without SetMaxPage, so the job has no page count.
    struct CUncountedView : CPrintingView {
        BOOL OnPreparePrinting(CPrintInfo* pInfo) override { return DoPreparePrinting(pInfo); }
    } view;
    // Uses the template too, so document calls reach the sink and not the metafile DC.
    view.m_pPrintInfoTemplate = &m_template;
    EXPECT_TRUE(view.OnFilePrint());
    EXPECT_EQ(view.printedPages, (std::vector<UINT>{1}));
}

TEST(PrintInfoTest, PageCapsComeFromTheDcUnlessTheJobGivesThem)
{
    CMetafileRecorder recorder;
    ASSERT_TRUE(recorder.IsReady());
    CPrintInfo info;
    // With no page figures set, the value comes from the DC.
    EXPECT_EQ(info.GetPageCaps(&recorder.Dc(), HORZRES), recorder.Dc().GetDeviceCaps(HORZRES));
    // 4960 / 600 is about 8.27 inches, or 210 mm.
    info.m_PageCaps = CPageCaps{210, 297, 4960, 7016, 600, 600};
    EXPECT_EQ(info.GetPageCaps(&recorder.Dc(), HORZSIZE), 210);
    EXPECT_EQ(info.GetPageCaps(&recorder.Dc(), VERTRES), 7016);
    EXPECT_EQ(info.GetPageCaps(&recorder.Dc(), LOGPIXELSY), 600);
    // BITSPIXEL is not among the page figures, so it still comes from the DC.
    EXPECT_EQ(info.GetPageCaps(&recorder.Dc(), BITSPIXEL), recorder.Dc().GetDeviceCaps(BITSPIXEL));
    // A preview takes its pages without a dialog.
    struct CView1 : CView {
        void OnDraw(CDC*) override {}
    } view;
    CPlainAnswerer plain;
    CUiAnswerer* pPrevious = AfxSetUiAnswerer(&plain);
    // With m_bPreview set, preparing succeeds though the plain answerer would cancel a print
    // dialog. Cleared, it fails.
    info.m_bPreview = TRUE;
    EXPECT_TRUE(view.DoPreparePrinting(&info));
    info.m_bPreview = FALSE;
    EXPECT_FALSE(view.DoPreparePrinting(&info));
    AfxSetUiAnswerer(pPrevious);
}

}  // namespace
