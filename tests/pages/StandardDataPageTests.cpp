// The EN 13829 and ISO 9972 data pages: their section of the files written
// and read through the program's own writer and reader, the limit value
// through a change of units, and the real pages of the running program
// typed into and left with their buttons.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/MainFrm.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "calc/TestResultsDialog.h"
#include "pages/EN13829DataEntryDialog.h"
#include "pages/ISO9972DataEntryDialog.h"
#include "res/resource.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Standard numbers as stored in the settings' m_nStandard. The code below picks the EN or ISO page
// from them.
constexpr int kEn = 1;
constexpr int kIso = 3;
// Each page reports its own number as the first half of every request it puts to the view. The
// tests expect these values in the collected requests.
constexpr UINT kEnPage = 210;
constexpr UINT kIsoPage = 283;
// The view's flow factors (cfm, m³/h) and length factors (ft, m).
constexpr double kCfm = 1.0;
constexpr double kCubicMetresPerHour = 1.6990107955200004;
constexpr double kFeet = 1.0;
constexpr double kMetres = 0.3048;

using Requests = std::vector<std::pair<WPARAM, LPARAM>>;

}  // namespace

// ---------------------------------------------------------------------------
// The records and the files.

class StandardDataRecordTest : public ViewFileTest {
protected:
    // Each test gets a view built for file work, with no windows shown. The records below belong
    // to that view.
    StandardDataRecordTest() : ViewFileTest(L"StandardDataView", L"StandardData") {}
    CEN13829DataEntryDialog& En() const { return *V()->m_pEn13829; }
    CISO9972DataEntryDialog& Iso() const { return *V()->m_pIso9972; }
    // Both pages read from the one text the view holds, so a single call shows how each page
    // treats the same keys.
    void ReadBoth(const wchar_t* pszText)
    {
        V()->m_strFileText = pszText;
        En().ReadFromFile();
        Iso().ReadFromFile();
    }
};

// The EN page writes ten keys in a fixed order. A key is written even when its value is empty, as
// the air conditioning line shows. The test method is written as a letter: 2 becomes B.
TEST_F(StandardDataRecordTest, EachPageWritesItsKeysInOrderAlsoWhenEmpty)
{
    CEN13829DataEntryDialog& en = En();
    en.m_nTestMethod = 2;
    en.m_strRegulation = L"Building Regs Part L";
    en.m_nVentilationSelection = 1;
    en.m_strLimitValueName = L"n50";
    en.m_nLimitValueType = 1;
    en.m_strLimitValue = L"3.0";
    en.m_nWindClass = 4;
    en.m_nWindExposure = 2;
    en.m_strHeatingType = L"Gas";
    en.m_strVentilationType = L"MVHR";
    EXPECT_EQ(en.WriteToFile(), L"Type_of_Test_Method: B\n"
                                L"Regulation_complied_with: Building Regs Part L\n"
                                L"Type_Of_Ventilation_Selection: 1\n"
                                L"Limiting Value: n50\n"
                                L"Limit Value: 3.0\n"
                                L"Wind_Class: 4\n"
                                L"Building_Wind_Exposure: 2\n"
                                L"Type_of_Heating: Gas\n"
                                L"Type_of_Air_Conditioning: \n"
                                L"Type_of_Ventilation: MVHR\n");

    // The ISO page puts its own method key first and never writes the EN method key. This is what
    // lets one file carry both pages without clashes.
    CISO9972DataEntryDialog& iso = Iso();
    iso.m_strIsoTestMethod = L"Method 2 - Test of Building Envelope";
    const CString strIso = iso.WriteToFile();
    // Left(Find + 1) keeps the first line with its newline. If the text had no newline, Find would
    // give -1, Left(0) would be empty, and the check would fail.
    EXPECT_EQ(strIso.Left(strIso.Find(L'\n') + 1), L"Type_of_ISO9972_Test_Method: Method 2 - Test of Building Envelope\n");
    EXPECT_EQ(strIso.Find(L"Type_of_Test_Method:"), -1);
}

// The lines end in CR LF here, while the writer uses bare LF. The reader must accept both.
TEST_F(StandardDataRecordTest, BothPagesReadTheSameKeysEachWithItsOwnNames)
{
    ReadBoth(L"Type_of_ISO9972_Test_Method: My own way\r\n"
             L"Regulation_complied_with: Passive house\r\n"
             L"Type_Of_Ventilation_Selection: 1\r\n"
             L"Limiting Value: qF50\r\n"
             L"Limit Value: 2.5\r\n"
             L"Wind_Class: 3\r\n"
             L"Building_Wind_Exposure: 1\r\n"
             L"Type_of_Heating: Heat pump\r\n");
    // An ISO limit name is none of the EN names: type 0, the name kept.
    EXPECT_EQ(Iso().m_nLimitValueType, 5);
    // A limit name is looked up only in the page's own column. qF50 is ISO type 5 but is no EN
    // name, so EN falls back to type 0 and keeps the text as read.
    EXPECT_EQ(En().m_nLimitValueType, 0);
    EXPECT_EQ(En().m_strLimitValueName, L"qF50");
    EXPECT_EQ(Iso().m_strIsoTestMethod, L"My own way");   // none of the list, kept
    for (CStandardDataPage* page : {static_cast<CStandardDataPage*>(&En()), static_cast<CStandardDataPage*>(&Iso())}) {
        EXPECT_EQ(page->m_strRegulation, L"Passive house");
        EXPECT_EQ(page->m_strLimitValue, L"2.5");
        EXPECT_EQ(page->m_nVentilationSelection, 1);
        EXPECT_EQ(page->m_nWindClass, 3);
        EXPECT_EQ(page->m_nWindExposure, 1);
        EXPECT_EQ(page->m_strHeatingType, L"Heat pump");
        EXPECT_EQ(page->m_strAirConditioningType, L"");
    }
    // No EN method key is present in this text, so the method reads as 0.
    EXPECT_EQ(En().m_nTestMethod, 0);

    // A second read starts from scratch. The ISO method read before comes back empty because the
    // key is missing now, and w50 is an EN name only.
    ReadBoth(L"Type_of_Test_Method: A\r\nLimiting Value: w50\r\n");
    EXPECT_EQ(En().m_nTestMethod, 1);
    EXPECT_EQ(En().m_nLimitValueType, 5);
    EXPECT_EQ(Iso().m_nLimitValueType, 0);
    EXPECT_EQ(Iso().m_strIsoTestMethod, L"");
}

// Only the capital letters A and B map to 1 and 2. Lower case, a blank, any other letter and a
// missing key all read as 0.
TEST_F(StandardDataRecordTest, MethodLettersReadAsTheyAreWrittenAndAPageNeverReadWritesABlank)
{
    struct Case {
        const wchar_t* pszText;
        int nMethod;
    };
    const Case cases[] = {{L"Type_of_Test_Method: A\r\n", 1}, {L"Type_of_Test_Method: B\r\n", 2},
                          {L"Type_of_Test_Method: a\r\n", 0}, {L"Type_of_Test_Method: \r\n", 0},
                          {L"Type_of_Test_Method: C\r\n", 0}, {L"Wind_Class: 1\r\n", 0}};
    for (const Case& c : cases) {
        ReadBoth(c.pszText);
        EXPECT_EQ(En().m_nTestMethod, c.nMethod) << c.pszText;
    }

    // A page built but never read holds -1. It writes a blank after the colon, which reads back as
    // 0, not -1.
    CEN13829DataEntryDialog fresh(V());
    EXPECT_EQ(fresh.m_nTestMethod, -1);
    const CString strText = fresh.WriteToFile();
    EXPECT_EQ(strText.Left(strText.Find(L'\n') + 1), L"Type_of_Test_Method:  \n");
    V()->m_strFileText = strText;
    fresh.ReadFromFile();
    EXPECT_EQ(fresh.m_nTestMethod, 0);
}

TEST_F(StandardDataRecordTest, LimitNamesMatchExactlyInTheirOwnColumn)
{
    // GetLimitName and FindLimitType undo each other for every type from 1 up to kLimitTypes - 1,
    // in both columns.
    for (int nType = 1; nType < CStandardDataPage::kLimitTypes; ++nType) {
        EXPECT_EQ(CStandardDataPage::FindLimitType(false, CStandardDataPage::GetLimitName(false, nType)), nType);
        EXPECT_EQ(CStandardDataPage::FindLimitType(true, CStandardDataPage::GetLimitName(true, nType)), nType);
    }
    // Matching is exact. A different case or a trailing space finds nothing and gives 0.
    EXPECT_EQ(CStandardDataPage::FindLimitType(false, L"N50"), 0);
    EXPECT_EQ(CStandardDataPage::FindLimitType(false, L"n50 "), 0);
    EXPECT_EQ(CStandardDataPage::FindLimitType(true, L"w50"), 0);
    EXPECT_EQ(CStandardDataPage::GetLimitName(true, 12), L"qE75");
    // Type 0 has a single space as its name, not an empty string.
    EXPECT_EQ(CStandardDataPage::GetLimitName(false, 0), L" ");
}

TEST_F(StandardDataRecordTest, ConvertedLimitValuesKeepFourSignificantDigitsAndComeBack)
{
    struct Case {
        const wchar_t* pszValue;
        int nType;
        double dFlowRatio;
        double dLengthRatio;
        const wchar_t* pszExpected;
    };
    // Each ratio is the new factor over the old one. With cfm and ft at 1.0, these are simply the
    // m³/h and metre factors.
    const double toM3h = kCubicMetresPerHour / kCfm;
    const double toMetres = kMetres / kFeet;
    // Flow per area scales by the flow ratio and divides by the square of the length ratio. For
    // example, 2.5 × 1.699 = 4.2475 gives 4.248, and 2.5 / 0.3048² = 26.909 gives 26.91. The
    // result keeps four significant digits and drops trailing zeros, so 1.766 × 1.699 = 3.0004
    // gives 3. Under four digits, 999.99 rounds to 1000.
    const Case cases[] = {
        {L"2.5", 5, toM3h, 1.0, L"4.248"},          // w50, cfm to m³/h
        {L"2.5", 5, 1.0, toMetres, L"26.91"},       // w50, ft to m
        {L"4.248", 5, 1.0 / toM3h, 1.0, L"2.5"},    // and back
        {L"3.0", 9, 1.0 / toM3h, 1.0, L"1.766"},    // q50, m³/h to cfm, not 1.8
        {L"1.766", 9, toM3h, 1.0, L"3"},
        {L"0.05", 12, 1.0 / toM3h, 1.0, L"0.02943"},   // small values keep their digits
        {L"1500", 6, toM3h, 1.0, L"2549"},          // whole numbers from 1000 up
        {L"999.99", 7, 1.0, 1.0, L"1000"},
        {L"3.0", 1, toM3h, toMetres, L"3.0"},      // rates of air change stay as typed
        {L"3.0", 4, toM3h, 1.0, L"3.0"},
        {L"3.0", 0, toM3h, 1.0, L"3.0"},
        {L"", 5, toM3h, 1.0, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CStandardDataPage::ConvertLimitText(c.pszValue, c.nType, c.dFlowRatio, c.dLengthRatio),
                  c.pszExpected)
            << c.pszValue << " type " << c.nType;
    }
}

// The view's units command converts the page of the current standard only.
TEST_F(StandardDataRecordTest, AUnitChangeConvertsTheLimitOfTheCurrentStandardAndBackAgain)
{
    // The view is first set to flow unit 0 and length unit 0, so the conversions below start from
    // known units.
    Settings().m_nStandard = kEn;
    V()->ChangeUnits(0, 0, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    En().m_nLimitValueType = 5;
    En().m_strLimitValueName = L"w50";
    En().m_strLimitValue = L"2.5";
    Iso().m_nLimitValueType = 5;
    Iso().m_strLimitValue = L"2.5";

    // The expected values show that the first argument picks the flow unit and the second the
    // length unit. Only the EN page, the current standard's page, converts; the ISO value stays
    // 2.5.
    V()->ChangeUnits(1, 0, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    EXPECT_EQ(En().m_strLimitValue, L"4.248");
    EXPECT_EQ(Iso().m_strLimitValue, L"2.5");
    EXPECT_EQ(En().GetLimitValueUnits(), V()->m_pResults->FormatPerAreaUnit(0));
    V()->ChangeUnits(1, 1, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    // The length change divides by 0.3048²: 4.248 / 0.0929 = 45.725 gives 45.73. Going back
    // multiplies: 45.73 × 0.0929 = 4.2484 gives 4.248.
    EXPECT_EQ(En().m_strLimitValue, L"45.73");
    V()->ChangeUnits(1, 0, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    EXPECT_EQ(En().m_strLimitValue, L"4.248");
    V()->ChangeUnits(0, 0, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    // 4.248 / 1.699 = 2.5003 gives 2.5, so the round trip lands on the typed value.
    EXPECT_EQ(En().m_strLimitValue, L"2.5");
    // An air change rate is no flow per area: it stays as typed.
    En().m_nLimitValueType = 1;
    En().m_strLimitValue = L"0.6";
    V()->ChangeUnits(1, 1, V()->m_nLeakageUnit, V()->m_nTemperatureUnit, 0, 0);
    EXPECT_EQ(En().m_strLimitValue, L"0.6");
    EXPECT_EQ(En().GetLimitValueUnits(), L"1/h");
}

// Every field of the page of the standard, saved by the program, cleared as
// New Test clears, and opened again.
TEST_F(StandardDataRecordTest, BothStandardsComeBackFromASavedTestFile)
{
    // Each pass clears all records first. It also sets both method fields whatever the standard,
    // so the check on the other standard's section is not met just by an empty page.
    for (int nStandard : {kEn, kIso}) {
        V()->ClearAllRecords();
        Settings().m_nStandard = nStandard;
        CStandardDataPage& page = nStandard == kEn ? static_cast<CStandardDataPage&>(En()) : Iso();
        page.m_strRegulation = L"Regulation Ä";
        // The name is taken from the matching column so that reading the file back finds type 9
        // again.
        page.m_strLimitValueName = CStandardDataPage::GetLimitName(nStandard == kIso, 9);
        page.m_nLimitValueType = 9;
        page.m_strLimitValue = L"1.25";
        page.m_strHeatingType = L"District";
        page.m_strAirConditioningType = L"Split";
        page.m_strVentilationType = L"Exhaust";
        page.m_nVentilationSelection = 1;
        page.m_nWindClass = 8;
        page.m_nWindExposure = 2;
        En().m_nTestMethod = 2;
        Iso().m_strIsoTestMethod = L"Method 3 - Test of Building for a specific purpose";

        // The file dialog is answered with this path in advance, so SaveFileAs writes without
        // waiting on the user.
        const std::wstring path = m_folder + (nStandard == kEn ? L"en.bld" : L"iso.bld");
        m_answerer.ReplyToFileDialog(path);
        V()->m_bSaveAsTest = 1;
        ASSERT_EQ(V()->SaveFileAs(), CSimbrel1View::kSaveWritten);
        // The records are cleared and checked empty before opening, so the values checked next can
        // only have come from the file.
        V()->ClearAllRecords();
        ASSERT_EQ(page.m_strRegulation, L"");
        V()->OpenFile(0, path.c_str());

        EXPECT_EQ(page.m_strRegulation, L"Regulation Ä");
        EXPECT_EQ(page.m_nLimitValueType, 9);
        EXPECT_EQ(page.m_strLimitValue, L"1.25");
        EXPECT_EQ(page.m_strHeatingType, L"District");
        EXPECT_EQ(page.m_strAirConditioningType, L"Split");
        EXPECT_EQ(page.m_strVentilationType, L"Exhaust");
        EXPECT_EQ(page.m_nVentilationSelection, 1);
        EXPECT_EQ(page.m_nWindClass, 8);
        EXPECT_EQ(page.m_nWindExposure, 2);
        if (nStandard == kEn) {
            EXPECT_EQ(En().m_nTestMethod, 2);
            // Only the section of the current standard is saved, so the other standard's header is
            // absent from the text read.
            EXPECT_EQ(V()->m_strFileText.Find(L"ISO9972 DATA INFO"), -1);
        } else {
            EXPECT_EQ(Iso().m_strIsoTestMethod, L"Method 3 - Test of Building for a specific purpose");
            EXPECT_EQ(V()->m_strFileText.Find(L"EN13829 DATA INFO"), -1);
        }
    }
}

// ---------------------------------------------------------------------------
// The pages of the running program.

class StandardDataPageTest : public ProgramTest {
protected:
    // Removing the window size the program stored under the current user makes each start open at
    // the same size. That keeps layouts and screenshots comparable.
    void SetUp() override
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quillmar\\QARSEAL Vudadar 5.1\\Window size");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    void TearDown() override
    {
        CloseProgram();
        // The global view pointer would otherwise still point at the view of the program just
        // closed.
        g_pView = nullptr;
    }
    // The standard is set before the page is shown, and all other pages are closed first. The
    // pending layout request makes this first showing lay the page out over the view.
    void Open(CStandardDataPage* pPage, int nStandard)
    {
        page = pPage;
        m_pView->m_pSettings->m_nStandard = nStandard;
        m_pView->CloseAllPages();
        m_pView->m_bLayoutPending = 1;
        ASSERT_TRUE(page->ShowPage());
        PumpCollectingRequests();
        ASSERT_TRUE(::IsWindow(Page()));
    }
    HWND Page() const { return page->GetSafeHwnd(); }
    HWND Item(int nID) const { return ::GetDlgItem(Page(), nID); }
    int FocusId() const { return ::GetDlgCtrlID(::GetFocus()); }
    void Focus(int nID)
    {
        ::SetFocus(Item(nID));
        PumpCollectingRequests();
    }
    // Each character is posted to the focused control as WM_CHAR with a repeat count of 1. Typing
    // alone must never put a request to the view.
    void Type(const wchar_t* pszText)
    {
        const HWND hFocus = ::GetFocus();
        for (const wchar_t* p = pszText; *p != 0; ++p)
            ::PostMessageW(hFocus, WM_CHAR, *p, 1);
        EXPECT_TRUE(PumpCollectingRequests().empty());
    }
    Requests Press(UINT nKey)
    {
        PressKey(nKey);
        return PumpCollectingRequests();
    }
    // The click is sent straight as BN_CLICKED, and the requests it leads to are collected.
    Requests Click(int nID)
    {
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(Item(nID)));
        return PumpCollectingRequests();
    }
    // A choice in a list as the user makes it: the selection, then its notification.
    void Choose(int nID, int nIndex)
    {
        ::SendMessageW(Item(nID), CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
        ::SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(nID)));
        PumpCollectingRequests();
    }

    CStandardDataPage* page = nullptr;
};

// The EN page's fixed texts and lists are filled on opening. The ventilation field stays disabled
// until "described" is chosen.
TEST_F(StandardDataPageTest, TypedValuesAndChoicesReachTheRecordAndNextAsksForTheTestScreen)
{
    CEN13829DataEntryDialog* en = m_pView->m_pEn13829;
    en->ClearData();
    ASSERT_NO_FATAL_FAILURE(Open(en, kEn));
    EXPECT_EQ(WindowText(Page()), L"EN 13829 Data Entry");
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_SIGN), L"\x2264");
    // The wind class list holds nine entries, and the ninth reads "8  Fresh Gale".
    EXPECT_EQ(::SendMessageW(Item(IDC_STD_WIND_CLASS), CB_GETCOUNT, 0, 0), 9);
    wchar_t szItem[64] = {};
    ::SendMessageW(Item(IDC_STD_WIND_CLASS), CB_GETLBTEXT, 8, reinterpret_cast<LPARAM>(szItem));
    EXPECT_STREQ(szItem, L"8  Fresh Gale");
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_STD_VENTILATION)));

    // Enter walks from the regulation to the heating field.
    Focus(IDC_STD_REGULATION);
    Type(L"Part L");
    EXPECT_TRUE(Press(VK_RETURN).empty());
    EXPECT_EQ(FocusId(), IDC_STD_HEATING);
    Type(L"Gas boiler");

    // A new limit type empties the value and shows its unit.
    en->m_strLimitValue = L"9";
    Choose(IDC_STD_LIMIT_TYPE, 1);
    EXPECT_EQ(en->m_nLimitValueType, 1);
    EXPECT_EQ(en->m_strLimitValueName, L"n50");
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_VALUE), L"");
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_UNIT), L"1/h");
    // Changing the type kept what was typed in the other fields.
    EXPECT_EQ(ItemText(Page(), IDC_STD_HEATING), L"Gas boiler");
    Focus(IDC_STD_LIMIT_VALUE);
    Type(L"1.5");
    // Choosing the item already selected is no change of type, so the typed 1.5 survives.
    Choose(IDC_STD_LIMIT_TYPE, 1);   // the same item: the value stays
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_VALUE), L"1.5");
    Choose(IDC_STD_LIMIT_TYPE, 5);
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_UNIT), m_pView->m_pResults->FormatPerAreaUnit(0).str());

    // Choosing "described" enables the ventilation field.
    Click(IDC_STD_VENTILATION_DESCRIBED);
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_STD_VENTILATION)));
    Focus(IDC_STD_VENTILATION);
    Type(L"Natural");
    Choose(IDC_STD_WIND_CLASS, 6);
    Choose(IDC_STD_EN_METHOD, 1);

    // Next stores every field into the record before asking the view for the next page with the EN
    // page's number.
    const Requests requests = Click(IDC_STD_NEXT);
    EXPECT_EQ(requests, (Requests{{kEnPage, CSimbrel1View::kPageNext}}));
    EXPECT_EQ(en->m_strRegulation, L"Part L");
    EXPECT_EQ(en->m_strHeatingType, L"Gas boiler");
    EXPECT_EQ(en->m_strVentilationType, L"Natural");
    EXPECT_EQ(en->m_nVentilationSelection, 1);
    EXPECT_EQ(en->m_nWindClass, 6);
    EXPECT_EQ(en->m_nTestMethod, 1);
    EXPECT_EQ(en->m_nLimitValueType, 5);
    EXPECT_EQ(en->m_strLimitValueName, L"w50");
    SaveScreenshot(Page(), L"en13829-data-page");
}

// All four buttons store the edits. Each round closes the pages and clears the record, so one
// button's store cannot pass for another's.
TEST_F(StandardDataPageTest, CancelNextAndPreviousKeepTheEditsAsOkDoes)
{
    const std::pair<int, LPARAM> buttons[] = {{IDOK, CSimbrel1View::kPageOK},
                                              {IDCANCEL, CSimbrel1View::kPageCancel},
                                              {IDC_STD_NEXT, CSimbrel1View::kPageNext},
                                              {IDC_STD_PREVIOUS, CSimbrel1View::kPagePrevious}};
    for (const auto& [nButton, nAction] : buttons) {
        CISO9972DataEntryDialog* iso = m_pView->m_pIso9972;
        m_pView->CloseAllPages();
        iso->ClearData();
        ASSERT_NO_FATAL_FAILURE(Open(iso, kIso));
        Focus(IDC_STD_AIR_CONDITIONING);
        Type(L"Chiller");
        Focus(IDC_STD_ISO_METHOD);
        Type(L"Own method");
        EXPECT_EQ(Click(nButton), (Requests{{kIsoPage, nAction}})) << nButton;
        EXPECT_EQ(iso->m_strAirConditioningType, L"Chiller") << nButton;
        EXPECT_EQ(iso->m_strIsoTestMethod, L"Own method") << nButton;
    }
}

// The ISO page shares the EN page's layout but has its own caption, labels and a three-entry
// method list. The method text and limit come from the record.
TEST_F(StandardDataPageTest, TheIsoPageShowsItsOwnTextsAndMethodList)
{
    CISO9972DataEntryDialog* iso = m_pView->m_pIso9972;
    iso->ClearData();
    iso->m_strIsoTestMethod = L"Method 1 - Test of Building in use";
    iso->m_nLimitValueType = 9;
    iso->m_strLimitValueName = L"qE50";
    iso->m_strLimitValue = L"2.0";
    ASSERT_NO_FATAL_FAILURE(Open(iso, kIso));
    EXPECT_EQ(WindowText(Page()), L"ISO 9972 Data Entry");
    EXPECT_EQ(ItemText(Page(), IDC_STD_REGULATION_LABEL), L"Purpose of Test");
    EXPECT_EQ(ItemText(Page(), IDC_STD_METHOD_LABEL), L"Building Preparation Method");
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_STD_ISO_METHOD)));
    EXPECT_TRUE(::IsWindowVisible(Item(IDC_STD_ISO_VENTILATION_LABEL)));
    EXPECT_EQ(::SendMessageW(Item(IDC_STD_ISO_METHOD), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ItemText(Page(), IDC_STD_ISO_METHOD), L"Method 1 - Test of Building in use");
    // The limit list's selection index equals the record's type, 9 here.
    EXPECT_EQ(::SendMessageW(Item(IDC_STD_LIMIT_TYPE), CB_GETCURSEL, 0, 0), 9);
    EXPECT_EQ(ItemText(Page(), IDC_STD_LIMIT_VALUE), L"2.0");
    // Enter from the method goes on to the next entry field in tab order.
    Focus(IDC_STD_REGULATION);
    EXPECT_TRUE(Press(VK_RETURN).empty());
    EXPECT_EQ(FocusId(), IDC_STD_HEATING);
    SaveScreenshot(Page(), L"iso9972-data-page");
}
