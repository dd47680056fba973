// The test screen's live readings against the serial gauge simulator: the
// reading of all gauges through the worker threads and its channel map, the
// idle tick with its running means, display, warnings and re-zeroing, the
// device status line and the battery check; and the idle tick's cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/GdiPlus.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/QarCommThreads.h"
#include "comm/QarCommunications.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A clock that stands where the test puts it, or moves on by a step at each
// reading (a busy wait on it then ends).
class CManualClock : public CClock {
public:
    // Adds the step before answering, so with a step of 0 every reading returns m_nNowMs as set,
    // and with a step of 1 readings from 0 return 1, 2, 3 and so on; a wait of 2000 ms on it
    // therefore ends after about 2000 readings.
    std::int64_t GetMilliseconds() override { return m_nNowMs += m_nStepMs; }
    // Time in milliseconds as last returned; a test may set it directly to jump ahead.
    std::int64_t m_nNowMs = 0;
    // Advance per reading; 0 keeps the clock standing.
    std::int64_t m_nStepMs = 0;
};

// The window's pixels as they are now, without the repaint SaveScreenshot
// makes first (which would erase the live marker drawn over the graph).
std::wstring SaveWindowAsIs(HWND hWnd, const wchar_t* pszName)
{
    // An empty folder means no pictures are saved; the empty return tells the caller to print
    // nothing.
    const std::wstring folder = ScreensFolder();
    if (folder.empty())
        return {};
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    // Size of the whole window, frame included, matching the window DC used for the copy.
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // A negative height gives a top-down section, so the first row in memory is the top of the
    // window, the order GDI+ expects of its first scan line.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC hdcWindow = ::GetWindowDC(hWnd);
    void* pBits = nullptr;
    // pBits receives the section's pixel memory; it stays valid until hBitmap is deleted at the
    // end.
    HBITMAP hBitmap = ::CreateDIBSection(hdcWindow, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HDC hdcMemory = ::CreateCompatibleDC(hdcWindow);
    // The section is selected only for the copy. GdiFlush after BitBlt makes sure the pixels are
    // in pBits before GDI+ reads them, and the old object goes back before the memory DC is
    // deleted.
    HGDIOBJ hOld = ::SelectObject(hdcMemory, hBitmap);
    ::BitBlt(hdcMemory, 0, 0, cx, cy, hdcWindow, 0, 0, SRCCOPY);
    ::GdiFlush();
    ::SelectObject(hdcMemory, hOld);
    ::DeleteDC(hdcMemory);
    ::ReleaseDC(hWnd, hdcWindow);
    const std::wstring path = folder + pszName;
    bool bSaved = false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            // Rows of a 24-bit DIB are padded to four bytes, hence the stride: a width of 101
            // gives 303 bytes, rounded up to 304. The image reads from pBits, and the inner block
            // ends its life before GdiplusShutdown and before the section is deleted.
            Gdiplus::Bitmap image(cx, cy, (cx * 3 + 3) & ~3, PixelFormat24bppRGB, static_cast<BYTE*>(pBits));
            UINT nCount = 0, nSize = 0;
            // The encoder list is fetched in two steps: its size first, then the list into a
            // buffer of that size.
            Gdiplus::GetImageEncodersSize(&nCount, &nSize);
            std::vector<BYTE> buffer(nSize);
            auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
            // A size of 0 means no encoders, and the picture is not saved.
            if (nSize != 0 && Gdiplus::GetImageEncoders(nCount, nSize, pCodecs) == Gdiplus::Ok) {
                for (UINT i = 0; i < nCount; ++i) {
                    // Encoders are matched by MIME type; if several match, the result of the last
                    // save counts.
                    if (std::wstring(pCodecs[i].MimeType) == L"image/png")
                        bSaved = image.Save(path.c_str(), &pCodecs[i].Clsid, nullptr) == Gdiplus::Ok;
                }
            }
        }
        // Shutdown comes only after the image is destroyed at the end of the block above.
        Gdiplus::GdiplusShutdown(token);
    }
    ::DeleteObject(hBitmap);
    // A failed save returns an empty path, like the case with no folder.
    return bSaved ? path : std::wstring();
}

// Each test gets a fresh view whose settings make the numbers predictable: flow is 100 × fan^0.5,
// the fan minimum is 100 and the building limit is 60.
class IdleMonitoringGauge : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the serial port pairs to the simulators; without them the test fails
        // here.
        ASSERT_TRUE(SerialPortsReady());
        // The global direction is saved here and put back in TearDown, since tests change it.
        m_nSavedDirection = g_nCurrentDirection;
        g_nCurrentDirection = 0;
        CSimbrel1View& view = View();
        view.m_bAutoSelect = 0;
        view.m_pSettings->m_chMethodLetter[0] = L'A';
        view.m_pSettings->m_chDirectionLetter[0] = L'P';
        // The limit the pressure warnings test crosses with 61 and -61.
        view.m_pSettings->m_dHighPressureLimit = 60.0;
        view.m_pEquipment->m_chFanCode = L'4';
        CFanCalibrationDialog& cal = *view.m_pFanCalibration;
        // With C = 100 and n = 0.5 a fan pressure of 144 gives 100 × 12 = 1200.
        cal.m_dSelC = 100.0;
        cal.m_dSelN = 0.5;
        // A fan pressure of exactly 100 is shown as "Low" in the idle tick test.
        cal.m_dSelMinFanPressure = 100.0;
        m_pStore = view.m_pTestGraph;
        m_pStore->m_CompletedTests[0] = 0;
        // A factor of 1 leaves the computed flow as it is.
        m_pStore->m_FlowFactor[0][0] = 1.0;
    }
    void TearDown() override
    {
        // The program clock goes back first, so nothing after it runs on the test's clock.
        SetProgramClock(m_pSavedClock);
        if (m_pStore->GetSafeHwnd() != nullptr)
            m_pStore->DestroyWindow();
        EmptyQueue();
        // Cleared before the links close, so no later step counts them as in use.
        m_pStore->m_DevicesInUse = 0;
        for (int i = 0; i < 4; ++i)
            DisconnectLink(View(), i);
        g_nCurrentDirection = m_nSavedDirection;
    }

    CSimbrel1View& View() const { return *m_view.Get(); }

    // Link i connected to a simulator on the far end of its pair, taking
    // part with nChannels channels.
    void Connect(int i, CGaugeSimulator& sim, int nLinkPort, int nSimPort, int nChannels,
                 const std::vector<std::string>& setup)
    {
        ASSERT_TRUE(sim.Start(nSimPort, setup));
        Attach(i, nLinkPort, nChannels);
    }
    // Link i connected again to the simulator already running there.
    void Attach(int i, int nLinkPort, int nChannels)
    {
        CQarCommunications& link = *View().m_pLink[i];
        // The table is reset on every attach, so a link attached again starts from a new table.
        link.InitChannelTable();
        // First and last port are set to the same number.
        link.m_nFirstPort = static_cast<short>(nLinkPort);
        link.m_nLastPort = static_cast<short>(nLinkPort);
        link.ConnectDevice();
        // Identification must succeed; a gauge left silent by the previous case would stop the
        // attach here.
        ASSERT_EQ(1, link.m_bIdentified) << "link " << i;
        View().m_nComPort[i] = nLinkPort;
        m_pStore->m_DeviceUsed[i] = 1;
        m_pStore->m_DeviceChannels[i] = nChannels;
        // Devices in use is the highest used index plus one: attaching link 1 to an empty store
        // gives 2.
        m_pStore->m_DevicesInUse = std::max(m_pStore->m_DevicesInUse, i + 1);
        // Recounted over all four links rather than added to, so attaching the same link again
        // does not count its channels twice; a 2-channel gauge and an 8-channel box give 10.
        m_pStore->m_ChannelsInUse = 0;
        for (int j = 0; j < 4; ++j)
            m_pStore->m_ChannelsInUse += m_pStore->m_DeviceUsed[j] ? m_pStore->m_DeviceChannels[j] : 0;
    }

    // The screen shown with a drawn graph, on the clock of the test.
    void ShowScreenOnClock()
    {
        // The previous clock is kept for TearDown.
        m_pSavedClock = SetProgramClock(&m_clock);
        CTestGraph1& s = *m_pStore;
        // Pressure axis 4 to 70, flow axis 100 to 6000; the idle readings of 30 and 1200 fall
        // inside them.
        s.m_AxisPmin[0] = 4, s.m_AxisPmax[0] = 70, s.m_AxisQmin[0] = 100, s.m_AxisQmax[0] = 6000;
        // The screen is painted before the watches start, so both watches begin at the clock's
        // current time.
        ASSERT_NE(0, s.ShowTestGraph());
        ::RedrawWindow(s.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        s.StartDisplayWatch();
        s.StartRezeroWatch();
    }

    CTestView m_view{L"idle-gauge"};
    CTestGraph1* m_pStore = nullptr;
    CGaugeSimulator m_gauge;
    CGaugeSimulator m_second;
    CManualClock m_clock;
    CClock* m_pSavedClock = nullptr;
    int m_nSavedDirection = 0;
};

// Two gauges, read into both banks.
TEST_F(IdleMonitoringGauge, ChannelMapOfTwoGaugesAndBothBanks)
{
    // The primary gauge's two channels become the building and fan pressures.
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 12.5", "pressure 2 -150"});
    Connect(1, m_second, kSecondLinkPort, kSecondGaugePort, 2, {"pressure 1 7.25", "pressure 2 -3.5"});
    CTestGraph1& s = *m_pStore;
    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = -1;
    // Set to 100 to show that a normal reading resets the counter to 0.
    View().m_nTickCount = 100;
    ASSERT_EQ(1, s.ReadAllChannels(dBuilding, dFan, nFailed));
    EXPECT_EQ(0, nFailed);
    EXPECT_DOUBLE_EQ(12.5, dBuilding);
    EXPECT_DOUBLE_EQ(150.0, dFan);   // the fan channel's sign is turned
    // The second gauge gives zones 3 and 4.
    EXPECT_DOUBLE_EQ(7.25, s.m_ZoneReading[0][0]);
    // The second gauge's channels fill the first bank in order.
    EXPECT_DOUBLE_EQ(-3.5, s.m_ZoneReading[0][1]);
    EXPECT_EQ(0, View().m_nTickCount);

    // The baseline bank, while the channel check runs: the counter stays.
    m_second.Set({"pressure 1 2", "pressure 2 -1"});
    View().m_nTickCount = 100;
    View().m_bChannelCheckRunning = 1;
    // The trailing argument selects bank 1.
    ASSERT_EQ(1, s.ReadAllChannels(dBuilding, dFan, nFailed, 1));
    View().m_bChannelCheckRunning = 0;
    EXPECT_EQ(100, View().m_nTickCount);
    EXPECT_DOUBLE_EQ(2.0, s.m_ZoneReading[1][0]);
    EXPECT_DOUBLE_EQ(-1.0, s.m_ZoneReading[1][1]);
    // Bank 0 keeps the values of the first reading.
    EXPECT_DOUBLE_EQ(7.25, s.m_ZoneReading[0][0]);
    EXPECT_EQ(0, s.m_bStopPending);
}

TEST_F(IdleMonitoringGauge, ZoneReadingsStopAtChannelEight)
{
    // A two-channel gauge and an eight-channel box: eight zone channels
    // read, six zone readouts (3 to 8) filled, in the box's order.
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 5", "pressure 2 -120"});
    // A box of eight counters, each with its own value (100, 200, … 800), so any mix-up of order
    // shows.
    std::vector<std::string> box = {"box 8"};
    for (int c = 1; c <= 8; ++c)
        box.push_back("count " + std::to_string(c) + " " + std::to_string(100 * c));
    Connect(1, m_second, kSecondLinkPort, kSecondGaugePort, 8, box);
    CTestGraph1& s = *m_pStore;
    // A marker value; any change in bank 1 would show as a value other than -77.
    for (double& v : s.m_ZoneReading[1])
        v = -77.0;
    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = -1;
    ASSERT_EQ(1, s.ReadAllChannels(dBuilding, dFan, nFailed));
    const CQarCommThreads& worker = *s.m_Workers[1];
    ASSERT_EQ(8, worker.m_nChannels);
    // Each zone readout is compared with the worker's value at the same index.
    for (int z = 0; z < CTestGraph1::kZoneChannels; ++z)
        EXPECT_DOUBLE_EQ(worker.m_dValues[z], s.m_ZoneReading[0][z]) << z;
    EXPECT_NE(s.m_ZoneReading[0][0], s.m_ZoneReading[0][1]);
    // Nothing spilled into the baseline bank.
    for (double v : s.m_ZoneReading[1])
        EXPECT_EQ(-77.0, v);
}

TEST_F(IdleMonitoringGauge, AFailedReadingStopsAndNamesTheLink)
{
    CTestGraph1& s = *m_pStore;
    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = -1;
    // No link in use: a failure, not the readings of before.
    s.m_DevicesInUse = 0;
    EXPECT_EQ(0, s.ReadAllChannels(dBuilding, dFan, nFailed));
    EXPECT_EQ(1, s.m_bStopPending);
    s.m_bStopPending = 0;

    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 10", "pressure 2 -200"});
    // An empty setup so the gauge identifies before it is made silent.
    Connect(1, m_second, kSecondLinkPort, kSecondGaugePort, 2, {});
    m_second.Set({"fault silent any 0 0"});
    dBuilding = 99.0;
    EXPECT_EQ(0, s.ReadAllChannels(dBuilding, dFan, nFailed));
    // The index of the link that failed, here the second.
    EXPECT_EQ(1, nFailed);
    EXPECT_EQ(1, s.m_bStopPending);
    // A failed reading leaves no link in use.
    EXPECT_EQ(0, s.m_DevicesInUse);
}

TEST_F(IdleMonitoringGauge, DeviceStatusLineNamesTheFailingLinkAndDisconnects)
{
    CTestGraph1& s = *m_pStore;
    // The screen is shown first, so the status line and the start button exist.
    ASSERT_NE(0, s.ShowTestGraph());
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 10"});
    Connect(1, m_second, kSecondLinkPort, kSecondGaugePort, 2, {});
    m_second.Set({"fault silent any 0 0"});
    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = -1;
    ASSERT_EQ(0, s.ReadAllChannels(dBuilding, dFan, nFailed));
    s.UpdateDeviceStatus(1);
    // The second link is named as "Aux 1" in the status line.
    EXPECT_STREQ(L"Aux 1 Device IS NOT CONNECTED", s.m_strStatus.GetString());
    EXPECT_EQ(0, View().m_pLink[1]->m_bIdentified);
    EXPECT_EQ(-1, View().m_nConnectionState);
    // Both flags stay set after the status line; the test clears them by hand at its end.
    EXPECT_EQ(1, s.m_bResetAfterFailure);
    EXPECT_EQ(1, s.m_bRezeroAfterFailure);
    // The failure on one link closes every link.
    EXPECT_EQ(0, View().m_pLink[0]->m_bConnected);   // all links closed
    EXPECT_EQ(0, View().m_pLink[1]->m_bConnected);

    // Too few channels, then off line.
    s.m_InsufficientChannels = 1;
    s.UpdateDeviceStatus(1);
    EXPECT_STREQ(L"Insufficient channels for test", s.m_strStatus.GetString());
    s.m_InsufficientChannels = 0;
    View().m_bOffLine = 1;
    s.UpdateDeviceStatus(0);
    EXPECT_STREQ(L"OFF LINE: Communication with devices disabled", s.m_strStatus.GetString());
    // Off line, the start button is disabled.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(s.GetSafeHwnd(), IDC_TG_START)));
    View().m_bOffLine = 0;
    s.m_bResetAfterFailure = 0;
    s.m_bRezeroAfterFailure = 0;
}

// While the status line closes the links after a failure, the view's timer
// does nothing, also while the lost-communication message of a running test
// is open (its loop dispatches the timer); afterwards it ticks again.
TEST_F(IdleMonitoringGauge, NoTickRunsWhileTheStatusLineClosesTheLinks)
{
    // Answers the dialog by running the view's timer inside it, as the dialog's own message loop
    // would, and records what that tick saw.
    class CTickingAnswerer : public CTestAnswerer {
    public:
        explicit CTickingAnswerer(CSimbrel1View& view) : m_view(view) {}
        bool AnswerDialog(CDialog*, UINT, INT_PTR* pResult) override
        {
            ++nShown;
            // Records whether the links were still being closed when the message was open.
            bClosingAtMessage = m_view.m_bDisconnecting;
            m_view.OnTimer(1);
            // The counter after the tick; if it is unchanged, the timer did nothing.
            nTicksAfter = m_view.m_nTickCount;
            *pResult = IDOK;
            return true;
        }
        int nShown = 0;
        int bClosingAtMessage = -1;
        int nTicksAfter = -1;

    private:
        CSimbrel1View& m_view;
    };
    CTestGraph1& s = *m_pStore;
    ASSERT_NE(0, s.ShowTestGraph());
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 10"});
    m_gauge.Set({"fault silent any 0 0"});
    double dBuilding = 0.0, dFan = 0.0;
    int nFailed = -1;
    ASSERT_EQ(0, s.ReadAllChannels(dBuilding, dFan, nFailed));
    CTickingAnswerer answerer(View());
    CScopedAnswerer scope(answerer);
    // A running test makes the failure show the lost-communication message.
    s.m_bTestRunning = 1;
    // An arbitrary start value: it must still be 17 inside the message and 18 after one tick once
    // the closing is over.
    View().m_nTickCount = 17;
    s.UpdateDeviceStatus(1);
    EXPECT_STREQ(L"Primary Device IS NOT CONNECTED", s.m_strStatus.GetString());
    ASSERT_EQ(1, answerer.nShown);
    EXPECT_EQ(1, answerer.bClosingAtMessage);
    EXPECT_EQ(17, answerer.nTicksAfter);
    EXPECT_EQ(0, View().m_bDisconnecting);
    EXPECT_EQ(0, s.m_bTestRunning);
    EXPECT_EQ(0, View().m_pLink[0]->m_bConnected);
    View().OnTimer(1);
    EXPECT_EQ(18, View().m_nTickCount);
    s.m_bResetAfterFailure = 0;
    s.m_bRezeroAfterFailure = 0;
}

TEST_F(IdleMonitoringGauge, AChannelBeyondItsRangeFailsTheReadingAndIsNamed)
{
    CTestGraph1& s = *m_pStore;
    ASSERT_NE(0, s.ShowTestGraph());
    // The simulator starts once; each case attaches the link to it again.
    ASSERT_TRUE(m_gauge.Start(kGaugePort, {"pressure 1 10", "pressure 2 -200"}));
    struct Case {
        const char* pszName;
        std::vector<std::string> setup;
    } cases[] = {
        {"building channel, the fan channel read well after it", {"fault beyond 1 0 0 1300"}},
        {"fan channel", {"fault beyond 2 0 0 1300"}},
        {"the simulated building's over-range", {"plant on", "plant fault overrange"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Faults and the simulated building are cleared before each attach, so the identification
        // succeeds.
        m_gauge.Set({"plant off", "plant clear", "clear"});
        // Wrapped so that a failed attach stops the loop instead of testing a dead link.
        ASSERT_NO_FATAL_FAILURE(Attach(0, kLinkPort, 2));
        s.m_strStatus.Empty();
        s.m_bStopPending = 0;
        m_gauge.Set(c.setup);
        double dBuilding = 0.0, dFan = 0.0;
        int nFailed = -1;
        EXPECT_EQ(0, s.ReadAllChannels(dBuilding, dFan, nFailed));
        // Link 0 is named in each case, including when the fan channel is the one beyond range.
        EXPECT_EQ(0, nFailed);
        EXPECT_EQ(1, s.m_bStopPending);
        EXPECT_EQ(0, s.m_DevicesInUse);
        EXPECT_EQ(1, View().m_pLink[0]->m_bOverRange);
        // Over range is kept apart from a failure, and the status line reports it with its own
        // text.
        EXPECT_EQ(0, View().m_pLink[0]->m_bFailed);
        s.UpdateDeviceStatus(1);
        EXPECT_STREQ(L"Primary Device IS OVER RANGE", s.m_strStatus.GetString());
        EXPECT_EQ(0, View().m_pLink[0]->m_bConnected);
    }
    m_gauge.Set({"plant off", "plant clear", "clear"});
    s.m_bResetAfterFailure = 0;
    s.m_bRezeroAfterFailure = 0;
}

TEST_F(IdleMonitoringGauge, IdleTickMeansDisplayAndTheLowFlow)
{
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 30", "pressure 2 -144"});
    ShowScreenOnClock();
    CTestGraph1& s = *m_pStore;
    ::EnableWindow(::GetDlgItem(s.GetSafeHwnd(), IDC_TG_START), FALSE);
    // Five ticks at the same time: counted into the means, but no second has passed, so nothing is
    // shown yet.
    for (int k = 0; k < 5; ++k)
        s.IdleMonitorTick();
    EXPECT_EQ(5, s.m_nIdleCount);
    EXPECT_DOUBLE_EQ(30.0, s.m_dIdleBuildingMean);
    EXPECT_DOUBLE_EQ(144.0, s.m_dIdleFanMean);
    // The flow is computed from the fan pressure through the calibration in SetUp.
    EXPECT_DOUBLE_EQ(1200.0, s.m_dIdleFlowMean);   // 100 x 144^0.5
    EXPECT_TRUE(s.m_strBuildingPressure.IsEmpty());
    EXPECT_STREQ(L"Idle - Monitoring", s.m_strStatus.GetString());

    // A second on: the means are shown and the marker drawn.
    m_clock.m_nNowMs = 1001;
    s.IdleMonitorTick();
    EXPECT_STREQ(L"30.0", s.m_strBuildingPressure.GetString());
    EXPECT_STREQ(L"144.0", s.m_strFanPressure.GetString());
    EXPECT_STREQ(L"1200", s.m_strFlow.GetString());
    EXPECT_EQ(0, s.m_bLiveMarkerErased);
    EXPECT_DOUBLE_EQ(30.0, s.m_dLiveMarkerP);
    EXPECT_DOUBLE_EQ(1200.0, s.m_dLiveMarkerQ);
    // The display tick restarts the means.
    EXPECT_EQ(0, s.m_nIdleCount);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(s.GetSafeHwnd(), IDC_TG_START)));
    // The picture: a repaint erases the marker (the next display tick draws
    // it again), so the window is painted first and the marker put back.
    ::RedrawWindow(s.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    s.DrawLiveMarker(s.m_dLiveMarkerP, s.m_dLiveMarkerQ);
    const std::wstring path = SaveWindowAsIs(s.GetSafeHwnd(), L"test-screen-idle-live-marker.png");
    if (!path.empty())
        std::wcout << L"screenshot: " << path << std::endl;

    // A fan pressure at the ring minimum exactly is too low to measure.
    m_gauge.Set({"pressure 2 -100"});
    // One tick counted, then the display tick at 2002 shows the mean of the two.
    s.IdleMonitorTick();
    m_clock.m_nNowMs = 2002;
    s.IdleMonitorTick();
    EXPECT_STREQ(L"Low", s.m_strFlow.GetString());
    EXPECT_EQ(1, s.m_bLiveMarkerErased);
    // 100.5 is just above the minimum: 100 × √100.5 ≈ 1002.5, shown as 1002, and the marker comes
    // back.
    m_gauge.Set({"pressure 2 -100.5"});
    s.IdleMonitorTick();
    m_clock.m_nNowMs = 3003;
    s.IdleMonitorTick();
    EXPECT_EQ(0, s.m_bLiveMarkerErased);
    EXPECT_STREQ(L"1002", s.m_strFlow.GetString());
}

TEST_F(IdleMonitoringGauge, PressureWarningsStopTheFanFirst)
{
    // A building pressure of the wrong sign for the first direction.
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 -25", "pressure 2 -144"});
    ShowScreenOnClock();
    CTestGraph1& s = *m_pStore;
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    struct Case {
        const char* pszPressure;
        int nDirection;
        UINT nID;
        int nHelp;
    } cases[] = {
        {"pressure 1 -25", 0, IDS_WRONG_SIGN_BUILDING, 113},
        {"pressure 1 25", 1, IDS_WRONG_SIGN_BUILDING, 113},
        {"pressure 1 61", 0, IDS_MAX_BUILDING_PRESSURE, 130},
        {"pressure 1 -61", 1, IDS_MAX_BUILDING_PRESSURE, 130},
    };
    for (const Case& c : cases) {
        // The case's direction is made current, with its direction letter.
        g_nCurrentDirection = c.nDirection;
        View().m_pSettings->m_chDirectionLetter[c.nDirection] = c.nDirection == 0 ? L'P' : L'D';
        m_gauge.Set({c.pszPressure});
        // A running fan speed; inside the message handler it must already be 0.
        s.m_FanSpeed = 800.0;
        double dSpeedAtMessage = -1.0;
        CDialogDriver driver;
        // The handler runs when this message is shown: it takes the fan speed at that moment and
        // closes the message with OK.
        answerer.RunProgramMessage(c.nID, [&](CDialog* pDialog) {
            dSpeedAtMessage = s.m_FanSpeed;
            driver.Run({[](HWND h) { ::PostMessageW(h, WM_COMMAND, IDOK, 0); }})(pDialog);
        });
        const size_t nBefore = answerer.programMessages.size();
        s.IdleMonitorTick();
        // Exactly one message per tick, for each case.
        ASSERT_EQ(nBefore + 1, answerer.programMessages.size()) << c.pszPressure;
        const auto& shown = answerer.programMessages.back();
        EXPECT_EQ(c.nID, shown.nIDText);
        EXPECT_EQ(176, shown.nIcon);
        EXPECT_EQ(0, shown.nKind);
        EXPECT_EQ(c.nHelp, shown.nHelpTopic);
        EXPECT_EQ(0.0, dSpeedAtMessage) << c.pszPressure;
        EXPECT_EQ(0, s.m_nIdleCount);
        EXPECT_EQ(c.nDirection, s.m_DensityMode[c.nDirection]);
    }
    // Within the limits and of the right sign: no message.
    g_nCurrentDirection = 0;
    // -19.9 in the first direction and 59 below the limit of 60 pass without a message, so the
    // count stays at the four from the cases.
    m_gauge.Set({"pressure 1 -19.9"});
    s.IdleMonitorTick();
    m_gauge.Set({"pressure 1 59"});
    s.IdleMonitorTick();
    EXPECT_EQ(4u, answerer.programMessages.size());
    EXPECT_TRUE(answerer.AllRepliesUsed());
}

TEST_F(IdleMonitoringGauge, RezeroOnRequestAndAfterSixtySeconds)
{
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 10", "pressure 2 -144", "battery 140"});
    ShowScreenOnClock();
    CTestGraph1& s = *m_pStore;
    // The simulator's count of zeroings, compared before and after each tick.
    auto zeros = [this] { return m_gauge.Stats()["zeros"]; };
    const long long nStart = zeros();
    // A tick with no request and no time passed does not zero.
    s.IdleMonitorTick();
    EXPECT_EQ(nStart, zeros());
    s.m_bRezeroRequested = 1;
    s.IdleMonitorTick();
    EXPECT_GT(zeros(), nStart);
    EXPECT_EQ(0, s.m_bRezeroRequested);
    const long long nAfterRequest = zeros();
    // Exactly 60000 ms is not enough; the re-zero comes at 60001.
    m_clock.m_nNowMs = 60000;
    s.IdleMonitorTick();
    EXPECT_EQ(nAfterRequest, zeros());   // due only after more than 60 s
    m_clock.m_nNowMs = 60001;
    s.IdleMonitorTick();
    EXPECT_GT(zeros(), nAfterRequest);
    const long long nAfterDue = zeros();
    // 29999 ms after the automatic re-zero at 60001, no new one is due.
    m_clock.m_nNowMs = 90000;
    s.IdleMonitorTick();
    EXPECT_EQ(nAfterDue, zeros());   // the watch restarted with the auto-zero

    // A user stop or a reset after a failure: nothing is read.
    const long long nReadings = m_gauge.Stats()["readings"];
    // The stop is taken at the start of the tick: no reading, the flag is cleared and the fan
    // speed set to 0.
    s.m_bUserStop = 1;
    s.m_FanSpeed = 500.0;
    s.IdleMonitorTick();
    EXPECT_EQ(nReadings, m_gauge.Stats()["readings"]);
    EXPECT_EQ(0, s.m_bUserStop);
    EXPECT_EQ(0.0, s.m_FanSpeed);

    // The gauge stops answering: stop pending, no link in use.
    m_gauge.Set({"fault silent any 0 0"});
    s.IdleMonitorTick();
    EXPECT_EQ(1, s.m_bStopPending);
    EXPECT_EQ(0, s.m_DevicesInUse);
}

// A re-zero after the gauges were re-identified waits 2 s for them, when
// channels were newly allocated or a failure came before; otherwise it zeroes
// at once. Either way the re-identification is taken.
TEST_F(IdleMonitoringGauge, ARezeroAfterAReidentificationWaitsForTheGauges)
{
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 10", "pressure 2 -144", "battery 140"});
    ShowScreenOnClock();
    CTestGraph1& s = *m_pStore;
    struct Case {
        int bReidentified, bAllocated, bAfterFailure;
        bool bWaits;
    } cases[] = {
        {1, 1, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false},
    };
    // Each clock reading now moves 1 ms, so a 2 s wait ends, and the elapsed time counts the
    // readings made during the tick.
    m_clock.m_nStepMs = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "re-identified " << c.bReidentified << " allocated " << c.bAllocated
                                        << " after a failure " << c.bAfterFailure);
        s.m_bReidentified = c.bReidentified;
        View().m_bChannelsAllocated = c.bAllocated;
        s.m_bRezeroAfterFailure = c.bAfterFailure;
        // The after-failure flag alone starts the re-zero, so the request is set only in the other
        // cases.
        s.m_bRezeroRequested = c.bAfterFailure ? 0 : 1;
        const long long nZeros = m_gauge.Stats()["zeros"];
        const std::int64_t nStart = m_clock.m_nNowMs;
        s.IdleMonitorTick();
        // Under 2000 for the cases that zero at once; at least 2000 when the tick waited for the
        // gauges.
        const std::int64_t nElapsed = m_clock.m_nNowMs - nStart;
        if (c.bWaits)
            EXPECT_GE(nElapsed, 2000);
        else
            EXPECT_LT(nElapsed, 2000);
        EXPECT_GT(m_gauge.Stats()["zeros"], nZeros);
        EXPECT_EQ(0, s.m_bRezeroRequested);
        EXPECT_EQ(0, s.m_bRezeroAfterFailure);
        EXPECT_EQ(0, s.m_bReidentified);
        // Only a tick that waited clears the allocation flag; otherwise it stays as the case set
        // it.
        EXPECT_EQ(c.bWaits ? 0 : c.bAllocated, View().m_bChannelsAllocated);
    }
    // The standing clock comes back for the rest of the test.
    m_clock.m_nStepMs = 0;
}

TEST_F(IdleMonitoringGauge, GaugeBatteryTooLowAtEveryCheckBoxMessageOnce)
{
    CTestGraph1& s = *m_pStore;
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    // (124 + 13) / 25 = 5.48 V: below 5.52.
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"battery 124"});
    for (int k = 0; k < 2; ++k) {
        // A reply is queued on each pass, because the message is shown at every check while the
        // voltage is too low.
        answerer.ReplyToProgramMessage(IDS_GAUGE_BATTERY_TOO_LOW, 1);
        // A check returns 0 even when the battery is too low.
        EXPECT_EQ(0, s.CheckBatteries());
        EXPECT_EQ(1, s.m_bBatteryTooLow);
    }
    ASSERT_EQ(2u, answerer.programMessages.size());
    EXPECT_EQ(L"Primary Device RQ40 battery voltage is too low.\r\n\r\nThe test will be terminated.",
              answerer.programMessages[0].text);
    EXPECT_EQ(175, answerer.programMessages[0].nIcon);
    EXPECT_EQ(107, answerer.programMessages[0].nHelpTopic);
    // 5.52 V is low, not too low: the mark, no message.
    m_gauge.Set({"battery 125"});
    EXPECT_EQ(0, s.CheckBatteries());
    EXPECT_EQ(0, s.m_bBatteryTooLow);
    EXPECT_EQ(1, s.m_bLowBatteryShown);
    // (140 + 13) / 25 = 6.12 V clears the low mark without any message.
    m_gauge.Set({"battery 140"});
    EXPECT_EQ(0, s.CheckBatteries());
    EXPECT_EQ(0, s.m_bLowBatteryShown);
    EXPECT_EQ(2u, answerer.programMessages.size());
    // The link closes and the simulator stops, so the simulator can start again as a box on the
    // same port.
    View().m_pLink[0]->ClosePort();
    m_gauge.Stop();

    // A box with its low-battery flag: the message once for this screen.
    s.m_DevicesInUse = 0;
    s.m_ChannelsInUse = 0;
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"box 2", "lowbattery on"});
    answerer.ReplyToProgramMessage(IDS_BOX_BATTERY_LOW, 1);
    // 1 when the box message is shown, 0 on the next check: once per screen.
    EXPECT_EQ(1, s.CheckBatteries());
    EXPECT_EQ(0, s.CheckBatteries());
    ASSERT_EQ(3u, answerer.programMessages.size());
    EXPECT_NE(std::wstring::npos, answerer.programMessages[2].text.find(L"Primary Device ZEB battery voltage is low."));
    EXPECT_TRUE(answerer.AllRepliesUsed());
}

// Prints the cost of the idle tick on the user-interface thread, the wait
// for the worker threads left out, as a share of the 10 ms timer period.
TEST_F(IdleMonitoringGauge, BenchmarkIdleTick)
{
    Connect(0, m_gauge, kLinkPort, kGaugePort, 2, {"pressure 1 30", "pressure 2 -144"});
    CTestGraph1& s = *m_pStore;
    s.m_AxisPmin[0] = 4, s.m_AxisPmax[0] = 70, s.m_AxisQmin[0] = 100, s.m_AxisQmax[0] = 6000;
    ASSERT_NE(0, s.ShowTestGraph());
    ::RedrawWindow(s.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    s.StartDisplayWatch();
    s.StartRezeroWatch();
    // 2000 calls spaced 20 ms apart take about 40 s.
    constexpr int kCalls = 2000;
    std::vector<double> ticks, displayTicks;
    CStopwatch cadence;
    for (int k = 0; k < kCalls; ++k) {
        // A busy wait keeps the spacing fixed from the start of the run, so time spent in a slow
        // call is not added to later calls.
        while (cadence.ElapsedMs() < 20.0 * k) {
        }
        // A change of the display watch marks the call as a display tick; those are measured
        // separately.
        const long long nWatch = s.m_nDisplayWatchMs;
        CStopwatch watch;
        s.IdleMonitorTick();
        // The tick reports how long it waited for the workers, and that time is taken off.
        const double dMs = watch.ElapsedMs() - s.m_dLastReadWaitMs;
        (s.m_nDisplayWatchMs != nWatch ? displayTicks : ticks).push_back(dMs);
        EmptyQueue();
    }
    ASSERT_EQ(0, s.m_bStopPending);
    std::sort(ticks.begin(), ticks.end());
    std::sort(displayTicks.begin(), displayTicks.end());
    ASSERT_FALSE(ticks.empty());
    const double dMedian = ticks[ticks.size() / 2];
    // The 99th percentile index: 2000 timings give 1980; the min keeps the index inside a short
    // list.
    const double d99 = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
    // No display ticks give 0 instead of reading an empty list.
    const double dDisplay = displayTicks.empty() ? 0.0 : displayTicks[displayTicks.size() / 2];
    // Milliseconds divided by 10 give the share of the 10 ms timer period: a median of 0.5 ms
    // prints 0.050.
    std::printf("[ BENCH    ] IdleMonitorTick over %d calls at 20 ms (worker wait left out), share of 10 ms: "
                "median %.3f, 99th percentile %.3f, display tick (median of %zu) %.3f; goal below 0.1\n",
                kCalls, dMedian / 10.0, d99 / 10.0, displayTicks.size(), dDisplay / 10.0);
}

}  // namespace
