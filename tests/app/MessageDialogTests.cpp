// The program's message boxes, run for real under Wine: every kind with its
// buttons and result codes answered by the click a user makes, the keys,
// the icons, the Help button, the "Turn off this warning" check box, the
// automatic close, the modeless wait window, the sizable box, the owner
// window, and the test answerer's replies per string id.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "app/MessageDialog.h"
#include "app/Simbrel1View.h"
#include "app/SizableMessageDialog.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A help topic under which the box shows no Help button, as the Help test's first run checks;
// every run that does not exercise help passes it.
constexpr int kNoHelp = 255;
// String id of the message whose box carries the "Turn off this warning" check box; the check-box
// cases show that id 4040 gets none, and that it also stays hidden while the view's
// m_bShowPressureWarning is 0.
constexpr int kPressureWarning = 4041;
const wchar_t* const kPressureWarningText = L"WARNING! Not Detecting building pressure on A/P1.";
// The caption that the message box, the sizable box and the modeless wait window all carry.
const wchar_t* const kCaption = L"QARSEAL Vudadar 5.1 Message";

bool IsShown(HWND hDialog, int nID)
{
    // For an id with no control, GetDlgItem gives null and IsWindowVisible(NULL) is FALSE, so an
    // absent control counts as hidden.
    return ::IsWindowVisible(::GetDlgItem(hDialog, nID)) != FALSE;
}

// A template rectangle's left edge in pixels.
int DialogUnitsX(HWND hDialog, int x)
{
    // A zero-width rectangle at x lets MapDialogRect convert just that edge with the dialog's own
    // font: at a horizontal base unit of 6, x = 24 becomes 24 × 6 / 4 = 36 pixels.
    CRect rc(x, 0, x, 0);
    ::MapDialogRect(hDialog, &rc);
    return rc.left;
}

UINT DefaultId(HWND hDialog)
{
    const auto dw = static_cast<DWORD>(::SendMessageW(hDialog, DM_GETDEFID, 0, 0));
    // DM_GETDEFID puts DC_HASDEFID in the high word when a default push button exists and its id
    // in the low word; anything else reads as 0, no default.
    return HIWORD(dw) == DC_HASDEFID ? LOWORD(dw) : 0;
}

void FocusItem(HWND hDialog, int nID)
{
    ::SendMessageW(hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(hDialog, nID)), TRUE);
}

// Each test gets a fresh view, an answerer that m_scope installs for the fixture's lifetime, and a
// driver that plays steps against a real box.
class MessageDialogTest : public ::testing::Test {
protected:
    // Every reply a test queued must have been consumed by a shown message, so a reply for a
    // message that never appeared fails the test.
    void TearDown() override { EXPECT_TRUE(m_answerer.AllRepliesUsed()); }

    // Shows a message through the view and lets the steps drive its box.
    int Run(int nIDText, const wchar_t* pszText, int nIcon, int nKind, int nHelpTopic,
            std::vector<CDialogDriver::Step> steps)
    {
        // The steps must be registered under the text id before ShowMessage, because that call
        // blocks in the box's modal loop until a step presses a button.
        m_answerer.RunProgramMessage(static_cast<UINT>(nIDText), m_driver.Run(std::move(steps)));
        return m_view->ShowMessage(nIDText, pszText, nIcon, nKind, nHelpTopic);
    }

    CTestView m_view{L"messageroot"};
    CTestAnswerer m_answerer;
    // Declared after m_answerer, so it is built after it and destroyed before it; the installed
    // answerer outlives the scope that refers to it.
    CScopedAnswerer m_scope{m_answerer};
    CDialogDriver m_driver;
};

// One row per kind: the expected text of button 1 (IDOK) and button 2 (IDCANCEL), the code each
// returns, and where button 1 stands.
struct KindCase {
    int nKind;
    const wchar_t* pszButton1;
    int nResult1;
    const wchar_t* pszButton2;  // nullptr: hidden
    int nResult2;
    // True: button 1 is centred in the window; false: its left edge is 24 dialog units in, at the
    // left of a two-button row.
    bool bCentred;
};

// Kind 6 has no row: it shows no buttons and is covered on its own. Kinds 2, 3, 12 and the
// out-of-range -1 show a lone OK at the left; only kinds 0 and 8 centre theirs.
const KindCase kKinds[] = {
    {0, L"OK", IDOK, nullptr, 0, true},
    {1, L"OK", IDOK, L"Cancel", IDCANCEL, false},
    {2, L"OK", IDOK, nullptr, 0, false},
    {3, L"OK", IDOK, nullptr, 0, false},
    {4, L"Yes", IDYES, L"No", IDNO, false},
    {5, L"Retry", IDRETRY, L"Cancel", IDCANCEL, false},
    {7, L"Proceed with Test", IDYES, L"Cancel Test", IDNO, false},
    {8, L"End Test", IDOK, nullptr, 0, true},
    {9, L"Reenter", IDRETRY, L"Proceed", IDCANCEL, false},
    {10, L"Select Primary Device", IDYES, L"Set to AUTO SELECT", IDNO, false},
    {11, L"Select Connected Devices", IDYES, L"Set to OFF LINE", IDNO, false},
    {12, L"OK", IDOK, nullptr, 0, false},
    {-1, L"OK", IDOK, nullptr, 0, false},
};

// The buttons of the kind, where they stand, and the result of each.
void ExpectKindButtons(HWND h, const KindCase& c)
{
    EXPECT_EQ(WindowText(h), kCaption);
    // ASSERT returns from this helper only, so the text and position of a missing button 1 are not
    // checked.
    ASSERT_TRUE(IsShown(h, IDOK));
    EXPECT_EQ(ItemText(h, IDOK), c.pszButton1);
    EXPECT_EQ(IsShown(h, IDCANCEL), c.pszButton2 != nullptr);
    if (c.pszButton2 != nullptr) {
        EXPECT_EQ(ItemText(h, IDCANCEL), c.pszButton2);
    }
    const CRect rc1 = ItemRect(h, IDOK);
    CRect rcWindow;
    ::GetWindowRect(h, &rcWindow);
    // Centred case, worked: a window 400 wide with a button 80 wide expects left = 200 − 40 = 160.
    const int nExpectedLeft = c.bCentred ? rcWindow.Width() / 2 - rc1.Width() / 2 : DialogUnitsX(h, 24);
    EXPECT_EQ(rc1.left, nExpectedLeft);
}

}  // namespace

TEST_F(MessageDialogTest, EachKindShowsItsButtonsAndReturnsTheCodeOfTheOneClicked)
{
    // Each kind opens once to check the layout and click button 1, and again to click button 2
    // when the kind has one.
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE("kind " + std::to_string(c.nKind));
        // The layout check runs as a separate step before the click, so a failed ASSERT in it
        // still leaves the click to close the box.
        int nResult = Run(0, L"Kind test", IDI_MESSAGE_NOTE, c.nKind, kNoHelp,
                          {[&](HWND h) { ExpectKindButtons(h, c); }, [](HWND h) { ClickItem(h, IDOK); }});
        EXPECT_EQ(nResult, c.nResult1);
        if (c.pszButton2 != nullptr) {
            nResult = Run(0, L"Kind test", IDI_MESSAGE_NOTE, c.nKind, kNoHelp,
                          {[](HWND h) { ClickItem(h, IDCANCEL); }});
            EXPECT_EQ(nResult, c.nResult2);
        }
        // The answerer records each message shown; the last one must carry this kind, proving the
        // box went through the answerer.
        ASSERT_FALSE(m_answerer.programMessages.empty());
        EXPECT_EQ(m_answerer.programMessages.back().nKind, c.nKind);
    }
}

// A close (the window manager's close box, Alt+F4, WM_CLOSE) answers only as
// the box's Cancel or "Cancel Test" button does; a box without one (OK
// alone, Yes/No, Proceed, a choice of two ways on) stays open.
TEST_F(MessageDialogTest, ACloseAnswersOnlyAsCancelDoesAndOtherwiseLeavesTheBoxOpen)
{
    // Per kind 0 to 11: 0 leaves the box open on a close; kinds 1 and 5 answer IDCANCEL, kind 7
    // answers IDNO, the code of its "Cancel Test" button. The view's own table must agree before
    // any box is run.
    const int kCloseResult[12] = {0, IDCANCEL, 0, 0, 0, IDCANCEL, 0, IDNO, 0, 0, 0, 0};
    for (int nKind = 0; nKind < 12; ++nKind)
        EXPECT_EQ(kCloseResult[nKind], GetMessageCloseResult(nKind)) << "kind " << nKind;
    for (const CloseGesture& close : kCloseGestures) {
        // Kinds 0 (OK alone), 4 (Yes/No), 7, 9 and 1 cover both codes a close gives and the boxes
        // it leaves open.
        for (int nKind : {0, 4, 7, 9, 1}) {
            SCOPED_TRACE(testing::Message() << close.how << ", kind " << nKind);
            bool bOpenAfterClose = false;
            // Steps: send the close, two empty steps that only stand between the close and the
            // check, then note whether the box is still up and click OK to end its modal loop if
            // so.
            const int nResult = Run(0, L"Close test", IDI_MESSAGE_NOTE, nKind, kNoHelp,
                                    {[&](HWND h) {
                                         close.Send(h);
                                     },
                                     [](HWND) {}, [](HWND) {},
                                     [&](HWND h) {
                                         bOpenAfterClose = ::IsWindowVisible(h) != FALSE;
                                         if (bOpenAfterClose)
                                             ClickItem(h, IDOK);
                                     }});
            const int nExpected = kCloseResult[nKind];
            EXPECT_EQ(nExpected == 0, bOpenAfterClose);
            // A box left open ends on its button 1, so the result is that kind's first code, e.g.
            // IDYES for kind 4.
            EXPECT_EQ(nExpected != 0 ? nExpected : GetMessageKindLayout(nKind).nResult1, nResult);
        }
    }
    // The sizable box: the same rule (its kinds 10 and 11 are OK alone).
    for (int nKind : {0, 1, 10}) {
        SCOPED_TRACE(testing::Message() << "sizable, kind " << nKind);
        bool bOpenAfterClose = false;
        // The sizable box runs under the text id 17037 here; the steps are registered under the
        // same id that ShowSizableMessage gets.
        m_answerer.RunProgramMessage(17037, m_driver.Run({[](HWND h) { ::PostMessageW(h, WM_CLOSE, 0, 0); },
                                                          [](HWND) {}, [](HWND) {},
                                                          [&](HWND h) {
                                                              bOpenAfterClose = ::IsWindowVisible(h) != FALSE;
                                                              if (bOpenAfterClose)
                                                                  ClickItem(h, IDOK);
                                                          }}));
        const int nResult =
            m_view->ShowSizableMessage(17037, L"Close test", 40, 60, 300, 200, IDI_MESSAGE_NOTE, nKind, kNoHelp);
        // Only kind 1 closes; in the sizable box kind 10 shows OK alone, so clicking OK gives
        // IDOK, not the message box's IDYES.
        EXPECT_EQ(nKind != 1, bOpenAfterClose);
        EXPECT_EQ(nKind == 1 ? IDCANCEL : IDOK, nResult);
    }
}

TEST_F(MessageDialogTest, KindSixHasNoButtonsIgnoresEscAndClosesItselfWithOk)
{
    // Read inside the step, since the dialog object only exists while the box is up.
    int nAutoCloseMs = 0;
    const int nResult = Run(0, L"Zeroing the gauge", IDI_MESSAGE_NOTE, 6, kNoHelp,
                            {[&](HWND h) {
                                 EXPECT_FALSE(IsShown(h, IDOK));
                                 EXPECT_FALSE(IsShown(h, IDCANCEL));
                                 // FromHandlePermanent gives the C++ object attached to the box;
                                 // dynamic_cast yields null if it is not a CMessageDialog.
                                 auto* pDialog = dynamic_cast<CMessageDialog*>(CWnd::FromHandlePermanent(h));
                                 ASSERT_NE(pDialog, nullptr);
                                 nAutoCloseMs = pDialog->m_nAutoCloseMs;
                                 // Neither key may close a buttonless box; the next step asserts
                                 // it is still visible.
                                 PressKey(VK_ESCAPE);
                                 PressKey(VK_RETURN);
                             },
                             [](HWND h) {
                                 ASSERT_TRUE(::IsWindowVisible(h));
                                 // The close timer runs; stand in for its tick.
                                 EXPECT_TRUE(::KillTimer(h, 1));
                                 ::PostMessageW(h, WM_TIMER, 1, 0);
                             }});
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(nAutoCloseMs, 4000);
}

TEST_F(MessageDialogTest, YesNoLettersAnswerWhateverTheShiftStateOtherKeysDoNothing)
{
    struct KeyCase {
        int nKind;
        std::vector<UINT> ignoredKeys;
        UINT nAnswerKey;  // 0: clicks button 2 instead
        int nExpected;
    };
    // Kind 4 alone answers letters: X, E, O and Esc do nothing there. Kinds 1 and 7 ignore Y and
    // N, though kind 7 returns IDYES and IDNO, so they close only by a click on button 2.
    const KeyCase cases[] = {
        {4, {'X', VK_ESCAPE, 'O'}, 'Y', IDYES},
        {4, {'E', VK_ESCAPE}, 'N', IDNO},
        {1, {'Y', 'N', VK_ESCAPE}, 0, IDCANCEL},
        {7, {'Y', 'N'}, 0, IDNO},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.nKind) + " key " + std::to_string(c.nAnswerKey));
        const int nResult = Run(0, L"Delete this point?", IDI_MESSAGE_NOTE, c.nKind, kNoHelp,
                                {[&](HWND) {
                                     for (UINT nKey : c.ignoredKeys)
                                         PressKey(nKey);
                                 },
                                 [&](HWND h) {
                                     ASSERT_TRUE(::IsWindowVisible(h)) << "closed by a key that must do nothing";
                                     if (c.nAnswerKey != 0) {
                                         // Shift held: the key-down carries the same virtual key.
                                         PressKey(c.nAnswerKey);
                                     } else {
                                         ClickItem(h, IDCANCEL);
                                     }
                                 }});
        EXPECT_EQ(nResult, c.nExpected);
    }
}

TEST_F(MessageDialogTest, EnterPressesTheFocusedButtonAndNothingWhileAnotherControlHasTheFocus)
{
    // With the flag on, the pressure warning shows its check box, a third control that can take
    // the focus.
    m_view->m_bShowPressureWarning = 1;
    std::vector<UINT> defaults;
    // The default id is recorded at each step: IDOK at the opening, IDCANCEL once Cancel has the
    // focus, and IDC_MESSAGE_NO_ACTION while the check box has it, so Enter there leaves the box
    // open.
    m_answerer.RunProgramMessage(
        kPressureWarning,
        m_driver.Run({[&](HWND h) {
                          // The dialog manager focused button 1 at the opening.
                          defaults.push_back(DefaultId(h));
                          FocusItem(h, IDCANCEL);
                      },
                      [&](HWND h) {
                          defaults.push_back(DefaultId(h));
                          FocusItem(h, IDC_MESSAGE_TURN_OFF_WARNING);
                      },
                      [&](HWND h) {
                          defaults.push_back(DefaultId(h));
                          // BS_TYPEMASK isolates the button type; Cancel is owner-drawn, yet the
                          // default id followed the focus to it in the step before.
                          EXPECT_EQ(::GetWindowLongW(::GetDlgItem(h, IDCANCEL), GWL_STYLE) & BS_TYPEMASK,
                                    BS_OWNERDRAW);
                          PressKey(VK_RETURN);
                      },
                      [&](HWND h) {
                          ASSERT_TRUE(::IsWindowVisible(h)) << "Enter with the check box focused closed the box";
                          FocusItem(h, IDCANCEL);
                      },
                      [](HWND) { PressKey(VK_RETURN); }}));
    // Kind 1 (OK/Cancel): the final Enter on the focused Cancel gives IDCANCEL.
    const int nResult = m_view->ShowMessage(kPressureWarning, kPressureWarningText, IDI_MESSAGE_NOTE, 1, kNoHelp);
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(defaults, (std::vector<UINT>{IDOK, IDCANCEL, IDC_MESSAGE_NO_ACTION}));
}

// A message with OK or Yes opens with that button focused and default, as a
// system message box does: Enter answers it, whatever the Help button (the
// run's cover and baseline messages have one), and never opens the help.
TEST_F(MessageDialogTest, EnterAnswersOkOrYesFromTheOpeningEvenWithHelp)
{
    // Any topic other than kNoHelp shows the Help button.
    constexpr int kCoverHelpTopic = 123;
    // The kinds whose button 1 reads OK or Yes; both are the IDOK control, and kind 4 returns
    // IDYES through it.
    for (const int nKind : {0, 1, 2, 3, 4, 12}) {
        for (const int nHelpTopic : {kCoverHelpTopic, kNoHelp}) {
            SCOPED_TRACE("kind " + std::to_string(nKind) + ", help " + std::to_string(nHelpTopic));
            const int nResult = Run(0, L"Cover fan inlet", IDI_MESSAGE_NOTE, nKind, nHelpTopic,
                                    {[](HWND h) {
                                         EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, IDOK));
                                         EXPECT_EQ(DefaultId(h), static_cast<UINT>(IDOK));
                                         PressKey(VK_RETURN);
                                     }});
            EXPECT_EQ(nResult, nKind == 4 ? IDYES : IDOK);
        }
    }
}

TEST_F(MessageDialogTest, DrawsTheSystemExclamationOrTheProgramsNoteIcon)
{
    struct IconCase {
        int nIcon;
        HICON hIcon;
    };
    // The exclamation icon is the system's; the note icon is the program's resource.
    // LR_DEFAULTSIZE with 0, 0 loads it at the system icon size that DrawIcon uses, and LR_SHARED
    // means it is never destroyed here.
    const IconCase cases[] = {
        {IDI_MESSAGE_EXCLAMATION, ::LoadIconW(nullptr, IDI_EXCLAMATION)},
        {IDI_MESSAGE_NOTE, static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                           MAKEINTRESOURCEW(IDI_MESSAGE_NOTE), IMAGE_ICON, 0, 0,
                                                           LR_DEFAULTSIZE | LR_SHARED))},
    };
    ASSERT_NE(cases[1].hIcon, nullptr) << "no note icon resource";
    const int cx = ::GetSystemMetrics(SM_CXICON);
    const int cy = ::GetSystemMetrics(SM_CYICON);
    // Starts at -1 so a run whose step never executed fails the final comparison with 0.
    int nDifferentPixels[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        Run(0, L"Icon test", cases[i].nIcon, 0, kNoHelp,
            {[&](HWND h) {
                 CRect rcClient;
                 ::GetClientRect(h, &rcClient);
                 // Filled with magenta before the window's pixels are copied in.
                 CCanvas shown(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
                 shown.CopyFromWindow(h, true);
                 // The icon as drawn on the box's own background at (18, 15).
                 CCanvas expected(cx, cy, shown.Pixel(2, 2));
                 ::DrawIcon(expected.DC().GetSafeHdc(), 0, 0, cases[i].hIcon);
                 // nDiffer counts pixels where the box at the icon's place (18, 15) differs from
                 // the reference drawn on the box's background colour.
                 int nDiffer = 0;
                 int nIconPixels = 0;
                 for (int y = 0; y < cy; ++y) {
                     for (int x = 0; x < cx; ++x) {
                         nDiffer += shown.Pixel(18 + x, 15 + y) != expected.Pixel(x, y) ? 1 : 0;
                         // Counts reference pixels that are not background, so a check against
                         // plain background cannot pass; at 32 × 32 more than 256 must be ink.
                         nIconPixels += expected.Pixel(x, y) != shown.Pixel(2, 2) ? 1 : 0;
                     }
                 }
                 EXPECT_GT(nIconPixels, cx * cy / 4);
                 nDifferentPixels[i] = nDiffer;
                 ClickItem(h, IDOK);
             }});
    }
    EXPECT_EQ(nDifferentPixels[0], 0);
    EXPECT_EQ(nDifferentPixels[1], 0);
}

TEST_F(MessageDialogTest, HelpButtonShowsForATopicStaysOpenWhenPressedAndHidesWhileAPdfIsWritten)
{
    // No topic: no Help button.
    Run(0, L"Help test", IDI_MESSAGE_EXCLAMATION, 1, kNoHelp,
        {[](HWND h) {
            // With kNoHelp there is no Help button.
            EXPECT_FALSE(IsShown(h, IDC_MESSAGE_HELP));
            ClickItem(h, IDOK);
        }});

    // A topic: the Help button at the top right; pressing it opens the help
    // panel over the box, which stays open.
    m_answerer.ReplyToDialog(IDD_HELP_PANEL, IDOK);
    // Kind 4 with topic 105: Help opens the help panel, which the queued reply closes with IDOK;
    // the box stays up and the second step's Cancel answers No.
    const int nResult = Run(0, L"Help test", IDI_MESSAGE_EXCLAMATION, 4, 105,
                            {[](HWND h) {
                                 ASSERT_TRUE(IsShown(h, IDC_MESSAGE_HELP));
                                 EXPECT_EQ(ItemText(h, IDC_MESSAGE_HELP), L"Help");
                                 CRect rcClient;
                                 ::GetClientRect(h, &rcClient);
                                 const CRect rcHelp = ItemRect(h, IDC_MESSAGE_HELP);
                                 // Help stands in the right half of the client area and above
                                 // button 1.
                                 EXPECT_GT(rcHelp.left, rcClient.Width() / 2);
                                 EXPECT_LT(rcHelp.bottom, ItemRect(h, IDOK).top);
                                 ClickItem(h, IDC_MESSAGE_HELP);
                             },
                             [](HWND h) {
                                 EXPECT_TRUE(::IsWindowVisible(h));
                                 ClickItem(h, IDCANCEL);
                             }});
    EXPECT_EQ(nResult, IDNO);
    EXPECT_EQ(m_answerer.programMessages.back().nHelpTopic, 105);
    // The help panel is the only dialog the answerer saw.
    ASSERT_EQ(m_answerer.dialogs.size(), 1u);
    EXPECT_EQ(m_answerer.dialogs[0].nIDTemplate, static_cast<UINT>(IDD_HELP_PANEL));

    // While a PDF file is written neither Help nor button 1 shows.
    m_view->m_bPdfRunning = 1;
    // While m_bPdfRunning is set both Help and button 1 are hidden, leaving only button 2.
    Run(0, L"Help test", IDI_MESSAGE_EXCLAMATION, 1, 105,
        {[](HWND h) {
            EXPECT_FALSE(IsShown(h, IDC_MESSAGE_HELP));
            EXPECT_FALSE(IsShown(h, IDOK));
            EXPECT_TRUE(IsShown(h, IDCANCEL));
            ClickItem(h, IDCANCEL);
        }});
    m_view->m_bPdfRunning = 0;
}

TEST_F(MessageDialogTest, TickingTurnOffWarningOnThePressureWarningClearsTheViewsFlag)
{
    // A case sets the flag, ticks the check box nTicks times, presses a button, and gives the flag
    // expected afterwards.
    struct CheckCase {
        const char* name;
        int nIDText;
        int bFlagBefore;
        int nTicks;
        int nButton;
        bool bCheckBoxShown;
        int bFlagAfter;
        int nResult;
    };
    // Two ticks return the box to unticked, so the flag stays on. The check box's text is read
    // even where it is hidden: the control exists on every box.
    const CheckCase cases[] = {
        {"ticked, End Test", kPressureWarning, 1, 1, IDOK, true, 0, IDOK},
        {"not ticked", kPressureWarning, 1, 0, IDOK, true, 1, IDOK},
        {"ticked and unticked", kPressureWarning, 1, 2, IDOK, true, 1, IDOK},
        {"flag already off", kPressureWarning, 0, 0, IDOK, false, 0, IDOK},
        {"another message", 4040, 1, 0, IDOK, false, 1, IDOK},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->m_bShowPressureWarning = c.bFlagBefore;
        // The lambdas capture the case by reference; that holds because Run returns before the
        // loop moves on.
        std::vector<CDialogDriver::Step> steps;
        steps.push_back([&](HWND h) {
            EXPECT_EQ(IsShown(h, IDC_MESSAGE_TURN_OFF_WARNING), c.bCheckBoxShown);
            EXPECT_EQ(ItemText(h, IDC_MESSAGE_TURN_OFF_WARNING), L"Turn off this warning");
        });
        for (int i = 0; i < c.nTicks; ++i)
            steps.push_back([](HWND h) { ClickItem(h, IDC_MESSAGE_TURN_OFF_WARNING); });
        steps.push_back([&](HWND h) { ClickItem(h, c.nButton); });
        // Kind 8 shows "End Test" alone as IDOK, with help topic 131.
        const int nResult = Run(c.nIDText, kPressureWarningText, IDI_MESSAGE_NOTE, 8, 131, std::move(steps));
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(m_view->m_bShowPressureWarning, c.bFlagAfter);
    }
}

TEST_F(MessageDialogTest, ABoxWithoutParentIsOwnedByTheMainWindowWhichIsDisabledWhileItIsOpen)
{
    // The box without a parent takes the app's main window as owner; a local app and window supply
    // one.
    CWinApp app(L"Message Tests");
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.CreateEx(0, AfxRegisterWndClass(0), L"Main window", WS_OVERLAPPEDWINDOW,
                                 CRect(0, 0, 400, 300), nullptr, 0));
    app.m_pMainWnd = &mainWnd;
    // Read inside the step, since the main window is disabled only while the box is up.
    HWND hOwner = nullptr;
    BOOL bMainEnabled = TRUE;
    Run(0, L"Owner test", IDI_MESSAGE_EXCLAMATION, 0, kNoHelp,
        {[&](HWND h) {
            hOwner = ::GetWindow(h, GW_OWNER);
            bMainEnabled = mainWnd.IsWindowEnabled();
            ClickItem(h, IDOK);
        }});
    EXPECT_EQ(hOwner, mainWnd.m_hWnd);
    EXPECT_FALSE(bMainEnabled);
    EXPECT_TRUE(mainWnd.IsWindowEnabled());
    // Cleared before the window and app go out of scope, so the app never points at a destroyed
    // window.
    app.m_pMainWnd = nullptr;
}

TEST_F(MessageDialogTest, ModelessWaitWindowShowsItsTextAndTakesANewTextAtOnce)
{
    // Set so the wait window hides OK and Help, as the Help test shows for a running PDF.
    m_view->m_bPdfRunning = 1;
    CMessageDialog wait;
    wait.m_pView = m_view.Get();
    wait.m_strText = L"Printing Test Report to PDF File";
    wait.m_nHelpTopic = 12;
    // Create makes the box modeless: it is visible at once and IsModal is false.
    ASSERT_TRUE(wait.Create());
    EXPECT_TRUE(wait.IsWindowVisible());
    EXPECT_FALSE(wait.IsModal());
    EXPECT_EQ(WindowText(wait.m_hWnd), kCaption);
    EXPECT_FALSE(IsShown(wait.m_hWnd, IDOK));
    EXPECT_FALSE(IsShown(wait.m_hWnd, IDC_MESSAGE_HELP));
    // Lets the window paint before its pixels are captured.
    PumpPending();

    CRect rcClient;
    wait.GetClientRect(&rcClient);
    // The same layout rule the box paints by, at a base height of 16, gives the rectangle the text
    // should occupy.
    const CRect rcText = GetMessageTextLayout(rcClient.Width(), rcClient.Height(), 16).rcText;
    CCanvas before(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    before.CopyFromWindow(wait.m_hWnd, true);
    // The background colour is sampled at (width − 2, 2); a non-empty ink box means something
    // other than background is drawn in the text area.
    const COLORREF crBack = before.Pixel(rcClient.Width() - 2, 2);
    EXPECT_FALSE(before.InkBox(crBack, rcText).IsRectEmpty());

    EXPECT_EQ(ItemText(wait.m_hWnd, IDC_MESSAGE_TEXT), L"Printing Test Report to PDF File");
    // SetMessageText updates both the member and the reader control's text.
    wait.SetMessageText(L"Done");
    EXPECT_EQ(wait.m_strText, CString(L"Done"));
    EXPECT_EQ(ItemText(wait.m_hWnd, IDC_MESSAGE_TEXT), L"Done");
    // Captured with no message pump in between, so changed pixels show that the new text was
    // painted at once.
    CCanvas after(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    after.CopyFromWindow(wait.m_hWnd, true);
    int nChanged = 0;
    for (int y = rcText.top; y < rcText.bottom; ++y)
        for (int x = rcText.left; x < rcText.right; ++x)
            nChanged += before.Pixel(x, y) != after.Pixel(x, y) ? 1 : 0;
    EXPECT_GT(nChanged, 0);
    // A modeless window is not recorded as a program message.
    EXPECT_TRUE(m_answerer.programMessages.empty());
    wait.DestroyWindow();
    m_view->m_bPdfRunning = 0;
}

TEST_F(MessageDialogTest, SizableBoxOpensAtItsPositionWithTheKindsOfTheMessageBox)
{
    struct SizableCase {
        int nKind;
        const wchar_t* pszButton1;
        bool bButton2;
        bool bCentred;
        UINT nKey;      // 0: click button 1
        int nExpected;
    };
    // Kinds 10 and 11, two buttons in the message box, show OK alone here; only kind 0 centres its
    // button.
    const SizableCase cases[] = {
        {4, L"Yes", true, false, 'N', IDNO},
        {4, L"Yes", true, false, 'Y', IDYES},
        {0, L"OK", false, true, 0, IDOK},
        {9, L"Reenter", true, false, 0, IDRETRY},
        {10, L"OK", false, false, 0, IDOK},
        {11, L"OK", false, false, 0, IDOK},
    };
    for (const SizableCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.nKind));
        m_answerer.RunProgramMessage(
            17037, m_driver.Run({[&](HWND h) {
                                     CRect rcWindow;
                                     ::GetWindowRect(h, &rcWindow);
                                     // The window opens with its top-left corner at the x and y
                                     // passed, (40, 60).
                                     EXPECT_EQ(rcWindow.TopLeft(), CPoint(40, 60));
                                     CRect rcClient;
                                     ::GetClientRect(h, &rcClient);
                                     // The client size equals the template's 200 × 93 dialog units
                                     // in pixels, not the 300 × 200 passed to ShowSizableMessage.
                                     CRect rcTemplate(0, 0, 200, 93);
                                     ::MapDialogRect(h, &rcTemplate);
                                     EXPECT_EQ(rcClient.Size(), rcTemplate.Size());
                                     EXPECT_EQ(WindowText(h), kCaption);
                                     EXPECT_EQ(ItemText(h, IDOK), c.pszButton1);
                                     EXPECT_EQ(IsShown(h, IDCANCEL), c.bButton2);
                                     const CRect rc1 = ItemRect(h, IDOK);
                                     const int nExpectedLeft = c.bCentred
                                                                   ? rcWindow.Width() / 2 - rc1.Width() / 2
                                                                   : DialogUnitsX(h, 15);
                                     EXPECT_EQ(rc1.left, nExpectedLeft);
                                     // Esc comes first for every kind and must leave the box open,
                                     // as the next step asserts.
                                     PressKey(VK_ESCAPE);
                                 },
                                 [&](HWND h) {
                                     ASSERT_TRUE(::IsWindowVisible(h));
                                     if (c.nKey != 0)
                                         PressKey(c.nKey);
                                     else
                                         ClickItem(h, IDOK);
                                 }}));
        const int nResult =
            m_view->ShowSizableMessage(17037, L"Are you sure?", 40, 60, 300, 200, IDI_MESSAGE_NOTE, c.nKind, kNoHelp);
        EXPECT_EQ(nResult, c.nExpected);
        // The answerer records the sizable box under its own template id.
        EXPECT_EQ(m_answerer.programMessages.back().nIDTemplate, static_cast<UINT>(IDD_SIZABLE_MESSAGE_DIALOG));
    }
}

// Both boxes paint their text; a program that reads the box from outside
// (a screen reader, the walkthrough driver) finds it as the window text of
// a visible control of no size, which draws nothing over the painted text.
TEST_F(MessageDialogTest, BothBoxesGiveTheirTextToAControlThatDrawsNothing)
{
    // The doubled ampersand and the line break must reach the control's text as given.
    const wchar_t* const kText = L"Fan && gauge\r\nare ready";
    auto expectReadable = [kText](HWND h) {
        const HWND hText = ::GetDlgItem(h, IDC_MESSAGE_TEXT);
        ASSERT_NE(hText, nullptr);
        EXPECT_TRUE(::IsWindowVisible(hText));
        EXPECT_EQ(ItemText(h, IDC_MESSAGE_TEXT), kText);
        // An empty rectangle is what keeps the visible control from drawing over the painted text.
        EXPECT_TRUE(ItemRect(h, IDC_MESSAGE_TEXT).IsRectEmpty());
        ClickItem(h, IDOK);
    };
    EXPECT_EQ(Run(0, kText, IDI_MESSAGE_NOTE, 0, kNoHelp, {expectReadable}), IDOK);
    m_answerer.RunProgramMessage(0, m_driver.Run({expectReadable}));
    // A width and height of 0 still open a box whose text control reads the same way.
    EXPECT_EQ(m_view->ShowSizableMessage(0, kText, 10, 10, 0, 0, IDI_MESSAGE_NOTE, 0, kNoHelp), IDOK);
}

TEST_F(MessageDialogTest, SizableBoxWithoutButtonsClosesItselfLikeTheMessageBox)
{
    // Without its own close such a box could never be closed: Esc is swallowed.
    m_answerer.RunProgramMessage(0, m_driver.Run({[](HWND h) {
                                                      // Kind 6 in the sizable box shows no buttons, and
                                                      // timer 1 must exist for it to close itself with
                                                      // IDOK.
                                                      EXPECT_FALSE(IsShown(h, IDOK));
                                                      EXPECT_FALSE(IsShown(h, IDCANCEL));
                                                      EXPECT_TRUE(::KillTimer(h, 1));
                                                      ::PostMessageW(h, WM_TIMER, 1, 0);
                                                  }}));
    EXPECT_EQ(m_view->ShowSizableMessage(0, L"Wait", 10, 10, 0, 0, IDI_MESSAGE_NOTE, 6, kNoHelp), IDOK);
}

TEST_F(MessageDialogTest, TheAnswererRepliesByStringIdAndRecordsWhatWasShown)
{
    CString strComma;
    strComma.LoadString(IDS_MSG_COMMA_IN_NUMBER);
    // The resource string is non-empty, so matching it below proves an empty text makes
    // ShowMessage use the string resource.
    ASSERT_FALSE(strComma.IsEmpty());

    m_answerer.ReplyToProgramMessage(IDS_MSG_COMMA_IN_NUMBER, IDOK);
    m_answerer.ReplyToProgramMessage(4342, IDNO, L"Test Standard");
    EXPECT_EQ(m_view->ShowMessage(IDS_MSG_COMMA_IN_NUMBER, L"", IDI_MESSAGE_EXCLAMATION, 0, kNoHelp), IDOK);
    // Each queued reply answers the message with its id; neither box is really shown.
    EXPECT_EQ(m_view->ShowMessage(4342, L"WARNING! If you change Test Standard", IDI_MESSAGE_EXCLAMATION, 4, 105),
              IDNO);

    ASSERT_EQ(m_answerer.programMessages.size(), 2u);
    const auto& first = m_answerer.programMessages[0];
    EXPECT_EQ(first.nIDTemplate, static_cast<UINT>(IDD_MESSAGE_DIALOG));
    EXPECT_EQ(first.nIDText, static_cast<UINT>(IDS_MSG_COMMA_IN_NUMBER));
    EXPECT_EQ(first.text, strComma.GetString());
    EXPECT_EQ(first.nIcon, IDI_MESSAGE_EXCLAMATION);
    EXPECT_EQ(first.nKind, 0);
    EXPECT_EQ(first.nHelpTopic, kNoHelp);
    const auto& second = m_answerer.programMessages[1];
    EXPECT_EQ(second.text, L"WARNING! If you change Test Standard");
    EXPECT_EQ(second.nKind, 4);
    EXPECT_EQ(second.nHelpTopic, 105);
    // Replies by string id open no dialog, so none is recorded.
    EXPECT_TRUE(m_answerer.dialogs.empty());
}

TEST_F(MessageDialogTest, AnUnansweredOrUnexpectedMessageFailsTheTestInsteadOfWaiting)
{
    int nResult = 0;
    // With no reply queued, the answerer fails the test naming the id and returns IDCANCEL instead
    // of blocking.
    EXPECT_NONFATAL_FAILURE(nResult = m_view->ShowMessage(IDS_MSG_COMMA_IN_NUMBER, L"", 175, 0, kNoHelp),
                            "unanswered program message 4641");
    EXPECT_EQ(nResult, IDCANCEL);

    m_answerer.ReplyToProgramMessage(4342, IDYES);
    // The reply queued for 4342 is not used by message 4040, which fails; it stays queued and
    // answers 4342 next, so replies match by id, not by order.
    EXPECT_NONFATAL_FAILURE(nResult = m_view->ShowMessage(4040, L"End?", 175, 8, kNoHelp),
                            "unanswered program message 4040");
    EXPECT_EQ(m_view->ShowMessage(4342, L"Change?", 175, 4, 105), IDYES);
}

// Pictures for a person to look at, saved when VUDADAR_SCREENS names a
// folder; the question still answers Yes, the warning closes with OK and
// stays on.
TEST_F(MessageDialogTest, ScreenshotOfAQuestionWithHelpAndOfTheWarningWithItsCheckBox)
{
    std::wstring questionPicture;
    std::wstring warningPicture;
    // The question closes through button 1, which for kind 4 returns IDYES.
    EXPECT_EQ(IDYES, Run(4342,
                        L"WARNING! If you change Test Standard\r\nall current test data will be cleared\r\n\r\n"
                        L"Do you wish to change Test Standard\r\nand clear test data? ",
                        IDI_MESSAGE_EXCLAMATION, 4, 105,
                        {[&](HWND h) { questionPicture = SaveScreenshot(h, L"message-question.png"); },
                         [](HWND h) { ClickItem(h, IDOK); }}));
    m_view->m_bShowPressureWarning = 1;
    // The check box is focused but never ticked, so OK leaves the warning on.
    EXPECT_EQ(IDOK, Run(kPressureWarning, kPressureWarningText, IDI_MESSAGE_NOTE, 8, 131,
                        {[](HWND h) { FocusItem(h, IDC_MESSAGE_TURN_OFF_WARNING); },
                         [&](HWND h) { warningPicture = SaveScreenshot(h, L"message-warning.png"); },
                         [](HWND h) { ClickItem(h, IDOK); }}));
    EXPECT_EQ(1, m_view->m_bShowPressureWarning);
    // Without a folder SaveScreenshot is not expected to write, so the files are checked only when
    // one is named.
    if (ScreensFolder().empty())
        return;
    EXPECT_TRUE(FileExists(questionPicture));
    EXPECT_TRUE(FileExists(warningPicture));
}

// The text's place and size, and what is drawn for texts that measure empty.
TEST(MessagePaintTest, TextAreaAndFontHeightFollowTheClientSize)
{
    const CMessageTextLayout box = GetMessageTextLayout(480, 320, 16);
    // At 480 × 320 the text area is inset 30 at each side, 53 from the top and 53 + 26 from the
    // bottom: (30, 53, 450, 241).
    EXPECT_EQ(box.rcText, CRect(30, 53, 450, 320 - 53 - 26));
    EXPECT_EQ(box.nFirstHeight, 16);
    EXPECT_EQ(box.nMaxHeight, 20);
    // The cap on the height depends on the base height: 20 at a base of 16, 26 at a base of 12.
    EXPECT_EQ(GetMessageTextLayout(480, 320, 12).nMaxHeight, 26);

    struct FitCase {
        const char* name;
        CSize szExtent;
        int nExpected;
    };
    // The extent is the text measured at height 16; the expectations match 16 scaled by the
    // tighter ratio, then capped at 20: 16 × 420 / 840 = 8; 16 × 188 / 188 = 16; 16 × 420 / 100 =
    // 67 capped to 20.
    const CSize szText(420, 188);
    const FitCase cases[] = {
        {"a long line: the width decides", CSize(840, 16), 8},
        {"many lines: the height decides", CSize(100, 188), 16},
        {"a short text: the cap decides", CSize(100, 16), 20},
        {"an empty text", CSize(0, 16), 0},
        {"no height", CSize(50, 0), 0},
        {"nothing", CSize(0, 0), 0},
    };
    // A zero width or height gives 0 rather than a division by zero.
    for (const FitCase& c : cases)
        EXPECT_EQ(FitMessageFontHeight(szText, c.szExtent, 16, 20), c.nExpected) << c.name;
}

TEST(MessagePaintTest, TextStandsCentredInItsAreaAndAnAmpersandPrintsAsItself)
{
    const COLORREF crBack = RGB(255, 255, 255);
    const CRect rcClient(0, 0, 480, 320);
    // The area that painted ink must stay within and centre on.
    const CRect rcArea = GetMessageTextLayout(480, 320, 16).rcText;
    struct PaintCase {
        const wchar_t* text;
        bool bInk;
    };
    const PaintCase cases[] = {
        {L"Short", true},
        {L"A much longer warning text that has to be made smaller to fit on its line", true},
        {L"&", true},
        {L"", false},
        {L"\n\n", false},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        CCanvas canvas(480, 320, crBack);
        // Icon 0 draws no icon, so all ink comes from the text.
        PaintMessage(canvas.DC(), rcClient, 0, c.text, 16);  // icon 0: none
        const CRect ink = canvas.InkBox(crBack, rcClient);
        EXPECT_EQ(!ink.IsRectEmpty(), c.bInk);
        // A missing ink box has already failed above; its position is not checked as well.
        if (!c.bInk || ink.IsRectEmpty())
            continue;
        EXPECT_GE(ink.left, rcArea.left);
        EXPECT_LE(ink.right, rcArea.right);
        // Ink is centred within 4 pixels across and 6 down.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, rcArea.CenterPoint().x, 4.0);
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, rcArea.CenterPoint().y, 6.0);
        // The text is never taller than a sixteenth of the client height, 20 pixels here.
        EXPECT_LE(ink.Height(), 320 / 16);
    }
}
