// Owner-drawn buttons: the look of each state painted into a memory DC
// (colours from the system colours of the moment), the tab-shaped buttons,
// and the owner-draw handler that moves the default button with the focus
// in a real dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DrawButton.h"
#include "tests/support/MessageTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A hidden parent with one owner-drawn button whose text Draw reads.
class CButtonWindow {
public:
    // The parent has no WS_VISIBLE, so nothing is shown on screen. The button carries the text
    // that Draw reads from the window.
    explicit CButtonWindow(const wchar_t* pszText)
    {
        m_hParent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                      nullptr);
        m_hButton = ::CreateWindowExW(0, L"BUTTON", pszText, WS_CHILD | BS_OWNERDRAW, 0, 0, 120, 40, m_hParent,
                                      nullptr, nullptr, nullptr);
    }
    // Destroying the parent also destroys the child button.
    ~CButtonWindow() { ::DestroyWindow(m_hParent); }
    // Copying is forbidden because two copies would destroy the same windows twice.
    CButtonWindow(const CButtonWindow&) = delete;
    CButtonWindow& operator=(const CButtonWindow&) = delete;
    CWnd* Button() const { return CWnd::FromHandle(m_hButton); }

private:
    HWND m_hParent = nullptr;
    HWND m_hButton = nullptr;
};

// Builds the structure the system sends for a full owner-draw paint of a button, painting into the
// canvas's DC. Every other field stays zero.
DRAWITEMSTRUCT MakeItem(CCanvas& canvas, const CRect& rcItem, UINT nState)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = nState;
    dis.hDC = canvas.DC().GetSafeHdc();
    dis.rcItem = rcItem;
    return dis;
}

// Paints one button of the given text and state on a canvas of the item's size.
void PaintButton(CCanvas& canvas, const wchar_t* pszText, UINT nState)
{
    // The window lives only for this call, which is enough because Draw reads its text and
    // finishes here.
    CButtonWindow window(pszText);
    ::SelectObject(canvas.DC().GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    // The item covers the whole canvas, so the bevel lies on the canvas edges.
    DRAWITEMSTRUCT dis = MakeItem(canvas, CRect(0, 0, canvas.Width(), canvas.Height()), nState);
    CDrawButton button;
    button.Draw(window.Button(), &dis);
}

// tmHeight of whatever font is selected into the canvas DC, which after PaintButton is the default
// GUI font.
int LineHeight(CCanvas& canvas)
{
    TEXTMETRICW tm{};
    ::GetTextMetricsW(canvas.DC().GetSafeHdc(), &tm);
    return tm.tmHeight;
}

}  // namespace

// Each state must paint a 2-pixel bevel, a face in its own colour, a focus frame 3 pixels in only
// when focused, and text in its own ink. Enabled buttons use the caption colours. Disabled ones
// use the button face and grey text.
TEST(DrawButtonTest, EnabledDisabledAndFocusedButtonsHaveTheirColours)
{
    const COLORREF crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF crShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF crCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF crCaptionText = ::GetSysColor(COLOR_CAPTIONTEXT);
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF crGrey = ::GetSysColor(COLOR_GRAYTEXT);
    // The checks below can only tell the states apart if the colours differ.
    ASSERT_NE(crHighlight, crShadow);
    ASSERT_NE(crCaption, crFace);
    ASSERT_NE(crCaption, crCaptionText);
    ASSERT_NE(crFace, crGrey);

    struct StateCase {
        const char* name;
        UINT nState;
        COLORREF crFaceExpected;
        COLORREF crInk;
        bool bFocusFrame;
    };
    const StateCase cases[] = {
        {"enabled", 0, crCaption, crCaptionText, false},
        {"focused", ODS_FOCUS, crCaption, crCaptionText, true},
        {"disabled", ODS_DISABLED, crFace, crGrey, false},
        {"disabled and focused", ODS_DISABLED | ODS_FOCUS, crFace, crGrey, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The canvas starts filled with magenta before the button is painted over it.
        CCanvas canvas(120, 40, RGB(255, 0, 255));
        PaintButton(canvas, L"OK", c.nState);
        // Bevel: light at the left and top, dark at the right and bottom, 2 pixels.
        for (int i : {0, 1}) {
            EXPECT_EQ(canvas.Pixel(i, 20), crHighlight);
            EXPECT_EQ(canvas.Pixel(60, i), crHighlight);
            EXPECT_EQ(canvas.Pixel(119 - i, 20), crShadow);
            EXPECT_EQ(canvas.Pixel(60, 39 - i), crShadow);
        }
        // The face inside the focus frame's place, and the frame itself.
        EXPECT_EQ(canvas.Pixel(8, 8), c.crFaceExpected);
        EXPECT_EQ(canvas.Pixel(111, 31), c.crFaceExpected);
        const COLORREF crFrame = c.bFocusFrame ? c.crInk : c.crFaceExpected;
        // The frame sits 3 pixels in: x = 3, y = 3, x = 116 (119 − 3) and y = 36 (39 − 3). Without
        // focus these pixels keep the face colour.
        EXPECT_EQ(canvas.Pixel(3, 20), crFrame);
        EXPECT_EQ(canvas.Pixel(60, 3), crFrame);
        EXPECT_EQ(canvas.Pixel(116, 20), crFrame);
        EXPECT_EQ(canvas.Pixel(60, 36), crFrame);
        // The text is drawn in the state's text colour.
        EXPECT_GT(canvas.CountPixels(c.crInk, CRect(6, 6, 114, 34)), 0);
    }
}

// The text area spans x = 2 to 118, 116 pixels inside the bevel. A one-line text is centred both
// ways, and a text with a line break starts near the top.
TEST(DrawButtonTest, OneLineTextIsCentredAMultiLineTextIsWrappedFromTheTop)
{
    const COLORREF crCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    const CRect rcInner(6, 6, 114, 74);

    CCanvas single(120, 80, RGB(255, 0, 255));
    PaintButton(single, L"Proceed", 0);
    const CRect inkSingle = single.InkBox(crCaption, rcInner);
    ASSERT_FALSE(inkSingle.IsRectEmpty());
    // Centred by the text's advance, which may reach past its last stroke.
    const int nSingleWidth = single.DC().GetTextExtent(L"Proceed", 7).cx;
    // For example, an advance of 40 gives an expected left of 2 + (116 − 40) / 2 = 40, within 2
    // pixels.
    EXPECT_NEAR(inkSingle.left, 2 + (116 - nSingleWidth) / 2, 2);
    EXPECT_NEAR((inkSingle.top + inkSingle.bottom) / 2.0, 40.0, 4.0);
    // An ink box no taller than one line shows that no wrapping happened.
    EXPECT_LT(inkSingle.Height(), LineHeight(single) + 1);

    CCanvas multi(120, 80, RGB(255, 0, 255));
    PaintButton(multi, L"Select\nDevice", 0);
    // The search box excludes only the bevel, so ink at the very top is still found.
    const CRect inkMulti = multi.InkBox(crCaption, CRect(2, 2, 118, 78));
    ASSERT_FALSE(inkMulti.IsRectEmpty());
    const int nLine = LineHeight(multi);
    EXPECT_LT(inkMulti.top, 2 + nLine / 2) << "a wrapped text starts at the top";
    EXPECT_GT(inkMulti.Height(), nLine) << "two lines";
    // Two lines centred as a block start at the left of the wider line, so that line's width sets
    // the expected left.
    const int nWider = std::max(multi.DC().GetTextExtent(L"Select", 6).cx, multi.DC().GetTextExtent(L"Device", 6).cx);
    EXPECT_NEAR(inkMulti.left, 2 + (116 - nWider) / 2, 2);
}

// If the ampersand were taken as a mnemonic prefix, "A&B" would draw as "AB" and the ink widths
// would match. Half the ampersand's advance allows for the glyph's side bearings.
TEST(DrawButtonTest, AnAmpersandPrintsAsItself)
{
    const COLORREF crCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    CCanvas withAmpersand(120, 40, RGB(255, 0, 255));
    PaintButton(withAmpersand, L"A&B", 0);
    CCanvas without(120, 40, RGB(255, 0, 255));
    PaintButton(without, L"AB", 0);
    const CSize szAmpersand = without.DC().GetTextExtent(L"&", 1);
    const int nWith = withAmpersand.InkBox(crCaption, CRect(6, 6, 114, 34)).Width();
    const int nWithout = without.InkBox(crCaption, CRect(6, 6, 114, 34)).Width();
    EXPECT_GE(nWith - nWithout, szAmpersand.cx / 2);
}

namespace {

// Weighted brightness on a 0 to 255 scale. Grey 128 gives 128, and RGB(200, 215, 235) gives (6000
// + 12685 + 2585) / 100 = 212.
int Lightness(COLORREF cr)
{
    return (GetRValue(cr) * 30 + GetGValue(cr) * 59 + GetBValue(cr) * 11) / 100;
}

// Sets one system colour for a scope and puts the old one back.
class CScopedSysColor {
public:
    // SetSysColors changes the colour for every window on the desktop, not only this test's. The
    // destructor puts the colour back even when an assertion returns early.
    CScopedSysColor(int nIndex, COLORREF cr) : m_nIndex(nIndex), m_crOld(::GetSysColor(nIndex))
    {
        ::SetSysColors(1, &m_nIndex, &cr);
    }
    ~CScopedSysColor() { ::SetSysColors(1, &m_nIndex, &m_crOld); }
    CScopedSysColor(const CScopedSysColor&) = delete;
    CScopedSysColor& operator=(const CScopedSysColor&) = delete;

private:
    // m_nIndex doubles as the one-element index array SetSysColors takes.
    int m_nIndex;
    COLORREF m_crOld;
};

}  // namespace

// The other tab takes the gradient inactive caption colour where the grey
// text reads on it; a scheme that makes it as dark as that text (Wine's
// does) gets a lighter tab, still unlike the selected one and the band.
TEST(DrawButtonTest, TabsShowSelectedOtherAndDisabledStates)
{
    const COLORREF crGreyText = RGB(128, 128, 128);
    // With the threshold of 60 above grey text, 212 ≥ 188 makes the first scheme readable. The
    // second scheme equals the grey text (128 < 188), so it is not.
    const COLORREF schemes[] = {RGB(200, 215, 235), RGB(128, 128, 128)};
    for (const COLORREF crScheme : schemes) {
        SCOPED_TRACE(testing::Message() << "gradient inactive caption " << std::hex << crScheme);
        CScopedSysColor scheme(COLOR_GRADIENTINACTIVECAPTION, crScheme);
        // Stops the case if the system did not accept the new colour, since the checks below would
        // then prove nothing.
        ASSERT_EQ(::GetSysColor(COLOR_GRADIENTINACTIVECAPTION), crScheme);
        const COLORREF crBack = ::GetSysColor(COLOR_ACTIVECAPTION);
        const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
        ASSERT_NE(crBack, crFace);
        // Readable means at least 60 lightness steps above the grey text, the same margin the
        // fallback colour must meet below.
        const bool bReadable = Lightness(crScheme) >= Lightness(crGreyText) + 60;

        struct TabCase {
            const char* name;
            int bSelected;
            UINT nState;
            COLORREF crText;
        };
        const TabCase cases[] = {
            {"selected", 1, 0, RGB(0, 0, 0)},
            {"other", 0, 0, crGreyText},
            {"other, disabled", 0, ODS_DISABLED, crGreyText},
        };
        // Item (1, 1, 101, 31): the text rectangle is (3, 3, 99, 29), h = 26.
        const CRect rcItem(1, 1, 101, 31);
        for (const TabCase& c : cases) {
            SCOPED_TRACE(c.name);
            // At 104×34, the canvas holds the item grown by one pixel on every side, from 0 to 102
            // by 0 to 32.
            CCanvas canvas(104, 34, RGB(255, 0, 255));
            CButtonWindow window(L"Tab");
            ::SelectObject(canvas.DC().GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
            DRAWITEMSTRUCT dis = MakeItem(canvas, rcItem, c.nState);
            CDrawButton button;
            button.DrawTab(nullptr, window.Button(), c.bSelected, &dis);

            EXPECT_EQ(canvas.Pixel(0, 0), crBack) << "the background covers the item grown by 1";
            EXPECT_EQ(canvas.Pixel(4, 4), crBack) << "the cut top-left corner";
            EXPECT_EQ(canvas.Pixel(95, 5), crBack) << "right of the slanted edge";
            // The tab's colour is sampled at (10, 20) and must match at (80, 28), so the face is a
            // single colour.
            const COLORREF crTab = canvas.Pixel(10, 20);
            EXPECT_EQ(canvas.Pixel(80, 28), crTab);
            // Selected and disabled tabs use the button face. An unselected tab takes the scheme's
            // colour when readable. Otherwise it gets a colour light enough for grey text that
            // differs from both the face and the background.
            if (c.bSelected || (c.nState & ODS_DISABLED) != 0) {
                EXPECT_EQ(crTab, crFace);
            } else if (bReadable) {
                EXPECT_EQ(crTab, crScheme);
            } else {
                EXPECT_GE(Lightness(crTab), Lightness(crGreyText) + 60);
                EXPECT_NE(crTab, crFace);
                EXPECT_NE(crTab, crBack);
            }
            EXPECT_GT(canvas.CountPixels(c.crText, CRect(3, 3, 99, 29)), 0) << "the text reads";
        }
    }
}

namespace {

// The three tab IDs are consecutive because OnDrawItem picks tabs by range. The command range 1101
// to 1999 covers every button and tab but not the edit box.
enum : WORD {
    IDC_ROW_EDIT = 1001,
    IDC_ROW_ENABLED = 1101,
    IDC_ROW_DISABLED = 1102,
    IDC_ROW_TWO_LINES = 1103,
    IDC_ROW_AMPERSAND = 1104,
    IDC_TAB_SELECTED = 1201,
    IDC_TAB_OTHER = 1202,
    IDC_TAB_DISABLED = 1203,
    IDC_ROW_NO_ACTION = 1999,
};

// A page of owner-drawn buttons as the program's dialogs have them.
class CButtonRowDialog : public CDialog {
public:
    CButtonRowDialog() : m_template(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 330, 120, L"Buttons")
    {
        const DWORD V = WS_VISIBLE | WS_TABSTOP;
        m_template.AddControl(L"EDIT", IDC_ROW_EDIT, V | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 100, 14);
        m_template.AddControl(L"BUTTON", IDC_ROW_ENABLED, V | BS_OWNERDRAW, 10, 34, 70, 24, L"Enabled");
        m_template.AddControl(L"BUTTON", IDC_ROW_DISABLED, V | WS_DISABLED | BS_OWNERDRAW, 90, 34, 70, 24,
                              L"Disabled");
        m_template.AddControl(L"BUTTON", IDC_ROW_TWO_LINES, V | BS_OWNERDRAW, 170, 34, 70, 24, L"Two\nLines");
        m_template.AddControl(L"BUTTON", IDC_ROW_AMPERSAND, V | BS_OWNERDRAW, 250, 34, 70, 24, L"Save & Exit");
        m_template.AddControl(L"BUTTON", IDC_TAB_SELECTED, V | BS_OWNERDRAW, 10, 74, 90, 16, L"Pressurization");
        m_template.AddControl(L"BUTTON", IDC_TAB_OTHER, V | BS_OWNERDRAW, 100, 74, 90, 16, L"Depressurization");
        m_template.AddControl(L"BUTTON", IDC_TAB_DISABLED, V | WS_DISABLED | BS_OWNERDRAW, 190, 74, 90, 16,
                              L"Disabled tab");
        // A standard push button without WS_VISIBLE. Enter reaches it as the default whenever the
        // focus is on a control that is not an owner-drawn button.
        m_template.AddControl(L"BUTTON", IDC_ROW_NO_ACTION, BS_DEFPUSHBUTTON, 10, 100, 50, 14, L"No Action");
    }

    // Modeless and without a parent, so the test drives it directly and must destroy it itself.
    BOOL CreateModeless() { return CreateIndirect(m_template.Get(), nullptr); }

    // Command IDs in the order they arrived, compared as a whole at the end.
    std::vector<UINT> m_commands;

protected:
    BOOL OnInitDialog() override
    {
        // Made the default before the base OnInitDialog runs, so the dialog opens with No Action
        // as the default button.
        SetDefID(IDC_ROW_NO_ACTION);
        return CDialog::OnInitDialog();
    }
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
    {
        // Only the first tab is drawn as selected. The other two are drawn as unselected, with the
        // disabled look coming from the item state.
        if (nIDCtl >= IDC_TAB_SELECTED && nIDCtl <= IDC_TAB_DISABLED) {
            CDrawButton button;
            button.DrawTab(nullptr, CWnd::FromHandle(lpDrawItemStruct->hwndItem), nIDCtl == IDC_TAB_SELECTED,
                           lpDrawItemStruct);
            return;
        }
        // Every other owner-drawn button goes through DrawDialogButton, which gets the
        // focus-button member and the fallback default ID.
        CDrawButton::DrawDialogButton(this, lpDrawItemStruct, m_nFocusButtonId, IDC_ROW_NO_ACTION);
    }
    // One handler for the whole range records each ID. Pressing Enter shows up here as the default
    // button's command.
    void OnCommandRange(UINT nID) { m_commands.push_back(nID); }

private:
    CMemoryDialogTemplate m_template;
    int m_nFocusButtonId = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonRowDialog, CDialog)
    ON_WM_DRAWITEM()
    ON_COMMAND_RANGE(IDC_ROW_ENABLED, IDC_ROW_NO_ACTION, OnCommandRange)
END_MESSAGE_MAP()

}  // namespace

// The default button follows the focus onto owner-drawn buttons and returns to No Action when the
// focus goes to the edit box. Enter fires whichever is the default at that moment.
TEST(DrawButtonTest, TheDefaultButtonMovesWithTheFocusAndBackToNoAction)
{
    CButtonRowDialog dialog;
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.ShowWindow(SW_SHOW);
    const HWND h = dialog.m_hWnd;
    auto focus = [&](int nID) {
        // PumpPending lets the focus and owner-draw messages run before the default ID is read.
        dialog.GotoDlgCtrl(dialog.GetDlgItem(nID));
        PumpPending();
    };
    // The high word of GetDefID's result carries DC_HASDEFID, so only the low word is the ID.
    auto defaultId = [&] { return LOWORD(dialog.GetDefID()); };

    focus(IDC_ROW_EDIT);
    EXPECT_EQ(defaultId(), IDC_ROW_NO_ACTION);
    focus(IDC_ROW_ENABLED);
    EXPECT_EQ(defaultId(), IDC_ROW_ENABLED);
    // Becoming the default leaves the owner-draw style in place, so the button keeps painting
    // itself.
    EXPECT_EQ(::GetWindowLongW(::GetDlgItem(h, IDC_ROW_ENABLED), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    // With the focus on Enabled, Enter fires IDC_ROW_ENABLED.
    PressKey(VK_RETURN);
    PumpPending();
    focus(IDC_ROW_TWO_LINES);
    EXPECT_EQ(defaultId(), IDC_ROW_TWO_LINES);
    focus(IDC_ROW_EDIT);
    EXPECT_EQ(defaultId(), IDC_ROW_NO_ACTION);
    // From the edit box, Enter fires the hidden No Action button.
    PressKey(VK_RETURN);
    PumpPending();
    EXPECT_EQ(dialog.m_commands, (std::vector<UINT>{IDC_ROW_ENABLED, IDC_ROW_NO_ACTION}));

    // The real paint: caption-coloured faces, button face for the disabled.
    focus(IDC_ROW_TWO_LINES);
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CRect rcClient;
    ::GetClientRect(h, &rcClient);
    // The canvas is sized to the client area, so item rectangles can be used directly as canvas
    // coordinates.
    CCanvas shown(rcClient.Width(), rcClient.Height(), RGB(255, 0, 255));
    shown.CopyFromWindow(h, true);
    const CRect rcEnabled = ItemRect(h, IDC_ROW_ENABLED);
    const CRect rcDisabled = ItemRect(h, IDC_ROW_DISABLED);
    // (left + 6, top + 5) lies inside the face, past the bevel and the frame.
    EXPECT_EQ(shown.Pixel(rcEnabled.left + 6, rcEnabled.top + 5), ::GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(shown.Pixel(rcDisabled.left + 6, rcDisabled.top + 5), ::GetSysColor(COLOR_BTNFACE));
    // The left edge at mid-height is the bevel's light side.
    EXPECT_EQ(shown.Pixel(rcEnabled.left, rcEnabled.top + 10), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    SaveScreenshot(h, L"buttons.png");
    // A modeless dialog is not ended by EndDialog here, so its window is destroyed explicitly.
    dialog.DestroyWindow();
}
