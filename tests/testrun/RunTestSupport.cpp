#include "tests/testrun/RunTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <sstream>

#include "app/Clock.h"
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/FanCalibrationDialog.h"
#include "comm/ComPortSelectDialog.h"
#include "pages/EquipmentInfoDialogIntl.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/CruiseDialogs.h"
#include "testrun/RingDialogs.h"
#include "testrun/TestGraph1.h"

std::string RingLine(CFanCalibrationDialog& cal, int nRing)
{
    cal.LoadFanRingCalibration(L'3', nRing);
    std::ostringstream line;
    line << "plant ring " << cal.m_dSelC << ' ' << cal.m_dSelN;
    return line.str();
}

UINT ComposedId(const wchar_t* pszText)
{
    for (UINT nID : {IDS_COMMUNICATION_LOST, IDS_WRONG_SIGN_FAN, IDS_WRONG_SIGN_BUILDING}) {
        CString strStart;
        strStart.LoadString(nID);
        if (!strStart.IsEmpty() && pszText != nullptr &&
            std::wcsncmp(pszText, strStart.GetString(), strStart.GetLength()) == 0)
            return nID;
    }
    return 0;
}

void DrainMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void SetUpAutomaticRun(CSimbrel1View& view)
{
    SetAutomaticTestOnFanThree(view);
    CTestSettingsDialog& settings = *view.m_pSettings;
    settings.m_chMethodLetter[1] = L'A';
    settings.m_nStandard = 0;
    settings.m_dFanAdjust = 1.0;
    settings.m_dTargetTolerance = 2.0;
    settings.m_dDataSamples = 5.0;
    view.m_pTestGraph->m_CurrentRing[0] = 1;
    view.m_pTestGraph->m_CurrentRing[1] = 1;
}

std::wstring AddEarlierTest(CTestGraph1& s, int nRing)
{
    const double pavg[4] = {0.5, 50.0, 25.0, 0.7};
    const int rings[4] = {-1, nRing, nRing, -1};
    for (int k = 0; k < 4; ++k) {
        s.m_Pavg[0][k] = pavg[k];
        s.m_Ring[0][k] = rings[k];
        s.m_Qavg[0][k] = k == 1 ? 1500.0 : (k == 2 ? 1000.0 : 0.0);
        s.m_TargetP[0][k] = rings[k] == -1 ? 0.0 : pavg[k];
    }
    s.m_StationCount[0] = 4;
    s.m_CompletedTests[0] = 1;
    s.m_FlowFactor[0][0] = 1.0;
    return s.WriteTestData(0, L"P_").GetString();
}

std::wstring EarlierText(CTestGraph1& s)
{
    const int nCount = s.m_StationCount[0], nCompleted = s.m_CompletedTests[0];
    s.m_StationCount[0] = 4;
    s.m_CompletedTests[0] = 1;
    const std::wstring text = s.WriteTestData(0, L"P_").GetString();
    s.m_StationCount[0] = nCount;
    s.m_CompletedTests[0] = nCompleted;
    return text;
}

std::string RunState(const CTestGraph1& s)
{
    const int d = g_nCurrentDirection == 0 ? 0 : 1;
    char szState[256];
    std::snprintf(szState, sizeof szState,
                  "point %d, settled %d, samples %d, controller state %d, ring %d, building %.2f Pa, fan %.2f Pa, "
                  "speed %.0f, stop pending %d, gauges %d, entries %d",
                  s.m_nPointIndex, s.m_bSettled, s.m_nSampleCount, s.m_nControllerState, s.m_CurrentRing[d],
                  s.m_dBuilding, s.m_dFan, s.m_FanSpeed, s.m_bStopPending, s.m_DevicesInUse, s.m_StationCount[d]);
    return szState;
}

CTechnician::CTechnician(Control control, CSimbrel1View& view, FanLog takeFanLog)
    : m_control(std::move(control)), m_view(view), m_takeFanLog(std::move(takeFanLog))
{
}

CTechnician::CTechnician(CGaugeSimulator& sim, CSimbrel1View& view, bool bReadFanLog)
    : CTechnician([&sim](const std::string& line) { return sim.Control(line); }, view,
                  bReadFanLog ? FanLog([&sim] { return sim.TakeFanLog(); }) : FanLog())
{
}

bool CTechnician::AnswerDialog(CDialog* pDialog, UINT nIDTemplate, INT_PTR* pResult)
{
    if (shown.size() >= mostShown) {
        ADD_FAILURE() << "more than " << mostShown << " prompts; the last was " << nIDTemplate << ": "
                      << (texts.empty() ? std::string() : CString(texts.back().c_str()).ToAnsi());
        *pResult = IDCANCEL;
        return true;
    }
    if (m_takeFanLog) {
        const std::vector<int> log = m_takeFanLog();
        if (!log.empty())
            m_nLastFan = log.back();
    }
    fanAtShown.push_back(m_nLastFan);
    if (const auto* pSource = dynamic_cast<const CUiMessageSource*>(pDialog)) {
        const CUiMessage message = pSource->GetUiMessage();
        const UINT nID = message.nIDText != 0 ? message.nIDText : ComposedId(message.pszText);
        shown.push_back(nID);
        texts.emplace_back(message.pszText != nullptr ? message.pszText : L"");
        INT_PTR nResult = message.nKind == 4 ? kAnswerNo : IDOK;
        auto it = answers.find(nID);
        if (it != answers.end() && !it->second.empty()) {
            nResult = it->second.front();
            it->second.erase(it->second.begin());
        }
        // The inlet covered: no flow through the fan from the next reading on.
        if (nID == IDS_COVER_FAN_INLET_END || nID == IDS_COVER_FAN_INLET_START)
            m_control("plant lag 1");
        if (onShown)
            onShown(nID);
        if (nID == IDS_REMOVE_INLET_COVER)
            m_control("plant lag 0.5");
        *pResult = nResult;
        return true;
    }
    shown.push_back(nIDTemplate);
    texts.emplace_back();
    if (onShown)
        onShown(nIDTemplate);
    switch (nIDTemplate) {
    case CChangeRingDialog::IDD: {
        CTestGraph1& s = *m_view.m_pTestGraph;
        const int d = g_nCurrentDirection == 0 ? 0 : 1;
        int nRing = s.m_nRequestedRing;
        if (nRing < 0)
            nRing = s.m_nOperatorRingRequest;
        if (nRing < 0)
            nRing = s.m_CurrentRing[d] + 1;
        rings.push_back(nRing);
        m_control(RingLine(*m_view.m_pFanCalibration, nRing));
        s.UpdateRingCalibration(d);
        *pResult = 1;
        return true;
    }
    case CTestPauseDialog::IDD:
        *pResult = pauseResult;
        return true;
    // The environment pages: the technician types what was measured.
    case CTemperatureEntryDialog::IDD: {
        auto& page = static_cast<CTemperatureEntryDialog&>(*pDialog);
        page.m_strIndoorTemp = indoor;
        page.m_strOutdoorTemp = outdoor;
        *pResult = IDOK;
        return true;
    }
    case CTemperatureAndBarometricPressure::IDD: {
        auto& page = static_cast<CTemperatureAndBarometricPressure&>(*pDialog);
        page.m_strIndoorTemp = indoor;
        page.m_strOutdoorTemp = outdoor;
        page.m_strBaroPressure = baro;
        *pResult = IDOK;
        return true;
    }
    case CTemperatureAndAltitudeEntry::IDD: {
        auto& page = static_cast<CTemperatureAndAltitudeEntry&>(*pDialog);
        page.m_strPretestIndoorTemp = indoor;
        page.m_strPretestOutdoorTemp = outdoor;
        page.m_strAltitude = altitude;
        if (page.m_nStage != CTemperatureAndAltitudeEntry::kPretest) {
            page.m_strPosttestIndoorTemp = indoor;
            page.m_strPosttestOutdoorTemp = outdoor;
        }
        *pResult = IDOK;
        return true;
    }
    // Device Connection: the gauge on its COM port, chosen by hand.
    case CComPortSelectDialog::IDD: {
        auto& ports = static_cast<CComPortSelectDialog&>(*pDialog);
        ports.m_bAutoSelect = 0;
        ports.m_bOffLine = 0;
        ports.m_nPrimaryPort = kLinkPort;
        ports.m_nAux1Port = ports.m_nAux2Port = ports.m_nAux3Port = 0;
        *pResult = IDOK;
        return true;
    }
    case CCruiseDialog::IDD: {
        auto& cruise = static_cast<CCruiseDialog&>(*pDialog);
        cruise.m_nBaseline = cruiseBaseline;
        cruise.m_dCruisePressure = cruisePressure;
        cruise.m_strCruisePressure.Format(L"%g", cruisePressure);
        *pResult = IDOK;
        return true;
    }
    default:
        *pResult = IDOK;
        return true;
    }
}

INT_PTR CTechnician::AnswerFileDialog(const CUiFileDialog&, CString& strPath)
{
    if (savePath.empty())
        return IDCANCEL;
    strPath = savePath.c_str();
    return IDOK;
}

int CTechnician::AnswerMessageBox(const wchar_t*, UINT)
{
    return IDOK;
}

int CTechnician::Count(UINT nID) const
{
    return static_cast<int>(std::count(shown.begin(), shown.end(), nID));
}

void WholeRunTest::SetUp()
{
    ASSERT_TRUE(SerialPortsReady());
    m_nSavedDirection = g_nCurrentDirection;
    m_bSavedLive = g_bLiveReadings;
    g_nCurrentDirection = 0;
    g_bLiveReadings = 1;
    SetUpAutomaticRun(View());
    m_pStore = View().m_pTestGraph;
}

void WholeRunTest::TearDown()
{
    View().DisconnectAllDevices();
    DisconnectLink(View());
    g_nCurrentDirection = m_nSavedDirection;
    g_bLiveReadings = m_bSavedLive;
}

void WholeRunTest::StartPlant(const std::string& direction, int nRing, double dNoise)
{
    std::ostringstream plant;
    plant << "plant on cb " << kBuildingC << " nb " << kBuildingN << " baseline 0 noise " << dNoise
          << " seed 11 flow 0.3 lag 0.5 dir " << direction;
    ASSERT_TRUE(m_gauge.Start(kGaugePort, {plant.str(), RingLine(*View().m_pFanCalibration, nRing)}));
}

void WholeRunTest::ConnectPlant(const std::string& direction, int nRing, double dNoise)
{
    ASSERT_NO_FATAL_FAILURE(StartPlant(direction, nRing, dNoise));
    ASSERT_NO_FATAL_FAILURE(ConnectPrimaryGauge(View(), *m_pStore));
    m_gauge.TakeFanLog();
}

bool WholeRunTest::RunToTheEnd(double dLimitMs, const std::function<void()>& onTick)
{
    CStopwatch watch;
    while (m_pStore->m_bTestRunning && watch.ElapsedMs() < dLimitMs) {
        View().OnTimer(1);
        if (onTick)
            onTick();
    }
    return m_pStore->m_bTestRunning == 0;
}
