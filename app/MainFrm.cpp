#include "app/MainFrm.h"

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/WelcomePanel.h"
#include "comm/QarCommunications.h"
#include "testrun/TestGraph1.h"

IMPLEMENT_DYNCREATE(CMainFrame, CPersistentFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CPersistentFrame)
    ON_WM_CREATE()
    ON_WM_MOVE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
    ON_MESSAGE(WM_ENDSESSION, OnEndSession)
    ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
END_MESSAGE_MAP()

namespace {
CString ShellFolder(int nFolder)
{
    wchar_t szPath[MAX_PATH] = {};
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, nFolder | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, szPath)))
        return CString(szPath);
    return CString();
}
}  // namespace

CMainFrame::CMainFrame()
{
    // A failing query leaves the global empty; the data folder then hangs
    // off an empty root.
    CString strFolder = ShellFolder(CSIDL_APPDATA);
    if (!strFolder.IsEmpty())
        g_strUserDataRoot = strFolder;
    strFolder = ShellFolder(CSIDL_PERSONAL);
    if (!strFolder.IsEmpty())
        g_strDocumentsFolder = strFolder;
}

BOOL CMainFrame::DestroyWindow()
{
    return CPersistentFrame::DestroyWindow();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CPersistentFrame::PreCreateWindow(cs);
}

CDocument* CMainFrame::GetActiveDocument()
{
    return CPersistentFrame::GetActiveDocument();
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // No tool bar and no status bar.
    return CPersistentFrame::OnCreate(lpcs);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    RunWelcomePanel();
    return CPersistentFrame::OnCreateClient(lpcs, pContext);
}

void CMainFrame::RunWelcomePanel()
{
    CWelcomePanel panel;
    panel.DoModal();
    g_strProgramVersion = panel.m_strVersion;
}

void CMainFrame::ActivateFrame(int)
{
    CPersistentFrame::ActivateFrame(SW_SHOWMAXIMIZED);
}

CSimbrel1View* CMainFrame::GetMainView()
{
    CDocument* pDoc = GetActiveDocument();
    if (pDoc == nullptr) {
        // Before the first activation the view is the frame's pane.
        return dynamic_cast<CSimbrel1View*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
    }
    POSITION pos = pDoc->GetFirstViewPosition();
    return dynamic_cast<CSimbrel1View*>(pDoc->GetNextView(pos));
}

void CMainFrame::OnMove(int x, int y)
{
    DefWindowProc(WM_MOVE, 0, MAKELPARAM(x, y));
    if (CSimbrel1View* pView = GetMainView())
        pView->OnFrameMoved(x, y);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CPersistentFrame::OnSize(nType, cx, cy);
    if (CSimbrel1View* pView = GetMainView())
        pView->OnFrameSized(nType, cx, cy);
}

void CMainFrame::OnClose()
{
    CSimbrel1View* pView = GetMainView();
    if (pView != nullptr) {
        CTestGraph1* pScreen = pView->m_pTestGraph;
        // The test screen's work dispatches messages (a step, a baseline, a
        // reconnection, a device scan): closing under it would delete the
        // screen it runs on. The close is carried out once it has returned.
        if (pScreen != nullptr && pScreen->HoldBackClose(m_hWnd))
            return;
        // A running test is never ended unasked: No keeps it running, Yes
        // stops it as Stop Test does and the close comes again once the
        // run has ended.
        if (pScreen != nullptr && !pScreen->ConfirmCloseDuringTest(m_hWnd))
            return;
        // A running test ends with the fan stopped through the screen; its
        // unclosed entries are no test to offer for saving.
        if (pScreen != nullptr)
            pScreen->EndRunForClose();
        if (pView->m_pLink[0] != nullptr && pView->m_pLink[0]->m_bConnected) {
            pView->CloseAllDevicePorts();
            for (CQarCommunications* pLink : pView->m_pLink)
                if (pLink != nullptr)
                    pLink->m_bIoDisabled = 1;
        }
        if (pScreen != nullptr)
            pScreen->WarnFanMayBeRunning();
        pView->CommitOpenPages();
        // A test that was to be saved and could not be stays open.
        if (!pView->OfferToSaveChanges())
            return;
        pView->CloseAllPages();
    }
    CPersistentFrame::OnClose();
}

LRESULT CMainFrame::OnQueryEndSession(WPARAM, LPARAM)
{
    // Windows is shutting down or the user logs off: a running test is not
    // ended under the technician. The session's end is refused and the
    // program's own close asks, as the close box does.
    CSimbrel1View* pView = GetMainView();
    CTestGraph1* pScreen = pView != nullptr ? pView->m_pTestGraph : nullptr;
    if (pScreen != nullptr && (pScreen->IsTestRunning() || pScreen->m_hCloseAfterStop != nullptr)) {
        if (!pScreen->m_bCloseQuestionOpen && pScreen->m_hCloseAfterStop == nullptr)
            PostMessage(WM_CLOSE);
        return FALSE;
    }
    return TRUE;
}

LRESULT CMainFrame::OnEndSession(WPARAM wParam, LPARAM)
{
    // The session ends whatever the program answered (a forced shutdown):
    // the fan at least must not be left running.
    CSimbrel1View* pView = GetMainView();
    if (wParam && pView != nullptr && pView->m_pTestGraph != nullptr && !pView->m_pTestGraph->IsWorkUnderWay())
        pView->m_pTestGraph->EndRunForClose();
    return 0;
}

LRESULT CMainFrame::OnSysCommandMessage(WPARAM wParam, LPARAM lParam)
{
    // A window manager maximises, restores and minimises the main window
    // while a modal window keeps it disabled (Windows offers a disabled
    // window no such command; under Wine the display's window manager does).
    // Refused, the window would keep its old state while the display shows
    // the new one, and what the display shows beyond the old state would
    // stay unpainted. It is carried out, the modal window kept active; the
    // pages follow once the modal window has closed.
    const UINT nCommand = static_cast<UINT>(wParam & 0xFFF0);
    if (!IsWindowEnabled() && (nCommand == SC_MAXIMIZE || nCommand == SC_RESTORE || nCommand == SC_MINIMIZE)) {
        const HWND hActive = ::GetActiveWindow();
        ShowWindow(nCommand == SC_MAXIMIZE ? SW_MAXIMIZE : (nCommand == SC_MINIMIZE ? SW_MINIMIZE : SW_RESTORE));
        if (hActive != nullptr && hActive != m_hWnd && ::IsWindow(hActive))
            ::SetActiveWindow(hActive);
        return 0;
    }
    return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
}
