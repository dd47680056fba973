// The zonal set-up dialog: the active zones kept contiguous, the accessors'
// zone numbers, and the dialog run for real with the clicks, typing and
// keys of a user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/ZonalPressureSetupDialog.h"
#include "res/resource.h"
#include "tests/support/MessageTestSupport.h"

namespace {

// Reads the six active boxes as 1 or 0, index 0 for P3, counting on the box IDs running
// consecutively from IDC_ZONE_ACTIVE_P3, so the result compares directly with the vectors of the
// tables.
std::vector<int> CheckedBoxes(HWND h)
{
    std::vector<int> active;
    for (int i = 0; i < 6; ++i)
        active.push_back(::IsDlgButtonChecked(h, IDC_ZONE_ACTIVE_P3 + i) == BST_CHECKED ? 1 : 0);
    return active;
}

}  // namespace

// The rule alone, box by box, and a user's sequence of clicks on the real
// dialog: tick P6, clear P4, clear P3.
TEST(ZonalPressureSetupTest, ActiveZonesStayContiguous)
{
    // Index 0 of before and after is zone P3; nRow is the index of the box the user changed, and
    // bTicked is its new state, which before already holds.
    struct Case {
        std::vector<int> before;
        int nRow;
        int bTicked;
        std::vector<int> after;
    };
    // The function keeps the changed row as given and fixes only the others: a tick sets every row
    // before it, and a clear empties every row after it. So all six ticked with row 0 cleared
    // gives {1,0,0,0,0,0}, since row 0 still holds its old 1 in the array, while ticking row 5
    // from {0,0,0,0,0,1} fills all six.
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0}, 3, 1, {1, 1, 1, 1, 0, 0}},
        {{1, 0, 1, 1, 0, 0}, 1, 0, {1, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1, 1}, 0, 0, {1, 0, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 1}, 5, 1, {1, 1, 1, 1, 1, 1}},
        {{1, 0, 0, 0, 0, 0}, 0, 1, {1, 0, 0, 0, 0, 0}},
        {{1, 1, 1, 1, 1, 0}, 5, 0, {1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> active = c.before;
        CZonalPressureSetupDialog::ApplyContiguousActivation(active.data(), c.nRow, c.bTicked);
        EXPECT_EQ(active, c.after) << "row " << c.nRow << (c.bTicked ? " ticked" : " cleared");
    }

    // The steps are queued before DoModal, and each one receives the dialog's window in turn.
    // Ticking P6 must fill P3 to P5, and clearing P4 must empty P4 to P6 while P3 stays ticked.
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    CDialogDriver driver;
    struct Click {
        int nID;
        std::vector<int> expected;
    };
    const Click clicks[] = {
        {IDC_ZONE_ACTIVE_P6, {1, 1, 1, 1, 0, 0}},
        {IDC_ZONE_ACTIVE_P4, {1, 0, 0, 0, 0, 0}},
        {IDC_ZONE_ACTIVE_P3, {0, 0, 0, 0, 0, 0}},
    };
    std::vector<CDialogDriver::Step> steps;
    for (const Click& click : clicks) {
        // Each lambda captures its Click by reference; this holds because the clicks array
        // outlives RunDialog and DoModal in this same scope.
        steps.push_back([&click](HWND h) { ClickItem(h, click.nID); });
        steps.push_back([&click](HWND h) { EXPECT_EQ(CheckedBoxes(h), click.expected) << click.nID; });
    }
    steps.push_back([](HWND h) { ClickItem(h, IDOK); });
    answerer.RunDialog(IDD_ZONAL_PRESSURE_SETUP, driver.Run(std::move(steps)));
    CZonalPressureSetupDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    for (int z = 3; z <= 8; ++z)
        EXPECT_EQ(dialog.GetZoneActive(z), 0) << z;
}

// Any zone number below 4 or above 8 reads and writes zone 3, shown by writing through that number
// and reading zone 3 back.
TEST(ZonalPressureSetupTest, AccessorsAddressZoneThreeForNumbersOutsideFourToEight)
{
    CZonalPressureSetupDialog dialog;
    // Every zone gets a distinct name and side, so a stray write to zones 4 to 8 would show; z % 2
    // puts zones 3, 5 and 7 inside.
    for (int z = 3; z <= 8; ++z) {
        dialog.SetZoneActive(z, 1);
        dialog.SetZoneName(z, CString::FormatText(L"Zone %d", z));
        dialog.SetZoneReference(z, z % 2);
    }
    for (int z : {2, 9, -1, 0, 100}) {
        SCOPED_TRACE(z);
        dialog.SetZoneName(z, L"Attic");
        EXPECT_EQ(std::wstring(dialog.GetZoneName(3).GetString()), L"Attic");
        EXPECT_EQ(std::wstring(dialog.GetZoneName(z).GetString()), L"Attic");
        dialog.SetZoneActive(z, 0);
        EXPECT_EQ(dialog.GetZoneActive(3), 0);
        // Zone 3 is made active again so that the next clear through an out-of-range number has
        // something to change.
        dialog.SetZoneActive(3, 1);
    }
    // Zones 4 and 8 keep their names, so the out-of-range writes touched only zone 3.
    EXPECT_EQ(std::wstring(dialog.GetZoneName(4).GetString()), L"Zone 4");
    EXPECT_EQ(std::wstring(dialog.GetZoneName(8).GetString()), L"Zone 8");
    // Sides: 1 is inside; any other value reads as outside.
    const struct {
        int nSide;
        int nRead;
    } sides[] = {{0, 0}, {1, 1}, {7, 0}, {-1, 0}};
    for (const auto& s : sides) {
        dialog.SetZoneReference(5, s.nSide);
        EXPECT_EQ(dialog.GetZoneReference(5), s.nRead) << s.nSide;
    }
    // Zones 4 and 7 still hold 4 % 2 = 0 and 7 % 2 = 1, so the writes to zone 5 left them alone.
    EXPECT_EQ(dialog.GetZoneReference(4), 0);
    EXPECT_EQ(dialog.GetZoneReference(7), 1);
    // A name is a file value and stays on one line.
    const struct {
        const wchar_t* given;
        const wchar_t* kept;
    } names[] = {{L"Attic\r\nNorth", L"Attic North"}, {L"A\nB\rC", L"A B C"}, {L"Crawl\r\n", L"Crawl "}};
    for (const auto& n : names) {
        dialog.SetZoneName(6, n.given);
        EXPECT_EQ(std::wstring(dialog.GetZoneName(6).GetString()), n.kept);
    }
}

// Esc is swallowed, OK takes the controls without checking them (an empty
// name stays empty), a pasted line break does not reach the name, and the
// chosen side is read back; the Cancel button cancels.
TEST(ZonalPressureSetupTest, TheDialogRunsWithAUsersKeysAndTyping)
{
    CTestAnswerer answerer;
    CScopedAnswerer scope(answerer);
    CDialogDriver driver;
    CZonalPressureSetupDialog dialog;
    // Set before DoModal so that the controls open with two active zones, their names and the
    // outside side.
    dialog.SetZoneActive(3, 1);
    dialog.SetZoneActive(4, 1);
    dialog.SetZoneName(3, L"Attic");
    dialog.SetZoneName(4, L"Garage");
    dialog.SetZoneReference(3, 0);
    dialog.SetZoneReference(4, 0);
    std::wstring picture;
    answerer.RunDialog(
        IDD_ZONAL_PRESSURE_SETUP,
        driver.Run({
            [](HWND h) {
                EXPECT_EQ(WindowText(h), L"Zonal Pressure Set-Up");
                EXPECT_EQ(ItemText(h, IDC_ZONE_REFERENCE_GROUP), L"With Reference To");
                EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDC_ZONE_AUX1_DEVICE)));
                EXPECT_EQ(ItemText(h, IDC_ZONE_NAME_P3), L"Attic");
                ::SetFocus(::GetDlgItem(h, IDC_ZONE_NAME_P3));
                PressKey(VK_ESCAPE);
            },
            [&](HWND h) {
                // Emptying P3's name and replacing all of P4's text with a two-line string through
                // EM_REPLACESEL acts as a paste would.
                EXPECT_TRUE(::IsWindowVisible(h)) << "Esc closed the dialog";
                ::SetDlgItemTextW(h, IDC_ZONE_NAME_P3, L"");
                ::SendMessageW(::GetDlgItem(h, IDC_ZONE_NAME_P4), EM_SETSEL, 0, -1);
                ::SendMessageW(::GetDlgItem(h, IDC_ZONE_NAME_P4), EM_REPLACESEL, TRUE,
                               reinterpret_cast<LPARAM>(L"North\r\nGarage"));
                ClickItem(h, IDC_ZONE_INSIDE_P4);
            },
            [&](HWND h) { picture = SaveScreenshot(h, L"zonal-pressure-setup.png"); },
            [](HWND h) { ClickItem(h, IDOK); },
        }));
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::wstring(dialog.GetZoneName(3).GetString()), L"");
    const std::wstring name = dialog.GetZoneName(4).GetString();
    // Only the absence of a line break and the survival of North are required; the rest of the
    // pasted text is not pinned down.
    EXPECT_EQ(name.find_first_of(L"\r\n"), std::wstring::npos) << "a line break in the name";
    EXPECT_NE(name.find(L"North"), std::wstring::npos);
    EXPECT_EQ(dialog.GetZoneReference(4), 1);
    EXPECT_EQ(dialog.GetZoneReference(3), 0);
    EXPECT_TRUE(answerer.AllRepliesUsed());

    // The same dialog object and answerer run a second time, now with a single Cancel click.
    answerer.RunDialog(IDD_ZONAL_PRESSURE_SETUP, driver.Run({
                                                     [](HWND h) { ClickItem(h, IDCANCEL); },
                                                 }));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
