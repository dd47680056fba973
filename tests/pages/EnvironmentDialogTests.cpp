// The three environment entry dialogs of the running program, shown
// modally from their templates: typed into with WM_CHAR in the focused
// field, clicked with BM_CLICK, their messages answered with their buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/QarMathFunctions.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "res/resource.h"
#include "testrun/TestGraph1.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The Kind values 0, 1 and 2 also index the kCaptions, kNames and kStandards arrays in the tests
// below, so their order must match those arrays.
enum Kind { kCgsb, kEnIso, kAstm };
// These values are written to m_pSettings->m_nMethodIndex to switch a test between the automated
// and manual behaviour.
constexpr int kAutomatic = 1;
constexpr int kManual = 0;

using Step = CDialogDriver::Step;

// Puts the focus in the field for real, selects its text and types.
Step TypeInto(int nID, std::wstring text)
{
    // The ID and text are captured by value, so the step still works after TypeInto returns.
    // EM_SETSEL with 0 and -1 selects the whole text, so the first typed character replaces it.
    // The characters are posted, not sent, so the dialog handles them after the step returns, and
    // only later steps see the result.
    return [nID, text](HWND h) {
        const HWND hEdit = ::GetDlgItem(h, nID);
        ::SetFocus(hEdit);
        ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
        for (wchar_t ch : text)
            ::PostMessageW(hEdit, WM_CHAR, ch, 1);
    };
}

// Ends the dialog as its own code would, after a look at it.
void EndNow(HWND h)
{
    // The handle is looked up among MFC's permanent window map. If nothing is found, or the object
    // is not a CDialog, the step does nothing. Otherwise the dialog ends with IDCANCEL directly,
    // without going through the OK or Cancel handlers.
    if (CDialog* pDialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h)))
        pDialog->EndDialog(IDCANCEL);
}

Step Click(int nID)
{
    return [nID](HWND h) { ClickItem(h, nID); };
}

}  // namespace

class EnvironmentDialogTest : public ProgramTest {
protected:
    // Each test starts the program in automated mode with direction 0 as the current direction.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        m_pView->m_pSettings->m_nMethodIndex = kAutomatic;
        g_nCurrentDirection = 0;
    }
    void TearDown() override
    {
        // The global direction is reset and g_pView is cleared after the program closes, so no
        // global is left pointing at the closed program's view.
        g_nCurrentDirection = 0;
        CloseProgram();
        g_pView = nullptr;
    }

    CEnvironmentDialog* Dialog(Kind kind) const
    {
        // kCgsb and kEnIso map to the temperature and barometric-pressure members. Every other
        // value, in practice kAstm, maps to the altitude dialog.
        switch (kind) {
        case kCgsb:
            return m_pView->m_pTemperature;
        case kEnIso:
            return m_pView->m_pTempBaro;
        default:
            return m_pView->m_pTempAltitude;
        }
    }
    static UINT Template(Kind kind)
    {
        return kind == kCgsb ? IDD_TEMPERATURE_ENTRY : kind == kEnIso ? IDD_TEMPERATURE_BAROMETRIC : IDD_TEMPERATURE_ALTITUDE;
    }
    // Shows the dialog modally; the steps run from its own loop.
    INT_PTR Run(Kind kind, std::vector<Step> steps)
    {
        // The steps are registered for the dialog's template before DoModal starts its modal loop,
        // which they then run from.
        m_answerer.RunDialog(Template(kind), m_driver.Run(std::move(steps)));
        return Dialog(kind)->DoModal();
    }
    // The next program message is answered with its button nButton.
    void AnswerWith(UINT nIDText, int nButton)
    {
        // The message is matched by its text ID. Its answer comes from a second driver whose
        // single step clicks nButton inside the message box's own loop.
        m_answerer.RunProgramMessage(nIDText, m_messageDriver.Run({[nButton](HWND h) { ClickItem(h, nButton); }}));
    }
    // The indoor text of (slot, test) as recorded.
    CString Indoor(Kind kind, int d, int t) const
    {
        // For the ASTM dialog the indoor value is the pre-test indoor text, because that dialog
        // keeps separate pre- and post-test arrays.
        switch (kind) {
        case kCgsb:
            return m_pView->m_pTemperature->m_strTestIndoorTemp[d][t];
        case kEnIso:
            return m_pView->m_pTempBaro->m_strTestIndoorTemp[d][t];
        default:
            return m_pView->m_pTempAltitude->m_strTestPretestIndoorTemp[d][t];
        }
    }
    void SetIndoor(Kind kind, int d, int t, const wchar_t* pszText)
    {
        switch (kind) {
        case kCgsb:
            m_pView->m_pTemperature->m_strTestIndoorTemp[d][t] = pszText;
            break;
        case kEnIso:
            m_pView->m_pTempBaro->m_strTestIndoorTemp[d][t] = pszText;
            break;
        default:
            m_pView->m_pTempAltitude->m_strTestPretestIndoorTemp[d][t] = pszText;
            break;
        }
    }
    // The ASTM dialog has no plain indoor field, so its pre-test indoor edit stands in for it.
    static int IndoorEdit(Kind kind) { return kind == kAstm ? IDC_ENV_PRE_INDOOR : IDC_ENV_INDOOR; }

    // Two drivers are kept, one for the dialog's steps and one for a message box shown from inside
    // it, since each runs its own loop.
    CDialogDriver m_driver;
    CDialogDriver m_messageDriver;
};

// Each range at and past both ends, per dialog and unit. A refused text
// shows its label and 11025 and keeps the dialog open with the focus on
// the field; an accepted one is recorded for the edited test.
TEST_F(EnvironmentDialogTest, RangesAtAndPastBothEnds)
{
    struct Case {
        Kind kind;
        int nTemperatureUnit;   // 0 F, 1 C
        int nBuildingUnit;      // 0 ft, 1 m
        int nSource;            // EN/ISO pressure source
        int nEdit;
        const wchar_t* pszTyped;
        const wchar_t* pszRecorded;   // null: refused
        const wchar_t* pszLabel;
    };
    // Worked limits: in Celsius, indoor 50 is accepted and 51 refused. In Fahrenheit, indoor 122
    // is accepted and 123 refused, and outdoor -58 is accepted and -59 refused. A lone "-" or "."
    // is recorded as empty. The EN/ISO altitude field records "-334" as "334", while the ASTM one
    // accepts -333 in metres and refuses -334.
    const Case cases[] = {
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L"50", L"50", nullptr},
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L"51", nullptr, L"Indoor Temperature"},
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L"-50", L"-50", nullptr},
        {kCgsb, 1, 0, 0, IDC_ENV_OUTDOOR, L"-51", nullptr, L"Outdoor Temperature"},
        {kCgsb, 0, 0, 0, IDC_ENV_INDOOR, L"122", L"122", nullptr},
        {kCgsb, 0, 0, 0, IDC_ENV_INDOOR, L"123", nullptr, L"Indoor Temperature"},
        {kCgsb, 0, 0, 0, IDC_ENV_OUTDOOR, L"-58", L"-58", nullptr},
        {kCgsb, 0, 0, 0, IDC_ENV_OUTDOOR, L"-59", nullptr, L"Outdoor Temperature"},
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L"-", L"", nullptr},
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L".", L"", nullptr},
        {kCgsb, 1, 0, 0, IDC_ENV_INDOOR, L"0", L"0", nullptr},
        {kEnIso, 1, 1, 0, IDC_ENV_INDOOR, L"51", nullptr, L"Indoor Temperature"},
        {kEnIso, 0, 1, 0, IDC_ENV_OUTDOOR, L"-59", nullptr, L"Outdoor Temperature"},
        {kEnIso, 1, 1, 0, IDC_ENV_INDOOR, L"-", L"", nullptr},
        {kEnIso, 1, 1, 1, IDC_ENV_PRESSURE, L"50000", L"50000", nullptr},
        {kEnIso, 1, 1, 1, IDC_ENV_PRESSURE, L"49999", nullptr, L"Barometric Pressure"},
        {kEnIso, 1, 1, 1, IDC_ENV_PRESSURE, L"120000", L"120000", nullptr},
        {kEnIso, 1, 1, 1, IDC_ENV_PRESSURE, L"120001", nullptr, L"Barometric Pressure"},
        {kEnIso, 1, 1, 1, IDC_ENV_PRESSURE, L".", L"", nullptr},
        {kEnIso, 1, 1, 2, IDC_ENV_ALTITUDE, L"5000", L"5000", nullptr},
        {kEnIso, 1, 1, 2, IDC_ENV_ALTITUDE, L"5001", nullptr, L"Altitude"},
        {kEnIso, 1, 0, 2, IDC_ENV_ALTITUDE, L"15000", L"15000", nullptr},
        {kEnIso, 1, 0, 2, IDC_ENV_ALTITUDE, L"15001", nullptr, L"Altitude"},
        {kEnIso, 1, 1, 2, IDC_ENV_ALTITUDE, L"-334", L"334", nullptr},   // no minus gets in
        {kAstm, 1, 1, 0, IDC_ENV_PRE_INDOOR, L"51", nullptr, L"Pre-test Indoor Temperature"},
        {kAstm, 1, 1, 0, IDC_ENV_PRE_OUTDOOR, L"-51", nullptr, L"Pre-test Outdoor Temperature"},
        {kAstm, 0, 1, 0, IDC_ENV_POST_INDOOR, L"122", L"122", nullptr},
        {kAstm, 0, 1, 0, IDC_ENV_POST_OUTDOOR, L"-59", nullptr, L"Post-test Outdoor Temperature"},
        {kAstm, 1, 1, 0, IDC_ENV_ALTITUDE, L"-333", L"-333", nullptr},
        {kAstm, 1, 1, 0, IDC_ENV_ALTITUDE, L"-334", nullptr, L"Altitude"},
        {kAstm, 1, 1, 0, IDC_ENV_ALTITUDE, L"5001", nullptr, L"Altitude"},
        {kAstm, 1, 0, 0, IDC_ENV_ALTITUDE, L"-1000", L"-1000", nullptr},
        {kAstm, 1, 0, 0, IDC_ENV_ALTITUDE, L"-1001", nullptr, L"Altitude"},
        {kAstm, 1, 0, 0, IDC_ENV_ALTITUDE, L"15001", nullptr, L"Altitude"},
        {kAstm, 1, 0, 0, IDC_ENV_ALTITUDE, L"-", L"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dialog " << c.kind << " edit " << c.nEdit << " typed "
                                          << CString(c.pszTyped).ToAnsi() << " unit " << c.nTemperatureUnit
                                          << "/" << c.nBuildingUnit);
        // The units are set before the dialog opens, because the ranges checked depend on them.
        m_pView->m_nTemperatureUnit = c.nTemperatureUnit;
        m_pView->m_nBuildingUnit = c.nBuildingUnit;
        CEnvironmentDialog* pDialog = Dialog(c.kind);
        // Slot 1 is cleared before each case, so a value accepted in an earlier case cannot make a
        // later case's recorded text look right.
        pDialog->ClearDirection(1);
        // Every case edits test 4 of slot 1, which is why the recorded values are read from index
        // [1][4].
        pDialog->m_nEditDirection = 1;
        pDialog->m_nEditTest = 4;
        // The pressure source of that test selects which EN/ISO field is validated: 1 for the
        // pressure field and 2 for the altitude field, as the cases use them.
        m_pView->m_pTempBaro->m_nTestPressureSource[1][4] = c.nSource;
        // kBothStages keeps the ASTM pre- and post-test fields enabled, so the post-test cases can
        // type into them.
        m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;

        bool bOpenAfter = false;
        std::vector<Step> steps = {TypeInto(c.nEdit, c.pszTyped), Click(IDOK)};
        // For a refused value, the out-of-range message is answered with OK. A last step then
        // checks that the dialog is still visible and closes it with Cancel, which is why a
        // refused case ends with IDCANCEL.
        if (c.pszRecorded == nullptr) {
            AnswerWith(0, IDOK);
            // bOpenAfter is captured by reference. This is fine because the step runs inside Run,
            // before the loop iteration ends.
            steps.push_back([&](HWND h) {
                bOpenAfter = ::IsWindowVisible(h) != FALSE;
                ClickItem(h, IDCANCEL);
            });
        }
        // The message count is taken before the run, so the test can demand exactly one new
        // message for a refusal and none for an accepted value.
        const size_t nShown = m_answerer.programMessages.size();
        const INT_PTR nResult = Run(c.kind, std::move(steps));
        // All queued replies must be used. For a refused case this shows the out-of-range message
        // really appeared and was answered.
        EXPECT_TRUE(m_answerer.AllRepliesUsed());
        if (c.pszRecorded == nullptr) {
            EXPECT_EQ(nResult, IDCANCEL);
            EXPECT_TRUE(bOpenAfter);
            // This is an ASSERT, not an EXPECT, so back() is read only when the count shows that a
            // new message was recorded.
            ASSERT_EQ(m_answerer.programMessages.size(), nShown + 1);
            const auto& shown = m_answerer.programMessages.back();
            EXPECT_EQ(shown.text, std::wstring(c.pszLabel) + L" is out of range.\n\nPlease reenter.");
            EXPECT_EQ(shown.nIcon, 175);
            EXPECT_EQ(shown.nKind, 0);
            continue;
        }
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(m_answerer.programMessages.size(), nShown);
        CString strRecorded;
        // The recorded text is read from the array the edited field writes to. Pressure and EN/ISO
        // altitude belong to the barometric page, CGSB outdoor to the temperature page, and
        // post-test indoor to the ASTM page. Every other field uses the indoor text.
        switch (c.nEdit) {
        case IDC_ENV_PRESSURE:
            strRecorded = m_pView->m_pTempBaro->m_strTestBaroPressure[1][4];
            break;
        case IDC_ENV_ALTITUDE:
            strRecorded = c.kind == kAstm ? m_pView->m_pTempAltitude->m_strTestAltitude[1][4]
                                          : m_pView->m_pTempBaro->m_strTestAltitude[1][4];
            break;
        case IDC_ENV_OUTDOOR:
            strRecorded = c.kind == kCgsb ? m_pView->m_pTemperature->m_strTestOutdoorTemp[1][4]
                                          : m_pView->m_pTempBaro->m_strTestOutdoorTemp[1][4];
            break;
        case IDC_ENV_POST_INDOOR:
            strRecorded = m_pView->m_pTempAltitude->m_strTestPosttestIndoorTemp[1][4];
            break;
        default:
            strRecorded = Indoor(c.kind, 1, 4);
            break;
        }
        EXPECT_EQ(strRecorded, c.pszRecorded);
    }
}

// With the standard pressure no pressure text is tested and 101325 Pa is
// used, whatever the record held; the source buttons enable their fields.
TEST_F(EnvironmentDialogTest, PressureSourcesAndTheirFields)
{
    // The building unit is metres, so the altitude typed later is in metres when the pressure is
    // derived from it.
    m_pView->m_nBuildingUnit = 1;
    CTemperatureAndBarometricPressure& dialog = *m_pView->m_pTempBaro;
    // The stored pressure text "5" is far below the accepted range. It must never be validated
    // while the standard source is in use, or OK would be refused.
    dialog.m_strTestBaroPressure[0][0] = L"5";
    struct Enabled {
        BOOL bPressure, bPressureUnit, bAltitude, bStandard, bStandardUnit;
    };
    std::vector<Enabled> seen;
    // Each look appends one snapshot of the five enable states. The sequence calls it four times:
    // on opening, after the pressure source, after the altitude source, and after the standard
    // source.
    auto look = [&seen](HWND h) {
        seen.push_back({::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_PRESSURE)),
                        ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_PRESSURE_UNIT)),
                        ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_ALTITUDE)),
                        ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_STANDARD_VALUE)),
                        ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_STANDARD_UNIT))});
    };
    int nSourceAfterClick = -1;
    double dPressureFromAltitude = 0.0;
    // Clicking the altitude source again after typing 300 triggers the derivation. The capture
    // step then reads the source and the pressure the dialog derived, before the standard source
    // resets them.
    const INT_PTR nResult =
        Run(kEnIso, {look, Click(IDC_ENV_SOURCE_PRESSURE), look, Click(IDC_ENV_SOURCE_ALTITUDE), look,
                     TypeInto(IDC_ENV_ALTITUDE, L"300"), Click(IDC_ENV_SOURCE_ALTITUDE),
                     [&](HWND) {
                         nSourceAfterClick = dialog.m_nPressureSource;
                         dPressureFromAltitude = dialog.m_dBaroPressure;
                     },
                     Click(IDC_ENV_SOURCE_STANDARD), look, Click(IDOK)});
    ASSERT_EQ(nResult, IDOK);
    ASSERT_EQ(seen.size(), 4u);
    // The expected states show that the standard source enables only the standard value and unit,
    // the pressure source only the pressure field and its unit, and the altitude source only the
    // altitude field.
    const Enabled expected[] = {{FALSE, FALSE, FALSE, TRUE, TRUE},
                                {TRUE, TRUE, FALSE, FALSE, FALSE},
                                {FALSE, FALSE, TRUE, FALSE, FALSE},
                                {FALSE, FALSE, FALSE, TRUE, TRUE}};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].bPressure, expected[i].bPressure);
        EXPECT_EQ(seen[i].bPressureUnit, expected[i].bPressureUnit);
        EXPECT_EQ(seen[i].bAltitude, expected[i].bAltitude);
        EXPECT_EQ(seen[i].bStandard, expected[i].bStandard);
        EXPECT_EQ(seen[i].bStandardUnit, expected[i].bStandardUnit);
    }
    // The altitude source leaves source 2 and a pressure equal to
    // BarometricPressureFromAltitude(1, 300.0) within 1e-6. That value lies below 101325, showing
    // it was actually derived from the altitude.
    EXPECT_EQ(nSourceAfterClick, 2);
    EXPECT_NEAR(dPressureFromAltitude, m_pView->m_pMath->BarometricPressureFromAltitude(1, 300.0), 1e-6);
    EXPECT_LT(dPressureFromAltitude, 101325.0);
    // After OK with the standard source, the recorded source is 0 and the pressure is 101325. The
    // pressure text "5" is left untouched, and the typed altitude "300" is recorded.
    EXPECT_EQ(dialog.m_nTestPressureSource[0][0], 0);
    EXPECT_EQ(dialog.m_dBaroPressure, 101325.0);
    EXPECT_EQ(dialog.m_strTestBaroPressure[0][0], L"5");   // not tested with the standard pressure
    EXPECT_EQ(dialog.m_strTestAltitude[0][0], L"300");
}

// Texts, hint and Cancel of the ASTM stages.
TEST_F(EnvironmentDialogTest, AstmStages)
{
    struct Case {
        int nStage;
        int bEditMode;
        const wchar_t* pszHint;
        bool bPostEnabled;
        bool bCancelShown;
        int nFocus;
    };
    // Stage 1 shows only the pre-test fields and keeps Cancel. Stage 2 enables the post-test
    // fields, hides Cancel and focuses post-test indoor. Stage 3 enables everything and keeps
    // Cancel. Stage 2 in edit mode shows Cancel again.
    const Case cases[] = {
        {1, 0, L"Pretest Temperatures must be entered prior to the test.", false, true, IDC_ENV_PRE_INDOOR},
        {2, 0, L"Posttest Temperatures must be entered following the test.", true, false, IDC_ENV_POST_INDOOR},
        {3, 0, L"All Temperature and Altitude data must be entered", true, true, IDC_ENV_PRE_INDOOR},
        {2, 1, nullptr, true, true, IDC_ENV_POST_INDOOR},
    };
    m_pView->m_nTemperatureUnit = 1;
    m_pView->m_nBuildingUnit = 0;
    for (const Case& c : cases) {
        // The trace value combines stage and mode, so 21 marks stage 2 in edit mode.
        SCOPED_TRACE(c.nStage * 10 + c.bEditMode);
        CTemperatureAndAltitudeEntry& dialog = *m_pView->m_pTempAltitude;
        dialog.m_nStage = c.nStage;
        dialog.m_bEditMode = c.bEditMode;
        std::wstring hint, caption, cancel, indoorLabel, unit, head;
        BOOL bPost = FALSE, bCancel = FALSE;
        int nFocus = 0;
        // The single step only reads the dialog and ends it through EndNow, so the result of Run
        // is not checked here.
        Run(kAstm, {[&](HWND h) {
            hint = ItemText(h, IDC_ENV_HINT);
            caption = WindowText(h);
            cancel = ItemText(h, IDCANCEL);
            indoorLabel = ItemText(h, IDC_ENV_INDOOR_ROW_LABEL);
            unit = ItemText(h, IDC_ENV_ALTITUDE_UNIT);
            head = ItemText(h, IDC_ENV_PRE_HEAD);
            bPost = ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_POST_INDOOR)) &&
                    ::IsWindowEnabled(::GetDlgItem(h, IDC_ENV_POST_OUTDOOR));
            bCancel = ::IsWindowVisible(::GetDlgItem(h, IDCANCEL));
            nFocus = ::GetDlgCtrlID(::GetFocus());
            EndNow(h);
        }});
        // The hint is not checked in edit mode, which is why that case has a null hint.
        if (c.pszHint != nullptr) {
            EXPECT_EQ(hint, c.pszHint);
        }
        EXPECT_EQ(bPost != FALSE, c.bPostEnabled);
        EXPECT_EQ(bCancel != FALSE, c.bCancelShown);
        EXPECT_EQ(nFocus, c.nFocus);
        EXPECT_EQ(cancel, c.bEditMode ? L"Cancel" : L"Cancel Test");
        EXPECT_EQ(caption, c.bEditMode ? std::wstring(L"Edit Temperature and Altitude Data")
                                       : std::wstring(m_pView->m_pSettings->GetStandardName().GetString()) +
                                             L" Temperature and Altitude Entry");
        // The label shows °C and the altitude unit shows ft, following the temperature unit 1 and
        // building unit 0 set before the loop.
        EXPECT_EQ(indoorLabel, L"Indoor Temperature (°C)");
        EXPECT_EQ(unit, L"ft");
        EXPECT_EQ(head, L"Pre-Test");
        // Edit mode is switched off at the end of each case, so the next case opens as a plain
        // entry.
        dialog.m_bEditMode = 0;
    }
}

// Cancel ends the dialog in an automated test; in a manual test it reads
// "Clear Entries", empties all 32 tests of the slot and stays open. Esc
// does nothing.
TEST_F(EnvironmentDialogTest, CancelTestClearEntriesAndEsc)
{
    for (Kind kind : {kCgsb, kEnIso, kAstm}) {
        SCOPED_TRACE(kind);
        m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
        m_pView->m_pSettings->m_nMethodIndex = kAutomatic;
        SetIndoor(kind, 0, 0, L"20");
        std::wstring cancel;
        bool bOpenAfterEsc = false;
        // In the automated mode, Esc is pressed after typing 21 and the dialog is still visible
        // afterwards. Cancel then ends the dialog without recording anything, so slot 0 test 0
        // keeps 20.
        INT_PTR nResult = Run(kind, {[&](HWND h) { cancel = ItemText(h, IDCANCEL); }, TypeInto(IndoorEdit(kind), L"21"),
                                     [](HWND) { PressKey(VK_ESCAPE); },
                                     [&](HWND h) { bOpenAfterEsc = ::IsWindowVisible(h) != FALSE; },
                                     Click(IDCANCEL)});
        EXPECT_EQ(nResult, IDCANCEL);
        EXPECT_TRUE(bOpenAfterEsc);
        EXPECT_EQ(cancel, L"Cancel Test");
        EXPECT_EQ(Indoor(kind, 0, 0), L"20");   // Cancel records nothing

        m_pView->m_pSettings->m_nMethodIndex = kManual;
        // All 32 tests of slot 0 get a value, and slot 1 test 0 gets 17. The test can then show
        // that Clear Entries empties exactly one slot.
        for (int t = 0; t < 32; ++t)
            SetIndoor(kind, 0, t, L"18");
        SetIndoor(kind, 1, 0, L"17");
        std::wstring shownAfterClear;
        bool bOpenAfterClear = false;
        // In the manual mode, clicking Cancel clears the entries but the dialog stays visible with
        // the field empty. OK then ends it with IDOK, and all 32 tests of slot 0 read empty.
        nResult = Run(kind, {[&](HWND h) { cancel = ItemText(h, IDCANCEL); }, Click(IDCANCEL), [&](HWND h) {
                                 bOpenAfterClear = ::IsWindowVisible(h) != FALSE;
                                 shownAfterClear = ItemText(h, IndoorEdit(kind));
                                 ClickItem(h, IDOK);
                             }});
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(cancel, L"Clear Entries");
        EXPECT_TRUE(bOpenAfterClear);
        EXPECT_EQ(shownAfterClear, L"");
        for (int t = 0; t < 32; ++t)
            EXPECT_TRUE(Indoor(kind, 0, t).IsEmpty()) << t;
        EXPECT_EQ(Indoor(kind, 1, 0), L"17");   // the other slot stays
    }
}

// Edit mode: the list holds the recorded tests of both directions, a
// selection loads that test, and the changes are kept only on Yes.
TEST_F(EnvironmentDialogTest, EditModeListAndConfirmation)
{
    CTestGraph1& store = *m_pView->m_pTestGraph;
    // Two tests in direction 0 and one in direction 1 give the three list entries checked below.
    // The direction 0 tests are listed first.
    store.m_CompletedTests[0] = 2;
    store.m_CompletedTests[1] = 1;
    for (Kind kind : {kCgsb, kEnIso, kAstm}) {
        for (int nAnswer : {IDNO, IDYES}) {
            SCOPED_TRACE(::testing::Message() << "dialog " << kind << " answer " << nAnswer);
            CEnvironmentDialog* pDialog = Dialog(kind);
            m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
            // Each test of the three listed gets a distinct indoor value, so the text shown after
            // a selection reveals which test was loaded.
            SetIndoor(kind, 0, 0, L"20");
            SetIndoor(kind, 0, 1, L"21");
            SetIndoor(kind, 1, 0, L"22");
            pDialog->m_bEditMode = 1;
            int nItems = 0;
            int nSelected = -1;
            BOOL bListEnabled = FALSE;
            std::wstring shown, caption;
            // The question's first button says Yes, its second No.
            AnswerWith(IDS_ENV_KEEP_CHANGES, nAnswer == IDYES ? IDOK : IDCANCEL);
            const INT_PTR nResult = Run(
                kind, {[&](HWND h) {
                           const HWND hList = ::GetDlgItem(h, IDC_ENV_TEST_LIST);
                           nItems = static_cast<int>(::SendMessageW(hList, CB_GETCOUNT, 0, 0));
                           nSelected = static_cast<int>(::SendMessageW(hList, CB_GETCURSEL, 0, 0));
                           bListEnabled = ::IsWindowEnabled(hList) && ::IsWindowVisible(hList);
                           caption = WindowText(h);
                           // The user picks the depressurization test.
                           ::SendMessageW(hList, CB_SETCURSEL, 2, 0);
                           ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDC_ENV_TEST_LIST, CBN_SELCHANGE),
                                          reinterpret_cast<LPARAM>(hList));
                           // Entry 2 is the only direction 1 test, so its indoor value "22" is
                           // what the dialog shows after the selection.
                           shown = ItemText(h, IndoorEdit(kind));
                       },
                       TypeInto(IndoorEdit(kind), L"30"), Click(IDOK)});
            EXPECT_EQ(nResult, IDOK);
            EXPECT_TRUE(m_answerer.AllRepliesUsed());
            EXPECT_EQ(nItems, 3);
            EXPECT_EQ(nSelected, 0);
            EXPECT_TRUE(bListEnabled);
            EXPECT_EQ(shown, L"22");
            // Once the dialog ends, edit mode is off, and the edited test is the last one
            // selected: slot 1, test 0.
            EXPECT_EQ(pDialog->m_bEditMode, 0);
            EXPECT_EQ(pDialog->m_nEditDirection, 1);
            EXPECT_EQ(pDialog->m_nEditTest, 0);
            // The "30" typed over the selected test stays only on Yes; No leaves "22". Slot 0 test
            // 0 keeps 20 with either answer.
            EXPECT_EQ(Indoor(kind, 1, 0), nAnswer == IDYES ? L"30" : L"22");
            EXPECT_EQ(Indoor(kind, 0, 0), L"20");
            const wchar_t* const kCaptions[] = {L"Edit Temperature Data", L"Edit Temperature and Barometric Pressure Data",
                                                L"Edit Temperature and Altitude Data"};
            // kCaptions is indexed by Kind, so its order must follow kCgsb, kEnIso, kAstm.
            EXPECT_EQ(caption, kCaptions[kind]);
        }
    }
}

// Edit Environmental Data of the test screen: the store takes the typed
// values of the test the list ended on, and only when they are kept; No
// leaves the store, the page and its current texts as they were.
TEST_F(EnvironmentDialogTest, TheStoreKeepsItsValuesWhenTheChangesAreDeclined)
{
    CTestGraph1& store = *m_pView->m_pTestGraph;
    store.m_CompletedTests[0] = 2;
    store.m_CompletedTests[1] = 1;
    // kStandards is indexed by Kind and gives the standard setting each dialog is reached through.
    const int kStandards[] = {0, 1, 2};   // CGSB, EN 13829, ASTM E779
    for (Kind kind : {kCgsb, kEnIso, kAstm}) {
        for (int nAnswer : {IDNO, IDYES}) {
            SCOPED_TRACE(::testing::Message() << "dialog " << kind << " answer " << nAnswer);
            m_pView->m_pSettings->m_nStandard = kStandards[kind];
            SetIndoor(kind, 0, 0, L"20");
            SetIndoor(kind, 0, 1, L"21");
            SetIndoor(kind, 1, 0, L"22");
            // Each store entry gets 10 * direction + test, so [0][0][0] is 0, [0][0][1] is 1,
            // [0][1][0] is 10 and [0][1][1] is 11. Any value copied in from the page can then be
            // told apart from the originals.
            for (int d = 0; d < 2; ++d)
                for (int t = 0; t < 2; ++t)
                    store.m_TestTin[0][d][t] = 10.0 * d + t;
            AnswerWith(IDS_ENV_KEEP_CHANGES, nAnswer == IDYES ? IDOK : IDCANCEL);
            // Run is not used here. The steps are queued for the template, and the dialog is
            // opened by the CheckEnvironmentData call below. Its steps select list entry 1 (slot
            // 0, test 1), type 30 and click OK.
            m_answerer.RunDialog(Template(kind), m_driver.Run({[&](HWND h) {
                                                                   // The second pressurization test.
                                                                   const HWND hList = ::GetDlgItem(h, IDC_ENV_TEST_LIST);
                                                                   ::SendMessageW(hList, CB_SETCURSEL, 1, 0);
                                                                   ::SendMessageW(h, WM_COMMAND,
                                                                                  MAKEWPARAM(IDC_ENV_TEST_LIST, CBN_SELCHANGE),
                                                                                  reinterpret_cast<LPARAM>(hList));
                                                               },
                                                               TypeInto(IndoorEdit(kind), L"30"), Click(IDOK)}));
            // The ASTM page must be complete to be accepted at all.
            if (kind == kAstm) {
                // The other fields of slot 0 test 1 are filled for each page, so the page is
                // complete for that test.
                CTemperatureAndAltitudeEntry& page = *m_pView->m_pTempAltitude;
                page.m_strTestPretestOutdoorTemp[0][1] = L"5";
                page.m_strTestPosttestIndoorTemp[0][1] = L"21";
                page.m_strTestPosttestOutdoorTemp[0][1] = L"5";
                page.m_strTestAltitude[0][1] = L"100";
            } else if (kind == kCgsb) {
                m_pView->m_pTemperature->m_strTestOutdoorTemp[0][1] = L"5";
            } else {
                m_pView->m_pTempBaro->m_strTestOutdoorTemp[0][1] = L"5";
            }
            // With these arguments the check returns 1 after the dialog closes, whether the
            // changes were kept or declined.
            EXPECT_EQ(store.CheckEnvironmentData(1, 0, 0, 0), 1);
            EXPECT_TRUE(m_answerer.AllRepliesUsed());
            EXPECT_EQ(Indoor(kind, 0, 1), nAnswer == IDYES ? L"30" : L"21");
            // On Yes, the store's slot 0 test 1 takes the typed 30. On No it keeps the 1 from the
            // 10 * direction + test fill.
            EXPECT_EQ(store.m_TestTin[0][0][1], nAnswer == IDYES ? 30.0 : 1.0);
            EXPECT_EQ(store.m_TestTin[0][0][0], 0.0);   // the test the caller named is not the edited one
            // The direction 1 test was not edited and keeps its value of 10.
            EXPECT_EQ(store.m_TestTin[0][1][0], 10.0);
            // What the page shows from now on is what its test holds.
            const CString current = kind == kCgsb    ? m_pView->m_pTemperature->m_strIndoorTemp
                                    : kind == kEnIso ? m_pView->m_pTempBaro->m_strIndoorTemp
                                                     : m_pView->m_pTempAltitude->m_strPretestIndoorTemp;
            EXPECT_EQ(current, Indoor(kind, 0, 1));
            // The dialog leaves edit mode after this run through CheckEnvironmentData as well.
            EXPECT_EQ(Dialog(kind)->m_bEditMode, 0);
        }
    }
}

// However the dialog ends, edit mode ends with it: the next opening (the
// manual grid's) is a plain entry. The window's close in a manual test
// leaves without clearing the direction, as Clear Entries would.
TEST_F(EnvironmentDialogTest, EveryWayOutEndsEditMode)
{
    CTestGraph1& store = *m_pView->m_pTestGraph;
    store.m_CompletedTests[0] = 1;
    for (Kind kind : {kCgsb, kEnIso, kAstm}) {
        SCOPED_TRACE(kind);
        m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
        m_pView->m_pSettings->m_nMethodIndex = kAutomatic;
        SetIndoor(kind, 0, 0, L"20");
        Dialog(kind)->m_bEditMode = 1;
        // Cancel in edit mode ends the dialog with IDCANCEL and switches edit mode off.
        EXPECT_EQ(Run(kind, {TypeInto(IndoorEdit(kind), L"30"), Click(IDCANCEL)}), IDCANCEL);
        EXPECT_EQ(Dialog(kind)->m_bEditMode, 0);

        Dialog(kind)->m_bEditMode = 1;
        // A window close sent as WM_SYSCOMMAND with SC_CLOSE also ends the dialog with IDCANCEL
        // and switches edit mode off. Slot 0 test 0 keeps its 20.
        EXPECT_EQ(Run(kind, {[](HWND h) { ::SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }}), IDCANCEL);
        EXPECT_EQ(Dialog(kind)->m_bEditMode, 0);
        EXPECT_EQ(Indoor(kind, 0, 0), L"20");

        // In a manual test, the grid's plain opening: its caption, Clear
        // Entries, no list, and a close that clears nothing.
        m_pView->m_pSettings->m_nMethodIndex = kManual;
        std::wstring caption, cancel;
        BOOL bList = TRUE;
        // In the manual mode the plain opening has a caption without "Edit", shows Clear Entries
        // and hides the list. Closing it after typing 31 still leaves 20 recorded.
        EXPECT_EQ(Run(kind, {[&](HWND h) {
                                 caption = WindowText(h);
                                 cancel = ItemText(h, IDCANCEL);
                                 bList = ::IsWindowVisible(::GetDlgItem(h, IDC_ENV_TEST_LIST));
                             },
                             TypeInto(IndoorEdit(kind), L"31"),
                             [](HWND h) { ::SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
                  IDCANCEL);
        EXPECT_EQ(caption.find(L"Edit"), std::wstring::npos);
        EXPECT_EQ(cancel, L"Clear Entries");
        EXPECT_FALSE(bList);
        EXPECT_EQ(Indoor(kind, 0, 0), L"20");
    }
}

// Edit mode on a direction without tests edits the first listed test; with
// no test at all the current direction's first test, and nothing is read
// before the pair list.
TEST_F(EnvironmentDialogTest, EditModeOnADirectionWithoutTests)
{
    CTestGraph1& store = *m_pView->m_pTestGraph;
    CTemperatureEntryDialog& dialog = *m_pView->m_pTemperature;
    // Slot 0 test 0 holds "19" and slot 1 test 0 holds "23", so the text shown tells which slot
    // the dialog is editing.
    dialog.m_strTestIndoorTemp[0][0] = L"19";
    dialog.m_strTestIndoorTemp[1][0] = L"23";
    struct Case {
        int nTests0;
        int nTests1;
        int nDirection;
        int nItems;
        int nEditedSlot;
        const wchar_t* pszShown;
    };
    // In the first case, direction 0 has two tests, direction 1 has none and the current direction
    // is 1. The list holds two items and slot 0 is edited, showing 19. In the second case there
    // are no tests at all, so the list is empty and the current direction's slot 1 is edited,
    // showing 23.
    const Case cases[] = {{2, 0, 1, 2, 0, L"19"}, {0, 0, 1, 0, 1, L"23"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nItems);
        store.m_CompletedTests[0] = c.nTests0;
        store.m_CompletedTests[1] = c.nTests1;
        g_nCurrentDirection = c.nDirection;
        dialog.m_bEditMode = 1;
        int nItems = -1;
        int nSelected = -2;
        std::wstring shown;
        const INT_PTR nResult = Run(kCgsb, {[&](HWND h) {
            const HWND hList = ::GetDlgItem(h, IDC_ENV_TEST_LIST);
            nItems = static_cast<int>(::SendMessageW(hList, CB_GETCOUNT, 0, 0));
            nSelected = static_cast<int>(::SendMessageW(hList, CB_GETCURSEL, 0, 0));
            shown = ItemText(h, IDC_ENV_INDOOR);
            EndNow(h);
        }});
        EXPECT_EQ(nResult, IDCANCEL);
        EXPECT_EQ(nItems, c.nItems);
        // CB_GETCURSEL returns CB_ERR, which is -1, when the list is empty, so no selection is
        // expected in the second case.
        EXPECT_EQ(nSelected, c.nItems > 0 ? 0 : -1);
        EXPECT_EQ(dialog.m_nEditDirection, c.nEditedSlot);
        EXPECT_EQ(dialog.m_nEditTest, 0);
        EXPECT_EQ(shown, c.pszShown);
        EXPECT_EQ(dialog.m_bEditMode, 0);
    }
}

// Test-data mode: the list shows but cannot be changed, OK moves right and
// the CGSB and EN/ISO dialogs have no Cancel.
TEST_F(EnvironmentDialogTest, TestDataMode)
{
    CTestGraph1& store = *m_pView->m_pTestGraph;
    store.m_CompletedTests[0] = 1;
    for (Kind kind : {kCgsb, kEnIso, kAstm}) {
        SCOPED_TRACE(kind);
        CEnvironmentDialog* pDialog = Dialog(kind);
        m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
        CRect rcNormal, rcTestData;
        // The first opening, with test-data mode off, only records where OK normally sits, for
        // comparison with the second opening.
        Run(kind, {[&](HWND h) {
            rcNormal = ItemRect(h, IDOK);
            EndNow(h);
        }});
        pDialog->m_bTestDataMode = 1;
        BOOL bListShown = FALSE, bListEnabled = TRUE, bCancel = FALSE, bHint = TRUE;
        CRect rcCancel, rcHelp;
        Run(kind, {[&](HWND h) {
            rcTestData = ItemRect(h, IDOK);
            rcCancel = ItemRect(h, IDCANCEL);
            rcHelp = ItemRect(h, IDC_ENV_HELP);
            const HWND hList = ::GetDlgItem(h, IDC_ENV_TEST_LIST);
            bListShown = ::IsWindowVisible(hList);
            bListEnabled = ::IsWindowEnabled(hList);
            bCancel = ::IsWindowVisible(::GetDlgItem(h, IDCANCEL));
            // The EN/ISO dialog shows its hint in a different control from the other two, so the
            // visibility check looks at that one.
            bHint = ::IsWindowVisible(::GetDlgItem(h, kind == kEnIso ? IDC_ENV_HINT_BAROMETRIC : IDC_ENV_HINT));
            const wchar_t* const kNames[] = {L"environment-cgsb-testdata.png", L"environment-en-iso-testdata.png",
                                             L"environment-astm-testdata.png"};
            SaveScreenshot(h, kNames[kind]);
            EndNow(h);
        }});
        // Test-data mode is switched off again right after the run, so the next kind's first
        // opening is a normal one.
        pDialog->m_bTestDataMode = 0;
        // In test-data mode OK moves right and keeps its top: by 120 in the ASTM dialog and by 84
        // in the other two.
        EXPECT_EQ(rcTestData.left - rcNormal.left, kind == kAstm ? 120 : 84);
        EXPECT_EQ(rcTestData.top, rcNormal.top);
        EXPECT_TRUE(bListShown);
        EXPECT_FALSE(bListEnabled);
        EXPECT_FALSE(bHint);
        // Only the ASTM dialog keeps a visible Cancel in test-data mode, so the position checks
        // below apply to it alone.
        EXPECT_EQ(bCancel != FALSE, kind == kAstm);
        if (bCancel) {
            // A Cancel that stays lies clear of the moved OK and of Help.
            EXPECT_GE(rcCancel.left, rcTestData.right);
            EXPECT_LE(rcCancel.right, rcHelp.left);
        }
    }
}

// Captions and labels of the normal mode, and a picture of each dialog in
// the normal and the edit mode.
TEST_F(EnvironmentDialogTest, TextsAndPictures)
{
    // Fahrenheit and metres are set, one completed test exists for the edit-mode pictures, and
    // both ASTM stages are enabled, so every label and field can be checked.
    m_pView->m_nTemperatureUnit = 0;
    m_pView->m_nBuildingUnit = 1;
    m_pView->m_pTestGraph->m_CompletedTests[0] = 1;
    m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
    // The normal-mode captions begin with the current standard's name, which this reads once for
    // all three cases.
    const std::wstring standard = m_pView->m_pSettings->GetStandardName().GetString();
    struct Case {
        Kind kind;
        const wchar_t* pszCaption;
        int nHint;
        const wchar_t* pszHint;
        const wchar_t* pszPicture;
    };
    const Case cases[] = {
        {kCgsb, L" Temperature Entry", IDC_ENV_HINT, L"Temperature values must be entered.", L"environment-cgsb"},
        {kEnIso, L" Temperature and Barometric Pressure Entry", IDC_ENV_HINT_BAROMETRIC,
         L"Temperature and Barometric Pressure values must be entered.", L"environment-en-iso"},
        {kAstm, L" Temperature and Altitude Entry", IDC_ENV_HINT, L"All Temperature and Altitude data must be entered",
         L"environment-astm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::wstring caption, hint, ok, help, indoor;
        std::vector<std::wstring> others;
        Run(c.kind, {[&](HWND h) {
            caption = WindowText(h);
            hint = ItemText(h, c.nHint);
            ok = ItemText(h, IDOK);
            help = ItemText(h, IDC_ENV_HELP);
            // The ASTM dialog labels its indoor row with a different control from the other two.
            indoor = ItemText(h, c.kind == kAstm ? IDC_ENV_INDOOR_ROW_LABEL : IDC_ENV_INDOOR_LABEL);
            if (c.kind == kEnIso) {
                for (int nID : {IDC_ENV_TEMPERATURE_GROUP, IDC_ENV_PRESSURE_GROUP, IDC_ENV_SOURCE_STANDARD,
                                IDC_ENV_SOURCE_PRESSURE, IDC_ENV_SOURCE_ALTITUDE, IDC_ENV_ALTITUDE_UNIT})
                    others.push_back(ItemText(h, nID));
            }
            // Each picture is saved under the case's name plus ".png". The edit-mode run below
            // adds "-edit.png" to the same name.
            SaveScreenshot(h, (std::wstring(c.pszPicture) + L".png").c_str());
            EndNow(h);
        }});
        EXPECT_EQ(caption, standard + c.pszCaption);
        EXPECT_EQ(hint, c.pszHint);
        EXPECT_EQ(ok, L"OK");
        EXPECT_EQ(help, L"Help");
        EXPECT_EQ(indoor, L"Indoor Temperature (°F)");
        if (c.kind == kEnIso) {
            // The EN/ISO altitude unit reads "meters" because the building unit was set to 1
            // before the loop.
            EXPECT_EQ(others, (std::vector<std::wstring>{L"Temperature", L"Barometric Pressure", L"Standard",
                                                         L"Barometric Pressure", L"Altitude", L"meters"}));
        }
        // Edit mode is switched on only for the picture and switched off again afterwards, so the
        // next case opens normally.
        Dialog(c.kind)->m_bEditMode = 1;
        Run(c.kind, {[&](HWND h) {
            SaveScreenshot(h, (std::wstring(c.pszPicture) + L"-edit.png").c_str());
            EndNow(h);
        }});
        Dialog(c.kind)->m_bEditMode = 0;
    }
}

// Enter walks the temperature fields; Help opens the dialog's topic.
TEST_F(EnvironmentDialogTest, EnterMovesToTheNextTemperatureField)
{
    m_pView->m_pTempAltitude->m_nStage = CTemperatureAndAltitudeEntry::kBothStages;
    struct Case {
        Kind kind;
        int nFrom;
        int nTo;
    };
    const Case cases[] = {{kCgsb, IDC_ENV_INDOOR, IDC_ENV_OUTDOOR},
                          {kEnIso, IDC_ENV_INDOOR, IDC_ENV_OUTDOOR},
                          {kAstm, IDC_ENV_PRE_INDOOR, IDC_ENV_PRE_OUTDOOR},
                          {kAstm, IDC_ENV_PRE_OUTDOOR, IDC_ENV_POST_INDOOR},
                          {kAstm, IDC_ENV_POST_INDOOR, IDC_ENV_POST_OUTDOOR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFrom);
        int nFocus = 0;
        // Focus, key press and the focus read are three separate steps. The focus is read in a
        // later step than the key, after the dialog has handled Enter.
        Run(c.kind, {[&](HWND h) { ::SetFocus(::GetDlgItem(h, c.nFrom)); }, [](HWND) { PressKey(VK_RETURN); },
                     [&](HWND h) {
                         nFocus = ::GetDlgCtrlID(::GetFocus());
                         EndNow(h);
                     }});
        // Enter moves from indoor to outdoor in the CGSB and EN/ISO dialogs. In the ASTM dialog it
        // steps pre-indoor, pre-outdoor, post-indoor, post-outdoor.
        EXPECT_EQ(nFocus, c.nTo);
    }
}

namespace {

class PageRoundTripTest : public ViewFileTest {
protected:
    // The fixture passes ViewFileTest a view name and a folder name. The saved file is written
    // under m_folder.
    PageRoundTripTest() : ViewFileTest(L"PageRoundTripView", L"PageRoundTrip") {}

    void SetUp() override
    {
        ViewFileTest::SetUp();
        // Each test starts with direction 0 and an "Untitled" title. TearDown closes every page
        // before the base class tears down.
        g_nCurrentDirection = 0;
        V()->m_strTestTitle = L"Untitled";
    }
    void TearDown() override
    {
        V()->CloseAllPages();
        ViewFileTest::TearDown();
    }

    // Both directions with two automated EN 13829 tests of three points.
    void FillStore()
    {
        CTestSettingsDialog& settings = Settings();
        // Standard 1 with its letter, the automated method and the direction letters P and D
        // describe an automated EN 13829 test in both directions.
        settings.m_nStandard = 1;
        settings.m_chStandardLetter = CTestSettingsDialog::GetLetterOfStandard(1);
        settings.m_nMethodIndex = kAutomatic;
        settings.m_chDirectionLetter[0] = L'P';
        settings.m_chDirectionLetter[1] = L'D';
        CTestGraph1& s = Store();
        s.ResetTestData();
        for (int d = 0; d < 2; ++d) {
            settings.m_chMethodLetter[d] = CTestSettingsDialog::GetMethodLetter(kAutomatic);
            // The second direction gets the same readings with their pressure signs flipped.
            const double dSign = d == 0 ? 1.0 : -1.0;
            int i = 0;
            for (int t = 0; t < 2; ++t) {
                // Each entry call writes one station at index i and advances i. A test has five
                // stations, a zero reading on ring -1, targets 60, 45 and 30 on rings 1 to 3, and
                // a closing zero. Two tests per direction leave i at 10, the station count.
                auto entry = [&](int nRing, double dTarget, double dPavg, double dPfan, double dQavg) {
                    s.m_Ring[d][i] = nRing;
                    s.m_TargetP[d][i] = dTarget;
                    s.m_Pavg[d][i] = dPavg;
                    s.m_Pfan[d][i] = dPfan;
                    s.m_Qavg[d][i] = dQavg;
                    ++i;
                };
                entry(-1, 0.0, dSign * 0.375, 0.0, 0.0);
                entry(1, 60.0, dSign * 60.5, 110.5, 2100.25);
                entry(2, 45.0, dSign * 45.5, 80.125, 1700.5);
                entry(3, 30.0, dSign * 30.25, 150.0, 1200.75);
                entry(-1, 0.0, dSign * -0.25, 0.0, 0.0);
            }
            s.m_StationCount[d] = i;
            s.m_CompletedTests[d] = 2;
        }
        // The view is marked as having an open test.
        V()->m_bTestOpen = 1;
    }
};

}  // namespace

// What the pages hold comes back after saving, a new test and opening:
// every text, the dimension numbers, both date forms, and the environment
// values of each test.
TEST_F(PageRoundTripTest, PageAndEnvironmentValuesComeBackAfterNewTestAndOpen)
{
    FillStore();
    CBuildingInfoDialog& b = *V()->m_pBuildingInfo;
    b.m_strTechnician = L"Ann Lee";
    b.m_strCustomerName = L"Cora Bell";
    b.m_strBuildingCity = L"Leeds";
    b.m_strVolume = L"28.32";
    b.m_strFloorArea = L"18.58";
    b.m_strSurfaceArea = L"95.5";
    b.m_strHeight = L"2.499";
    b.m_strUncertainty = L"5";
    b.m_strTestDateUniv = L"20240131";
    // The local date text is made from the same key with FormatDateKeyLocal, so both date forms
    // agree before the save.
    b.m_strTestDateLocal = CSimbrel1View::FormatDateKeyLocal(L"20240131");
    // The dimension numbers are derived from the texts here. After opening they must equal 28.32,
    // 18.58, 95.5 and 2.499 in both directions.
    b.UpdateDimensionValues(1);
    CTemperatureAndBarometricPressure& e = *V()->m_pTempBaro;
    for (int d = 0; d < 2; ++d) {
        for (int t = 0; t < 2; ++t) {
            // Indoor is 20 + 2 * direction + test, giving 20, 21, 22 and 23. Outdoor is -3.5 or
            // -4.5, pressure is 99000 or 99100, altitude is 300 or 301 by direction, and the
            // source is 1 or 2 by test. Every value is therefore distinct enough to catch a
            // swapped index.
            e.m_strTestIndoorTemp[d][t].Format(L"%d", 20 + d * 2 + t);
            e.m_strTestOutdoorTemp[d][t].Format(L"-%d.5", 3 + t);
            e.m_strTestBaroPressure[d][t].Format(L"%d", 99000 + 100 * t);
            e.m_strTestAltitude[d][t].Format(L"%d", 300 + d);
            e.m_nTestPressureSource[d][t] = 1 + t;
        }
    }
    const std::wstring path = m_folder + L"pages.bld";
    // The save dialog is answered with the path, and the save must report kSaveWritten.
    m_answerer.ReplyToFileDialog(path);
    ASSERT_EQ(V()->SaveCurrentTestFile(), CSimbrel1View::kSaveWritten);

    // Saved: New Test asks nothing about changes; its standard and
    // equipment dialogs are answered.
    m_answerer.ReplyToDialog(IDD_STANDARD_SELECTION, IDOK);
    m_answerer.ReplyToDialog(IDD_EQUIPMENT_INFO, IDCANCEL);
    // The test has just been saved, so New Test asks nothing about changes. The asserts show the
    // pages and dimension numbers were emptied, so the values checked after opening can only come
    // from the file.
    V()->OnFileNewTest();
    ASSERT_TRUE(b.m_strTechnician.IsEmpty());
    ASSERT_TRUE(e.m_strTestIndoorTemp[1][1].IsEmpty());
    ASSERT_EQ(b.m_dHeight[0], 0.0);

    V()->OpenFile(0, path.c_str());
    EXPECT_EQ(b.m_strTechnician, L"Ann Lee");
    EXPECT_EQ(b.m_strCustomerName, L"Cora Bell");
    EXPECT_EQ(b.m_strBuildingCity, L"Leeds");
    EXPECT_EQ(b.m_strVolume, L"28.32");
    EXPECT_EQ(b.m_strHeight, L"2.499");
    EXPECT_EQ(b.m_strUncertainty, L"5");
    // The plain date text stays empty after opening. Only the key form and its local form come
    // back.
    EXPECT_TRUE(b.m_strTestDate.IsEmpty());
    EXPECT_EQ(b.m_strTestDateUniv, L"20240131");
    EXPECT_EQ(b.m_strTestDateLocal, CSimbrel1View::FormatDateKeyLocal(L"20240131"));
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(b.m_dVolume[d], 28.32);
        EXPECT_EQ(b.m_dFloorArea[d], 18.58);
        EXPECT_EQ(b.m_dSurfaceArea[d], 95.5);
        EXPECT_EQ(b.m_dHeight[d], 2.499);
        for (int t = 0; t < 2; ++t) {
            SCOPED_TRACE(d * 10 + t);
            CString strIndoor;
            strIndoor.Format(L"%d", 20 + d * 2 + t);
            EXPECT_EQ(e.m_strTestIndoorTemp[d][t], strIndoor);
            EXPECT_EQ(e.m_nTestPressureSource[d][t], 1 + t);
            EXPECT_EQ(e.m_strTestAltitude[d][t], d == 0 ? L"300" : L"301");
        }
    }
    // The pressure and outdoor texts of test 1 are checked at one spot each, and the other tests'
    // values follow the same formulas.
    EXPECT_EQ(e.m_strTestBaroPressure[0][1], L"99100");
    EXPECT_EQ(e.m_strTestOutdoorTemp[1][1], L"-4.5");
}
