// The whole start-up and shut-down of the program in this process.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/PersistentFrame.h"
#include "app/Simbrel1App.h"
#include "app/Simbrel1View.h"
#include "pages/BuildingInfoDialog.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"
#include "res/resource.h"

#include <cwchar>
#include <string>

class MainWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrepareApplication());
        m_app.SetRegistryKey(L"Quillmar");
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillmar\\QARSEAL Vudadar 5.1\\Window size");
    }
};

TEST_F(MainWindowTest, StartsMaximisedWithItsTitleAndMenus)
{
    OpenMainWindow();
    EXPECT_TRUE(m_pFrame->IsZoomed());
    EXPECT_EQ(m_pFrame->GetWindowText().ToAnsi(), "Test File Not Open - QARSEAL Vudadar Airtightness Test ");
    HMENU hMenu = m_pFrame->GetMenu();
    ASSERT_NE(hMenu, nullptr);
    EXPECT_EQ(::GetMenuItemCount(hMenu), 4);
    ASSERT_NE(g_pView, nullptr);
    EXPECT_EQ(m_pFrame->GetMainView(), g_pView);
    EXPECT_EQ(g_pView->m_strTestTitle.ToAnsi(), "Test File Not Open");
    EXPECT_EQ(m_answerer.dialogs.size(), 1u);

    // Closing with no gauge connected sends no fan command and stores the placement.
    CloseProgram();
    EXPECT_EQ(g_pView, nullptr);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_EQ(m_app.GetProfileInt(CPersistentFrame::kSection, L"max", -1), 1u);
    EXPECT_EQ(m_app.GetProfileInt(CPersistentFrame::kSection, L"icon", -1), 0u);
    RECT rect;
    EXPECT_TRUE(ParsePlacementRect(m_app.GetProfileString(CPersistentFrame::kSection, L"Rect"), rect));
}

TEST_F(MainWindowTest, MinimisedFromMaximisedComesBackMinimised)
{
    OpenMainWindow();
    m_pFrame->ShowWindow(SW_MINIMIZE);
    CloseProgram();
    EXPECT_EQ(m_app.GetProfileInt(CPersistentFrame::kSection, L"icon", -1), 1u);
    EXPECT_EQ(m_app.GetProfileInt(CPersistentFrame::kSection, L"max", -1), 1u);

    // The next start restores to the stored state at the first activation.
    OpenMainWindow();
    WINDOWPLACEMENT wp;
    m_pFrame->GetWindowPlacement(&wp);
    EXPECT_TRUE(m_pFrame->IsIconic());
    EXPECT_EQ(wp.flags & WPF_RESTORETOMAXIMIZED, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
    CloseProgram();
}

TEST_F(MainWindowTest, HelpAboutShowsThePanelInAboutMode)
{
    OpenMainWindow();
    m_answerer.ReplyToDialog(IDD_WELCOME_PANEL, IDOK);
    g_bLiveReadings = 1;
    m_pFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_EQ(m_answerer.dialogs.size(), 2u);
    EXPECT_EQ(g_bLiveReadings, 1);
    g_bLiveReadings = 0;
    CloseProgram();
}

namespace {
// What a thread timer saw of a message box while it was up, before it
// pressed the box's OK: the timer runs inside the box's own message loop.
struct SeenBox {
    HWND hBox = nullptr;
    HWND hOwner = nullptr;
    bool bPageEnabled = true;
    bool bMainEnabled = true;
    std::wstring text;
};
SeenBox g_seenBox;
HWND g_hPageUnderBox = nullptr;

void CALLBACK AnswerDriverBox(HWND, UINT, UINT_PTR nTimer, DWORD)
{
    const HWND hBox = ::FindWindowW(L"#32770", L"QAR novaPDF");
    if (hBox == nullptr)
        return;
    ::KillTimer(nullptr, nTimer);
    g_seenBox.hBox = hBox;
    g_seenBox.hOwner = ::GetWindow(hBox, GW_OWNER);
    g_seenBox.bPageEnabled = ::IsWindowEnabled(g_hPageUnderBox) != FALSE;
    g_seenBox.bMainEnabled = ::IsWindowEnabled(AfxGetMainWndHandle()) != FALSE;
    ::EnumChildWindows(
        hBox,
        [](HWND hChild, LPARAM) -> BOOL {
            wchar_t sz[512] = {};
            ::GetWindowTextW(hChild, sz, 512);
            if (wcsstr(sz, L"PDF") != nullptr)
                g_seenBox.text = sz;
            return TRUE;
        },
        0);
    ::PostMessageW(hBox, WM_COMMAND, IDOK, 0);
}
}  // namespace

// The PDF output's own messages (a file that cannot be written, say) go
// through the one rule of the program's modal windows: the box stands over
// the open page, under the driver's caption, and the page and the main
// window take no input until it is answered.
TEST_F(MainWindowTest, ThePdfDriversMessageStandsOverTheOpenPageAndKeepsItFromInput)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    m_pView->m_pBuildingInfo->ShowPage();
    ASSERT_TRUE(m_pView->m_pBuildingInfo->m_bCreated);
    g_hPageUnderBox = m_pView->m_pBuildingInfo->GetSafeHwnd();
    g_seenBox = SeenBox();
    {
        // A person answers: the system's box really runs.
        CUiAnswerer* pOld = AfxSetUiAnswerer(nullptr);
        ::SetTimer(nullptr, 0, 20, AnswerDriverBox);
        m_pView->OnPdfPrintError(3, 0);
        AfxSetUiAnswerer(pOld);
    }
    ASSERT_NE(g_seenBox.hBox, nullptr) << "no message box under the driver's caption";
    EXPECT_EQ(g_seenBox.hOwner, g_hPageUnderBox) << "the message does not stand over the open page";
    EXPECT_FALSE(g_seenBox.bPageEnabled) << "the page took input behind the message";
    EXPECT_FALSE(g_seenBox.bMainEnabled) << "the main window took input behind the message";
    EXPECT_NE(g_seenBox.text.find(L"error in saving the PDF file"), std::wstring::npos);
    EXPECT_TRUE(::IsWindowEnabled(g_hPageUnderBox));
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
    EXPECT_EQ(m_pView->m_bPdfError, 1);
    CloseProgram();
}

// A move or size of the main window while a modal window stands over a page
// leaves the page the window it is (re-created, it would take the modal
// window with it, unanswered): it only follows the main window. The new
// layout comes once the modal window has closed.
TEST_F(MainWindowTest, AMoveOrSizeUnderAModalWindowKeepsThePageAndLaysItOutAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    m_pFrame->ShowWindow(SW_RESTORE);
    m_pFrame->MoveWindow(40, 40, 700, 500);
    PumpPending();
    m_pView->m_pBuildingInfo->ShowPage();
    CWnd& page = *m_pView->m_pBuildingInfo;
    ASSERT_TRUE(m_pView->m_pBuildingInfo->m_bCreated);
    const HWND hPage = page.GetSafeHwnd();
    CRect rcBefore;
    page.GetWindowRect(&rcBefore);

    struct Seen {
        bool bSamePage = false;
        bool bFollowed = false;
        bool bMessageUp = false;
    } seen;
    m_answerer.RunProgramMessage(IDS_TEST_CHANGED_SAVE_QUESTION, [&](CDialog* pDialog) {
        static CDialog* s_pDialog = nullptr;
        static Seen* s_pSeen = nullptr;
        static HWND s_hPage = nullptr;
        static CRect s_rcBefore;
        static CFrameWnd* s_pFrame = nullptr;
        s_pDialog = pDialog;
        s_pSeen = &seen;
        s_hPage = hPage;
        s_rcBefore = rcBefore;
        s_pFrame = m_pFrame;
        ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR nTimer, DWORD) {
            const HWND hDialog = s_pDialog->GetSafeHwnd();
            if (hDialog == nullptr)
                return;
            ::KillTimer(nullptr, nTimer);
            // Moved by 60 and made larger, as a window manager does.
            s_pFrame->MoveWindow(100, 60, 900, 650);
            CRect rc;
            ::GetWindowRect(s_hPage, &rc);
            s_pSeen->bSamePage = ::IsWindow(s_hPage) && ::IsWindowVisible(s_hPage);
            s_pSeen->bFollowed = rc.left == s_rcBefore.left + 60 && rc.top == s_rcBefore.top + 20 &&
                                 rc.Width() == s_rcBefore.Width();
            s_pSeen->bMessageUp = ::IsWindow(hDialog) != FALSE;
            // Its second button (No).
            ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, 0);
        });
    });
    EXPECT_EQ(m_pView->ShowMessage(IDS_TEST_CHANGED_SAVE_QUESTION, CString(), 0, 4, 119), IDNO);
    EXPECT_TRUE(seen.bMessageUp);
    EXPECT_TRUE(seen.bSamePage) << "the page went from under the message";
    EXPECT_TRUE(seen.bFollowed) << "the page did not follow the main window";
    EXPECT_EQ(m_answerer.programMessages.size(), 1u) << "the message had to be shown again";
    // The layout the move and size asked for, on the view's next tick.
    m_pView->OnTimer(1);
    PumpPending();
    ASSERT_TRUE(m_pView->m_pBuildingInfo->m_bCreated);
    CRect rcAfter;
    page.GetWindowRect(&rcAfter);
    EXPECT_GT(rcAfter.Width(), rcBefore.Width()) << "the page never took the main window's new size";
    CloseProgram();
}
