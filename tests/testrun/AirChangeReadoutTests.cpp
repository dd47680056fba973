// The test screen's air change readout (1196, the first large meter): the
// current direction's air change rate at the reference pressure, the number
// the results page shows, kept while the screen idles; empty while the
// direction has no such result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "pages/BuildingInfoDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/calc/ViewStoreFixture.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace dirfit;

namespace {

constexpr double kC = 100.0;
constexpr double kN = 0.65;
constexpr double kVolume = 333.0;

std::wstring Trimmed(const CString& str)
{
    std::wstring text = str.GetString();
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    return text;
}

class AirChangeReadout : public ViewStoreFixture {
protected:
    void SetUp() override
    {
        ViewStoreFixture::SetUp();
        m_pView->m_pResults->m_strRefPressure = L"50";
    }
    // The view keeps the reference pressure among the user's preferences
    // when it goes: the next view finds the default again.
    void TearDown() override
    {
        m_pView->m_pResults->m_strRefPressure = L"50";
        ViewStoreFixture::TearDown();
    }
    // One completed test of the building Q = 100 p^0.65 in slot d, every
    // point on the law.
    void LayTest(int d)
    {
        std::vector<Entry> entries = {Marker(0.0)};
        for (double p : {50.0, 42.0, 35.0, 27.0, 20.0, 15.0})
            entries.push_back(Point(p, p, Law(kC, kN, p)));
        entries.push_back(Marker(0.0));
        Lay(d, entries);
        m_pView->m_pBuildingInfo->m_dVolume[d] = kVolume;
    }
    // The air changes per hour of the building at p Pa, in the view's units.
    double AirChanges(double p) const
    {
        const double L = m_pView->m_dBuildingFactor;
        return 60.0 * Law(kC, kN, p) / kVolume * L * L * L / m_pView->m_dFlowFactor;
    }
    const CTestResultsDialog& Results() const { return *m_pView->m_pResults; }
};

TEST_F(AirChangeReadout, ShowsTheResultsPageNumberAfterEachFitAndWhileIdling)
{
    LayTest(0);
    m_pView->UpdateResults(0);
    ASSERT_FALSE(s->m_strResults.IsEmpty());
    EXPECT_EQ(Trimmed(Results().m_strAchValue), s->m_strResults.GetString());
    EXPECT_NEAR(AirChanges(50.0), std::stod(s->m_strResults.GetString()), 0.0051);
    // No blanks before the number, as the page shows it.
    EXPECT_NE(L' ', s->m_strResults.GetString()[0]);

    // Idle readings outside the 50 Pa estimate's pressures keep the result;
    // within them the live estimate stands, and the result comes back.
    const CString strResult = s->m_strResults;
    s->UpdateFlowEstimate(1.2, 40.0, s->m_FitN[0], 1);
    EXPECT_EQ(strResult, s->m_strResults);
    s->UpdateFlowEstimate(-45.0, 2.0 * Law(kC, kN, 45.0), s->m_FitN[0], 1);
    EXPECT_NE(strResult, s->m_strResults);
    EXPECT_FALSE(s->m_strResults.IsEmpty());
    s->UpdateFlowEstimate(0.3, 0.0, s->m_FitN[0], 0);
    EXPECT_EQ(strResult, s->m_strResults);

    // Another reference pressure on the results page: the readout follows it.
    m_pView->m_pResults->m_strRefPressure = L"75";
    m_pView->UpdateResults(0);
    EXPECT_EQ(Trimmed(Results().m_strAchValue), s->m_strResults.GetString());
    EXPECT_NEAR(AirChanges(75.0), std::stod(s->m_strResults.GetString()), 0.0051);
}

TEST_F(AirChangeReadout, EmptyWhileTheDirectionHasNoResult)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"no building volume",
         [this] {
             m_pView->m_pBuildingInfo->m_dVolume[0] = 0.0;
             m_pView->UpdateResults(0);
         }},
        {"a fit that gives no result",
         [this] {
             for (int i = 1; i + 1 < s->m_StationCount[0]; ++i)
                 s->m_Qavg[0][i] = 0.0;
             m_pView->UpdateResults(0);
         }},
        {"a test not yet completed",
         [this] {
             Lay(0, {Marker(0.0), Point(50.0, 50.0, Law(kC, kN, 50.0)), Point(40.0, 40.0, Law(kC, kN, 40.0))});
             s->ShowAirChangeResult();
         }},
        {"the other direction, without tests",
         [this] {
             g_nCurrentDirection = 1;
             s->ShowAirChangeResult();
         }},
        {"a new test", [this] { s->ClearAllTestData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_nCurrentDirection = 0;
        LayTest(0);
        m_pView->UpdateResults(0);
        ASSERT_FALSE(s->m_strResults.IsEmpty());
        c.change();
        // What the screen shows at its next idle reading, and what it is
        // given when it opens.
        s->UpdateFlowEstimate(0.4, 0.0, 0.65, 0);
        EXPECT_TRUE(s->m_strResults.IsEmpty()) << s->m_strResults.GetString();
        EXPECT_TRUE(s->GetAirChangeResultText().IsEmpty());
    }
    // Back in the direction with its result, the readout shows it again.
    s->ClearAllTestData();
    LayTest(0);
    LayTest(1);
    m_pView->UpdateResults(0);
    m_pView->UpdateResults(1);
    g_nCurrentDirection = 0;
    s->ShowAirChangeResult();
    // Both directions: the page's table gives each direction's number.
    EXPECT_EQ(Trimmed(Results().m_strTabAchSlot0), s->m_strResults.GetString());
    EXPECT_FALSE(s->m_strResults.IsEmpty());
}

// The screen's window: the readout's control after a fit, when the screen
// opens on tests that have results, and on the direction list.
class AirChangeReadoutOnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        m_nSavedDirection = g_nCurrentDirection;
        g_nCurrentDirection = 0;
        CSimbrel1View& view = *m_view.Get();
        view.m_pSettings->m_chMethodLetter[0] = L'A';
        view.m_pSettings->m_chMethodLetter[1] = L'A';
        view.m_pSettings->m_chDirectionLetter[0] = L'P';
        view.m_pSettings->m_chDirectionLetter[1] = L'D';
        m_pScreen = view.m_pTestGraph;
    }
    void TearDown() override
    {
        if (m_pScreen->GetSafeHwnd() != nullptr)
            m_pScreen->DestroyWindow();
        g_nCurrentDirection = m_nSavedDirection;
    }
    // One completed test of Q = 100 p^0.65 in slot 0.
    void LayTest()
    {
        CTestGraph1& s = *m_pScreen;
        const double pressures[] = {0.0, 50.0, 40.0, 30.0, 20.0, 0.0};
        for (int i = 0; i < 6; ++i) {
            const bool bMarker = i == 0 || i == 5;
            s.m_Ring[0][i] = bMarker ? -1 : 0;
            s.m_TargetP[0][i] = bMarker ? 0.0 : pressures[i];
            s.m_Pavg[0][i] = pressures[i];
            s.m_Qavg[0][i] = bMarker ? 0.0 : Law(kC, kN, pressures[i]);
        }
        s.m_StationCount[0] = 6;
        s.m_CompletedTests[0] = 1;
        // CGSB at equal temperatures inside and out: a flow factor of 1.
        m_view->m_pSettings->m_nStandard = 0;
        m_view->m_nTemperatureUnit = 1;
        for (int phase = 0; phase < 2; ++phase) {
            s.m_TestTin[phase][0][0] = 20.0;
            s.m_TestTout[phase][0][0] = 20.0;
            s.m_TestPbaro[phase][0][0] = 101325.0;
        }
        s.m_nFirstEntryOfTest[0] = 6;
        s.IndexTestGroups();
        m_view->m_pBuildingInfo->m_dVolume[0] = kVolume;
    }
    std::wstring ReadoutText() const
    {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(m_pScreen->GetSafeHwnd(), IDC_TG_RESULTS, text, 64);
        return text;
    }
    void SelectDirection(int nIndex)
    {
        const HWND hList = ::GetDlgItem(m_pScreen->GetSafeHwnd(), IDC_TG_DIRECTION_LIST);
        ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
        ::SendMessageW(m_pScreen->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_TG_DIRECTION_LIST, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(hList));
    }

    CTestView m_view{L"air-change-readout"};
    CTestAnswerer m_answerer;
    CScopedAnswerer m_scope{m_answerer};
    CTestGraph1* m_pScreen = nullptr;
    int m_nSavedDirection = 0;
};

TEST_F(AirChangeReadoutOnScreen, ShownAfterTheFitOnOpeningAndPerDirection)
{
    ASSERT_NE(0, m_pScreen->ShowTestGraph());
    EXPECT_EQ(L"", ReadoutText());
    LayTest();
    m_view->UpdateResults(0);
    const std::wstring result = Trimmed(m_view->m_pResults->m_strAchValue);
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result, ReadoutText());

    // The screen opened again (a test file opened) shows it from the start.
    m_pScreen->DestroyWindow();
    m_pScreen->m_strResults.Empty();
    ASSERT_NE(0, m_pScreen->ShowTestGraph());
    EXPECT_EQ(result, ReadoutText());

    // Depressurization has no tests: nothing; back to pressurization: the result.
    m_answerer.ReplyToProgramMessage(IDS_REMINDER_DEPRESSURIZE, IDOK);
    SelectDirection(1);
    EXPECT_EQ(1, g_nCurrentDirection);
    EXPECT_EQ(L"", ReadoutText());
    m_answerer.ReplyToProgramMessage(IDS_REMINDER_PRESSURIZE, IDOK);
    SelectDirection(0);
    EXPECT_EQ(0, g_nCurrentDirection);
    EXPECT_EQ(result, ReadoutText());
}

}  // namespace
