// Windows as a technician sees them: what a window shows is there and in its
// place, read from outside through the windows' rectangles and contents.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/Technician.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::DeviceTest;
using walkthrough::SimulatedGauge;

namespace {

std::wstring Describe(const RECT& rc)
{
    return std::to_wstring(rc.right - rc.left) + L"x" + std::to_wstring(rc.bottom - rc.top) + L"+" +
           std::to_wstring(rc.left) + L"+" + std::to_wstring(rc.top);
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

// Data Box Info on the test screen shows a tab for the gauge in use, with
// its page in the dialog (it opened empty: no tab and no page).
TEST_F(DeviceTest, DataBoxInfoShowsThePageOfTheGaugeInUse)
{
    StartProgram(std::make_unique<SimulatedGauge>(std::vector<std::string>{
        walkthrough::PlantLine(walkthrough::kBuildingC, walkthrough::kBuildingN, walkthrough::kNoisePa, "D")}));
    m_technician.NewTest(Cgsb());
    m_technician.ConnectGauge(false, m_gauge->ProgramPort());
    const Window screen = m_technician.OpenTestScreen();
    m_technician.WaitLive(screen);

    screen.Click(IDC_TG_DATA_BOX_INFO);
    const Window dialog = m_program.WaitWindow(Match::Title(L"Data Box Info"));
    const Window tabs = dialog.Child(IDC_DEVICE_DATA_TABS);
    DWORD_PTR nTabs = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(tabs.Handle(), TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &nTabs));
    EXPECT_EQ(nTabs, 1u) << "one tab for the one gauge";

    // The gauge's page: a child dialog shown over the tab's display area,
    // inside the dialog's client area.
    const RECT client = dialog.ClientRect();
    std::vector<Window> pages;
    for (const Window& child : dialog.Children(Match::Class(L"#32770")))
        if (child.Parent() == dialog)
            pages.push_back(child);
    ASSERT_EQ(pages.size(), 1u) << drive::Utf8(dialog.Listing());
    const RECT page = pages.front().Rect();
    EXPECT_GT(page.right - page.left, 100) << drive::Utf8(Describe(page));
    EXPECT_GT(page.bottom - page.top, 100) << drive::Utf8(Describe(page));
    EXPECT_TRUE(Inside(page, client)) << drive::Utf8(Describe(page) + L" in " + Describe(client));

    dialog.Click(IDOK);
    dialog.WaitGone();
}

// The EN 13829 and ISO 9972 data pages: Help, Previous and Next stand on
// one row, and each "to ..." line stands over its button.
class DataPageTest : public walkthrough::ProgramTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(DataPageTest, LinesUpItsButtonsAndTheirLabels)
{
    m_program.Menu({L"File", L"New Test"});
    const Window selection = m_program.WaitWindow(L"Test Standard Selection");
    selection.Child(IDC_STANDARD_LIST).Select(GetParam());
    selection.Click(IDOK);
    selection.WaitGone();
    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    equipment.Click(IDOK);
    equipment.WaitGone();
    m_program.WaitWindow(L"Building Test Info");

    // The item names the page of the chosen standard.
    m_main.PostCommand(m_program.MenuId({L"Goto", L"EN 13829 Data Entry"}));
    const Window page = m_program.WaitWindow(L"Data Entry");
    const RECT client = page.ClientRect();
    const RECT help = page.Child(IDC_STD_HELP).Rect();
    const RECT previous = page.Child(IDC_STD_PREVIOUS).Rect();
    const RECT next = page.Child(IDC_STD_NEXT).Rect();
    for (const RECT& button : {help, previous}) {
        EXPECT_EQ(button.top, next.top) << drive::Utf8(Describe(button) + L" beside " + Describe(next));
        EXPECT_EQ(button.bottom, next.bottom) << drive::Utf8(Describe(button) + L" beside " + Describe(next));
    }
    // Previous's line starts where its button starts, Next's ends where its
    // button ends (the page's right edge leaves no room to centre it).
    const struct {
        int label;
        RECT button;
        LONG alignment;
    } lines[] = {{IDC_STD_PREVIOUS_LABEL, previous, SS_LEFT}, {IDC_STD_NEXT_LABEL, next, SS_RIGHT}};
    for (const auto& line : lines) {
        const Window label = page.Child(line.label);
        const RECT rc = label.Rect();
        SCOPED_TRACE(drive::Utf8(label.Describe() + L" " + Describe(rc) + L" over " + Describe(line.button)));
        EXPECT_TRUE(Inside(rc, client)) << drive::Utf8(Describe(client));
        EXPECT_LE(rc.bottom, line.button.top) << "above its button";
        EXPECT_EQ(::GetWindowLongW(label.Handle(), GWL_STYLE) & SS_TYPEMASK, line.alignment);
        if (line.alignment == SS_LEFT)
            EXPECT_NEAR(rc.left, line.button.left, 2);
        else
            EXPECT_NEAR(rc.right, line.button.right, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Standards, DataPageTest, ::testing::Values(L"EN 13829", L"ISO 9972-15"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             return std::string(info.param[0] == L'E' ? "EN13829" : "ISO9972");
                         });
