#include "framework/AnsweringWait.h"

namespace {

// What wakes a waiting thread: a message sent to it, or a window to paint.
constexpr DWORD kAnswerMask = QS_SENDMESSAGE | QS_PAINT;

// A window that stays invalid after its paint (a paint handler that does
// not validate) would keep the loop painting; the wait goes on instead.
constexpr int kMaxPaintsPerCall = 32;

ULONGLONG NowMs()
{
    return GetTickCount64();
}

// Milliseconds left to the deadline, INFINITE without one.
DWORD Remaining(bool bLimited, ULONGLONG nDeadline)
{
    if (!bLimited)
        return INFINITE;
    const ULONGLONG nNow = NowMs();
    return nNow < nDeadline ? static_cast<DWORD>(nDeadline - nNow) : 0;
}

}  // namespace

void AnswerWaitingMessages()
{
    MSG msg;
    // A peek that may take only sent messages delivers them all and finds
    // nothing to return.
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    for (int i = 0; i < kMaxPaintsPerCall && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE | PM_QS_PAINT);
         ++i)
        ::DispatchMessageW(&msg);
}

DWORD AnsweringWaitForAny(const HANDLE* phHandles, DWORD nCount, DWORD dwTimeoutMs)
{
    const bool bLimited = dwTimeoutMs != INFINITE;
    const ULONGLONG nDeadline = NowMs() + dwTimeoutMs;
    for (;;) {
        // Flags 0: only messages that came since the queue was last looked
        // at wake the wait, so a click left queued for later does not keep
        // it spinning.
        const DWORD dwResult =
            ::MsgWaitForMultipleObjectsEx(nCount, phHandles, Remaining(bLimited, nDeadline), kAnswerMask, 0);
        if (dwResult < WAIT_OBJECT_0 + nCount)
            return dwResult;
        if (dwResult == WAIT_OBJECT_0 + nCount) {
            AnswerWaitingMessages();
            continue;
        }
        return dwResult == WAIT_TIMEOUT ? WAIT_TIMEOUT : WAIT_FAILED;
    }
}

DWORD WaitAnswering(HANDLE hHandle, DWORD dwTimeoutMs)
{
    if (::WaitForSingleObject(hHandle, 0) == WAIT_OBJECT_0)
        return WAIT_OBJECT_0;
    AnswerWaitingMessages();
    return AnsweringWaitForAny(&hHandle, 1, dwTimeoutMs);
}

void SleepAnswering(DWORD dwMs)
{
    // The performance counter, not the tick count: a sleep is never shorter
    // than asked.
    LARGE_INTEGER nFrequency{}, nStart{}, nNow{};
    ::QueryPerformanceFrequency(&nFrequency);
    ::QueryPerformanceCounter(&nStart);
    const LONGLONG nTicks = nFrequency.QuadPart * static_cast<LONGLONG>(dwMs) / 1000;
    AnswerWaitingMessages();
    for (;;) {
        ::QueryPerformanceCounter(&nNow);
        const LONGLONG nLeft = nTicks - (nNow.QuadPart - nStart.QuadPart);
        if (nLeft <= 0)
            return;
        const DWORD dwLeftMs = static_cast<DWORD>(nLeft * 1000 / nFrequency.QuadPart) + 1;
        if (::MsgWaitForMultipleObjectsEx(0, nullptr, dwLeftMs, kAnswerMask, 0) == WAIT_OBJECT_0)
            AnswerWaitingMessages();
    }
}
