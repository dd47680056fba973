// The single-document template with a document, frame and view made from
// their run-time classes and resource 128: creation, caption, layout,
// opening a file, and the frame's closing.
#include <gtest/gtest.h>

#include <string>

#include "framework/DocTemplate.h"
#include "tests/framework/WindowTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {
// "<document title> - <first field of the document string>", trailing blank included.
std::string ExpectedCaption(const char* pszDocTitle)
{
    // Builds the expected caption by appending the separator and the first field of the document
    // string to the title, so ExpectedCaption("Untitled") gives the title, a space, a dash, a
    // space, that field and a trailing blank; a change to the template's document string must be
    // copied into this literal.
    std::string strCaption = pszDocTitle;
    strCaption += " - QARSEAL Vudadar Airtightness Test ";
    return strCaption;
}

std::string Caption(CWnd* pWnd)
{
    // Reads the caption as window text and converts it to narrow characters so it compares
    // directly with the std::string built by ExpectedCaption.
    return pWnd->GetWindowText().ToAnsi();
}

// Gives the view's window rectangle in the frame's client coordinates; comparing it with the
// frame's client rectangle checks that the view covers the client area exactly, with nothing left
// over.
CRect ViewRectInFrame(CView* pView, CFrameWnd* pFrame)
{
    CRect rc;
    pView->GetWindowRect(&rc);
    pFrame->ScreenToClient(&rc);
    return rc;
}

CRect ClientRect(CWnd* pWnd)
{
    CRect rc;
    pWnd->GetClientRect(&rc);
    return rc;
}

using DocViewTest = DocViewFixture;
}  // namespace

TEST_F(DocViewTest, NewDocumentGetsAFrameAndAViewFillingIt)
{
    // Passing nullptr asks the template for a new, untitled document rather than for a file.
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(pDoc->IsKindOf(RUNTIME_CLASS(CTestDoc)));
    // The single-document template keeps the one document it made and hands it out through
    // GetDocument.
    EXPECT_EQ(m_pTemplate->GetDocument(), pDoc);
    CTestFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr) << "the first frame becomes the main window";
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_NE(pFrame->GetMenu(), nullptr);

    CView* pView = pFrame->GetActiveView();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(pView->IsKindOf(RUNTIME_CLASS(CTestView)));
    // The view must carry the first-pane control ID, which is how a frame finds the window that
    // fills its client area.
    EXPECT_EQ(pView->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    EXPECT_EQ(pView->GetParent(), pFrame);
    EXPECT_EQ(pView->GetDocument(), pDoc);
    EXPECT_EQ(pView->GetParentFrame(), pFrame);
    EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
    // After one GetNextView the position must be null, so the document's list holds exactly this
    // one view.
    POSITION pos = pDoc->GetFirstViewPosition();
    EXPECT_EQ(pDoc->GetNextView(pos), pView);
    EXPECT_EQ(pos, nullptr) << "one view";
    // A count of one means the view was told about its document exactly once during creation.
    EXPECT_EQ(g_trio.nInitialUpdates, 1);

    EXPECT_EQ(pDoc->GetTitle().ToAnsi(), "Untitled");
    EXPECT_EQ(Caption(pFrame), ExpectedCaption("Untitled"));

    EXPECT_EQ(ViewRectInFrame(pView, pFrame), ClientRect(pFrame));
    // Restores the frame so that the MoveWindow below really gives it a new size for the view to
    // follow.
    pFrame->ShowWindow(SW_RESTORE);
    pFrame->MoveWindow(20, 20, 520, 330);
    EXPECT_EQ(ViewRectInFrame(pView, pFrame), ClientRect(pFrame)) << "the view did not follow the frame's size";
    // Client widths are compared as well: a view with a border of its own would pass the
    // outer-rectangle check yet have a narrower client area.
    EXPECT_EQ(ClientRect(pFrame).Width(), ClientRect(pView).Width());
}

TEST_F(DocViewTest, SetTitleChangesTheCaptionAtOnce)
{
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    // The caption is checked straight after SetTitle, with no message pumping between, so the
    // frame must update its text during the call.
    pDoc->SetTitle(L"House 12");
    EXPECT_EQ(Caption(Frame()), ExpectedCaption("House 12"));
}

TEST_F(DocViewTest, OpeningAFileReadsItAndNamesTheDocumentAfterIt)
{
    // Enables a recent-file list of up to four entries, which the recent-file assertions after the
    // open depend on.
    m_app.LoadStdProfileSettings(4);
    std::wstring folder = MakeTempFolder(L"framework-docview");
    std::wstring path = folder + L"house.bld";
    ASSERT_TRUE(WriteBytes(path, "contents"));

    CDocument* pDoc = m_pTemplate->OpenDocumentFile(path.c_str());
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(g_trio.nSerializeLoads, 1);
    // Compared without regard to case, since the stored path may differ in case from the one
    // passed; the stored path is printed on failure.
    EXPECT_EQ(pDoc->GetPathName().CompareNoCase(path.c_str()), 0) << pDoc->GetPathName().ToAnsi();
    EXPECT_EQ(pDoc->GetTitle().ToAnsi(), "house.bld");
    EXPECT_EQ(Caption(Frame()), ExpectedCaption("house.bld"));
    EXPECT_FALSE(pDoc->IsModified());
    // Opened from the shell, the file is a recent file.
    ASSERT_EQ(m_app.GetRecentFileList()->GetSize(), 1);
    EXPECT_EQ((*m_app.GetRecentFileList())[0].CompareNoCase(path.c_str()), 0);

    // A new document reuses the one document and its frame, named anew.
    CFrameWnd* pFrame = Frame();
    // A second new-document request returns the same document object, with its path cleared and
    // its title back to Untitled.
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), pDoc);
    EXPECT_EQ(Frame(), pFrame);
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
    EXPECT_EQ(pDoc->GetTitle().ToAnsi(), "Untitled");
    EXPECT_EQ(Caption(pFrame), ExpectedCaption("Untitled"));
}

TEST_F(DocViewTest, MissingFileShowsTheStandardMessageAndLeavesNothing)
{
    const wchar_t* pszMissing = L"C:\\no-such-folder\\missing.bld";
    // Scripts an OK reply for the one error message expected, keyed on the missing path.
    m_answerer.ReplyToMessage(IDOK, pszMissing);
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(pszMissing), nullptr);
    ASSERT_EQ(m_answerer.messages.size(), 1u);
    EXPECT_NE(m_answerer.messages[0].text.find(L"Failed to open document."), std::wstring::npos);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_pTemplate->GetDocument(), nullptr);
    // Frame, view and document are each deleted exactly once and no initial update ran: a failed
    // open takes down everything it built before the view was updated.
    EXPECT_EQ(g_trio.nFramesDeleted, 1);
    EXPECT_EQ(g_trio.nViewsDeleted, 1);
    EXPECT_EQ(g_trio.nDocsDeleted, 1);
    EXPECT_EQ(g_trio.nInitialUpdates, 0);
    // A false return means no quit message was posted; destroying a frame that never became the
    // main window must not end the application.
    EXPECT_FALSE(PumpMessages()) << "a frame that never was the main window asked to quit";
}

TEST_F(DocViewTest, FrameThatCannotMakeItsClientIsDeletedOnce)
{
    // Makes the test frame fail to create its client, so creation stops inside the frame; the
    // counts below check that the frame and the document are each deleted only once.
    g_trio.bFailCreateClient = true;
    EXPECT_EQ(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(g_trio.nFramesDeleted, 1);
    EXPECT_EQ(g_trio.nDocsDeleted, 1);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_pTemplate->GetDocument(), nullptr);
}

TEST_F(DocViewTest, ClosingTheMainFrameDeletesFrameAndViewAndQuits)
{
    CDocument* pDoc = m_pTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(pDoc, nullptr);
    // The raw handles are kept because the C++ objects are deleted when the frame closes; IsWindow
    // on these handles is what can still be checked afterwards.
    HWND hFrame = *Frame();
    HWND hView = *Frame()->GetActiveView();

    ::SendMessageW(hFrame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hFrame));
    EXPECT_FALSE(::IsWindow(hView));
    EXPECT_EQ(g_trio.nFramesDeleted, 1);
    EXPECT_EQ(g_trio.nViewsDeleted, 1);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    int nExitCode = -1;
    // A true return with exit code 0 means closing the main frame posted a quit message carrying
    // 0.
    EXPECT_TRUE(PumpMessages(&nExitCode)) << "no quit request for the outer loop";
    EXPECT_EQ(nExitCode, 0);
    // The document belongs to the template and lives on without views.
    EXPECT_EQ(g_trio.nDocsDeleted, 0);
    EXPECT_EQ(m_pTemplate->GetDocument(), pDoc);
    EXPECT_EQ(pDoc->GetFirstViewPosition(), nullptr);
}

TEST_F(DocViewTest, ViewDestroyedOnItsOwnIsNoLongerTheActiveView)
{
    ASSERT_NE(m_pTemplate->OpenDocumentFile(nullptr), nullptr);
    CTestFrame* pFrame = Frame();
    // The view is destroyed directly rather than through the frame; the frame must still drop its
    // active-view pointer so nothing later uses the deleted view.
    pFrame->GetActiveView()->DestroyWindow();
    EXPECT_EQ(g_trio.nViewsDeleted, 1);
    EXPECT_EQ(pFrame->GetActiveView(), nullptr);
    EXPECT_EQ(pFrame->GetActiveDocument(), nullptr);
    // Commands still find the frame's own handlers, and none of the view's.
    pFrame->SendMessage(WM_COMMAND, kIdViewOnly);
    pFrame->SendMessage(WM_COMMAND, kIdFrameOnly);
    // Only the frame's handler recorded a command: the view-only command found no handler, as no
    // view is left to route it to.
    EXPECT_EQ(g_trio.handled, std::vector<std::string>{"frame " + std::to_string(kIdFrameOnly)});
    pFrame->SendMessage(WM_SETFOCUS);  // passes the focus on to no view
}
