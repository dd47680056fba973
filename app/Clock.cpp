// The program's clock and its replacement in tests.
#include "app/Clock.h"

#include <windows.h>

#include <cwchar>

namespace {
CRunTimeClock g_RunTimeClock;
CClock* g_pInstalledClock = nullptr;
}  // namespace

std::int64_t CRunTimeClock::GetMilliseconds()
{
    static const std::int64_t nFrequency = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<std::int64_t>(frequency.QuadPart);
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so the product never overflows.
    const std::int64_t nTicks = counter.QuadPart;
    return nTicks / nFrequency * 1000 + nTicks % nFrequency * 1000 / nFrequency;
}

std::int64_t CSteppingClock::GetMilliseconds()
{
    ++m_nReadings;
    m_nNowMs += m_nStepMs;
    return m_nNowMs;
}

CScaledClock::CScaledClock(int nFactor) : m_nFactor(nFactor), m_nStartMs(m_real.GetMilliseconds()) {}

std::int64_t CScaledClock::GetMilliseconds()
{
    return m_nStartMs + (m_real.GetMilliseconds() - m_nStartMs) * m_nFactor;
}

int ReadClockRateFromEnvironment()
{
    wchar_t szValue[16] = {};
    const DWORD nLength = ::GetEnvironmentVariableW(L"VUDADAR_CLOCK_RATE", szValue, 16);
    if (nLength == 0 || nLength >= 16)
        return 1;
    wchar_t* pEnd = nullptr;
    const long nRate = std::wcstol(szValue, &pEnd, 10);
    // Anything but a plain whole number in range is real time: a typing
    // error must never run a technician's test at the wrong speed.
    if (pEnd == szValue || *pEnd != L'\0' || nRate < 2 || nRate > 20)
        return 1;
    return static_cast<int>(nRate);
}

CClock& GetProgramClock()
{
    return g_pInstalledClock != nullptr ? *g_pInstalledClock : g_RunTimeClock;
}

CClock* SetProgramClock(CClock* pClock)
{
    CClock* pOld = g_pInstalledClock;
    g_pInstalledClock = pClock;
    return pOld;
}
