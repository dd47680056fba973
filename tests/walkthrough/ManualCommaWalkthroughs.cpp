// A comma typed into the Manual Text Data Entry grid, as a technician with
// a decimal comma on the keyboard types one: the grid takes it out with its
// warning and nothing else, and keeps the rest of the number in its order
// and with its sign, whether the technician answers the warning before
// typing on (keys one by one, at a person's pace, into whatever has the
// focus) or typed the whole number at once (the keys after the comma reach
// the cell behind the warning). Judged by the cells, the messages shown and
// the saved file's points. The suite that ends in OnScreen does the same on
// the display with its window manager, where the warning's focus comes and
// goes through the window manager.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Window;

namespace {

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// How long a person takes between two keys, and to read a warning.
constexpr int kKeyPauseMs = 150;
constexpr int kReadPauseMs = 300;

enum class Pace { Person, AtOnce };
enum class Cell { Building, Fan };

// One typed sequence in one cell of a row: typed up to and with the comma,
// then (at a person's pace, once the warning is answered) the rest.
struct Sequence {
    const char* name;
    int row;           // 0 for the grid's row 1
    Cell cell;
    Pace pace;
    std::wstring beforeWarning;
    std::wstring afterWarning;
    std::wstring kept;   // what the cell reads at the end
};

// A depressurization. Rows 1 and 2 at -15 Pa with the fan at 150 Pa on
// ring A; rows 3 and 4 at -15 Pa with the fan at 15 Pa on ring C (its
// least fan pressure); the rest of a row typed plainly. Rows 5 to 7 typed
// plainly as well.
const std::vector<Sequence> kSequences = {
    {"-1, OK 5", 0, Cell::Building, Pace::Person, L"-1,", L"5", L"-15"},
    {"fan 1, OK 50", 0, Cell::Fan, Pace::Person, L"1,", L"50", L"150"},
    {"-1,5 at once", 1, Cell::Building, Pace::AtOnce, L"-1,5", L"", L"-15"},
    {"fan 1,50 at once", 1, Cell::Fan, Pace::AtOnce, L"1,50", L"", L"150"},
    {"fan 1, OK 5", 2, Cell::Fan, Pace::Person, L"1,", L"5", L"15"},
    {"fan 1,5 at once", 3, Cell::Fan, Pace::AtOnce, L"1,5", L"", L"15"},
};
// The ring of each of rows 1 to 4, and the saved fan pressure.
constexpr int kCommaRings[] = {1, 1, 3, 3};
constexpr double kCommaFanPressures[] = {150.0, 150.0, 15.0, 15.0};
const std::vector<walkthrough::ManualRow> kPlainRows = {
    {L"-30", 1, L"376"},
    {L"-45", 0, L"86.7"},
    {L"-60", 0, L"127"},
};
constexpr int kCommaRows = 4;

class ManualComma : public walkthrough::OnScreenTest {
protected:
    // The grid of a new EN 13829 manual test, its baselines and air entered.
    Window OpenGrid()
    {
        const Window grid = m_technician.NewManualTest(L"EN 13829");
        m_technician.EnterBaselineReadings(grid, L"0.2\n0.4", L"0.1\n0.3");
        m_technician.EnterManualEnvironment(grid);
        return grid;
    }

    // On the display with its window manager: pictures for a person.
    bool m_onScreen = false;

    static int CellId(const Sequence& s)
    {
        const walkthrough::ManualGridRow& cells = walkthrough::ManualGrid(s.row);
        return s.cell == Cell::Building ? cells.building : cells.fanPressure;
    }

    // The message open now must be the comma warning, alone: a check of
    // the cell run by the warning's taking of the focus would show its
    // message over it.
    drive::Message WaitOnlyTheCommaWarning(const Sequence& s)
    {
        const drive::Message first = m_program.WaitMessage(L"a comma");
        Pause(kReadPauseMs);
        const drive::Message now = m_program.WaitMessage();
        EXPECT_TRUE(now.window == first.window)
            << s.name << ": over the comma warning: " << drive::Utf8(now.Describe());
        if (m_onScreen)
            walkthrough::SaveScreen(m_folder, std::wstring(L"warning ") + drive::Wide(s.name));
        return now;
    }

    // After the warning: the grid on top again with the focus in the cell
    // (no message stacked behind the warning).
    void ExpectBackInTheCell(const Window& grid, const Window& cell, const Sequence& s)
    {
        Pause(kReadPauseMs);
        EXPECT_TRUE(m_program.Top() == grid) << s.name << ": on top: " << drive::Utf8(m_program.Top().Describe())
                                            << "\n" << drive::Utf8(m_program.Listing(false));
        EXPECT_TRUE(m_program.Focus() == cell) << s.name << ": the focus is on "
                                              << drive::Utf8(m_program.Focus().Describe());
    }

    void TypeSequence(const Window& grid, const Sequence& s)
    {
        SCOPED_TRACE(s.name);
        const Window cell = grid.Child(CellId(s));
        cell.Click();
        drive::WaitUntil([&] { return m_program.Focus() == cell; }, L"the focus in the cell", m_program.Timeout());
        if (s.pace == Pace::Person) {
            Pause(kReadPauseMs);
            for (wchar_t ch : s.beforeWarning) {
                m_program.Chars(std::wstring(1, ch));
                Pause(kKeyPauseMs);
            }
            WaitOnlyTheCommaWarning(s).Answer(L"OK");
            ExpectBackInTheCell(grid, cell, s);
            for (wchar_t ch : s.afterWarning) {
                m_program.Chars(std::wstring(1, ch));
                Pause(kKeyPauseMs);
            }
        } else {
            cell.Chars(s.beforeWarning);
            WaitOnlyTheCommaWarning(s).Answer(L"OK");
            ExpectBackInTheCell(grid, cell, s);
        }
        cell.WaitText(s.kept);
    }

    // Each sequence typed, the rest of its row filled, the plain rows
    // typed; OK, saved; the cells and the saved points as typed.
    void TypeSavedAndJudged()
    {
        const Window grid = OpenGrid();
        for (int row = 0; row < kCommaRows; ++row) {
            const walkthrough::ManualGridRow& cells = walkthrough::ManualGrid(row);
            bool buildingTyped = false;
            for (const Sequence& s : kSequences) {
                if (s.row != row)
                    continue;
                if (s.cell == Cell::Fan) {
                    if (!buildingTyped)
                        grid.Child(cells.building).Type(L"-15");
                    grid.Child(cells.ring).Select(walkthrough::FanRing(kCommaRings[row]).name);
                }
                TypeSequence(grid, s);
                buildingTyped = true;
            }
        }
        for (size_t i = 0; i < kPlainRows.size(); ++i) {
            const walkthrough::ManualGridRow& cells = walkthrough::ManualGrid(kCommaRows + static_cast<int>(i));
            grid.Child(cells.building).Type(kPlainRows[i].building);
            grid.Child(cells.ring).Select(walkthrough::FanRing(kPlainRows[i].ring).name);
            grid.Child(cells.fanPressure).Type(kPlainRows[i].fanPressure);
        }
        // Out of the last cell; the grid fills its flow.
        grid.Child(IDC_MANUAL_PRE_AVG).Click();
        const Window lastFlow = grid.Child(walkthrough::ManualGrid(kCommaRows + 2).flow);
        drive::WaitUntil([&] { return !lastFlow.Text().empty(); }, L"the flow of the last row", m_program.Timeout());
        EXPECT_TRUE(m_program.Top() == grid) << drive::Utf8(m_program.Listing(false));
        for (const Sequence& s : kSequences)
            EXPECT_EQ(grid.Child(CellId(s)).Text(), s.kept) << s.name;
        if (m_onScreen)
            walkthrough::SaveScreen(m_folder, L"grid typed");

        grid.Click(IDOK);
        grid.WaitGone();
        const Window screen = m_program.WaitWindow(L"Test Graph (Manual Method)");
        screen.Child(IDC_TG_NEXT).WaitEnabled();
        const std::wstring path = m_folder + L"\\comma.bld";
        m_technician.SaveTest(path);
        const std::wstring text = walkthrough::ReadTestFile(path);
        const std::vector<walkthrough::SavedPoint> points = walkthrough::SavedPoints(text, L"D_");
        ASSERT_EQ(points.size(), static_cast<size_t>(kCommaRows + kPlainRows.size() + 2)) << drive::Utf8(text);
        for (int row = 0; row < kCommaRows; ++row) {
            SCOPED_TRACE("row " + std::to_string(row + 1));
            EXPECT_EQ(points[row + 1].p, -15.0);
            EXPECT_EQ(points[row + 1].pfan, kCommaFanPressures[row]);
            EXPECT_EQ(points[row + 1].ring, kCommaRings[row]);
        }
    }
};

class ManualCommaOnScreen : public ManualComma {};

}  // namespace

TEST_F(ManualComma, TypedCommasShowOnlyTheirWarningAndEveryNumberKeepsItsSignAndOrder)
{
    StartProgram(nullptr);
    TypeSavedAndJudged();
}

TEST_F(ManualCommaOnScreen, TypedCommasShowOnlyTheirWarningAndEveryNumberKeepsItsSignAndOrder)
{
    m_onScreen = true;
    Start();
    TypeSavedAndJudged();
}
