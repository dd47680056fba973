#include "framework/ModalOwner.h"

#include "framework/Dialog.h"

namespace {
HWND TopLevelOf(HWND hWnd)
{
    while (hWnd != nullptr && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

// A page: a modeless dialog of the program's own that the main window owns,
// shown and open to input. Windows of other threads (a worker's) and the
// system's (tooltips, a combo box's list) are never one.
bool IsOpenPage(HWND hWnd, HWND hMain)
{
    if (hWnd == hMain || !::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd) ||
        (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) || ::GetAncestor(hWnd, GA_ROOTOWNER) != hMain)
        return false;
    const auto* pDialog = dynamic_cast<const CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return pDialog != nullptr && !pDialog->IsModal();
}
}  // namespace

int CModalOwner::s_nOpen = 0;

std::vector<HWND> CModalOwner::FindOpenPages(HWND hMain)
{
    std::vector<HWND> pages;
    if (hMain == nullptr)
        return pages;
    const DWORD dwThread = ::GetCurrentThreadId();
    // Top-level windows from the top of the stacking order down.
    for (HWND hWnd = ::GetWindow(::GetDesktopWindow(), GW_CHILD); hWnd != nullptr;
         hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        if (::GetWindowThreadProcessId(hWnd, nullptr) == dwThread && IsOpenPage(hWnd, hMain))
            pages.push_back(hWnd);
    }
    return pages;
}

// A modal window meant for the main window stands over the page the
// technician works in: owned by the main window, it would leave the page
// working beside it, and a click on the page (a button of the test screen)
// would act behind the question and bring the page up over it. Owned by the
// page, it stays above the page on every window manager, and the page, the
// main window and every other page wait for its answer.
CModalOwner::CModalOwner(HWND hWndAsked, bool bDisableOwner)
{
    ++s_nOpen;
    const HWND hMain = AfxGetMainWndHandle();
    HWND hOwner = TopLevelOf(hWndAsked != nullptr ? hWndAsked : hMain);
    // An owner that is disabled has a modal window running: this one belongs
    // to that window and must disable it in turn, or it stays open to input.
    if (hOwner != nullptr && !::IsWindowEnabled(hOwner)) {
        const HWND hPopup = ::GetLastActivePopup(hOwner);
        if (hPopup != nullptr && hPopup != hOwner && ::IsWindowEnabled(hPopup))
            hOwner = hPopup;
    }
    m_hOpenedFor = hOwner;
    const std::vector<HWND> pages = FindOpenPages(hMain);
    if (hOwner != nullptr && hOwner == hMain && ::IsWindowEnabled(hMain) && !pages.empty())
        hOwner = pages.front();
    m_hOwner = hOwner;
    if (hOwner == nullptr)
        return;
    // The main window is disabled first: as it is disabled it brings its
    // pages above itself, before the dialog shows over the page.
    const HWND hRoot = ::GetAncestor(hOwner, GA_ROOTOWNER);
    if (hRoot != nullptr && hRoot != hOwner)
        Disable(hRoot);
    if (hRoot == hMain) {
        for (HWND hPage : pages)
            if (hPage != hOwner)
                Disable(hPage);
    }
    if (bDisableOwner)
        Disable(hOwner);
}

CModalOwner::~CModalOwner()
{
    Release();
}

void CModalOwner::Disable(HWND hWnd)
{
    if (hWnd == nullptr || !::IsWindowEnabled(hWnd))
        return;
    ::EnableWindow(hWnd, FALSE);
    m_disabled.push_back(hWnd);
}

void CModalOwner::Release()
{
    for (HWND hWnd : m_disabled)
        if (::IsWindow(hWnd))
            ::EnableWindow(hWnd, TRUE);
    m_disabled.clear();
    if (m_bOpen) {
        m_bOpen = false;
        --s_nOpen;
    }
}

void CModalOwner::ReturnActivation() const
{
    const HWND hMain = AfxGetMainWndHandle();
    if (m_hOwner == nullptr || m_hOwner == hMain || !::IsWindow(m_hOwner) || !::IsWindowVisible(m_hOwner) ||
        !::IsWindowEnabled(m_hOwner))
        return;
    const HWND hActive = ::GetActiveWindow();
    if (hActive == nullptr || hActive == hMain)
        ::SetActiveWindow(m_hOwner);
}
