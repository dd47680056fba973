// The view's timers: timer 1 (10 ms) drives the test step, the idle
// readings and the channel check; timer 2 (6 s) keeps idle network gauges
// connected.
#include "app/Simbrel1View.h"

#include <cstdio>

#include "app/Globals.h"
#include "app/TestSettingsDialog.h"
#include "comm/QarCommunications.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

constexpr UINT_PTR kTimerTick = 1;
constexpr UINT_PTR kTimerKeepAlive = 2;
constexpr int kChannelCheckTicks = 240;

bool IsLiveMethod(wchar_t chMethod)
{
    return chMethod == L'A' || chMethod == L'S';
}

// With VUDADAR_TICK_LOG naming a file, every tick of timer 1 that did work
// appends one line to it: its kind (R a reading, D a reading that refreshed
// the display, O other work), the microseconds it spent on its own work
// (the wait for the worker threads to end left out) and the microseconds of
// that wait. For measuring the live screen's cost; off when the variable is
// not set.
class CTickLog {
public:
    CTickLog()
    {
        wchar_t szPath[MAX_PATH] = {};
        const DWORD nLength = ::GetEnvironmentVariableW(L"VUDADAR_TICK_LOG", szPath, MAX_PATH);
        if (nLength > 0 && nLength < MAX_PATH)
            m_pFile = _wfopen(szPath, L"w");
        ::QueryPerformanceFrequency(&m_nFrequency);
    }
    ~CTickLog()
    {
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
    }
    CTickLog(const CTickLog&) = delete;
    CTickLog& operator=(const CTickLog&) = delete;

    bool IsOn() const { return m_pFile != nullptr; }
    static long long Now()
    {
        LARGE_INTEGER n{};
        ::QueryPerformanceCounter(&n);
        return n.QuadPart;
    }
    void Add(char chKind, long long nStart, double dWaitMs)
    {
        const double dMs = 1000.0 * static_cast<double>(Now() - nStart) / static_cast<double>(m_nFrequency.QuadPart);
        std::fprintf(m_pFile, "%c %.0f %.0f\n", chKind, 1000.0 * (dMs - dWaitMs), 1000.0 * dWaitMs);
        // Lines reach the file while the program runs: a reader need not
        // close the program first.
        if (++m_nUnflushed >= 50) {
            std::fflush(m_pFile);
            m_nUnflushed = 0;
        }
    }

private:
    FILE* m_pFile = nullptr;
    LARGE_INTEGER m_nFrequency{};
    int m_nUnflushed = 0;
};

CTickLog& TickLog()
{
    static CTickLog log;
    return log;
}

}  // namespace

CSimbrel1View::TickGate CSimbrel1View::PlanTickGate(const CTickInput& in)
{
    if (in.bPdfRunning || in.bReidentifying)
        return TickGate::Ignore;
    if (in.bSkipNext)
        return TickGate::Skip;
    if (in.bScreenShown && in.bOffLine)
        return TickGate::OffLineStatus;
    if (in.bCheckBusy || in.bIdleRunning || in.bStepRunning || in.bFanListDropped || in.bDeviceDialogOpen ||
        in.bStarting)
        return TickGate::Ignore;
    return TickGate::Proceed;
}

CSimbrel1View::TickWork CSimbrel1View::PlanTickWork(const CTickInput& in)
{
    const bool bLive = IsLiveMethod(in.chMethod);
    if (in.nTickCount >= kChannelCheckTicks) {
        if (bLive && (in.bScreenShown || in.bHiddenForPrint) && !in.bTestRunning && in.bPrimaryLink)
            return TickWork::ChannelCheck;
        return TickWork::None;
    }
    // A run steps on when a link has closed under it (a network gauge that
    // dropped its connection on a fan command): the step's reading finds the
    // gauge lost and reconnects it or ends the run. Left alone, the run would
    // wait for ever with the fan at its last speed. (A program closing has
    // closed its links on purpose: its run ends with the close.)
    if (in.bTestRunning && in.bLiveReadings && bLive && !in.bFanListDropped &&
        (in.bAllConnected || !in.bShuttingDown))
        return TickWork::Step;
    if (in.bAllConnected && !in.bTestRunning && in.bScreenShown && bLive && in.bLiveReadings &&
        !in.bFanListDropped && in.bPrimaryLink)
        return TickWork::Idle;
    return TickWork::None;
}

int CSimbrel1View::SendKeepAlives()
{
    int nSent = 0;
    for (CQarCommunications* pLink : m_pLink) {
        if (pLink == nullptr || !pLink->m_bNetwork || !pLink->m_bSocketOpen || !pLink->m_bIdentified ||
            pLink->m_bBusy.load())
            continue;
        if (pLink->SendWifiCommand(L"KA\r\n"))
            ++nSent;
    }
    return nSent;
}

void CSimbrel1View::RunChannelCheck()
{
    CTestGraph1& screen = *m_pTestGraph;
    m_bChannelCheckRunning = 1;
    const int bHadChannels = screen.m_DevicesInUse > 0 ? 1 : 0;
    int nResult = screen.CheckChannelCounts();
    if (!nResult) {
        if (m_bAnnounceScan) {
            screen.SetStatusText(IDS_SCANNING_FOR_DEVICES, CString());
            m_bAnnounceScan = 0;
        }
        // The allocation identifies the gauges and takes them into use.
        nResult = screen.AllocateChannels();
    }
    screen.UpdateDeviceStatus(1);
    if (nResult && !bHadChannels) {
        screen.UpdateZoneLabels();
        m_bChannelsAllocated = 1;
    } else {
        m_bChannelsAllocated = 0;
    }
    m_bChannelCheckRunning = 0;
}

void CSimbrel1View::OnTimer(UINT_PTR nIDEvent)
{
    if (m_pTestGraph == nullptr)
        return;
    CTestGraph1& screen = *m_pTestGraph;
    CTickLog& log = TickLog();
    const long long nLogStart = log.IsOn() ? CTickLog::Now() : 0;
    // Links being closed or made again are left alone: a tick would read
    // from gauges that are going away.
    if (m_bDisconnecting || screen.m_Reconnecting)
        return;
    // The keep-alive timer only keeps idle network gauges connected; it does
    // none of the tick's work.
    if (nIDEvent == kTimerKeepAlive) {
        SendKeepAlives();
        return;
    }
    if (nIDEvent != kTimerTick)
        return;
    // A move or size of the main window that came while a modal window or a
    // run held the pages: laid out now that nothing does.
    if (m_bPageLayoutDeferred && !m_bInTick)
        LayOutDeferredPages();
    // A close of the main window held back while work of the test screen
    // ran is carried out now that it has returned.
    if (screen.m_bCloseDeferred && !m_bInTick) {
        screen.FinishDeferredClose();
        return;
    }

    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    auto gather = [&]() {
        CTickInput in;
        in.bPdfRunning = m_bPdfRunning;
        in.bReidentifying = m_bReidentifying;
        in.bSkipNext = m_bAfterIdleReading;
        in.bScreenShown = screen.m_bShown;
        in.bOffLine = m_bOffLine;
        in.bCheckBusy = m_bChannelCheckRunning;
        in.bIdleRunning = m_bIdleRunning;
        in.bStepRunning = m_bStepRunning;
        in.bFanListDropped = screen.m_bShown && screen.GetSafeHwnd() != nullptr &&
                             screen.SendDlgItemMessage(IDC_TG_RING_LIST, CB_GETDROPPEDSTATE) != 0;
        in.bDeviceDialogOpen = m_bDeviceDialogOpen;
        in.bStarting = screen.m_bTestStarting;
        in.nTickCount = m_nTickCount;
        in.bHiddenForPrint = screen.m_bHiddenForPrint;
        in.bTestRunning = screen.m_bTestRunning;
        in.bPrimaryLink = m_pLink[0] != nullptr;
        in.bLiveReadings = g_bLiveReadings;
        in.chMethod = m_pSettings != nullptr ? m_pSettings->m_chMethodLetter[d] : 0;
        in.bShuttingDown = m_bShuttingDown;
        return in;
    };

    // Whether this tick may work at all: not while a PDF is written or a gauge
    // identified again, nor while earlier work (a check, a step, an idle
    // reading, a dialog, the open fan list) is still under way; the tick after
    // an idle reading rests, and off line only the status is shown.
    CTickInput in = gather();
    switch (PlanTickGate(in)) {
    case TickGate::Ignore:
        return;
    case TickGate::Skip:
        m_bAfterIdleReading = 0;
        return;
    case TickGate::OffLineStatus:
        screen.UpdateDeviceStatus(0);
        return;
    case TickGate::Proceed:
        break;
    }
    // The fan slider's handler leaves the fan alone while the tick's work
    // runs (its loops dispatch the slider's messages); a tick nested in a
    // dialog of this one must not clear the mark early.
    const int bWasInTick = m_bInTick;
    m_bInTick = 1;
    // The status line first, so that a gauge lost since the last tick shows
    // before this tick's work; a recheck of the devices rebuilds the screen
    // for the new set.
    if (screen.m_bShown) {
        if (m_bRecheckDevices) {
            // The new window starts at its template's size: it takes the
            // client area again as the one it replaces had, or it would open
            // small at the top left over the menu bar.
            screen.DestroyWindow();
            m_bLayoutPending = 1;
            screen.ShowTestGraph();
            m_bRecheckDevices = 0;
            m_nTickCount = kChannelCheckTicks;
        } else {
            screen.UpdateDeviceStatus(0);
        }
    }
    // Then this tick's one piece of work: the periodic channel check, a step
    // of the running test, or an idle reading.
    in = gather();
    in.bAllConnected = AreAllPortsConnected();
    const long long nDisplayWatch = screen.m_nDisplayWatchMs;
    screen.m_dLastReadWaitMs = -1.0;
    const TickWork work = PlanTickWork(in);
    switch (work) {
    case TickWork::ChannelCheck:
        RunChannelCheck();
        break;
    case TickWork::Step:
        m_bStepRunning = 1;
        screen.TestStep();
        break;
    case TickWork::Idle:
        m_bIdleRunning = 1;
        screen.IdleMonitorTick();
        screen.RetryFanStopWhileIdle();
        m_bAfterIdleReading = 1;
        break;
    case TickWork::None:
        break;
    }
    if (log.IsOn() && work != TickWork::None) {
        const double dWaitMs = screen.m_dLastReadWaitMs;
        log.Add(dWaitMs < 0.0 ? 'O' : screen.m_nDisplayWatchMs != nDisplayWatch ? 'D' : 'R', nLogStart,
                dWaitMs < 0.0 ? 0.0 : dWaitMs);
    }
    // The work is done: the next tick may start its own.
    m_bIdleRunning = 0;
    m_bStepRunning = 0;
    m_bInTick = bWasInTick;
    if (++m_nTickCount > kChannelCheckTicks)
        m_nTickCount = 0;
    // A close caught by the work of this tick.
    if (screen.m_bCloseDeferred)
        screen.FinishDeferredClose();
    // A close that ended the run goes on once the run has ended.
    screen.FinishCloseAfterStop();
}
