// What the pages show can be read whole: every character of a label is in
// the font it is drawn with, and every label fits its control and keeps
// clear of the field beside it, on the building page under ISO 9972 (its
// "Specific Country" boxes) and on the results page (its unit texts).
//
// The pages draw their controls in the page font, a scaled copy of their
// dialog font "MS Shell Dlg". The test runs in the program's Wine prefix, so
// the face it creates is the program's; the height it takes from what the
// program shows: the character positions of a filled entry field
// (EM_POSFROMCHAR) are the advance widths of the page font, and only one
// height of the face gives them all.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/walkthrough/Walkthrough.h"

namespace {

using drive::Match;
using drive::Window;

constexpr int kBuildingNameField = 1034;
constexpr const wchar_t* kDialogFace = L"MS Shell Dlg";

// A font of the dialog face, as a page makes it (height in pixels of the em).
class Face {
public:
    explicit Face(int nHeight)
        : m_hdc(::CreateCompatibleDC(nullptr)),
          m_hFont(::CreateFontW(-nHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kDialogFace))
    {
        m_hOld = ::SelectObject(m_hdc, m_hFont);
    }
    ~Face()
    {
        ::SelectObject(m_hdc, m_hOld);
        ::DeleteObject(m_hFont);
        ::DeleteDC(m_hdc);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    int Width(const std::wstring& text) const
    {
        SIZE size{};
        ::GetTextExtentPoint32W(m_hdc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // The extent DrawText gives the text in a box of the given width, as a
    // static control lays it out.
    SIZE Extent(const std::wstring& text, int nWidth, UINT nFormat) const
    {
        RECT rc{0, 0, nWidth, 0};
        ::DrawTextW(m_hdc, text.c_str(), -1, &rc, nFormat | DT_CALCRECT);
        return SIZE{rc.right - rc.left, rc.bottom - rc.top};
    }
    // The characters of the text the face has no glyph for.
    std::wstring Missing(const std::wstring& text) const
    {
        std::wstring shown;
        for (const wchar_t ch : text)
            if (ch != L'&' && ch != L'\r' && ch != L'\n' && ch != L'\t')
                shown += ch;
        std::vector<WORD> glyphs(shown.size());
        ::GetGlyphIndicesW(m_hdc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS);
        std::wstring missing;
        for (size_t i = 0; i < shown.size(); ++i)
            if (glyphs[i] == 0xFFFF)
                missing += shown[i];
        return missing;
    }
    int AverageCharWidth() const { return Metrics().tmAveCharWidth; }
    int LineHeight() const { return Metrics().tmHeight; }
    TEXTMETRICW Metrics() const
    {
        TEXTMETRICW tm{};
        ::GetTextMetricsW(m_hdc, &tm);
        return tm;
    }

private:
    HDC m_hdc;
    HFONT m_hFont;
    HGDIOBJ m_hOld = nullptr;
};

// The page font's height: the one height at which the dialog face puts each
// character of the field where the field shows it.
int PageFontHeight(const Window& field)
{
    const std::wstring text = field.Text();
    if (text.size() < 6)
        throw drive::Failure(L"too short a text to measure: " + field.Describe());
    std::vector<int> positions;
    for (size_t i = 0; i < text.size(); ++i) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(field.Handle(), EM_POSFROMCHAR, i, 0, SMTO_ABORTIFHUNG, 5000, &result);
        positions.push_back(static_cast<short>(LOWORD(result)));
    }
    std::vector<int> heights;
    for (int h = 5; h <= 120; ++h) {
        const Face face(h);
        bool bAll = true;
        for (size_t i = 1; i < text.size() && bAll; ++i)
            bAll = face.Width(text.substr(0, i)) == positions[i] - positions[0];
        if (bAll)
            heights.push_back(h);
    }
    if (heights.size() != 1)
        throw drive::Failure(L"the characters of " + field.Describe() + L" stand where " +
                             std::to_wstring(heights.size()) + L" heights of " + kDialogFace + L" put them");
    return heights[0];
}

bool IsField(const Window& w)
{
    const std::wstring cls = w.ClassName();
    return cls == L"Edit" || cls == L"ComboBox" || cls == L"SysDateTimePick32";
}

// Every visible label, check box, group box and button of the page: its text
// in the page font has every glyph, fits its control, and a label ends before
// a field that stands to its right on its line.
void ExpectLabelsFit(const Window& page, int nHeight)
{
    const Face face(nHeight);
    const int nCheckBox = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
    std::vector<Window> fields;
    for (const Window& w : page.Children())
        if (IsField(w))
            fields.push_back(w);
    int nChecked = 0;
    for (const Window& w : page.Children()) {
        const std::wstring cls = w.ClassName();
        const std::wstring text = w.Text();
        if ((cls != L"Static" && cls != L"Button") || text.empty())
            continue;
        const LONG style = ::GetWindowLongW(w.Handle(), GWL_STYLE);
        const std::string what = drive::Utf8(w.Describe());
        const RECT rc = w.ClientRect();
        const int nWidth = rc.right - rc.left;
        const int nHeightRoom = rc.bottom - rc.top;
        EXPECT_EQ(L"", face.Missing(text)) << what << ": characters without a glyph in " << drive::Utf8(kDialogFace);

        SIZE extent{};
        int nRoom = nWidth;
        if (cls == L"Static") {
            const UINT nFormat = (style & SS_CENTERIMAGE) != 0 ? DT_SINGLELINE : DT_WORDBREAK | DT_EXPANDTABS;
            extent = face.Extent(text, nWidth, nFormat);
        } else {
            const LONG type = style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                type == BS_AUTORADIOBUTTON)
                nRoom = nWidth - nCheckBox;
            else if (type == BS_GROUPBOX)
                nRoom = nWidth - 2 * face.AverageCharWidth();
            else
                nRoom = nWidth - 4;
            extent = face.Extent(text, nRoom, DT_SINGLELINE);
        }
        ++nChecked;
        EXPECT_LE(extent.cx, nRoom) << what << " is cut: its text is " << extent.cx << " pixels wide";
        // Scaled pages round a label's height down and its font's up, so a
        // line may pass its control by a pixel of the descent, where no ink
        // is; a line lost to a wrap shows as a whole line too many.
        EXPECT_LT(extent.cy - nHeightRoom, face.LineHeight() / 4)
            << what << " loses a line: its text is " << extent.cy << " pixels high";

        if (cls != L"Static" || (style & SS_TYPEMASK) != SS_LEFT)
            continue;
        const RECT rcLabel = w.Rect();
        for (const Window& field : fields) {
            const RECT rcField = field.Rect();
            const bool bSameLine = rcField.top < rcLabel.bottom && rcLabel.top < rcField.bottom;
            if (!bSameLine || rcField.left < rcLabel.left)
                continue;
            EXPECT_LT(rcLabel.left + extent.cx, rcField.left)
                << what << " touches " << drive::Utf8(field.Describe());
        }
    }
    EXPECT_GT(nChecked, 5) << "labels measured on " << drive::Utf8(page.Describe());
}

class GlyphTest : public walkthrough::ProgramTest {
protected:
    // A test of both directions under ISO 9972 with flows in m³/h, opened
    // as a technician opens a file.
    void OpenIsoTest()
    {
        walkthrough::OpenFixtureCopy(m_program, L"walkthrough/fixtures/iso-both-directions.bld",
                                     walkthrough::FreshFolder(L"glyphs"));
    }
    // The page a Goto command opens: a window of its own, once the one the
    // command closes (opening a file opens the building page) has gone.
    Window Page(const std::wstring& gotoItem, const std::wstring& title)
    {
        const Match match = Match::Title(title);
        const std::vector<Window> before = m_program.Windows(match.IncludingHidden());
        m_program.Menu({L"Goto", gotoItem});
        for (const Window& old : before)
            old.WaitGone();
        return m_program.WaitWindow(match);
    }
};

}  // namespace

// The building page under ISO 9972: the "Specific Country" boxes beside the
// dimensions and every other label show whole, in a font that has them.
TEST_F(GlyphTest, BuildingPageUnderIsoShowsEveryLabelWhole)
{
    OpenIsoTest();
    const Window page = Page(L"Building Test Info", L"Building Test Info");
    const int nHeight = PageFontHeight(page.Child(kBuildingNameField));
    ASSERT_GT(nHeight, 8);
    std::vector<Window> boxes;
    for (const Window& w : page.Children(Match::Class(L"Button")))
        if (w.Text() == L"Specific Country")
            boxes.push_back(w);
    EXPECT_EQ(3u, boxes.size()) << "the ISO country boxes are shown";
    ExpectLabelsFit(page, nHeight);
}

// The results page of the same test: its controls fit, and the unit texts
// it paints beside the results (the flow coefficient's m³/(h∙Paⁿ) first)
// have every character in the page font. Painted text cannot be read from
// another process; these are the units the page shows for flows in m³/h.
TEST_F(GlyphTest, ResultsPageUnitsHaveEveryCharacterInThePageFont)
{
    OpenIsoTest();
    const Window building = Page(L"Building Test Info", L"Building Test Info");
    const int nHeight = PageFontHeight(building.Child(kBuildingNameField));
    const Window results = Page(L"Test Results", L"Test Results");
    ExpectLabelsFit(results, nHeight);
    const Face face(nHeight);
    for (const wchar_t* unit : {L"m\u00B3/(h\u2219Pa\u207F)", L"m\u00B3/(h\u2219m\u00B2 Floor Area)",
                                L"m\u00B3/(h\u2219m\u00B2 Envelope Area)", L"m\u00B3/h", L"(r\u00B2)"})
        EXPECT_EQ(L"", face.Missing(unit)) << drive::Utf8(unit) << ": characters without a glyph";
}
