#include "tests/support/AnswerProbe.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kCommand = WM_APP + 2;
constexpr wchar_t kClassName[] = L"VudadarAnswerProbe";

}  // namespace

CAnswerProbe::CAnswerProbe()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    ::RegisterClassW(&wc);  // fails harmlessly when registered already
    m_hWnd = ::CreateWindowExW(0, kClassName, L"probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, wc.hInstance, this);
    ::SetTimer(m_hWnd, 1, 10, nullptr);
    // Whatever the window needed at its start is done before the wait.
    PumpQueued();
}

CAnswerProbe::~CAnswerProbe()
{
    Stop();
    if (m_hWnd != nullptr) {
        ::KillTimer(m_hWnd, 1);
        ::DestroyWindow(m_hWnd);
    }
}

void CAnswerProbe::Start()
{
    m_bStop = false;
    m_bAskerDone = false;
    m_bAsking = true;
    // Queued before the wait: a person's command, a key and a tick come due.
    ::PostMessageW(m_hWnd, kCommand, 0, 0);
    ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_SPACE, 0);
    const HWND hWnd = m_hWnd;
    m_asker = std::thread([this, hWnd] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        bool bInvalidated = false;
        while (!m_bStop) {
            const Clock::time_point asked = Clock::now();
            DWORD_PTR nResult = 0;
            if (::SendMessageTimeoutW(hWnd, kAsk, 0, 0, SMTO_NORMAL, 5000, &nResult) != 0 && nResult == 42)
                ++m_nAnswered;
            const long long nMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
            // An answer that comes only after the wait has ended counts too.
            m_nLongestAnswerMs = std::max(m_nLongestAnswerMs, nMs);
            if (!bInvalidated && Clock::now() - start > std::chrono::milliseconds(100)) {
                ::InvalidateRect(hWnd, nullptr, TRUE);
                bInvalidated = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_bAskerDone = true;
    });
}

void CAnswerProbe::Stop()
{
    m_bStop = true;
    // The asker may be waiting for an answer: it is given one.
    MSG msg;
    while (m_asker.joinable() && !m_bAskerDone) {
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        ::Sleep(1);
    }
    if (m_asker.joinable())
        m_asker.join();
    m_bAsking = false;
}

void CAnswerProbe::PumpQueued()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK CAnswerProbe::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* pProbe = reinterpret_cast<CAnswerProbe*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pProbe == nullptr)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    const bool bAsking = pProbe->m_bAsking;
    switch (message) {
    case kAsk:
        return 42;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(hWnd, &ps);
        ::EndPaint(hWnd, &ps);
        if (bAsking)
            ++pProbe->m_nPaintsWhileAsking;
        return 0;
    }
    case WM_TIMER:
        if (bAsking) {
            ++pProbe->m_nTicksWhileAsking;
            if (pProbe->m_pfnOnTick != nullptr)
                pProbe->m_pfnOnTick(pProbe->m_pTickContext);
        }
        return 0;
    case kCommand:
        ++pProbe->m_nPosts;
        pProbe->m_nPostsWhileAsking += bAsking ? 1 : 0;
        return 0;
    case WM_KEYDOWN:
        ++pProbe->m_nKeys;
        pProbe->m_nKeysWhileAsking += bAsking ? 1 : 0;
        return 0;
    default:
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }
}
