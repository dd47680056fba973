// The help panel and the reading of the help text file.
#include "app/HelpDialog.h"

#include <algorithm>

#include "app/DrawButton.h"
#include "app/Simbrel1View.h"

namespace {
// A help file is a few kilobytes; anything this large is not one.
constexpr ULONGLONG kMaxHelpFileBytes = 16u * 1024u * 1024u;

// True when the two bytes at nAt are the UTF-16LE unit of ch with a zero high byte, as "@" is
// stored in a wide file; false when fewer than two bytes remain.
bool IsWide(const std::string& bytes, size_t nAt, wchar_t ch)
{
    return bytes.size() >= nAt + 2 && static_cast<unsigned char>(bytes[nAt]) == ch && bytes[nAt + 1] == '\0';
}
}  // namespace

CString DecodeHelpFile(const std::string& bytes)
{
    size_t nStart = 0;
    // Two such units in a row are the "@@" of a first topic marker. The byte-order mark is checked
    // only when these are not found.
    bool bWide = IsWide(bytes, 0, L'@') && IsWide(bytes, 2, L'@');
    // A file saved as "Unicode" by an editor starts with the byte-order
    // mark; taking it as 8-bit text would find no topic at all.
    if (!bWide && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bWide = true;
        // The mark is skipped, so it never becomes the text's first character.
        nStart = 2;
    }

    std::wstring text;
    if (bWide) {
        // Rounds up, so an odd byte count still has room for the last, half unit.
        text.reserve((bytes.size() - nStart + 1) / 2);
        for (size_t i = nStart; i < bytes.size(); i += 2) {
            const unsigned lo = static_cast<unsigned char>(bytes[i]);
            // A trailing odd byte becomes a unit with high byte 0. With 5 bytes, units start at 0,
            // 2 and 4, and the last is byte 4 alone.
            const unsigned hi = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
            const wchar_t ch = static_cast<wchar_t>(lo | (hi << 8));
            if (ch == L'\0')
                break;
            text += ch;
        }
    } else {
        text.reserve(bytes.size());
        for (const char c : bytes) {
            if (c == '\0')
                break;
            text += static_cast<wchar_t>(static_cast<unsigned char>(c));
        }
    }
    return CString(std::move(text));
}

bool FindHelpTopic(const CString& strHelp, int nTopic, CString& strTitle, CString& strText)
{
    CString strMarker;
    strMarker.Format(L"@@%d", nTopic);
    const int nMarker = strHelp.Find(strMarker.GetString());
    if (nMarker < 0)
        return false;

    const int nLength = strHelp.GetLength();
    const int nTitle = nMarker + strMarker.GetLength();
    int nBreak = nTitle;
    // The title runs to the first CR or LF, or to the end of the text.
    while (nBreak < nLength && strHelp[nBreak] != L'\r' && strHelp[nBreak] != L'\n')
        ++nBreak;
    strTitle = strHelp.Mid(nTitle, nBreak - nTitle);

    // The line ends with CR LF; a file with bare LF or CR line ends loses
    // no character of its text.
    int nText = nBreak;
    if (nText < nLength && strHelp[nText] == L'\r')
        ++nText;
    if (nText < nLength && strHelp[nText] == L'\n')
        ++nText;
    const int nNext = strHelp.Find(L"@@", nText);
    strText = nNext < 0 ? CString() : strHelp.Mid(nText, nNext - nText);
    return true;
}

bool LoadHelpTopic(const CString& strPath, int nTopic, CString& strTitle, CString& strText)
{
    CFile file;
    if (!file.Open(strPath.GetString(), CFile::modeRead | CFile::shareDenyWrite))
        return false;
    const ULONGLONG nSize = file.GetLength();
    // A file over the limit is refused before any memory is taken for it.
    if (nSize > kMaxHelpFileBytes)
        return false;
    std::string bytes(static_cast<size_t>(nSize), '\0');
    const UINT nRead = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    // After a short read, only the bytes actually read are decoded.
    bytes.resize(nRead);
    return FindHelpTopic(DecodeHelpFile(bytes), nTopic, strTitle, strText);
}

BEGIN_MESSAGE_MAP(CHelpDialog, CDialog)
    ON_WM_DRAWITEM()
    ON_EN_CHANGE(IDC_HELP_TEXT, OnTextChanged)
END_MESSAGE_MAP()

CHelpDialog::CHelpDialog(CWnd* pParent) : CDialog(IDD, pParent) {}

// Panel 400x300 in a view of 800x400: the aspects are 0.75 and 0.5, and the width scale is 2. The
// panel is relatively taller, so the scale becomes 0.5 / 0.75 * 2 = 1.333. That gives 533x400,
// exactly the view's height.
double CHelpDialog::GetPanelScale(int w, int h, int vw, int vh)
{
    if (w <= 0 || h <= 0 || vw <= 0 || vh <= 0)
        return 1.0;
    const double dAspect = static_cast<double>(h) / w;
    const double dViewAspect = static_cast<double>(vh) / vw;
    double dScale = static_cast<double>(vw) / w;
    if (dAspect > dViewAspect)
        dScale = dViewAspect / dAspect * dScale;
    return dScale;
}

void CHelpDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HELP_TEXT, m_strText);
}

// Work area 0..1920 with a panel from -100 to 2100: first dx = -180, which would put the left edge
// at -280. dx is then 100 instead, so the left edge lands at 0 and the panel runs off to the
// right.
CRect CHelpDialog::PlaceOnScreen(const CRect& rcPanel, const CRect& rcWork)
{
    CRect rc = rcPanel;
    int dx = 0;
    if (rc.right > rcWork.right)
        dx = rcWork.right - rc.right;
    if (rc.left + dx < rcWork.left)
        dx = rcWork.left - rc.left;
    int dy = 0;
    if (rc.bottom > rcWork.bottom)
        dy = rcWork.bottom - rc.bottom;
    if (rc.top + dy < rcWork.top)
        dy = rcWork.top - rc.top;
    rc.OffsetRect(dx, dy);
    return rc;
}

void CHelpDialog::FitToView()
{
    CRect rcPanel;
    GetWindowRect(&rcPanel);
    CRect rcView;
    if (m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr)
        m_pView->GetWindowRect(&rcView);
    // The work area of the monitor the panel opens on (that of the dialog
    // it was asked from). A view as large as a maximised main window makes
    // the panel nearly as large as the screen: opened at a dialog's corner
    // it would run off the screen with its text and "Exit Help", so it is
    // also kept within the work area and moved onto it.
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    CRect rcWork;
    if (::GetMonitorInfoW(::MonitorFromRect(&rcPanel, MONITOR_DEFAULTTONEAREST), &mi))
        rcWork = mi.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);

    // Without a view window, rcView is empty and this gives 1.0. The smaller of the view fit and
    // the work-area fit is kept, so the panel is never larger than the work area.
    m_dScale = GetPanelScale(rcPanel.Width(), rcPanel.Height(), rcView.Width(), rcView.Height());
    if (!rcWork.IsRectEmpty())
        m_dScale = std::min(m_dScale, GetPanelScale(rcPanel.Width(), rcPanel.Height(), rcWork.Width(), rcWork.Height()));
    // Scaling keeps the panel's top-left corner; only PlaceOnScreen moves it.
    CRect rcScaled(rcPanel.left, rcPanel.top, rcPanel.left + static_cast<int>(rcPanel.Width() * m_dScale),
                   rcPanel.top + static_cast<int>(rcPanel.Height() * m_dScale));
    if (!rcWork.IsRectEmpty())
        rcScaled = PlaceOnScreen(rcScaled, rcWork);
    m_nLeft = rcScaled.left;
    m_nTop = rcScaled.top;
    SetWindowPos(nullptr, m_nLeft, m_nTop, rcScaled.Width(), rcScaled.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHelpDialog::ScaleControl(int nID)
{
    CWnd* pControl = GetDlgItem(nID);
    if (pControl == nullptr)
        return;
    CRect rc;
    pControl->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // Each edge is scaled on its own, and the size is taken from the rounded edges. The control's
    // right and bottom therefore land on the scaled edges, with no extra rounding from scaling the
    // width.
    pControl->MoveWindow(static_cast<int>(rc.left * m_dScale), static_cast<int>(rc.top * m_dScale),
                         static_cast<int>(rc.right * m_dScale) - static_cast<int>(rc.left * m_dScale),
                         static_cast<int>(rc.bottom * m_dScale) - static_cast<int>(rc.top * m_dScale));
}

BOOL CHelpDialog::OnInitDialog()
{
    FitToView();
    // Taken before the base class runs DoDataExchange. That call puts m_strText into the edit,
    // which raises EN_CHANGE. OnTextChanged would otherwise compare against an empty saved text
    // and clear the edit.
    m_strSavedText = m_strText;
    CDialog::OnInitDialog();

    // These use the m_dScale that FitToView has just set, so they must come after it.
    ScaleControl(IDC_HELP_TEXT);
    ScaleControl(IDOK);
    if (m_pView != nullptr) {
        // The view creates the page font once, at scale 1.0, and keeps it; later panels reuse it.
        if (m_pView->m_pPageFont == nullptr)
            m_pView->CreatePageFont(this, 1.0);
        if (m_pView->m_pPageFont != nullptr) {
            for (const int nID : {IDC_HELP_TEXT, IDOK}) {
                if (CWnd* pControl = GetDlgItem(nID))
                    pControl->SetFont(m_pView->m_pPageFont);
            }
        }
    }

    CString strCaption = m_strTitle;
    // An empty topic title falls back to the standard help caption.
    if (strCaption.IsEmpty())
        strCaption.LoadString(IDS_MSG_HELP);
    SetWindowText(strCaption.GetString());
    CString strExit;
    strExit.LoadString(IDS_HELP_EXIT);
    SetDlgItemText(IDOK, strExit.GetString());
    SetDlgItemText(IDC_HELP_TEXT, m_strText.GetString());
    return TRUE;
}

void CHelpDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Only buttons are painted by CDrawButton; any other owner-drawn item gets the default
    // handling.
    if (lpDrawItemStruct->CtlType != ODT_BUTTON) {
        Default();
        return;
    }
    CDrawButton painter;
    painter.Draw(GetDlgItem(nIDCtl), lpDrawItemStruct);
}

void CHelpDialog::OnTextChanged()
{
    CString strShown;
    GetDlgItemText(IDC_HELP_TEXT, strShown);
    // Any change made in the edit is undone at once, which keeps the topic text unchanged. The
    // comparison ends the loop: this call raises EN_CHANGE again, but the texts then match.
    if (strShown != m_strSavedText)
        SetDlgItemText(IDC_HELP_TEXT, m_strSavedText.GetString());
}
