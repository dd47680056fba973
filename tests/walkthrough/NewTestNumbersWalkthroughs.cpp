// The numbers a new test starts with, as a technician meets them: the fan
// calibration after a test held in other flow units, the ring list of an
// open test screen after the fan was changed, and a new test nobody touched
// closing without the question whether to save it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

constexpr int kFanList = 2258;
constexpr int kCoefficients[] = {IDC_FANCAL_C_RING0, IDC_FANCAL_C_RING1, IDC_FANCAL_C_RING2,
                                 IDC_FANCAL_C_RING3, IDC_FANCAL_C_RING4, IDC_FANCAL_C_RING5};
constexpr int kExponents[] = {IDC_FANCAL_N_RING0, IDC_FANCAL_N_RING1, IDC_FANCAL_N_RING2,
                              IDC_FANCAL_N_RING3, IDC_FANCAL_N_RING4, IDC_FANCAL_N_RING5};

class NewTestNumbers : public walkthrough::ProgramTest {
protected:
    // File > New Test with the standard and the fan; the equipment dialog is
    // left open and returned.
    Window NewTestUpToEquipment(const std::wstring& standard)
    {
        m_program.Menu({L"File", L"New Test"});
        const Window standards = m_program.WaitWindow(L"Test Standard Selection");
        standards.Child(IDC_STANDARD_LIST).Select(standard);
        standards.Click(IDOK);
        standards.WaitGone();
        return m_program.WaitWindow(L"Equipment Information");
    }
    void NewTest(const std::wstring& standard)
    {
        const Window equipment = NewTestUpToEquipment(standard);
        equipment.Click(IDOK);
        equipment.WaitGone();
        m_program.WaitWindow(Match::Title(L"Building Test Info"));
    }
    // The coefficients and exponents the Fan Calibration dialog shows for
    // the fan chosen in the equipment dialog; the editor is left with OK.
    std::vector<std::wstring> Calibration(const Window& equipment)
    {
        equipment.Child(kFanList).Select(L"Type R (110V)");
        equipment.Click(IDC_EQUIP_CALIBRATION);
        const Window editor = m_program.WaitWindow(L"Fan Calibration Parameters");
        std::vector<std::wstring> values;
        for (int i = 0; i < 6; ++i) {
            values.push_back(editor.Child(kCoefficients[i]).Text());
            values.push_back(editor.Child(kExponents[i]).Text());
        }
        // Esc does nothing in the editor: OK leaves it with nothing changed.
        editor.Click(IDOK);
        editor.WaitGone();
        return values;
    }
    void OpenMetricTest()
    {
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/iso-both-directions.bld",
                                     walkthrough::FreshFolder(L"newtestnumbers"));
    }
};

}  // namespace

// Default units in cfm, a test saved in m³/h opened, then New Test: the
// calibration shown is the factory one in cfm, as on a fresh start (not the
// m³/h values under the cfm unit, every flow 1.7 times too high).
TEST_F(NewTestNumbers, NewTestAfterAMetricTestHasTheFactoryCalibrationInTheDefaultUnits)
{
    m_program.Menu({L"Options", L"Units Selection"});
    const Window units = m_program.WaitWindow(L"Units Selection");
    units.Child(IDC_UNITS_FLOW_CFM).SetChecked(true);
    units.Child(IDC_UNITS_SET_DEFAULTS).SetChecked(true);
    units.Click(IDOK);
    units.WaitGone();

    Window equipment = NewTestUpToEquipment(L"CGSB");
    const std::vector<std::wstring> factory = Calibration(equipment);
    equipment.Click(IDOK);
    equipment.WaitGone();
    ASSERT_EQ(factory[0], L"506.8") << "the open fan of Type R (110V) in cfm on a fresh start";

    OpenMetricTest();
    equipment = NewTestUpToEquipment(L"CGSB");
    EXPECT_EQ(Calibration(equipment), factory);
    equipment.Click(IDOK);
    equipment.WaitGone();
}

// The fan changed in Equipment Info while the test screen is open: the
// screen's ring list is the new fan's, on its open fan, and its fan label
// names it.
TEST_F(NewTestNumbers, EquipmentInfoWithTheTestScreenOpenShowsTheNewFansRings)
{
    OpenMetricTest();
    m_program.Menu({L"Goto", L"Test Graph"});
    const Window screen = m_program.WaitWindow(Match::TitleContains(L"Test Graph"));
    const Window rings = screen.Child(IDC_TG_RING_LIST);
    ASSERT_EQ(rings.Items().size(), 6u) << "Type R: open and rings A to E";

    m_program.Menu({L"Options", L"Equipment Info"});
    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    equipment.Child(kFanList).Select(L"Airvane B");
    // The open test has measurements, which another fan clears.
    m_program.WaitMessage(L"all current test data will be cleared").Answer(L"Yes");
    equipment.Click(IDOK);
    equipment.WaitGone();

    const std::vector<std::wstring> expected = {L"Open", L"Ring 1", L"Ring 2", L"Ring 3", L"Ring 4"};
    drive::WaitUntil([&] { return rings.Items() == expected; }, L"the ring list of Airvane B", drive::Ms(5000),
                     [&] { return screen.Listing(); });
    EXPECT_EQ(rings.SelectedText(), L"Open");
    EXPECT_EQ(screen.Child(IDC_TG_FAN_TYPE).Text(), L"Airvane B");
}

// New Test and File > Exit with nothing typed: the program closes without
// asking whether the test is to be saved, whichever standard it has.
class UntouchedNewTest : public NewTestNumbers, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(UntouchedNewTest, ClosesWithoutTheSaveQuestion)
{
    NewTest(GetParam());
    m_program.Menu({L"File", L"Exit"});
    const DWORD code = m_program.WaitExit(drive::Ms(15000));
    EXPECT_EQ(code, 0u) << "the program is still open: " << drive::Utf8(m_program.Listing());
}

INSTANTIATE_TEST_SUITE_P(EachStandard, UntouchedNewTest,
                         ::testing::Values(L"CGSB", L"EN 13829", L"E779-10", L"ISO 9972-15"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             const std::wstring name = info.param;
                             std::string out;
                             for (wchar_t ch : name)
                                 if (iswalnum(ch))
                                     out += static_cast<char>(ch);
                             return out;
                         });
