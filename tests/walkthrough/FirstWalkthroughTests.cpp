// The first walkthroughs: the program as a technician meets it after a
// fresh install, a new test from the menu to the saved file, and the device
// connection dialog finding the simulated gauge.
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/Walkthrough.h"

using drive::Match;
using drive::Window;
using walkthrough::ProgramTest;

namespace {

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

}  // namespace

TEST_F(ProgramTest, AFreshStartShowsTheMainWindowWithNoTestOpen)
{
    EXPECT_TRUE(Contains(m_main.Text(), L"Test File Not Open")) << drive::Utf8(m_main.Text());
    EXPECT_EQ(m_program.MainWindow(), m_main);
    EXPECT_TRUE(m_main.IsEnabled());
    // Nothing else is open: the welcome panel has gone.
    EXPECT_EQ(m_program.Windows().size(), 1u) << drive::Utf8(m_program.Listing(false));
    // The first start made the user's data folder.
    EXPECT_TRUE(walkthrough::FileExists(walkthrough::DataFolder())) << drive::Utf8(walkthrough::DataFolder());
}

TEST_F(ProgramTest, HelpAboutShowsTheWelcomePanelUntilItsOkIsClicked)
{
    m_program.Menu({L"Help", L"About QARSEAL Vudadar..."});
    const Window panel = m_program.WaitDialog();
    EXPECT_FALSE(m_main.IsEnabled());
    EXPECT_TRUE(m_program.IsAbove(panel, m_main));
    // Unlike at start-up it stays until OK is clicked.
    panel.Child(IDOK).WaitVisible();
    panel.Click(IDOK);
    panel.WaitGone();
    m_main.WaitEnabled();
}

TEST_F(ProgramTest, ANewTestTypedIntoTheBuildingPageIsSavedThroughTheFileDialog)
{
    m_program.Menu({L"File", L"New Test"});

    const Window standard = m_program.WaitWindow(L"Test Standard Selection");
    const Window standards = standard.Child(IDC_STANDARD_LIST);
    EXPECT_EQ(standards.Items(), (std::vector<std::wstring>{L"CGSB", L"EN 13829", L"E779-10", L"ISO 9972-15"}));
    standards.Select(L"EN 13829");
    EXPECT_EQ(standards.SelectedText(), L"EN 13829");
    // Its Cancel is hidden: the standard must be confirmed.
    EXPECT_THROW(standard.Click(IDCANCEL), drive::Failure);
    standard.Click(L"OK");
    standard.WaitGone();

    const Window equipment = m_program.WaitWindow(L"Equipment Information");
    equipment.Child(IDC_EQUIP_FAN_SERIAL).Type(L"FS-1234");
    equipment.Click(IDOK);
    equipment.WaitGone();

    const Window building = m_program.WaitWindow(L"Building Test Info");
    EXPECT_TRUE(Contains(m_main.Text(), L"Untitled")) << drive::Utf8(m_main.Text());
    // The page stays above the main window.
    EXPECT_TRUE(m_program.IsAbove(building, m_main));
    building.Child(IDC_BLDG_NAME).Type(L"Maple House");
    EXPECT_EQ(building.Child(IDC_BLDG_NAME).Text(), L"Maple House");

    // A comma in a number field is taken out and the program says why, in
    // its own message box, answered by the text of its button.
    const Window volume = building.Child(IDC_BLDG_VOLUME);
    volume.TypeUnchecked(L"12,");
    const drive::Message warning = m_program.WaitMessage(L"comma in a numeric field");
    EXPECT_TRUE(Contains(warning.text, L"Commas are not allowed.")) << drive::Utf8(warning.Describe());
    EXPECT_EQ(warning.buttons, std::vector<std::wstring>{L"OK"});
    warning.Answer(L"OK");
    EXPECT_EQ(volume.Text(), L"12");
    volume.Type(L"12.5");

    const std::wstring folder = walkthrough::FreshFolder(L"new-test");
    const std::wstring path = folder + L"\\Maple House.bld";
    m_program.Menu({L"File", L"Save Current Test File..."});
    m_program.ChooseFile(path);
    m_main.WaitTextContains(L"Maple House");

    ASSERT_TRUE(walkthrough::FileExists(path));
    const std::wstring saved = walkthrough::ReadTestFile(path);
    ASSERT_FALSE(saved.empty()) << "not a UTF-16 file with a byte-order mark";
    for (const wchar_t* line : {L"\nBuilding: Maple House\n", L"\nVolume: 12.5\n", L"\nFan_Serial_Number: FS-1234\n",
                                L"\nTest_Standard_QSE: EN 13829\n"})
        EXPECT_TRUE(Contains(saved, line)) << "no line " << drive::Utf8(line);

    // Saving again over the same file asks first; the answer is the
    // driver's "Yes".
    m_program.Menu({L"File", L"Save Current Test File..."});
    m_program.ChooseFile(path);
    m_main.WaitEnabled();
    EXPECT_TRUE(walkthrough::FileExists(path));
}
