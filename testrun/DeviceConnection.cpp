// The gauge links of a test: which links take part, their identification,
// the split of their channels, auto-zero, the reconnection of a network
// gauge, and the captions and warnings about them on the test screen.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "comm/QarCommThreads.h"
#include "comm/QarCommunications.h"
#include "comm/ScanForDevices.h"
#include "comm/WifiDiscovery.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

// A serial gauge is read on its channels 1 and 2 only: its protocol has no
// command for another channel, and asking for one fails the link.
constexpr int kSerialGaugeChannels = 2;

// The channels of a link the program can read, from the count it found when
// it was identified (nCode: a gauge's type code, a box's channel register).
int ReadableChannels(const CQarCommunications& link, int nCode)
{
    if (link.m_bGauge && !link.m_bNetwork)
        return std::min(nCode, kSerialGaugeChannels);
    return nCode;
}

// The channel count a link found when it was identified: a gauge's type
// code is its channel count, a two-channel network gauge has 2, a box
// reports its count in its channel register.
int IdentifiedChannels(const CQarCommunications& link)
{
    if (link.m_bRQ80)
        return 2;
    return ReadableChannels(link, link.m_bGauge ? static_cast<int>(link.m_nTypeCode)
                                                : static_cast<int>(link.m_nChannelCount));
}

}  // namespace

CQarCommunications* CTestGraph1::Link(int i) const
{
    if (m_pView == nullptr || i < 0 || i > 3)
        return nullptr;
    return m_pView->m_pLink[i];
}

int CTestGraph1::ActiveZoneCount() const
{
    const CTestSettingsDialog* pSettings =
        m_pSettings != nullptr ? m_pSettings : (m_pView != nullptr ? m_pView->m_pSettings : nullptr);
    if (pSettings == nullptr || !pSettings->m_bZonalActive)
        return 0;
    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    int nZones = 0;
    for (int z = CTestSettingsDialog::kFirstZone; z <= CTestSettingsDialog::kLastZone; ++z)
        nZones += pSettings->m_nZoneActive[d][z] ? 1 : 0;
    return nZones;
}

int CTestGraph1::RunWorkers(const int* pLinks, int nLinks, int nJob, int nPriority)
{
    std::vector<CQarCommThreads*> jobs;
    for (int k = 0; k < nLinks; ++k) {
        const int i = pLinks[k];
        CQarCommThreads*& pWorker = m_Workers[i];
        if (pWorker != nullptr && pWorker->IsThreadRunning()) {
            // Its thread outlived an earlier wait: the object stays its own
            // until it ends, and this reading gets a new one.
            m_WorkerGroup.DeleteWhenEnded(pWorker);
            pWorker = nullptr;
        }
        if (pWorker == nullptr)
            pWorker = new CQarCommThreads;
        pWorker->m_pLink = Link(i);
        pWorker->m_nJob = nJob;
        if (nJob == CQarCommThreads::kAutoZero) {
            pWorker->m_nChannels = m_DeviceChannels[i];
            pWorker->m_bEnableDash = 1;
        }
        jobs.push_back(pWorker);
    }
    const bool bAllEnded = m_WorkerGroup.Run(jobs, nPriority);
    const std::vector<CGaugeJobGroup::Outcome>& outcomes = m_WorkerGroup.GetOutcomes();
    bool bStartFailed = false;
    for (const CGaugeJobGroup::Outcome& outcome : outcomes)
        bStartFailed = bStartFailed || outcome.state == CGaugeJobGroup::State::NotStarted;
    if (bStartFailed) {
        for (CQarCommThreads*& pWorker : m_Workers) {
            m_WorkerGroup.DeleteWhenEnded(pWorker);
            pWorker = nullptr;
        }
        m_DevicesInUse = 0;
        return 0;
    }
    int bResult = bAllEnded ? 1 : 0;
    for (size_t k = 0; k < jobs.size() && bResult; ++k) {
        const CQarCommunications* pLink = jobs[k]->m_pLink;
        if (pLink == nullptr || pLink->m_bFailed || (nJob == CQarCommThreads::kAutoZero && pLink->m_bOverRange))
            bResult = 0;
        // A job that ended with a code of its own did not do its work (an
        // autozero whose dash display was refused zeroed nothing).
        if (k < outcomes.size() && outcomes[k].dwExitCode != 0)
            bResult = 0;
    }
    if (!bResult)
        m_DevicesInUse = 0;
    return bResult;
}

// While a network gauge is connected on this thread, the screen keeps its
// messages going: the window answers, and an Esc of a reconnection, held
// for it by the pump, gives the device up. The link pumps no more after.
class CTestGraph1::CConnectPumpScope {
public:
    CConnectPumpScope(CTestGraph1& screen, CQarCommunications& link) : m_link(link)
    {
        link.SetConnectPump([&screen] {
            screen.PumpMessages();
            return (screen.m_Reconnecting && screen.m_bReconnectEsc) ||
                   (screen.m_pView != nullptr && screen.m_pView->m_bShuttingDown);
        });
    }
    ~CConnectPumpScope() { m_link.SetConnectPump({}); }
    CConnectPumpScope(const CConnectPumpScope&) = delete;
    CConnectPumpScope& operator=(const CConnectPumpScope&) = delete;

private:
    CQarCommunications& m_link;
};

int CTestGraph1::ConnectNetworkDevice(int i, const CWifiDeviceInfo& device)
{
    CQarCommunications* pLink = Link(i);
    if (pLink == nullptr)
        return 0;
    if (pLink->m_bConnected)
        return 1;
    CConnectPumpScope pump(*this, *pLink);
    pLink->OpenWifiConnection(device);
    if (pLink->m_bConnected)
        return 1;
    pLink->m_bIdentified = 0;
    pLink->m_bConnected = 0;
    return 0;
}

int CTestGraph1::ConnectDevices()
{
    CSimbrel1View& view = *m_pView;
    if (view.m_bShuttingDown)
        return 0;
    auto resetTick = [&view]() {
        if (!view.m_bChannelCheckRunning)
            view.m_nTickCount = 0;
    };

    if (!view.m_bAutoSelect) {
        int nLinks[4];
        int nCount = 0;
        for (int i = 0; i < 4; ++i) {
            CQarCommunications* pLink = Link(i);
            if (view.m_nComPort[i] == 0 || pLink == nullptr)
                continue;
            pLink->m_nPortIndex = view.m_nComPort[i] - 1;
            pLink->m_bIdentified = 0;
            nLinks[nCount++] = i;
        }
        if (!RunWorkers(nLinks, nCount, CQarCommThreads::kReidentify, THREAD_PRIORITY_TIME_CRITICAL))
            return 0;
        for (int k = 0; k < nCount; ++k)
            m_DeviceChannels[nLinks[k]] = ReadableChannels(*Link(nLinks[k]), m_Workers[nLinks[k]]->m_nDeviceCode);
        resetTick();
        return 1;
    }

    CQarCommunications* pLink0 = Link(0);
    if (pLink0 == nullptr)
        return 0;
    if (view.m_nPrimaryPort < 0) {
        if (!view.m_NetDevice.m_strAddress.IsEmpty() && ConnectNetworkDevice(0, view.m_NetDevice)) {
            // As for a gauge the scan finds: an RQ80 tells its serial number
            // only in its announcement, so the link takes it from there.
            pLink0->m_nSerial = view.m_NetDevice.m_nSerialNumber;
            // A connection opened just now is not identified yet, and the
            // allocation takes only identified links.
            if (!pLink0->m_bIdentified) {
                CConnectPumpScope pump(*this, *pLink0);
                pLink0->ConnectDevice();
            }
            if (!pLink0->m_bIdentified) {
                m_DevicesInUse = 0;
                return 0;
            }
            m_DeviceChannels[0] = pLink0->m_bRQ80 ? 2 : IdentifiedChannels(*pLink0);
            resetTick();
            return 1;
        }
        m_strDeviceError.Empty();
        CScanForDevices scan;
        scan.m_pView = &view;
        scan.m_fnPumpMessages = [this] { PumpMessages(); };
        scan.ScanForDevices();
        CSimbrel1View::DelayMs(800);
        PumpMessages();
        if (scan.m_nComDevices > 0) {
            for (int p = 0; p < CScanForDevices::kPorts; ++p) {
                if (scan.m_nFoundPort[p] > 0) {
                    view.m_nPrimaryPort = scan.m_nFoundPort[p];
                    break;
                }
            }
        } else {
            if (scan.m_nNetDevices <= 0) {
                if (!scan.m_strErrorText[0].IsEmpty())
                    m_strDeviceError = scan.m_strErrorText[0];
                return 0;
            }
            int nChoice = 0;
            if (scan.m_nNetDevices > 1) {
                CDeviceSelectionDialog dialog;
                for (int k = 0; k < scan.m_nNetDevices && k < CScanForDevices::kNetDevices; ++k) {
                    const CWifiDeviceInfo& device = scan.m_NetDevices[k];
                    dialog.m_strDeviceName[k].Format(L"%s-%d", device.m_nDeviceType == 10 ? L"RQ80" : L"RQ40",
                                                     device.m_nSerialNumber);
                }
                dialog.DoModal();
                nChoice = dialog.m_nSelected;
            }
            // The list closed without a choice takes no device.
            if (nChoice < 0 || nChoice >= scan.m_nNetDevices || nChoice >= CScanForDevices::kNetDevices)
                return 0;
            if (!scan.m_strErrorText[0].IsEmpty()) {
                if (g_bVerboseWifiErrors)
                    m_strDeviceError = scan.m_strErrorText[0];
                return 0;
            }
            const CWifiDeviceInfo device = scan.m_NetDevices[nChoice];
            view.m_NetDevice = device;
            pLink0->m_Device = device;
            pLink0->m_nSerial = device.m_nSerialNumber;
            if (device.m_nDeviceType == 10)
                pLink0->m_bRQ80 = 1;
            if (!ConnectNetworkDevice(0, device)) {
                if (g_bVerboseWifiErrors && !pLink0->m_strLastError.IsEmpty())
                    m_strDeviceError = pLink0->m_strLastError;
                view.ResetNetDeviceRecord(view.m_NetDevice);
                pLink0->m_bRQ80 = 0;
                return 0;
            }
        }
    }

    if (view.m_nPrimaryPort > 0)
        pLink0->m_nPortIndex = view.m_nPrimaryPort - 1;
    pLink0->m_bIdentified = 0;
    pLink0->ConnectDevice();
    m_DevicesInUse = 0;
    if (!pLink0->m_bIdentified)
        return 0;
    m_DeviceChannels[0] = IdentifiedChannels(*pLink0);
    resetTick();
    return 1;
}

CTestGraph1::CChannelPlan CTestGraph1::PlanChannels(const int (&nChannels)[4], int nLinks, int nZones)
{
    CChannelPlan plan;
    const int nNeeded = nZones + 2;
    int nZonesLeft = nZones;
    bool bLoopFailed = false;
    for (int j = 0; j < nLinks && j < 4; ++j) {
        plan.nChannels[j] = nChannels[j] < 0 ? 0 : nChannels[j];
        if (nChannels[j] == -1)
            continue;
        if (nChannels[j] == -2) {
            bLoopFailed = true;
            break;
        }
        plan.nUsed[j] = 1;
        ++plan.nDevicesInUse;
        const int nHas = nChannels[j];
        if (j == 0) {
            if (nHas >= nNeeded) {
                plan.nChannels[0] = nNeeded;
                plan.nChannelsInUse = nNeeded;
                break;
            }
            if (nHas >= 2) {
                plan.nChannelsInUse += nHas;
                nZonesLeft -= nHas - 2;
            }
        } else {
            if (nHas >= nZonesLeft) {
                plan.nChannels[j] = nZonesLeft;
                plan.nChannelsInUse += nZonesLeft;
                break;
            }
            plan.nChannelsInUse += nHas;
            nZonesLeft -= nHas;
        }
    }
    plan.bSuccess = !bLoopFailed && plan.nChannelsInUse >= nNeeded;
    plan.bInsufficient = !bLoopFailed && plan.nChannelsInUse < nNeeded && plan.nChannelsInUse > 0;
    return plan;
}

int CTestGraph1::AllocateChannels()
{
    CSimbrel1View& view = *m_pView;
    view.m_bReidentifying = 1;
    std::fill_n(m_DeviceUsed, 4, 0);
    const int bConnected = ConnectDevices();
    // The gauge answers again: a stop it did not confirm is sent once more.
    if (bConnected)
        RetryFanStop();
    if (!bConnected) {
        // Not every way out of the identification says so: no link is in
        // use after it failed, whatever an earlier allocation took.
        m_DevicesInUse = 0;
        m_ChannelsInUse = 0;
        if (!m_strDeviceError.IsEmpty())
            view.ShowMessage(0, m_strDeviceError, 176, 0, 255);
        view.m_bReidentifying = 0;
        return 0;
    }
    m_DevicesInUse = 0;
    m_ChannelsInUse = 0;
    m_GaugeFamilyInUse = 0;
    const int nLinks = view.m_bAutoSelect ? 1 : 4;
    int nChannels[4] = {-1, -1, -1, -1};
    for (int j = 0; j < nLinks; ++j) {
        const CQarCommunications* pLink = Link(j);
        // The links in use are counted from link 0 by everything that reads
        // or zeroes them, so a link after one without a port is not taken.
        if (!view.m_bAutoSelect && view.m_nComPort[j] == 0)
            break;
        nChannels[j] = pLink != nullptr && pLink->m_bConnected && pLink->m_bIdentified ? m_DeviceChannels[j] : -2;
    }
    const CChannelPlan plan = PlanChannels(nChannels, nLinks, ActiveZoneCount());
    for (int j = 0; j < 4; ++j) {
        m_DeviceUsed[j] = plan.nUsed[j];
        if (plan.nUsed[j]) {
            m_DeviceChannels[j] = plan.nChannels[j];
            if (Link(j) != nullptr && Link(j)->m_bGauge)
                m_GaugeFamilyInUse = 1;
        }
    }
    m_DevicesInUse = plan.nDevicesInUse;
    m_ChannelsInUse = plan.nChannelsInUse;
    m_InsufficientChannels = plan.bInsufficient;
    m_nChannelsNeeded = ActiveZoneCount() + 2;
    // Too few channels for the zones: the gauges stay in use for the
    // building and the fan, and the status line says why no test starts.
    const bool bBuildingAndFan = plan.bInsufficient && plan.nUsed[0] && plan.nChannels[0] >= 2;
    if (plan.bSuccess || bBuildingAndFan) {
        for (int j = std::clamp(m_DevicesInUse, 0, 4); j < 4; ++j) {
            CQarCommunications* pLink = Link(j);
            if (view.m_nComPort[j] != 0 && pLink != nullptr && pLink->m_bConnected)
                pLink->CloseDevice();
        }
        if (!view.m_bChannelCheckRunning)
            view.m_nTickCount = 0;
        // The idle monitoring lets newly identified gauges settle before
        // it zeroes them.
        m_bReidentified = 1;
    } else {
        view.CloseAllDevicePorts();
        m_DevicesInUse = 0;
        m_ChannelsInUse = 0;
        m_GaugeFamilyInUse = 0;
    }
    view.m_bReidentifying = 0;
    return plan.bSuccess;
}

int CTestGraph1::CheckChannelCounts()
{
    CSimbrel1View& view = *m_pView;
    CQarCommunications* pLink0 = Link(0);
    if (view.m_bAutoSelect && pLink0 != nullptr && pLink0->m_bNetwork) {
        if (pLink0->ReadChannelCount() == 2)
            return 1;
        pLink0->CloseDevice();
        return 0;
    }
    if (m_DevicesInUse <= 0)
        return 0;
    // Gauges kept for the building and the fan alone are allocated again
    // for a start, or when the zones asked for have changed.
    if (m_InsufficientChannels && (m_bTestRunning || ActiveZoneCount() + 2 != m_nChannelsNeeded))
        return 0;
    for (int i = 0; i < m_DevicesInUse && i < 4; ++i) {
        CQarCommunications* pLink = Link(i);
        if (pLink == nullptr || pLink->ReadChannelCount() < m_DeviceChannels[i]) {
            for (int k = 0; k < m_DevicesInUse && k < 4; ++k) {
                if (Link(k) != nullptr)
                    Link(k)->CloseDevice();
            }
            return 0;
        }
    }
    return 1;
}

int CTestGraph1::AutoZeroAll()
{
    CSimbrel1View& view = *m_pView;
    // The check sets m_bBatteryTooLow when a gauge's battery stops the
    // test, and returns 1 when it has just shown the box's message.
    const int bBoxMessageShown = CheckBatteries();
    if (m_bBatteryTooLow) {
        view.CloseAllDevicePorts();
        m_DevicesInUse = 0;
        m_ChannelsInUse = 0;
        return 0;
    }
    if (bBoxMessageShown) {
        CheckBatteries();
        return 0;
    }
    EnableControl(IDC_TG_SAMPLE, 0);
    EnableControl(IDC_TG_PAUSE, 0);
    m_AutoZeroing = 1;
    SetStatusText(IDS_AUTO_ZEROING, CString());
    if (view.m_bShuttingDown) {
        m_AutoZeroing = 0;
        return 0;
    }
    int nLinks[4];
    int nCount = 0;
    for (int i = 0; i < m_DevicesInUse && i < 4; ++i) {
        CQarCommunications* pLink = Link(i);
        if (pLink == nullptr)
            continue;
        // Only link 0's second channel measures the fan; an auxiliary box's
        // second channel is a zone.
        if (i > 0 && !pLink->m_bGauge)
            pLink->m_Channels[1].m_nRange = 1;
        nLinks[nCount++] = i;
    }
    const int bResult = nCount > 0 ? RunWorkers(nLinks, nCount, CQarCommThreads::kAutoZero, THREAD_PRIORITY_NORMAL) : 0;
    m_AutoZeroing = 0;
    StartRezeroWatch();
    if (!bResult) {
        m_DevicesInUse = 0;
        return 0;
    }
    if (!view.m_bChannelCheckRunning)
        view.m_nTickCount = 0;
    return 1;
}

int CTestGraph1::IsAbortRequested()
{
    if (m_bReconnectEsc) {
        m_bReconnectEsc = 0;
        return 1;
    }
    if (PeekKeyInSet(L"\x1b") != 0)
        return 1;
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
        // The click's own position, as it was when the button went down.
        POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        ::ClientToScreen(msg.hwnd, &pt);
        if (IsOnStopButton(CPoint(pt.x, pt.y))) {
            ::PeekMessageW(&msg, msg.hwnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
            return 1;
        }
    }
    return 0;
}

int CTestGraph1::ReconnectWifiDevice(int i, int nSerialNumber, int n)
{
    CQarCommunications* pLink = Link(i);
    if (pLink == nullptr || !pLink->m_bGauge)
        return 0;
    m_Reconnecting = 1;
    m_bReconnectEsc = 0;
    DrainNetworkInput(i);
    pLink->CloseWifiConnection();
    CSimbrel1View::DelayMs(20);
    int nResult = 0;
    for (int nAttempt = 0; nAttempt < 30; ++nAttempt) {
        RestartFluctuationWatch();
        if (IsAbortRequested() || (m_pView != nullptr && m_pView->m_bShuttingDown))
            break;
        PumpMessages();
        if (n > 1) {
            for (int k = 0; k < n && k < 4; ++k) {
                CQarCommunications* pOther = Link(k);
                if (k == i || pOther == nullptr || !pOther->m_bGauge)
                    continue;
                if (!pOther->SendWifiCommand(L"KA\r\n"))
                    break;
            }
        }
        if (m_bShown && GetSafeHwnd() != nullptr)
            UpdateWindow();
        SetStatusText(IDS_LOST_CONNECTION_RECONNECT, CString());
        EnableControl(IDC_TG_START, 1);
        if (m_bShown && GetSafeHwnd() != nullptr) {
            CString strStop;
            strStop.LoadString(IDS_STOP_TEST_CAPTION);
            SetDlgItemText(IDC_TG_START, strStop.GetString());
        }
        CWifiDiscovery discovery;
        const CWifiDeviceInfo device = discovery.DiscoverWifiDevice(1, nSerialNumber);
        CSimbrel1View::DelayMs(100);
        if (device.m_nSerialNumber > 0 && ConnectNetworkDevice(i, device)) {
            pLink->m_bFailed = 0;
            pLink->m_bSocketOpen = 1;
            if (pLink->SendWifiCommand(L"KA\r\n")) {
                nResult = n;
                break;
            }
        }
    }
    m_bDeviceWarningShown = 0;
    m_Reconnecting = 0;
    if (nResult > 0) {
        // The failed reading took the gauges out of use; they are back.
        m_DevicesInUse = std::max(m_DevicesInUse, std::min(nResult, 4));
        if (i == 0)
            RetryFanStop();
    }
    return nResult;
}

// Labels and warnings.

CString CTestGraph1::GetDeviceRoleName(int i) const
{
    CString strName;
    strName.LoadString(i == 1 ? IDS_AUX1_DEVICE : i == 2 ? IDS_AUX2_DEVICE : i == 3 ? IDS_AUX3_DEVICE : IDS_PRIMARY_DEVICE);
    return strName;
}

void CTestGraph1::ShowLowBatteryWarning(int bShow, int i)
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    CWnd* pStatus = GetDlgItem(IDC_TG_STATUS);
    if (pStatus == nullptr)
        return;
    CRect rc;
    pStatus->GetWindowRect(&rc);
    ScreenToClient(&rc);
    const int nHeight = rc.Height();
    rc.OffsetRect(0, nHeight);
    rc.left += rc.Width() / 6;
    // The font outlives the DC, which gives the window's DC back with its
    // own font selected again before the page font is deleted.
    CFont pageFont;
    CClientDC dc(this);
    if (!bShow) {
        ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    CBrush yellow(RGB(255, 228, 0));
    dc.FillRect(&rc, &yellow);
    if (m_pView != nullptr && m_pView->m_PageLogFont.lfHeight != 0 && pageFont.CreateFontIndirect(&m_pView->m_PageLogFont))
        dc.SelectObject(&pageFont);
    CString strFormat;
    strFormat.LoadString(IDS_LOW_BATTERY_LINE);
    CString strText;
    const CQarCommunications* pLink = Link(i);
    strText.Format(strFormat.GetString(), pLink != nullptr ? pLink->m_strModelSerial.GetString() : L"");
    dc.SetBkMode(TRANSPARENT);
    CRect rcText = rc;
    dc.DrawText(strText, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CTestGraph1::RefreshChannelLabels()
{
    if (m_pView == nullptr || m_pView->m_bOffLine || GetCurrentMethod() == L'M')
        return;
    if (m_pView->AreAllPortsConnected()) {
        DrawChannelLabels();
        RefreshZoneChannelLabels();
    } else {
        EraseChannelLabels();
        EraseZoneChannelLabels();
    }
}

HBRUSH CTestGraph1::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (pWnd == nullptr || pWnd->GetDlgCtrlID() != IDC_TG_STATUS)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (m_pView != nullptr && !m_pView->m_bOffLine && m_pView->AreAllPortsConnected()) {
        DrawChannelLabels();
        RefreshZoneChannelLabels();
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(m_hStatusBrush);
    }
    EraseChannelLabels();
    EraseZoneChannelLabels();
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CTestGraph1::DrawChannelLabels()
{
    const CQarCommunications* pLink = Link(0);
    if (!m_bShown || GetSafeHwnd() == nullptr || pLink == nullptr)
        return;
    const int nReadouts[2] = {IDC_TG_BUILDING_READOUT, IDC_TG_FAN_READOUT};
    const wchar_t* pszChannels[2] = {pLink->m_bGauge ? L"A" : L"1", pLink->m_bGauge ? L"B" : L"2"};
    // The graph repaints its area (the plot and a margin to its right)
    // over anything there, so a caption ends before it begins.
    const int nGraphRight = m_rcPlot.IsRectEmpty() ? 0 : m_rcPlot.right + m_rcPlot.Height() / 40;
    CClientDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    for (int k = 0; k < 2; ++k) {
        CWnd* pReadout = GetDlgItem(nReadouts[k]);
        if (pReadout == nullptr)
            continue;
        CRect rc;
        pReadout->GetWindowRect(&rc);
        ScreenToClient(&rc);
        CString strText;
        strText.Format(L"%s Ch %s", pLink->m_strModelSerial.GetString(), pszChannels[k]);
        const CRect rcRoom(nGraphRight + rc.Height() / 4, rc.top, rc.left - 2, rc.bottom);
        CChannelLabelFit fit = FitChannelLabel(&dc, strText, rc.Height() * 6 / 10, rcRoom);
        CFont* pOld = dc.SelectObject(&fit.font);
        CRect rcText = fit.rcText;
        dc.DrawText(fit.strText, &rcText, DT_RIGHT | DT_NOPREFIX);
        m_rcChannelLabel[k] = fit.rcText;
        dc.SelectObject(pOld);
    }
}

CTestGraph1::CChannelLabelFit CTestGraph1::FitChannelLabel(CDC* pDC, const CString& strText, int nHeight,
                                                           const CRect& rcRoom)
{
    // Arial of nHeight pixels on one line where the caption fits the room;
    // else the larger of: one line in a smaller font, or the identity over
    // the channel on two lines (a long gauge identity beside a narrow graph).
    const int nChannelAt = strText.Find(L" Ch ");
    CString strTwoLines = strText;
    if (nChannelAt > 0)
        strTwoLines = strText.Left(nChannelAt) + L"\n" + strText.Mid(nChannelAt + 1);
    // Each new size replaces (and so deletes) the font of the size before.
    auto extent = [pDC](const CString& str, int nPixels, CFont* pFont) {
        pFont->CreateFont(-nPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
        CFont* pOld = pDC->SelectObject(pFont);
        CRect rc(0, 0, 0, 0);
        pDC->DrawText(str, &rc, DT_CALCRECT | DT_NOPREFIX);
        pDC->SelectObject(pOld);
        return CSize(rc.Width(), rc.Height());
    };
    // The largest font of at most nPixels in which str fits the room.
    auto largest = [&](const CString& str, int nPixels, CFont* pFont, CSize* pSize) {
        for (;; --nPixels) {
            *pSize = extent(str, nPixels, pFont);
            const bool bFits = pSize->cx <= rcRoom.Width() && pSize->cy <= rcRoom.Height();
            if (bFits || nPixels <= 6)
                return nPixels;
        }
    };
    CChannelLabelFit fit;
    CSize size;
    int nPixels = largest(strText, std::max(nHeight, 6), &fit.font, &size);
    fit.strText = strText;
    if (nPixels < nHeight && nChannelAt > 0) {
        CFont two;
        CSize sizeTwo;
        const int nTwo = largest(strTwoLines, std::max(nHeight, 6), &two, &sizeTwo);
        if (nTwo > nPixels) {
            fit.font = std::move(two);
            fit.strText = strTwoLines;
            size = sizeTwo;
        }
    }
    const int nTop = rcRoom.top + (rcRoom.Height() - size.cy) / 2;
    fit.rcText = CRect(rcRoom.right - size.cx, nTop, rcRoom.right, nTop + size.cy);
    return fit;
}

void CTestGraph1::EraseChannelLabels()
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(this);
    for (const CRect& rc : m_rcChannelLabel) {
        if (!rc.IsRectEmpty())
            ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    }
}

void CTestGraph1::RefreshZoneChannelLabels()
{
    if (AreZonesShown())
        DrawZoneChannelLabels();
    else
        EraseZoneChannelLabels();
}

CRect CTestGraph1::GetZoneLabelRoom(int z, int nLine)
{
    CWnd* pReadout = z >= 0 && z < kZoneChannels ? GetDlgItem(IDC_TG_ZONE_READOUT_FIRST + z) : nullptr;
    if (pReadout == nullptr)
        return CRect(0, 0, 0, 0);
    CRect rc;
    pReadout->GetWindowRect(&rc);
    ScreenToClient(&rc);
    // The readouts stand in a row: each owns its width and half the gap to
    // its neighbours, less a pixel, so that neighbouring labels never meet.
    int nGap = 0;
    if (CWnd* pNeighbour = GetDlgItem(IDC_TG_ZONE_READOUT_FIRST + (z + 1 < kZoneChannels ? z + 1 : z - 1))) {
        CRect rcNeighbour;
        pNeighbour->GetWindowRect(&rcNeighbour);
        ScreenToClient(&rcNeighbour);
        nGap = std::max(0, static_cast<int>(z + 1 < kZoneChannels ? rcNeighbour.left - rc.right
                                                                   : rc.left - rcNeighbour.right));
    }
    // Down to where the graph paints its background (or two readouts'
    // height where there is no graph).
    int nBottom = rc.bottom + 2 * rc.Height();
    if (!m_rcPlot.IsRectEmpty())
        nBottom = m_rcPlot.top - m_rcPlot.Height() / 40;
    // Two lines of at most a readout's height and a quarter each.
    const int nTop = rc.bottom + 1;
    const int nLineHeight = std::clamp((nBottom - nTop) / 2, 0, rc.Height() * 5 / 4);
    const int nAt = nTop + std::clamp(nLine, 0, 1) * nLineHeight;
    return CRect(rc.left - nGap / 2 + 1, nAt, rc.right + (nGap - nGap / 2) - 1, nAt + nLineHeight);
}

CRect CTestGraph1::DrawFittedLabel(CDC* pDC, const CString& strText, int nHeight, const CRect& rcRoom)
{
    if (rcRoom.IsRectEmpty() || strText.IsEmpty())
        return CRect(0, 0, 0, 0);
    // The largest Arial of at most nHeight pixels in which the text fits the
    // room on one line, or broken between its words over several; at the
    // smallest size it is cut at the room's edges.
    constexpr int kSmallest = 6;
    // Each new size replaces (and so deletes) the font of the size before.
    CFont font;
    UINT nFormat = DT_SINGLELINE;
    CSize size;
    for (int nPixels = std::max(nHeight, kSmallest); nPixels >= kSmallest; --nPixels) {
        font.CreateFont(-nPixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
        CFont* pOld = pDC->SelectObject(&font);
        bool bFits = false;
        for (const UINT nTry : {UINT(DT_SINGLELINE), UINT(DT_WORDBREAK)}) {
            CRect rc(0, 0, nTry == DT_WORDBREAK ? rcRoom.Width() : 0, 0);
            pDC->DrawText(strText, &rc, nTry | DT_CALCRECT | DT_NOPREFIX);
            size = CSize(rc.Width(), rc.Height());
            nFormat = nTry;
            if (size.cx <= rcRoom.Width() && size.cy <= rcRoom.Height()) {
                bFits = true;
                break;
            }
        }
        pDC->SelectObject(pOld);
        if (bFits)
            break;
    }
    const int nWidth = std::min(static_cast<int>(size.cx), rcRoom.Width());
    const int nTall = std::min(static_cast<int>(size.cy), rcRoom.Height());
    const int nLeft = rcRoom.left + (rcRoom.Width() - nWidth) / 2;
    const CRect rcText(nLeft, rcRoom.top, nLeft + nWidth, rcRoom.top + nTall);
    CFont* pOld = pDC->SelectObject(&font);
    CRect rcDraw = rcText;
    pDC->DrawText(strText, &rcDraw, nFormat | DT_CENTER | DT_NOPREFIX);
    pDC->SelectObject(pOld);
    return rcText;
}

void CTestGraph1::DrawZoneChannelLabels()
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    CWnd* pFirst = GetDlgItem(IDC_TG_ZONE_READOUT_FIRST);
    if (pFirst == nullptr)
        return;
    CRect rcFirst;
    pFirst->GetWindowRect(&rcFirst);
    ScreenToClient(&rcFirst);
    // Redrawn with every repaint of the status line: what the last drawing
    // covered goes first, so that a caption that changed leaves nothing.
    EraseZoneChannelLabels();
    CClientDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    const int nHighest = GetHighestChannel();
    for (int nChannel = CTestSettingsDialog::kFirstZone; nChannel <= CTestSettingsDialog::kLastZone; ++nChannel) {
        const int z = nChannel - CTestSettingsDialog::kFirstZone;
        // A zone without a channel in use has no caption (the one it may
        // still hold is of an earlier set of gauges).
        if (!IsZoneActive(nChannel) || nChannel > nHighest || m_strZoneCaption[z].IsEmpty())
            continue;
        // Under the zone's name, in its readout's own room.
        m_rcZoneChannelLabel[z] =
            DrawFittedLabel(&dc, m_strZoneCaption[z], rcFirst.Height() * 6 / 10, GetZoneLabelRoom(z, 1));
    }
}

void CTestGraph1::EraseZoneChannelLabels()
{
    if (!m_bShown || GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(this);
    for (CRect& rc : m_rcZoneChannelLabel) {
        if (!rc.IsRectEmpty())
            ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        rc.SetRectEmpty();
    }
}
