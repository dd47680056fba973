/*
 * Drives modal dialogs, pumps this thread's message queue and reads window pixels for the dialog
 * and whole-program tests. CDialogDriver registers each of its thread timers in a file-wide map,
 * so that the static timer callback can reach the driver. A driver waits until its dialog is
 * shown, runs one step per tick from whatever loop dispatches the timer, and ends a dialog left
 * open too long. The pump helpers skip WM_QUIT, because no loop here is meant to end. CCanvas and
 * SaveScreenshot copy pixels into DIB sections, and SaveScreenshot then writes a PNG through GDI+.
 * The fixtures replace program globals in their constructor or SetUp and put them back in their
 * destructor or TearDown.
 */
#include "tests/support/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "app/GdiPlus.h"
#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "res/resource.h"
#include "tests/support/TestSupport.h"

namespace {
// The time between two steps, in milliseconds.
constexpr UINT kTickMs = 10;
// How long a dialog may stay open after the last step, counted from when that step ran.
constexpr DWORD kStuckAfterMs = 2000;
// Thread timers carry no object pointer, so OnTick finds its driver here by timer id; Stop removes
// the entry.
std::map<UINT_PTR, CDialogDriver*> g_drivers;
}  // namespace

CDialogDriver::~CDialogDriver()
{
    // Kills the timer and drops the map entry, so no later tick can reach a destroyed driver.
    Stop();
}

void CDialogDriver::Drive(CDialog* pDialog, std::vector<Step> steps)
{
    // Stops any earlier run first; otherwise its timer would stay registered and call Tick
    // alongside the new timer.
    Stop();
    m_pDialog = pDialog;
    // A null handle makes Tick wait until the dialog's window exists and is visible.
    m_hDialog = nullptr;
    m_steps = std::move(steps);
    m_nNext = 0;
    // With no window, SetTimer picks the id. That id is the key in g_drivers, and the dialog's own
    // modal loop dispatches the tick.
    m_nTimer = ::SetTimer(nullptr, 0, kTickMs, &CDialogDriver::OnTick);
    g_drivers[m_nTimer] = this;
}

std::function<void(CDialog*)> CDialogDriver::Run(std::vector<Step> steps)
{
    // The lambda captures this, so the driver must outlive every call of the returned function.
    // Each call copies the captured steps into Drive.
    return [this, steps = std::move(steps)](CDialog* pDialog) { Drive(pDialog, steps); };
}

void CALLBACK CDialogDriver::OnTick(HWND, UINT, UINT_PTR nIDEvent, DWORD)
{
    // A tick whose timer has already been stopped finds no entry and is ignored.
    auto it = g_drivers.find(nIDEvent);
    if (it != g_drivers.end())
        it->second->Tick();
}

void CDialogDriver::Tick()
{
    if (m_hDialog == nullptr) {
        // The object is alive until its window has gone; only its window is
        // looked at afterwards.
        if (m_pDialog->m_hWnd == nullptr || !::IsWindowVisible(m_pDialog->m_hWnd))
            return;
        // From here on the stuck clock runs from the moment the dialog appeared.
        m_hDialog = m_pDialog->m_hWnd;
        m_dwLastStep = ::GetTickCount();
    }
    // The dialog has closed, whether through a step or by itself; any steps not yet run are
    // dropped.
    if (!::IsWindow(m_hDialog)) {
        Stop();
        return;
    }
    // The index is advanced before the step runs. A step that starts a nested loop, which then
    // ticks again, therefore moves on to the next step and does not repeat this one.
    if (m_nNext < m_steps.size()) {
        const Step& step = m_steps[m_nNext++];
        step(m_hDialog);
        m_dwLastStep = ::GetTickCount();
        return;
    }
    // The unsigned subtraction stays correct across GetTickCount wrap-around.
    if (::GetTickCount() - m_dwLastStep > kStuckAfterMs) {
        ADD_FAILURE() << "the dialog did not close after the test's last step";
        // The dialog is ended only when an MFC CDialog is permanently attached to the handle. Its
        // DoModal then returns kStuckResult (-77).
        if (auto* pDialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(m_hDialog)))
            pDialog->EndDialog(static_cast<int>(kStuckResult));
        Stop();
    }
}

void CDialogDriver::Stop()
{
    // Stop may be called repeatedly; a zero timer marks a driver that is already stopped.
    if (m_nTimer != 0) {
        ::KillTimer(nullptr, m_nTimer);
        g_drivers.erase(m_nTimer);
        m_nTimer = 0;
    }
}

// Runs each queued message as the application loop does. WalkPreTranslateTree gives the windows'
// PreTranslateMessage the first look, so Tab, Enter and Esc work in dialogs.
void PumpPending()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A posted quit is discarded rather than ending anything.
        if (msg.message == WM_QUIT)
            continue;
        if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Every message except WM_PAINT is removed without being handled.
void EmptyQueue()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) {
            ::DispatchMessageW(&msg);
            ::ValidateRect(msg.hwnd, nullptr);
        }
    }
}

// Checks done() after every pump. Between checks it sleeps until input arrives or the rest of the
// time-out passes: with 2000 ms and 1500 ms elapsed, it waits at most 500 ms.
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;) {
        PumpPending();
        if (done())
            return true;
        const DWORD dwElapsed = ::GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, dwTimeoutMs - dwElapsed, QS_ALLINPUT);
    }
}

std::wstring WindowText(HWND hWnd)
{
    // The zeroed buffer yields "" when reading fails; longer texts are cut to 511 characters.
    wchar_t text[512] = {};
    ::GetWindowTextW(hWnd, text, 512);
    return text;
}

std::wstring ItemText(HWND hDialog, int nID)
{
    return WindowText(::GetDlgItem(hDialog, nID));
}

CRect ItemRect(HWND hDialog, int nID)
{
    // The screen rectangle is mapped as two points, top-left and bottom-right, into the dialog's
    // client coordinates.
    CRect rc;
    ::GetWindowRect(::GetDlgItem(hDialog, nID), &rc);
    ::MapWindowPoints(nullptr, hDialog, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Posted to the button itself, so it takes effect at the next pump, and the button then notifies
// its dialog as a real click would.
void ClickItem(HWND hDialog, int nID)
{
    ::PostMessageW(::GetDlgItem(hDialog, nID), BM_CLICK, 0, 0);
}

// Skips the button entirely, so even a disabled or hidden button's command reaches the dialog.
void SendClicked(HWND hDialog, int nID)
{
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDialog, nID)));
}

// WM_NEXTDLGCTL with a nonzero lParam takes wParam as the control's handle. Selecting all and then
// sending a backspace empties the edit. Each character is sent, so its handling is finished before
// the next one.
void TypeInto(HWND hDialog, int nID, const wchar_t* pszText)
{
    HWND hEdit = ::GetDlgItem(hDialog, nID);
    ::SendMessageW(hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hEdit), TRUE);
    ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
    ::SendMessageW(hEdit, WM_CHAR, VK_BACK, 1);
    for (const wchar_t* p = pszText; *p != 0; ++p)
        ::SendMessageW(hEdit, WM_CHAR, *p, 1);
}

void PressKey(UINT nVirtKey)
{
    HWND hFocus = ::GetFocus();
    if (hFocus == nullptr)
        hFocus = ::GetActiveWindow();
    // lParam holds a repeat count of 1 in bits 0-15 and the scan code from bit 16 on. On key-up,
    // bits 30 and 31 mark the key as previously down and now released.
    const UINT nScan = ::MapVirtualKeyW(nVirtKey, MAPVK_VK_TO_VSC);
    ::PostMessageW(hFocus, WM_KEYDOWN, nVirtKey, static_cast<LPARAM>(1 | (nScan << 16)));
    ::PostMessageW(hFocus, WM_KEYUP, nVirtKey, static_cast<LPARAM>(1 | (nScan << 16) | (3u << 30)));
}

// The canvas is filled with crFill before any test draws on it.
CCanvas::CCanvas(int nWidth, int nHeight, COLORREF crFill) : m_nWidth(nWidth), m_nHeight(nHeight)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = nWidth;
    // A negative height makes the bitmap top-down, so row y starts at index y * width in m_pBits.
    info.bmiHeader.biHeight = -nHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    m_pBits = static_cast<const DWORD*>(pBits);
    m_dc.CreateCompatibleDC(nullptr);
    m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
    m_dc.FillSolidRect(0, 0, nWidth, nHeight, crFill);
}

CCanvas::~CCanvas()
{
    ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
    m_dc.DeleteDC();
    ::DeleteObject(m_hBitmap);
}

COLORREF CCanvas::Pixel(int x, int y) const
{
    ::GdiFlush();
    // CLR_INVALID never equals an RGB colour. Pixels of an area that reaches past the canvas
    // therefore count as ink in InkBox and match no colour in CountPixels.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return CLR_INVALID;
    const DWORD dw = m_pBits[y * m_nWidth + x];
    // Each 32-bit pixel is stored as 0x00RRGGBB; it is reordered into a COLORREF, which is
    // 0x00BBGGRR.
    return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
}

// The first ink pixel found starts a 1x1 box and later ones widen it, with right and bottom
// exclusive. Ink at (7,2) and (3,5) gives (3,2,8,6).
CRect CCanvas::InkBox(COLORREF crBack, const CRect& rcArea) const
{
    CRect box(0, 0, 0, 0);
    bool bAny = false;
    for (int y = rcArea.top; y < rcArea.bottom; ++y) {
        for (int x = rcArea.left; x < rcArea.right; ++x) {
            if (Pixel(x, y) == crBack)
                continue;
            if (!bAny) {
                box = CRect(x, y, x + 1, y + 1);
                bAny = true;
            }
            box.left = x < box.left ? x : box.left;
            box.right = x + 1 > box.right ? x + 1 : box.right;
            box.top = y < box.top ? y : box.top;
            box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
        }
    }
    return box;
}

int CCanvas::CountPixels(COLORREF cr, const CRect& rcArea) const
{
    int n = 0;
    for (int y = rcArea.top; y < rcArea.bottom; ++y)
        for (int x = rcArea.left; x < rcArea.right; ++x)
            n += Pixel(x, y) == cr ? 1 : 0;
    return n;
}

void CCanvas::CopyFromWindow(HWND hWnd, bool bClient)
{
    // GetWindowDC includes the frame and caption; GetDC gives the client area alone.
    HDC hdc = bClient ? ::GetDC(hWnd) : ::GetWindowDC(hWnd);
    ::BitBlt(m_dc.GetSafeHdc(), 0, 0, m_nWidth, m_nHeight, hdc, 0, 0, SRCCOPY);
    ::ReleaseDC(hWnd, hdc);
    ::GdiFlush();
}

namespace {
// Finds the CLSID of GDI+'s PNG encoder by its MIME type.
bool FindPngEncoder(CLSID& clsid)
{
    UINT nCount = 0;
    UINT nSize = 0;
    if (Gdiplus::GetImageEncodersSize(&nCount, &nSize) != Gdiplus::Ok || nSize == 0)
        return false;
    // The codec array and the strings it points to share one block of nSize bytes, so the buffer
    // is sized in bytes, not in codecs.
    std::vector<unsigned char> buffer(nSize);
    auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(nCount, nSize, pCodecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < nCount; ++i) {
        if (wcscmp(pCodecs[i].MimeType, L"image/png") == 0) {
            clsid = pCodecs[i].Clsid;
            return true;
        }
    }
    return false;
}
}  // namespace

// A folder given as a Unix path is reached through Wine's Z: drive.
std::wstring ScreensFolder()
{
    const wchar_t* pszFolder = _wgetenv(L"VUDADAR_SCREENS");
    if (pszFolder == nullptr || *pszFolder == 0)
        return {};
    std::wstring folder = pszFolder;
    // For example, /tmp/shots becomes Z:\tmp\shots\.
    if (folder[0] == L'/')
        folder = L"Z:" + folder;
    for (wchar_t& ch : folder)
        ch = ch == L'/' ? L'\\' : ch;
    if (folder.back() != L'\\')
        folder += L'\\';
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring SaveScreenshot(HWND hWnd, const wchar_t* pszName)
{
    const std::wstring folder = ScreensFolder();
    if (folder.empty())
        return {};
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect rc;
    ::GetWindowRect(hWnd, &rc);

    // A 24-bit top-down DIB section copied from the window's DC.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = rc.Width();
    info.bmiHeader.biHeight = -rc.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC hdcWindow = ::GetWindowDC(hWnd);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(hdcWindow, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdcMemory = ::CreateCompatibleDC(hdcWindow);
    HGDIOBJ hOld = ::SelectObject(hdcMemory, hBitmap);
    ::BitBlt(hdcMemory, 0, 0, rc.Width(), rc.Height(), hdcWindow, 0, 0, SRCCOPY | CAPTUREBLT);
    ::GdiFlush();
    ::SelectObject(hdcMemory, hOld);
    ::DeleteDC(hdcMemory);
    ::ReleaseDC(hWnd, hdcWindow);

    const std::wstring path = folder + pszName;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    bool bSaved = false;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            CLSID png{};
            // 24-bit rows are padded to 4 bytes, so a width of 101 gives 303 bytes rounded up to
            // 304.
            const int nStride = (rc.Width() * 3 + 3) & ~3;
            // PixelFormat24bppRGB stores each pixel in blue, green, red order, which is the same
            // order the DIB uses.
            Gdiplus::Bitmap image(rc.Width(), rc.Height(), nStride, PixelFormat24bppRGB, static_cast<BYTE*>(pBits));
            bSaved = FindPngEncoder(png) && image.GetLastStatus() == Gdiplus::Ok &&
                     image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
    }
    ::DeleteObject(hBitmap);
    EXPECT_TRUE(bSaved) << "screenshot not saved";
    return bSaved ? path : std::wstring();
}

CTestView::CTestView(const wchar_t* pszFolderName) : m_strSavedRoot(g_strUserDataRoot)
{
    // The old root was saved in the initializer before this point, so the view is built over the
    // new temporary folder.
    g_strUserDataRoot = MakeTempFolder(pszFolderName).c_str();
    m_pView = new CSimbrel1View;
}

CTestView::~CTestView()
{
    // The view is deleted while the temporary root is still in place, and only then is the old
    // root put back.
    delete m_pView;
    g_strUserDataRoot = m_strSavedRoot;
}

ViewFileTest::ViewFileTest(const wchar_t* pszViewFolder, const wchar_t* pszFolder)
    : m_view(pszViewFolder), m_pszFolder(pszFolder)
{
}

void ViewFileTest::SetUp()
{
    // The program folder and the file folder are both set to the same fresh temporary folder.
    m_strSavedVersion = g_strProgramVersion;
    g_strProgramVersion = kVersion;
    m_nSavedDirection = g_nCurrentDirection;
    m_bSavedLiveReadings = g_bLiveReadings;
    m_folder = MakeTempFolder(m_pszFolder);
    V()->m_strProgramFolder = m_folder.c_str();
    V()->m_strFileFolder = Folder();
}

void ViewFileTest::TearDown()
{
    // Checked before the globals are restored, so a reply left unused fails the test that scripted
    // it.
    EXPECT_TRUE(m_answerer.AllRepliesUsed());
    g_strProgramVersion = m_strSavedVersion;
    g_nCurrentDirection = m_nSavedDirection;
    g_bLiveReadings = m_bSavedLiveReadings;
}

CTestGraph1& ViewFileTest::Store() const
{
    return *V()->m_pTestGraph;
}

CTestSettingsDialog& ViewFileTest::Settings() const
{
    return *V()->m_pSettings;
}

CString ViewFileTest::Folder() const
{
    return CString(m_folder.c_str()).Left(static_cast<int>(m_folder.size()) - 1);
}

void ProgramTest::PrepareApplication()
{
    m_app.m_hInstance = ::GetModuleHandleW(nullptr);
    m_app.m_nCmdShow = SW_SHOWNORMAL;
    // An ASSERT here returns only from this function; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(m_app.InitApplication());
}

void ProgramTest::OpenMainWindow()
{
    // The reply is scripted before InitInstance because the welcome panel opens during it.
    m_answerer.ReplyToDialog(IDD_WELCOME_PANEL, IDOK);
    ASSERT_TRUE(m_app.InitInstance());
    m_pFrame = dynamic_cast<CMainFrame*>(m_app.m_pMainWnd);
    ASSERT_NE(nullptr, m_pFrame);
}

void ProgramTest::StartProgram()
{
    ASSERT_NO_FATAL_FAILURE(PrepareApplication());
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    m_pView = m_pFrame->GetMainView();
    ASSERT_NE(nullptr, m_pView);
    // Handles the messages the start-up left queued before the test acts.
    PumpPending();
}

void ProgramTest::CloseProgram()
{
    if (m_pFrame != nullptr) {
        // Sent, not posted, so the close has finished before the loop below runs.
        m_pFrame->SendMessage(WM_CLOSE);
        // The close posts the quit message, which ends no loop here.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }
    // Runs even when the main window never opened.
    m_app.ExitInstance();
}

void ProgramTest::Post(UINT nPage, int nAction)
{
    // The post is pumped at once, so the view has handled the request before Post returns.
    ASSERT_TRUE(::PostMessageW(m_pView->m_hWnd, CSimbrel1View::kPageNavigateMessage, nPage, nAction));
    PumpPending();
}

std::vector<std::pair<WPARAM, LPARAM>> ProgramTest::PumpCollectingRequests()
{
    std::vector<std::pair<WPARAM, LPARAM>> requests;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        // Only requests addressed to the view's own window are kept. Each is stored as its page
        // (wParam) and action (lParam), in queue order.
        if (msg.message == CSimbrel1View::kPageNavigateMessage && msg.hwnd == m_pView->GetSafeHwnd()) {
            requests.emplace_back(msg.wParam, msg.lParam);
            continue;
        }
        if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return requests;
}
