// What the in-process run tests share: the simulated building and fan of
// the serial gauge simulator behind the comm tests' COM pair, a technician
// who answers every prompt of a run, an earlier test in the store, and the
// whole-run fixture that ties them to a view whose timer runs the steps.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/UiAnswerer.h"
#include "testrun/PauseDialogs.h"
#include "tests/support/CommTestSupport.h"
#include "tests/support/MessageTestSupport.h"

class CFanCalibrationDialog;
class CSimbrel1View;
class CTestGraph1;

// The simulated building: Q = C·|p|^n.
inline constexpr double kBuildingC = 100.0;
inline constexpr double kBuildingN = 0.65;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
// What a serial link sends for a speed of 0.
inline constexpr int kFanOff = 40;

// The simulator's control line that installs ring nRing of fan '3' with the
// calibration the program has for it.
std::string RingLine(CFanCalibrationDialog& cal, int nRing);
// The string a composed message starts with, among those a run composes;
// 0 for none of them.
UINT ComposedId(const wchar_t* pszText);
// Dispatches what a tick left queued (paints above all).
void DrainMessages();

// An automatic test on fan '3', ring A in both directions, settling and
// sampling as a short test does (2 Pa tolerance, 5 samples).
void SetUpAutomaticRun(CSimbrel1View& view);
// One completed test in slot 0: markers around two points on ring nRing;
// the text the test file holds for it.
std::wstring AddEarlierTest(CTestGraph1& s, int nRing = 1);
// That earlier test as the store writes it now, its later entries left out.
std::wstring EarlierText(CTestGraph1& s);
// Where a run stands, for a run that did not end.
std::string RunState(const CTestGraph1& s);

// A technician at the simulated building: OK to every prompt, Yes/No
// questions as scripted (No unless scripted), the ring asked for installed
// on the simulated fan, the ring type as it is, the environment typed, the
// gauge's COM port chosen in Device Connection, a test file saved where
// told. Every message and dialog is recorded in order with its text and,
// when the technician can read the fan log, the last fan command the gauge
// had when it appeared.
class CTechnician : public CUiAnswerer {
public:
    using Control = std::function<std::string(const std::string&)>;
    using FanLog = std::function<std::vector<int>()>;
    CTechnician(Control control, CSimbrel1View& view, FanLog takeFanLog = nullptr);
    // On the serial gauge simulator, its fan log read at every prompt unless
    // the test reads it itself.
    CTechnician(CGaugeSimulator& sim, CSimbrel1View& view, bool bReadFanLog = true);

    bool AnswerDialog(CDialog* pDialog, UINT nIDTemplate, INT_PTR* pResult) override;
    INT_PTR AnswerFileDialog(const CUiFileDialog& dialog, CString& strPath) override;
    int AnswerMessageBox(const wchar_t* pszText, UINT nType) override;

    int Count(UINT nID) const;

    // A run that keeps asking (a page refused again and again) is a fault:
    // past this many prompts it is cancelled rather than left to ask for ever.
    size_t mostShown = 200;
    std::vector<UINT> shown;
    std::vector<std::wstring> texts;
    std::vector<int> fanAtShown;
    std::vector<int> rings;
    std::map<UINT, std::vector<INT_PTR>> answers;
    INT_PTR pauseResult = CTestPauseDialog::kResultProceed;
    int cruiseBaseline = 0;
    double cruisePressure = 0.0;
    CString indoor = L"20";
    CString outdoor = L"20";
    CString baro = L"101325";
    CString altitude = L"0";
    std::function<void(UINT)> onShown;
    std::wstring savePath;

private:
    Control m_control;
    CSimbrel1View& m_view;
    FanLog m_takeFanLog;
    int m_nLastFan = -1;
};

// A whole run on the view's own timer: the view set for a short automatic
// test (SetUpAutomaticRun), live readings on, direction 0, and the gauge
// simulator on the serial pair, whose building and fan a test takes into
// use; the globals and the links put back afterwards.
class WholeRunTest : public testing::Test {
public:
    explicit WholeRunTest(const wchar_t* pszViewFolder) : m_view(pszViewFolder) {}
    void SetUp() override;
    void TearDown() override;

    CSimbrel1View& View() const { return *m_view.Get(); }
    // The simulated building and fan behind the gauge, not yet in use.
    void StartPlant(const std::string& direction, int nRing = 1, double dNoise = 0.2);
    // The same, taken into use by the test screen; the fan log emptied.
    void ConnectPlant(const std::string& direction, int nRing = 1, double dNoise = 0.2);
    // One completed test already in slot 0 (AddEarlierTest), its text kept.
    void AddEarlierTest() { m_strEarlier = ::AddEarlierTest(*m_pStore); }
    std::wstring EarlierText() { return ::EarlierText(*m_pStore); }
    std::string RunState() const { return ::RunState(*m_pStore); }
    // Ticks the view's timer until the run ends; false when it did not end
    // within the time. onTick runs after each tick.
    bool RunToTheEnd(double dLimitMs, const std::function<void()>& onTick = nullptr);

    CTestView m_view;
    CTestGraph1* m_pStore = nullptr;
    CGaugeSimulator m_gauge;
    std::wstring m_strEarlier;
    int m_nSavedDirection = 0;
    int m_bSavedLive = 0;
};
