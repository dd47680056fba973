#include "framework/Dialog.h"

#include "framework/Ddx.h"
#include "framework/ModalOwner.h"
#include "framework/ProcedureException.h"
#include "framework/UiAnswerer.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
// The style of a template in either layout (DLGTEMPLATEEX starts with 1, 0xFFFF).
DWORD TemplateStyle(LPCDLGTEMPLATE lpTemplate)
{
    auto* pWords = reinterpret_cast<const WORD*>(lpTemplate);
    if (pWords[0] == 1 && pWords[1] == 0xFFFF)
        return *reinterpret_cast<const DWORD*>(pWords + 6);
    return lpTemplate->style;
}
}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        DestroyWindow();
}

LPCDLGTEMPLATE CDialog::LoadTemplate(UINT nIDTemplate)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hResource = ::FindResourceW(hInst, MAKEINTRESOURCEW(nIDTemplate), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (hResource == nullptr)
        return nullptr;
    HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
    return hGlobal != nullptr ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

HWND CDialog::CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndOwner)
{
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), lpTemplate, hWndOwner, &DialogProc, 0);
    AfxUnhookWindowCreate();
    if (hWnd == nullptr) {
        if (m_hWnd != nullptr)
            Detach();
        return nullptr;
    }
    m_bOwnsWindow = true;
    return hWnd;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    // Every other message reaches the object through its subclassed window
    // procedure; the dialog manager only needs the answer to WM_INITDIALOG:
    // TRUE lets it set the focus to the first control.
    if (message == WM_INITDIALOG) {
        auto* pDialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
        if (pDialog != nullptr) {
            const std::type_info* pType = &typeid(*pDialog);
            const UINT nTemplate = pDialog->GetTemplateID();
            try {
                return pDialog->OnInitDialog();
            } catch (...) {
                AfxReportProcedureException(L"dialog procedure", hWnd, pType, nTemplate, message, 0, 0);
                return TRUE;
            }
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR CDialog::DoModal()
{
    m_bWentUnanswered = false;
    if (CUiAnswerer* pAnswerer = AfxGetUiAnswerer()) {
        INT_PTR nResult = IDCANCEL;
        if (pAnswerer->AnswerDialog(this, m_nIDTemplate, &nResult)) {
            m_bWentUnanswered = nResult == -1;
            return nResult;
        }
    }
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate != nullptr ? m_lpDialogTemplate : LoadTemplate(m_nIDTemplate);
    if (lpTemplate == nullptr)
        return -1;

    // The dialog stands over the window it was opened for (over the open
    // page when that is the main window) and keeps the program's other
    // windows from input until it ends.
    CModalOwner owner(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
    const HWND hWndOwner = owner.GetOwner();
    m_hWndOpenedFor = owner.GetOpenedFor();

    m_bModal = true;
    m_nModalResult = -1;
    m_bEnded = false;
    HWND hWnd = CreateFromTemplate(lpTemplate, hWndOwner);
    if (hWnd != nullptr) {
        // EndDialog may already have been called by OnInitDialog.
        if (m_bModal) {
            ::ShowWindow(hWnd, SW_SHOWNORMAL);
            ::UpdateWindow(hWnd);
        }
        while (m_bModal && ::IsWindow(hWnd)) {
            MSG msg;
            BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
            if (bGot == 0) {
                // Keep the quit request for the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (bGot == -1)
                break;
            if (!CWnd::WalkPreTranslateTree(AfxGetMainWndHandle(), &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
    m_bModal = false;
    m_bWentUnanswered = hWnd != nullptr && !m_bEnded;

    // Give the activation back to the owner before the dialog goes, so
    // another application does not come to the front.
    owner.Release();
    if (hWnd != nullptr && ::IsWindow(hWnd)) {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (hWndOwner != nullptr && ::GetActiveWindow() == hWnd)
            ::SetActiveWindow(hWndOwner);
        if (FromHandlePermanent(hWnd) == this)
            DestroyWindow();
    }
    owner.ReturnActivation();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    LPCDLGTEMPLATE lpTemplate = LoadTemplate(nIDTemplate);
    if (lpTemplate == nullptr)
        return FALSE;
    return CreateIndirect(lpTemplate, pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    HWND hWndParent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    if (hWndParent == nullptr && !(TemplateStyle(lpDialogTemplate) & WS_CHILD))
        hWndParent = AfxGetMainWndHandle();
    m_bModal = false;
    return CreateFromTemplate(lpDialogTemplate, hWndParent) != nullptr;
}

void CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
}

INT_PTR CDialog::DoModalOverPage(CWnd* pPage)
{
    const HWND hPage = pPage != nullptr ? pPage->GetSafeHwnd() : nullptr;
    if (hPage == nullptr || !::IsWindowVisible(hPage) || !::IsWindowEnabled(hPage))
        return DoModal();
    CWnd* pParent = m_pParentWnd;
    m_pParentWnd = pPage;
    const INT_PTR nResult = DoModal();
    m_pParentWnd = pParent;
    return nResult;
}

void CDialog::EndDialog(int nResult)
{
    if (m_bModal) {
        m_nModalResult = nResult;
        m_bModal = false;
        m_bEnded = true;
        // Wake the modal loop if it waits for a message.
        if (m_hWnd != nullptr)
            ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    } else if (m_hWnd != nullptr) {
        m_nModalResult = nResult;
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        OnDataExchangeFailed();
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl != nullptr ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::HasCloseWay() const
{
    if (m_hWnd == nullptr)
        return false;
    // A modeless dialog, or one that offers a close box of its own, takes
    // the way the dialog manager gives a close: its Cancel command.
    if (!m_bModal || (GetStyle() & WS_SYSMENU))
        return true;
    const HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    return hCancel != nullptr && ::IsWindowVisible(hCancel) && ::IsWindowEnabled(hCancel);
}

// The frame's close box, Alt+F4 and a close sent by another program reach a
// dialog even where it offers no close box (a window manager may draw one on
// every frame). Without a Cancel button to stand for it, the dialog manager
// would end the dialog with IDCANCEL, which its caller may read as any other
// answer. Such a close goes where Esc goes instead: a dialog that must be
// answered swallows Esc and so stays open; one that Esc leaves through its
// hidden Cancel button is left the same way. The Esc is the dialog's own,
// never its focused control's: a multi-line edit answers Esc with another
// close to its dialog, and would so keep the two trading them for ever.
void CDialog::OnClose()
{
    // A modeless window whose main window is disabled stands behind a modal
    // dialog (one owned by the main window leaves it enabled): closed, it
    // would leave the dialog over nothing, and the dialog's caller would go
    // on with a window that has gone.
    const HWND hRoot = m_hWnd != nullptr ? ::GetAncestor(m_hWnd, GA_ROOTOWNER) : nullptr;
    if (!m_bModal && hRoot != nullptr && hRoot != m_hWnd && !::IsWindowEnabled(hRoot))
        return;
    if (HasCloseWay()) {
        Default();
        return;
    }
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    msg.lParam = 0x00010001;  // one press of the key, scan code 1
    msg.time = static_cast<DWORD>(::GetMessageTime());
    PreTranslateMessage(&msg);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    bool bInput = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
                  (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
    if (!bInput || m_hWnd == nullptr)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}
