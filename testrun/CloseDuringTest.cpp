// The program closed while a test runs: the technician is asked first, and
// a test is only ever ended the way Stop Test ends it.
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

constexpr int kExclamationIcon = 175;
constexpr int kKindYesNo = 4;
constexpr int kAnswerYes = 6;
// The help topic of the question that ends a test.
constexpr int kEndTestingTopic = 126;

}  // namespace

int CTestGraph1::IsTestRunning() const
{
    return m_bTestRunning && !m_bTestStarting && m_CruiseMode == 0 ? 1 : 0;
}

int CTestGraph1::ConfirmCloseDuringTest(HWND hMain)
{
    // Already asked: the run is being stopped for the close, or the
    // question is open (a second close while it waits for its answer).
    if (m_hCloseAfterStop != nullptr || m_bCloseQuestionOpen)
        return 0;
    if (!IsTestRunning() || m_pView == nullptr)
        return 1;
    // No step runs while the question is open: the run stands as it was,
    // the fan at its speed, until the technician has answered.
    m_bCloseQuestionOpen = 1;
    const int bLiveReadings = g_bLiveReadings;
    g_bLiveReadings = 0;
    const int nAnswer =
        m_pView->ShowMessage(IDS_END_TEST_TO_CLOSE, CString(), kExclamationIcon, kKindYesNo, kEndTestingTopic);
    g_bLiveReadings = bLiveReadings;
    m_bCloseQuestionOpen = 0;
    // Time spent on the question is no unsettled time of the station.
    RestartFluctuationWatch();
    if (nAnswer != kAnswerYes)
        return 0;
    // The answer is the one Stop Test asks for: the next step stops the
    // run as Stop Test does (the fan stopped, the data kept or dropped as
    // the technician says), and the close is carried out after it.
    m_bUserStop = 1;
    m_bStopPending = 1;
    m_bStopConfirmed = 1;
    m_hCloseAfterStop = hMain;
    return 0;
}

void CTestGraph1::FinishCloseAfterStop()
{
    if (m_hCloseAfterStop == nullptr || m_bTestRunning || m_bTestStarting || IsWorkUnderWay())
        return;
    const HWND hMain = m_hCloseAfterStop;
    m_hCloseAfterStop = nullptr;
    if (::IsWindow(hMain))
        ::PostMessageW(hMain, WM_CLOSE, 0, 0);
}
