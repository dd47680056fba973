// The program closed while a test or a cruise runs: the technician is asked
// first, and the run is only ever ended the way its own Stop ends it.
#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"

namespace {

constexpr int kExclamationIcon = 175;
constexpr int kKindYesNo = 4;
constexpr int kAnswerYes = 6;
// The help topics of the questions that end a test and a cruise.
constexpr int kEndTestingTopic = 126;
constexpr int kEndCruisingTopic = 127;

}  // namespace

int CTestGraph1::IsTestRunning() const
{
    return m_bTestRunning && !m_bTestStarting ? 1 : 0;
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
    // A cruise stores nothing: the cruise's own question says all there is.
    const bool bCruise = m_CruiseMode != 0;
    const int nAnswer = m_pView->ShowMessage(bCruise ? IDS_END_CRUISING_QUESTION : IDS_END_TEST_TO_CLOSE, CString(),
                                             kExclamationIcon, kKindYesNo,
                                             bCruise ? kEndCruisingTopic : kEndTestingTopic);
    g_bLiveReadings = bLiveReadings;
    m_bCloseQuestionOpen = 0;
    // Time spent on the question is no unsettled time of the station.
    RestartFluctuationWatch();
    if (nAnswer != kAnswerYes)
        return 0;
    // The answer is the one Stop Test (Stop Cruise) asks for: the next step
    // stops the run as that does (the fan stopped, a test's data kept or
    // dropped as the technician says), and the close is carried out after it.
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
