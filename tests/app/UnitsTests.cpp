// Units of measure: names, factors and labels of each unit, the default
// units file, the units section of test files, and the conversion of the
// stored values when the user changes units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Globals.h"
#include "app/Simbrel1View.h"
#include "app/TestSettingsDialog.h"
#include "pages/BuildingInfoDialog.h"
#include "pages/TemperatureAndAltitudeEntry.h"
#include "pages/TemperatureAndBarometricPressure.h"
#include "pages/TemperatureEntryDialog.h"
#include "testrun/TestGraph1.h"
#include "tests/support/TestSupport.h"

namespace {

// Cubic metres per hour in one cubic foot per minute. The flow factor of unit 1 is compared to it
// with exact equality, so it must match the view's value to the last bit.
const double kM3hPerCfm = 1.6990107955200004;

// Returns the raw bytes of a wide string: two bytes per character on Windows, low byte first, with
// no byte-order mark and no terminator. The expected contents of the units files are built this
// way.
std::string Utf16(const std::wstring& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Gives an 8-bit copy of a CString, used only to label failing expectations.
std::string Narrow(const CString& s)
{
    return s.ToAnsi();
}

// A view built as the program builds it, over a fresh per-user data folder.
class UnitsTest : public ::testing::Test {
protected:
    // Saves the two globals the tests change and points the per-user data root at a new temporary
    // folder. Only then is the view built, so it is created while the root names that folder.
    void SetUp() override
    {
        m_savedRoot = g_strUserDataRoot;
        m_nSavedDirection = g_nCurrentDirection;
        g_strUserDataRoot = MakeTempFolder(L"unitsroot").c_str();
        g_nCurrentDirection = 0;
        m_pView = new CSimbrel1View;
        // The defaults file sits directly in the view's data folder, whose name is taken to end
        // with a separator.
        m_defaultsPath = std::wstring(m_pView->m_strDataFolder.GetString()) + L"DefaultUnits.dat";
    }
    // Restores the saved root and direction so every test starts from the same globals; the view
    // is freed first.
    void TearDown() override
    {
        delete m_pView;
        g_strUserDataRoot = m_savedRoot;
        g_nCurrentDirection = m_nSavedDirection;
    }
    // Sets the four unit indices directly and lets ApplyUnits derive the names, factors and page
    // labels from them; tests use it to put the view in a known state.
    void SetUnits(int nFlow, int nBuilding, int nLeakage, int nTemperature)
    {
        m_pView->m_nFlowUnit = nFlow;
        m_pView->m_nBuildingUnit = nBuilding;
        m_pView->m_nLeakageUnit = nLeakage;
        m_pView->m_nTemperatureUnit = nTemperature;
        m_pView->ApplyUnits();
    }
    // Checks the indices as the view holds them after any fallback, which can differ from what was
    // requested.
    void ExpectUnits(int nFlow, int nBuilding, int nLeakage, int nTemperature) const
    {
        EXPECT_EQ(m_pView->m_nFlowUnit, nFlow);
        EXPECT_EQ(m_pView->m_nBuildingUnit, nBuilding);
        EXPECT_EQ(m_pView->m_nLeakageUnit, nLeakage);
        EXPECT_EQ(m_pView->m_nTemperatureUnit, nTemperature);
    }

    // Owned by the fixture: created in SetUp and deleted in TearDown.
    CSimbrel1View* m_pView = nullptr;
    std::wstring m_defaultsPath;
    CString m_savedRoot;
    int m_nSavedDirection = 0;
};

}  // namespace

// Each flow index maps to one name and one factor relative to cfm. An index outside 0..2 is
// replaced by 0, and both direction slots get the same name. For example, index 2 gives l/s with
// 0.4719 l/s per cfm, so 100 cfm reads as about 47.2 l/s.
TEST_F(UnitsTest, EachIndexHasItsNameFactorAndBuildingLabels)
{
    struct FlowCase {
        int nIndex;
        int nExpected;
        const wchar_t* name;
        double dFactor;
    };
    const FlowCase flows[] = {{0, 0, L"cfm", 1.0},
                              {1, 1, L"m³/h", 1.6990107955200004},
                              {2, 2, L"l/s", 0.4719474432000001},
                              {3, 0, L"cfm", 1.0},   // outside the table: the first unit
                              {-1, 0, L"cfm", 1.0}};
    for (const FlowCase& c : flows) {
        SetUnits(c.nIndex, 0, 0, 0);
        EXPECT_EQ(m_pView->m_strFlowUnitName[0].str(), c.name) << c.nIndex;
        EXPECT_EQ(m_pView->m_strFlowUnitName[1].str(), c.name) << c.nIndex;
        EXPECT_EQ(m_pView->m_dFlowFactor, c.dFactor) << c.nIndex;
        EXPECT_EQ(m_pView->m_nFlowUnit, c.nExpected) << c.nIndex;
    }

    struct OtherCase {
        int nIndex;
        const wchar_t* building;
        double dBuildingFactor;
        const wchar_t* area;
        const wchar_t* volume;
        const wchar_t* leakage;
        double dLeakageFactor;
        const wchar_t* temperature;
    };
    // Building, leakage and temperature have two units each, and index 2 falls back to the first
    // (ft, in, F) like an out-of-range flow index. The metric building factor is 0.3048 and the
    // metric leakage factor is 1/2.54.
    const OtherCase others[] = {
        {0, L"ft", 1.0, L"ft²", L"ft³", L"in", 1.0, L"F"},
        {1, L"m", 0.3048, L"m²", L"m³", L"cm", 0.39370078740157477, L"C"},
        {2, L"ft", 1.0, L"ft²", L"ft³", L"in", 1.0, L"F"},
    };
    for (const OtherCase& c : others) {
        // The same index goes to building, leakage and temperature, so one row checks all three.
        SetUnits(0, c.nIndex, c.nIndex, c.nIndex);
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(m_pView->m_strBuildingUnitName[d].str(), c.building);
            EXPECT_EQ(m_pView->m_strLeakageUnitName[d].str(), c.leakage);
            EXPECT_EQ(m_pView->m_strTemperatureUnitName[d].str(), c.temperature);
        }
        EXPECT_EQ(m_pView->m_dBuildingFactor, c.dBuildingFactor);
        EXPECT_EQ(m_pView->m_dLeakageFactor, c.dLeakageFactor);
        // The building page's labels follow the building unit, with area adding ² and volume ³.
        const CBuildingInfoDialog& page = *m_pView->m_pBuildingInfo;
        EXPECT_EQ(page.m_strLengthUnit.str(), c.building);
        EXPECT_EQ(page.m_strFloorAreaUnit.str(), c.area);
        EXPECT_EQ(page.m_strSurfaceAreaUnit.str(), c.area);
        EXPECT_EQ(page.m_strVolumeUnit.str(), c.volume);
    }
}

// Traced from the cases, flow takes m³/h for a name starting with 'm' and l/s for 'l'. Building
// takes m for 'm', leakage cm for 'c', and temperature C for 'C'. Anything else, including an
// empty name, gives unit 0. Matching is case-sensitive, so "L/s" and "c" give cfm and F, and
// "cubic metres" gives cfm because it starts with 'c'.
TEST_F(UnitsTest, NamesChooseUnitsByTheirFirstCharacter)
{
    struct Case {
        const wchar_t* flow;
        const wchar_t* building;
        const wchar_t* leakage;
        const wchar_t* temperature;
        int expected[4];
    };
    const Case cases[] = {
        {L"cfm", L"ft", L"in", L"F", {0, 0, 0, 0}},
        {L"m³/h", L"m", L"cm", L"C", {1, 1, 1, 1}},
        {L"l/s", L"meters", L"centimetres", L"Celsius", {2, 1, 1, 1}},
        {L"L/s", L"M", L"CM", L"c", {0, 0, 0, 0}},   // case counts: no match
        {L"cubic metres", L"feet", L"inches", L"Fahrenheit", {0, 0, 0, 0}},
        {L"", L"", L"", L"", {0, 0, 0, 0}},
        {L"gallons", L"yards", L"mm", L"K", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Something else before, so that each index is really set.
        SetUnits(2, 1, 1, 1);
        // The previous flow unit is set apart from the current one, so the checks below show that
        // SetUnitsFromNames overwrites it.
        m_pView->m_nPrevFlowUnit = 2;
        m_pView->SetUnitsFromNames(c.flow, c.building, c.leakage, c.temperature);
        ExpectUnits(c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
        // Nothing is pending conversion afterwards.
        EXPECT_EQ(m_pView->m_nPrevFlowUnit, c.expected[0]);
        EXPECT_EQ(m_pView->m_nPrevBuildingUnit, c.expected[1]);
        EXPECT_EQ(m_pView->m_nPrevLeakageUnit, c.expected[2]);
        EXPECT_EQ(m_pView->m_nPrevTemperatureUnit, c.expected[3]);
        // The factors match as well, so a later conversion would scale by exactly 1.
        EXPECT_EQ(m_pView->m_dPrevFlowFactor, m_pView->m_dFlowFactor);
        EXPECT_EQ(m_pView->m_dPrevBuildingFactor, m_pView->m_dBuildingFactor);
    }
}

// With bToMetric 1 a temperature text goes from Fahrenheit to Celsius, and with 0 back, printed
// with one decimal in a width of four. For example, 41 F gives (41-32)*5/9 = 5, printed " 5.0".
// Only the leading number is read, so "72.5 F" is 72.5 and "abc" is 0, which gives -17.8. Altitude
// text converts feet to metres by 0.3048, so 1000 gives 304.8. Text that is empty or only spaces
// is left as it is.
TEST(UnitConversion, TemperatureAndAltitudeTexts)
{
    struct Case {
        bool bTemperature;
        int bToMetric;
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {true, 1, L"68", L"20.0"},
        {true, 0, L"20", L"68.0"},
        {true, 1, L"41", L" 5.0"},        // "%4.1f" keeps its width
        {true, 1, L"-40", L"-40.0"},
        {true, 1, L"0", L"-17.8"},
        {true, 1, L"abc", L"-17.8"},      // not a number: taken as 0
        {true, 1, L"72.5 F", L"22.5"},
        {true, 1, L"", L""},              // left empty by the user: stays empty
        {true, 0, L"", L""},
        {true, 1, L"  ", L"  "},
        {false, 1, L"1000", L"304.8"},
        {false, 0, L"304.8", L"1000.0"},
        {false, 1, L"", L""},
        {false, 0, L"", L""},
    };
    for (const Case& c : cases) {
        CString strText = c.text;
        if (c.bTemperature)
            CSimbrel1View::ConvertTemperatureText(c.bToMetric, strText);
        else
            CSimbrel1View::ConvertAltitudeText(c.bToMetric, strText);
        EXPECT_EQ(strText.str(), c.expected) << Narrow(CString(c.text));
    }

    // The numeric converters work in place: 212 F gives 100 C and converts back to 212.
    double dValue = 212.0;
    CSimbrel1View::ConvertFahrenheitToCelsius(dValue);
    EXPECT_NEAR(dValue, 100.0, 1e-12);
    CSimbrel1View::ConvertCelsiusToFahrenheit(dValue);
    EXPECT_NEAR(dValue, 212.0, 1e-12);
}

// In each slot, the first m_CompletedTests[slot] tests count as completed: one in slot 0, two in
// slot 1. The graph's numbers are converted under every standard. The texts are converted only on
// the current standard's page: cgsb for 0, baro for 1 and 3, astm for 2.
TEST_F(UnitsTest, TemperaturesOfCompletedTestsOnlyAreConverted)
{
    CTestGraph1& graph = *m_pView->m_pTestGraph;
    graph.m_CompletedTests[0] = 1;
    graph.m_CompletedTests[1] = 2;
    // Each pass resets the numbers to 68 F indoors and 32 F outdoors and every text to "68", so
    // all standards convert from the same start.
    for (int nStandard = 0; nStandard < 4; ++nStandard) {
        m_pView->m_pSettings->m_nStandard = nStandard;
        CTemperatureEntryDialog& cgsb = *m_pView->m_pTemperature;
        CTemperatureAndBarometricPressure& baro = *m_pView->m_pTempBaro;
        CTemperatureAndAltitudeEntry& astm = *m_pView->m_pTempAltitude;
        for (int d = 0; d < 2; ++d) {
            for (int t = 0; t < 3; ++t) {
                // Both pre and post values are set; 32 F outdoors converts to 0 C.
                graph.m_TestTin[0][d][t] = graph.m_TestTin[1][d][t] = 68.0;
                graph.m_TestTout[0][d][t] = graph.m_TestTout[1][d][t] = 32.0;
                for (CString* pText : {&cgsb.m_strTestIndoorTemp[d][t], &cgsb.m_strTestOutdoorTemp[d][t],
                                       &baro.m_strTestIndoorTemp[d][t], &baro.m_strTestOutdoorTemp[d][t],
                                       &astm.m_strTestPretestIndoorTemp[d][t],
                                       &astm.m_strTestPretestOutdoorTemp[d][t],
                                       &astm.m_strTestPosttestIndoorTemp[d][t],
                                       &astm.m_strTestPosttestOutdoorTemp[d][t]})
                    *pText = L"68";
            }
        }
        // An outdoor text left empty stays empty.
        baro.m_strTestOutdoorTemp[1][1].Empty();
        cgsb.m_strTestOutdoorTemp[1][1].Empty();
        astm.m_strTestPosttestOutdoorTemp[1][1].Empty();

        // The argument 1 converts to Celsius.
        m_pView->ConvertStoredTemperatures(1);

        // Slot 0 has one completed test, slot 1 two; test 2 of slot 1 and
        // test 1 of slot 0 are not completed. Indexes: pre/post, slot, test.
        EXPECT_NEAR(graph.m_TestTin[0][0][0], 20.0, 1e-9);
        EXPECT_NEAR(graph.m_TestTin[1][0][0], 20.0, 1e-9);
        EXPECT_NEAR(graph.m_TestTout[1][1][1], 0.0, 1e-9);
        EXPECT_NEAR(graph.m_TestTout[0][1][1], 0.0, 1e-9);
        EXPECT_EQ(graph.m_TestTin[0][0][1], 68.0);
        EXPECT_EQ(graph.m_TestTin[1][0][1], 68.0);
        // Slot 1's third test lies past its two completed tests and keeps 68.
        EXPECT_EQ(graph.m_TestTin[0][1][2], 68.0);

        const bool bCgsb = nStandard == 0;
        const bool bBaro = nStandard == 1 || nStandard == 3;
        const bool bAstm = nStandard == 2;
        // A converted text is rewritten with one decimal; a text left alone keeps the "68" it was
        // given.
        auto expect = [](bool bConverted) { return std::wstring(bConverted ? L"20.0" : L"68"); };
        for (int d = 0; d < 2; ++d) {
            for (int t = 0; t < 3; ++t) {
                // Test t of slot d counts as completed when t is below that slot's count.
                const bool bCompleted = t < graph.m_CompletedTests[d];
                EXPECT_EQ(cgsb.m_strTestIndoorTemp[d][t].str(), expect(bCompleted && bCgsb)) << nStandard;
                EXPECT_EQ(baro.m_strTestIndoorTemp[d][t].str(), expect(bCompleted && bBaro)) << nStandard;
                EXPECT_EQ(astm.m_strTestPretestIndoorTemp[d][t].str(), expect(bCompleted && bAstm)) << nStandard;
                EXPECT_EQ(astm.m_strTestPosttestIndoorTemp[d][t].str(), expect(bCompleted && bAstm)) << nStandard;
            }
        }
        EXPECT_EQ(baro.m_strTestOutdoorTemp[1][1].str(), L"");
        EXPECT_EQ(cgsb.m_strTestOutdoorTemp[1][1].str(), L"");
        EXPECT_EQ(astm.m_strTestPosttestOutdoorTemp[1][1].str(), L"");
        // This pretest text for slot 1, test 1 was not emptied and that test is completed, so it
        // converts exactly when standard 2 is current.
        EXPECT_EQ(astm.m_strTestPretestOutdoorTemp[1][1].str(), expect(bAstm));
    }

    // Back to Fahrenheit.
    m_pView->m_pSettings->m_nStandard = 1;
    m_pView->m_pTempBaro->m_strTestIndoorTemp[0][0] = L"20.0";
    graph.m_TestTin[0][0][0] = 20.0;
    // The argument 0 converts to Fahrenheit: 20.0 C gives 68.0 F on the baro page and in the
    // graph.
    m_pView->ConvertStoredTemperatures(0);
    EXPECT_EQ(m_pView->m_pTempBaro->m_strTestIndoorTemp[0][0].str(), L"68.0");
    EXPECT_NEAR(graph.m_TestTin[0][0][0], 68.0, 1e-9);
}

// Slot 0 has one completed test and slot 1 none. The numbers convert under every standard, but the
// texts only on the current standard's page: baro for 1 and 3, astm for 2.
TEST_F(UnitsTest, AltitudesOfCompletedTestsAreConverted)
{
    CTestGraph1& graph = *m_pView->m_pTestGraph;
    graph.m_CompletedTests[0] = 1;
    graph.m_CompletedTests[1] = 0;
    for (int nStandard = 0; nStandard < 4; ++nStandard) {
        m_pView->m_pSettings->m_nStandard = nStandard;
        for (int t = 0; t < 2; ++t) {
            graph.m_TestAltitude[0][t] = 1000.0;
            m_pView->m_pTempBaro->m_strTestAltitude[0][t] = L"1000";
            m_pView->m_pTempAltitude->m_strTestAltitude[0][t] = L"1000";
        }
        // Slot 1 has no completed test, so this text stays "1000" under every standard.
        m_pView->m_pTempAltitude->m_strTestAltitude[1][0] = L"1000";

        m_pView->ConvertStoredAltitudes(1);
        EXPECT_NEAR(graph.m_TestAltitude[0][0], 304.8, 1e-9);
        // Test 1 of slot 0 is not completed and keeps its value in feet.
        EXPECT_EQ(graph.m_TestAltitude[0][1], 1000.0);
        const bool bBaro = nStandard == 1 || nStandard == 3;
        EXPECT_EQ(m_pView->m_pTempBaro->m_strTestAltitude[0][0].str(), bBaro ? L"304.8" : L"1000") << nStandard;
        EXPECT_EQ(m_pView->m_pTempAltitude->m_strTestAltitude[0][0].str(), nStandard == 2 ? L"304.8" : L"1000");
        EXPECT_EQ(m_pView->m_pTempBaro->m_strTestAltitude[0][1].str(), L"1000");
        EXPECT_EQ(m_pView->m_pTempAltitude->m_strTestAltitude[1][0].str(), L"1000");

        // Converting back divides by 0.3048, so 304.8 m returns to 1000 ft.
        m_pView->ConvertStoredAltitudes(0);
        EXPECT_NEAR(graph.m_TestAltitude[0][0], 1000.0, 1e-9);
    }
}

// The defaults file is UTF-16 with no byte-order mark. It holds a "Default Units" title ending in
// CR LF, then four "Key: name" lines ending in LF.
TEST_F(UnitsTest, DefaultUnitsFileRoundTrip)
{
    SetUnits(1, 1, 1, 1);
    // Direction 1 selects slot 1's names for writing.
    g_nCurrentDirection = 1;
    m_pView->WriteDefaultUnitsFile();
    const std::wstring expected = L"Default Units\r\n"
                                  L"Flow_Units: m³/h\n"
                                  L"Building_Dimension_Units: m\n"
                                  L"Leakage_Dimension_Units: cm\n"
                                  L"Temperature_Units: C\n";
    EXPECT_EQ(ReadBytes(m_defaultsPath), Utf16(expected));   // no byte-order mark

    SetUnits(0, 0, 0, 0);
    // The previous building unit is cleared so the checks below show that reading also sets the
    // previous units and factors, leaving nothing pending.
    m_pView->m_nPrevBuildingUnit = 0;
    m_pView->ReadDefaultUnitsFile();
    ExpectUnits(1, 1, 1, 1);
    EXPECT_EQ(m_pView->m_nPrevFlowUnit, 1);
    EXPECT_EQ(m_pView->m_nPrevBuildingUnit, 1);
    EXPECT_EQ(m_pView->m_dPrevFlowFactor, kM3hPerCfm);
    EXPECT_EQ(m_pView->m_dPrevBuildingFactor, 0.3048);
    // The defaults text is the loaded text until a file is opened.
    EXPECT_EQ(m_pView->m_strFileText.str(), expected);

    // The names of the current direction's slot are written.
    m_pView->m_strFlowUnitName[0] = L"cfm";
    // The two slots now hold different names, and slot 1's name differs from what m_nFlowUnit
    // gives. So the written name comes from the slot of g_nCurrentDirection, not from the index.
    m_pView->m_strFlowUnitName[1] = L"l/s";
    m_pView->WriteDefaultUnitsFile();
    EXPECT_NE(ReadBytes(m_defaultsPath).find(Utf16(L"Flow_Units: l/s\n")), std::string::npos);
    g_nCurrentDirection = 0;
    m_pView->WriteDefaultUnitsFile();
    EXPECT_NE(ReadBytes(m_defaultsPath).find(Utf16(L"Flow_Units: cfm\n")), std::string::npos);
}

// Each value falls back to unit 0 on its own when its line is missing or damaged, while the others
// still load. A line must end in LF, so cutting the final LF loses the temperature. A CR before
// the LF does no harm because only the first character counts: "C\r" still gives C. 8-bit text
// read as UTF-16 yields no keys and gives all zeros.
TEST_F(UnitsTest, DamagedDefaultUnitsFilesFallBackPerValue)
{
    const std::string full = Utf16(L"Default Units\r\nFlow_Units: l/s\nBuilding_Dimension_Units: m\n"
                                   L"Leakage_Dimension_Units: cm\nTemperature_Units: C\n");
    struct Case {
        const char* name;
        std::string bytes;
        int expected[4];
    };
    const Case cases[] = {
        {"whole file", full, {2, 1, 1, 1}},
        {"odd length: the last byte is dropped", full + "X", {2, 1, 1, 1}},
        {"cut inside the last line break", full.substr(0, full.size() - 1), {2, 1, 1, 0}},
        {"cut before the last line break", full.substr(0, full.size() - 2), {2, 1, 1, 0}},
        {"cut after the building line", full.substr(0, 2 * (15 + 16 + 28)), {2, 1, 0, 0}},
        {"cut inside a key", full.substr(0, 2 * (15 + 16 + 10)), {2, 0, 0, 0}},
        {"empty", "", {0, 0, 0, 0}},
        {"one byte", "F", {0, 0, 0, 0}},
        {"8-bit text", "Default Units\r\nFlow_Units: l/s\nBuilding_Dimension_Units: m\n", {0, 0, 0, 0}},
        {"CR LF line ends", Utf16(L"Default Units\r\nFlow_Units: l/s\r\nTemperature_Units: C\r\n"), {2, 0, 0, 1}},
        {"binary", std::string("\xff\xfe\x00\xd8\x41\x00\x0a", 7), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(m_defaultsPath, c.bytes));
        // The units are set to non-default values before each read, which shows that values absent
        // from an existing file are reset to 0, not kept.
        SetUnits(2, 1, 1, 1);
        m_pView->ReadDefaultUnitsFile();
        SCOPED_TRACE(c.name);
        ExpectUnits(c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }

    // No file: the units stay as they are.
    ::DeleteFileW(m_defaultsPath.c_str());
    SetUnits(2, 1, 0, 1);
    // The loaded text is set first, to show that a missing file leaves it untouched as well.
    m_pView->m_strFileText = L"Flow_Units: cfm\n";
    m_pView->ReadDefaultUnitsFile();
    ExpectUnits(2, 1, 0, 1);
    EXPECT_EQ(m_pView->m_strFileText.str(), L"Flow_Units: cfm\n");
}

// The answerer records each message box. A reply of IDOK with the text DefaultUnits.dat is queued
// before each write that is meant to fail.
TEST_F(UnitsTest, DefaultUnitsThatCannotBeWrittenAreReported)
{
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    ASSERT_TRUE(WriteBytes(m_defaultsPath, Utf16(L"Default Units\r\nFlow_Units: l/s\n")));

    // A failing disk: the message names the file; the chosen units stay.
    {
        // Writes fail while this object is in scope; its closing brace ends the failure.
        CScopedFileFailure failure(CFile::FailWritesAfter(0));
        answerer.ReplyToMessage(IDOK, L"DefaultUnits.dat");
        // The fifth argument asks for the units to be saved as defaults, and the sixth is the
        // direction. The units are applied even though the save fails, and one message is shown.
        m_pView->ChangeUnits(1, 1, 0, 0, 1, 0);
    }
    ASSERT_EQ(answerer.messages.size(), 1u);
    ExpectUnits(1, 1, 0, 0);
    EXPECT_EQ(m_pView->m_strFlowUnitName[0].str(), L"m³/h");

    // A data folder that is gone.
    m_pView->m_strDataFolder += L"missing\\";
    answerer.ReplyToMessage(IDOK, L"DefaultUnits.dat");
    m_pView->WriteDefaultUnitsFile();
    EXPECT_EQ(answerer.messages.size(), 2u);
    EXPECT_TRUE(answerer.AllRepliesUsed());
}

// Unlike the defaults file, the units section for a test file has no title line, and every line
// ends in LF.
TEST_F(UnitsTest, UnitsSectionRoundTrip)
{
    SetUnits(2, 1, 1, 1);
    const CString strKeys = m_pView->WriteUnitsKeys(0);
    EXPECT_EQ(strKeys.str(), L"Flow_Units: l/s\nBuilding_Dimension_Units: m\n"
                             L"Leakage_Dimension_Units: cm\nTemperature_Units: C\n");

    // The keys carry no prefix in either layout, and land in the slot read.
    const CString strFile = L"QARSEAL_Vudadar_Version: 5.1.1.0\n\nTEST UNITS INFO\n" + strKeys +
                            L"\nPRESSURIZATION TEST DATA\nP_Completed_Tests: 1\n";
    // Both layouts and both slots read the same unprefixed keys from within the whole text.
    // Reading sets the indices, the previous units and slot d's names, and writing slot d gives
    // back the same section.
    for (int bNewFormat = 0; bNewFormat < 2; ++bNewFormat) {
        for (int d = 0; d < 2; ++d) {
            SetUnits(0, 0, 0, 0);
            m_pView->m_bNewFormatFile = bNewFormat;
            m_pView->m_strFileText = strFile;
            m_pView->ReadUnitsKeys(d);
            ExpectUnits(2, 1, 1, 1);
            EXPECT_EQ(m_pView->m_nPrevFlowUnit, 2);
            EXPECT_EQ(m_pView->m_strFlowUnitName[d].str(), L"l/s");
            EXPECT_EQ(m_pView->WriteUnitsKeys(d).str(), strKeys.str());
        }
    }

    // A file without the keys (or with prefixed ones only) opens in cfm, ft, in and F.
    SetUnits(2, 1, 1, 1);
    // Keys with a P_ or D_ prefix are not matched, so all four units fall back to 0 instead of
    // keeping the earlier choice.
    m_pView->m_strFileText = L"QARSEAL_Version: 3.0.0.0\nP_Flow_Units: l/s\nD_Temperature_Units: C\n";
    m_pView->ReadUnitsKeys(1);
    ExpectUnits(0, 0, 0, 0);

    // Each slot writes its own names.
    m_pView->m_strTemperatureUnitName[0] = L"F";
    m_pView->m_strTemperatureUnitName[1] = L"C";
    // The written name comes from the slot, not from m_nTemperatureUnit.
    EXPECT_NE(m_pView->WriteUnitsKeys(0).Find(L"Temperature_Units: F\n"), -1);
    EXPECT_NE(m_pView->WriteUnitsKeys(1).Find(L"Temperature_Units: C\n"), -1);
}

// When exactly one direction has completed tests, that direction is returned; when both or neither
// have, the current direction is returned. For example, 0 and 3 tests with current direction 0
// give 1.
TEST_F(UnitsTest, DirectionConvertedWhenOnlyOneIsConcerned)
{
    struct Case {
        int nPress;
        int nDepress;
        int nCurrent;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 0, 1, 1}, {2, 0, 1, 0}, {0, 3, 0, 1}, {1, 1, 0, 0}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        m_pView->m_pTestGraph->m_CompletedTests[0] = c.nPress;
        m_pView->m_pTestGraph->m_CompletedTests[1] = c.nDepress;
        g_nCurrentDirection = c.nCurrent;
        EXPECT_EQ(m_pView->GetUnitsDirection(), c.expected) << c.nPress << c.nDepress << c.nCurrent;
    }
}

// Standard 1 puts the texts on the baro page. Slot 1 holds one completed test whose four flow
// averages are 100 to 400 cfm.
TEST_F(UnitsTest, ChangingUnitsConvertsTheStoredValues)
{
    CTestGraph1& graph = *m_pView->m_pTestGraph;
    m_pView->m_pSettings->m_nStandard = 1;
    SetUnits(0, 0, 0, 0);
    m_pView->SetUnitsFromNames(L"cfm", L"ft", L"in", L"F");
    graph.m_CompletedTests[1] = 1;
    graph.m_StationCount[1] = 4;
    for (int i = 0; i < 4; ++i)
        graph.m_Qavg[1][i] = 100.0 * (i + 1);
    graph.m_TestTin[0][1][0] = 68.0;
    graph.m_TestAltitude[1][0] = 1000.0;
    m_pView->m_pTempBaro->m_strTestIndoorTemp[1][0] = L"68";
    m_pView->m_pTempBaro->m_strTestIndoorTemp[1][1] = L"68";   // a test not yet run
    m_pView->m_pTempBaro->m_strTestAltitude[1][0] = L"1000";

    // Flow only.
    m_pView->ChangeUnits(1, 0, 0, 0, 0, m_pView->GetUnitsDirection());
    // Each stored flow is scaled by the new factor over the previous one, so 100 cfm times
    // 1.699/1.0 gives about 169.9 m³/h. Temperatures and altitudes are untouched.
    EXPECT_DOUBLE_EQ(graph.m_Qavg[1][0], 100.0 * kM3hPerCfm);
    EXPECT_DOUBLE_EQ(graph.m_Qavg[1][3], 400.0 * kM3hPerCfm);
    EXPECT_EQ(m_pView->m_nPrevFlowUnit, 1);
    EXPECT_EQ(m_pView->m_dPrevFlowFactor, kM3hPerCfm);
    EXPECT_EQ(graph.m_TestTin[0][1][0], 68.0);
    EXPECT_EQ(graph.m_TestAltitude[1][0], 1000.0);

    // And back: the flows are where they were.
    m_pView->ChangeUnits(0, 0, 0, 0, 0, m_pView->GetUnitsDirection());
    // Going back to cfm divides by the same factor, so the flows return to their values within
    // rounding.
    EXPECT_NEAR(graph.m_Qavg[1][0], 100.0, 1e-9);
    EXPECT_NEAR(graph.m_Qavg[1][3], 400.0, 1e-9);

    // Temperature, building and leakage at once; the flows stay.
    m_pView->ChangeUnits(0, 1, 1, 1, 0, m_pView->GetUnitsDirection());
    // The flows stay because the new and previous flow indices are both 0.
    EXPECT_NEAR(graph.m_Qavg[1][0], 100.0, 1e-9);
    // 68 F becomes 20 C, and the altitude follows the building unit: 1000 ft gives 304.8 m.
    EXPECT_NEAR(graph.m_TestTin[0][1][0], 20.0, 1e-9);
    EXPECT_EQ(m_pView->m_pTempBaro->m_strTestIndoorTemp[1][0].str(), L"20.0");
    EXPECT_EQ(m_pView->m_pTempBaro->m_strTestIndoorTemp[1][1].str(), L"68");
    EXPECT_NEAR(graph.m_TestAltitude[1][0], 304.8, 1e-9);
    EXPECT_EQ(m_pView->m_pTempBaro->m_strTestAltitude[1][0].str(), L"304.8");
    EXPECT_EQ(m_pView->m_nPrevTemperatureUnit, 1);
    EXPECT_EQ(m_pView->m_nPrevBuildingUnit, 1);
    EXPECT_EQ(m_pView->m_dPrevBuildingFactor, 0.3048);
    EXPECT_EQ(m_pView->m_nPrevLeakageUnit, 1);
    EXPECT_EQ(m_pView->m_pBuildingInfo->m_strVolumeUnit.str(), L"m³");

    // The same choice again converts nothing.
    m_pView->ChangeUnits(0, 1, 1, 1, 0, m_pView->GetUnitsDirection());
    // The previous units now equal the chosen ones, so the factor ratio is 1 and every value
    // stays.
    EXPECT_NEAR(graph.m_TestTin[0][1][0], 20.0, 1e-9);
    EXPECT_NEAR(graph.m_TestAltitude[1][0], 304.8, 1e-9);
    // No defaults file has been written, because the fifth argument has been 0 in every call so
    // far.
    EXPECT_FALSE(FileExists(m_defaultsPath));

    // "Set as Defaults" with the current direction 1 writes slot 1's names.
    g_nCurrentDirection = 1;
    // The save happens after the names are updated, so the file holds slot 1's new names, l/s
    // included.
    m_pView->ChangeUnits(2, 1, 1, 1, 1, m_pView->GetUnitsDirection());
    EXPECT_EQ(ReadBytes(m_defaultsPath), Utf16(L"Default Units\r\nFlow_Units: l/s\nBuilding_Dimension_Units: m\n"
                                               L"Leakage_Dimension_Units: cm\nTemperature_Units: C\n"));
    // Going from cfm to l/s scales the flows by 0.4719/1.0, so 100 cfm becomes about 47.19 l/s.
    EXPECT_NEAR(graph.m_Qavg[1][0], 100.0 * 0.4719474432000001, 1e-9);
}
