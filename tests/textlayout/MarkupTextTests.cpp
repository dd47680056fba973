// The mark-up line renderer, recorded on enhanced-metafile DCs: which
// segments it draws, in which font and colour, and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/MetafileRecorder.h"
#include "textlayout/MarkupText.h"

namespace {

CFont MakeArial(int nHeight)
{
    CFont font;
    font.CreateFont(nHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    return font;
}

// Widths as the metafile's reference device (the screen) measures them.
class CMeasure {
public:
    // Makes a memory DC compatible with the screen and gives it the recorder's mapping mode, so
    // that widths come out in the same logical units the recorded positions use.
    explicit CMeasure(int nMapMode)
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SetMapMode(nMapMode);
    }
    // Builds a font like the one the renderer picks for a segment (Arial at the given height and
    // weight) and measures the text with DT_CALCRECT. DT_NOPREFIX keeps an '&' as a character. The
    // old font is selected back before the local CFont is destroyed, because GDI cannot delete a
    // font that is still selected into a DC.
    int Width(const std::wstring& text, int nHeight, int nWeight = FW_NORMAL)
    {
        LOGFONTW lf{};
        lf.lfHeight = nHeight;
        lf.lfWeight = nWeight;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
        wcscpy(lf.lfFaceName, L"Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = m_dc.SelectObject(&font);
        CRect rc(0, 0, 0, 0);
        m_dc.DrawText(text.c_str(), static_cast<int>(text.size()), &rc, DT_CALCRECT | DT_NOPREFIX);
        m_dc.SelectObject(pOld);
        return rc.Width();
    }

private:
    CDC m_dc;
};

// One run the renderer is expected to draw: its text, font weight, italic and underline flags, and
// colour.
struct Segment {
    std::wstring text;
    int nWeight;
    bool bItalic;
    bool bUnderline;
    COLORREF colour;
};

// A mark-up string and the runs it should produce, in drawing order.
struct SegmentCase {
    const wchar_t* pszMarkup;
    std::vector<Segment> segments;
};

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

}  // namespace

TEST(MarkupTextTest, KeywordsSwitchTheFontAndColourOfWhatFollows)
{
    // In the colour case the three letters after "\col" are its argument: "red" gives red, while
    // "blu" and "grn" leave the text black in these expectations. The "\sp" runs are blanks, and
    // the "qq" argument gives an empty run.
    const SegmentCase cases[] = {
        {L"plain text", {{L"plain text", 400, false, false, kBlack}}},
        // A backslash that begins no keyword is text.
        {L"a\\qb \\ c", {{L"a\\qb \\ c", 400, false, false, kBlack}}},
        // "\norm" is taken before "\n": weight 400 and the letters, one line.
        {L"\\boldx\\normal", {{L"x", 700, false, false, kBlack}, {L"al", 400, false, false, kBlack}}},
        {L"\\bold  %s word\\ital it", {{L"  %s word", 700, false, false, kBlack}, {L" it", 700, true, false, kBlack}}},
        {L"\\light a\\ul b\\xul c\\ital d\\xital e",
         {{L" a", 300, false, false, kBlack},
          {L" b", 300, false, true, kBlack},
          {L" c", 300, false, false, kBlack},
          {L" d", 300, true, false, kBlack},
          {L" e", 300, false, false, kBlack}}},
        {L"\\colredhot\\colblucold\\colgrnx",
         {{L"hot", 400, false, false, kRed}, {L"cold", 400, false, false, kBlack}, {L"x", 400, false, false, kBlack}}},
        // "\sp" takes two characters as a decimal number: "05" is 5, "3x" is 3, letters 0.
        {L"a\\sp05b\\sp3xc\\spqqd",
         {{L"a", 400, false, false, kBlack},
          {L"     ", 400, false, false, kBlack},
          {L"b", 400, false, false, kBlack},
          {L"   ", 400, false, false, kBlack},
          {L"c", 400, false, false, kBlack},
          {L"", 400, false, false, kBlack},
          {L"d", 400, false, false, kBlack}}},
    };
    // Each case gets a fresh recorder, so records from one case never mix into the next.
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "markup: " << CString(c.pszMarkup).ToAnsi());
        CMetafileRecorder recorder;
        ASSERT_TRUE(recorder.IsReady());
        // A negative height asks GDI for the character height. Every run is then expected at
        // lfHeight -16, because none of these keywords changes the size.
        CFont font = MakeArial(-16);
        CMarkupText markup;
        markup.DrawLine(&recorder.Dc(), CRect(10, 20, 400, 40), &font, c.pszMarkup, CMarkupText::kAlignLeft);
        const CRecordedDrawing drawing = recorder.Finish();
        // An empty segment may or may not leave an empty text record.
        std::vector<CRecordedText> texts;
        for (const CRecordedText& t : drawing.texts)
            texts.push_back(t);
        // Empty expected runs, such as the zero blanks of "\spqq", are dropped as well. Both lists
        // are then compared without the empty ones.
        std::vector<Segment> expected;
        for (const Segment& s : c.segments)
            if (!s.text.empty())
                expected.push_back(s);
        std::erase_if(texts, [](const CRecordedText& t) { return t.text.empty(); });
        ASSERT_EQ(texts.size(), expected.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(texts[i].text, expected[i].text);
            EXPECT_EQ(texts[i].font.lfWeight, expected[i].nWeight);
            EXPECT_EQ(texts[i].font.lfItalic != 0, expected[i].bItalic);
            EXPECT_EQ(texts[i].font.lfUnderline != 0, expected[i].bUnderline);
            EXPECT_EQ(texts[i].font.lfHeight, -16);
            EXPECT_EQ(texts[i].colour, expected[i].colour);
            if (i > 0) {   // one line, each segment where the one before ended
                EXPECT_EQ(texts[i].pt.y, texts[0].pt.y);
            }
        }
    }
}

// With a base of 200 twips, the subscript font is 180 (0.9 × 200) and sits 50 lower, a quarter of
// the base. The superscript font is 160 (0.8 × 200) and sits 25 higher, an eighth of the base.
// "\reg" returns to the base font and line.
TEST(MarkupTextTest, SubscriptAndSuperscriptMoveByTheBaseHeightInTwips)
{
    CMeasure measure(MM_TWIPS);
    CFont font = MakeArial(-200);
    // In MM_TWIPS, y grows upward, so the top edge of -1000 lies above the bottom edge of -1400.
    const CRect rc(1000, -1000, 9000, -1400);
    {
        CMetafileRecorder recorder(MM_TWIPS);
        CMarkupText markup;
        markup.DrawLine(&recorder.Dc(), rc, &font, L"q \\sub50 \\reg:", CMarkupText::kAlignLeft);
        const CRecordedDrawing drawing = recorder.Finish();
        // The runs include their trailing blank, so "50 " starts right where "q " ends, less the
        // 28-twip shift.
        const CRecordedText* pQ = drawing.Find(L"q ");
        const CRecordedText* p50 = drawing.Find(L"50 ");
        const CRecordedText* pColon = drawing.Find(L":");
        ASSERT_TRUE(pQ != nullptr && p50 != nullptr && pColon != nullptr) << CString(drawing.AllText().c_str()).ToAnsi();
        EXPECT_EQ(pQ->font.lfHeight, -200);
        EXPECT_EQ(p50->font.lfHeight, -180);
        EXPECT_EQ(pColon->font.lfHeight, -200);
        const int nQ = measure.Width(L"q ", -200);
        EXPECT_EQ(p50->pt.x, pQ->pt.x + nQ - 28);   // 28 twips to the left
        EXPECT_EQ(p50->pt.y, pQ->pt.y - 50);        // 50 twips down (y grows upward)
        EXPECT_EQ(pColon->pt.y, pQ->pt.y);          // back on the base line
        // The colon follows the subscript's width measured at its own smaller height, -180, not at
        // the base height.
        EXPECT_EQ(pColon->pt.x, p50->pt.x + measure.Width(L"50 ", -180));
    }
    {
        CMetafileRecorder recorder(MM_TWIPS);
        CMarkupText markup;
        markup.DrawLine(&recorder.Dc(), rc, &font, L"r \\super2 \\reg", CMarkupText::kAlignLeft);
        const CRecordedDrawing drawing = recorder.Finish();
        const CRecordedText* pR = drawing.Find(L"r ");
        const CRecordedText* p2 = drawing.Find(L"2 ");
        ASSERT_TRUE(pR != nullptr && p2 != nullptr);
        EXPECT_EQ(p2->font.lfHeight, -160);
        // The superscript starts where "r " ends and 25 twips higher; +25 is up because y grows
        // upward.
        EXPECT_EQ(p2->pt.y, pR->pt.y + 25);
        EXPECT_EQ(p2->pt.x, pR->pt.x + measure.Width(L"r ", -200));
    }
}

// In MM_TEXT, y grows downward, so a subscript under a 16-pixel font drops 4 pixels (a quarter of
// 16) to y 54. It also starts 2 pixels to the right of where "q" ends.
TEST(MarkupTextTest, SubscriptMovesRightAndDownInPixels)
{
    CMeasure measure(MM_TEXT);
    CFont font = MakeArial(-16);
    CMetafileRecorder recorder;
    CMarkupText markup;
    markup.DrawLine(&recorder.Dc(), CRect(5, 50, 300, 70), &font, L"q\\sub50", CMarkupText::kAlignLeft);
    const CRecordedDrawing drawing = recorder.Finish();
    const CRecordedText* pQ = drawing.Find(L"q");
    const CRecordedText* p50 = drawing.Find(L"50");
    ASSERT_TRUE(pQ != nullptr && p50 != nullptr);
    EXPECT_EQ(pQ->pt.x, 5);
    EXPECT_EQ(pQ->pt.y, 50);
    EXPECT_EQ(p50->pt.x, 5 + measure.Width(L"q", -16) + 2);
    EXPECT_EQ(p50->pt.y, 54);
    EXPECT_EQ(p50->font.lfHeight, -14);   // 0.9 x -16, truncated
}

// The line is measured as "ab" at normal weight plus "cd" in bold. Centre alignment puts its
// middle at 300, the midpoint of 100 and 500. With integer halving, a width of 41 would start at
// 280.
TEST(MarkupTextTest, AlignmentPlacesTheMeasuredLineAndTheBoundCoversIt)
{
    CMeasure measure(MM_TEXT);
    CFont font = MakeArial(-16);
    const CRect rc(100, 10, 500, 30);
    const std::wstring markup = L"ab\\boldcd";
    const int nWidth = measure.Width(L"ab", -16) + measure.Width(L"cd", -16, FW_BOLD);
    struct AlignCase {
        int nAlign;
        int nLeft;
    } cases[] = {
        {CMarkupText::kAlignLeft, 100},
        {CMarkupText::kAlignCentre, 300 - nWidth / 2},
        {CMarkupText::kAlignRight, 500 - nWidth},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.nAlign);
        CMetafileRecorder recorder;
        CMarkupText renderer;
        const CRect rcBound = renderer.DrawLine(&recorder.Dc(), rc, &font, markup.c_str(), c.nAlign);
        const CRecordedDrawing drawing = recorder.Finish();
        ASSERT_EQ(drawing.texts.size(), 2u);   // the measuring pass draws nothing
        EXPECT_EQ(drawing.texts[0].pt.x, c.nLeft);
        EXPECT_EQ(drawing.texts[1].pt.x, c.nLeft + measure.Width(L"ab", -16));
        EXPECT_EQ(rcBound.left, c.nLeft);
        EXPECT_EQ(rcBound.right, c.nLeft + nWidth);
        EXPECT_EQ(rcBound.top, 10);
        // The bound's bottom only has to lie below its top here; its exact height is checked in
        // the new-line test.
        EXPECT_GT(rcBound.bottom, rcBound.top);
    }
    // A line wider than its rectangle is not clipped: it runs out on the left.
    CMetafileRecorder recorder;
    CMarkupText renderer;
    const CRect rcBound = renderer.DrawLine(&recorder.Dc(), CRect(100, 10, 110, 30), &font, markup.c_str(),
                                            CMarkupText::kAlignRight);
    // The bound keeps the true start even though it lies left of the rectangle's left edge of 100.
    EXPECT_EQ(rcBound.left, 110 - nWidth);
    EXPECT_EQ(recorder.Finish().texts.size(), 2u);
}

TEST(MarkupTextTest, EmptyTextDrawsNothing)
{
    CFont font = MakeArial(-16);
    CMetafileRecorder recorder;
    CMarkupText renderer;
    // Alignment 1 is passed as a plain number. Empty mark-up still returns a bound whose left, top
    // and right are zero while its bottom keeps the rectangle's 77. The renderer still records the
    // font it was given.
    const CRect rcBound = renderer.DrawLine(&recorder.Dc(), CRect(40, 50, 60, 77), &font, L"", 1);
    EXPECT_EQ(rcBound, CRect(0, 0, 0, 77));
    EXPECT_TRUE(recorder.Finish().texts.empty());
    EXPECT_EQ(renderer.m_pBaseFont, &font);
}

TEST(MarkupTextTest, NewLineStartsBelowAtTheIndentKeptFromAnEarlierCall)
{
    CMeasure measure(MM_TEXT);
    CFont font = MakeArial(-16);
    CMarkupText renderer;
    {
        CMetafileRecorder recorder;
        renderer.DrawLine(&recorder.Dc(), CRect(20, 100, 400, 120), &font, L"\\indent03x", 0);
        EXPECT_EQ(renderer.m_nIndent, 3);
        recorder.Finish();
    }
    CMetafileRecorder recorder;
    const CRect rcBound = renderer.DrawLine(&recorder.Dc(), CRect(20, 100, 400, 120), &font, L"first\\nsecond", 0);
    const CRecordedDrawing drawing = recorder.Finish();
    const CRecordedText* pFirst = drawing.Find(L"first");
    const CRecordedText* pSecond = drawing.Find(L"second");
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    // The line height is measured with the base font on a screen DC. The second line starts 0.92
    // of it, truncated, below the top. The bound ends one full line height below the second line's
    // start.
    CRect rcLine(0, 0, 0, 0);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* pOld = dc.SelectObject(&font);
        dc.DrawText(L"first", 5, &rcLine, DT_CALCRECT | DT_NOPREFIX);
        dc.SelectObject(pOld);
    }
    EXPECT_EQ(pSecond->pt.x, 20 + 3 * measure.Width(L" ", -16));
    EXPECT_EQ(pSecond->pt.y, 100 + static_cast<int>(0.92 * rcLine.Height()));
    EXPECT_EQ(rcBound.bottom, pSecond->pt.y + rcLine.Height());
}

// Fifty calls with alignments 0, 1 and 2 in turn drive every alignment path through bold,
// subscript, colour and italic fonts. An unchanged live GDI object count means each font created
// for a segment was deleted again. The DC's own font must also be selected back in.
TEST(MarkupTextTest, TheCallLeavesTheDcsFontAndNoFontOfItsOwn)
{
    CFont font = MakeArial(-16);
    CFont other = MakeArial(-30);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont* pBefore = dc.SelectObject(&other);
    ASSERT_NE(pBefore, nullptr);
    dc.SetTextColor(RGB(0, 0, 255));
    const long nLive = CGdiObject::GetLiveObjectCount();
    CMarkupText renderer;
    for (int i = 0; i < 50; ++i)
        renderer.DrawLine(&dc, CRect(0, 0, 300, 20), &font, L"\\boldq \\sub50 \\reg\\colred: \\ital x", i % 3);
    EXPECT_EQ(CGdiObject::GetLiveObjectCount(), nLive);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), other.GetSafeHandle());
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));   // black after a call, whatever it was before
    // The DC's first font is put back before "other" and "font" are destroyed at the end of the
    // test.
    dc.SelectObject(pBefore);
}

// NextToken returns a pair. A text run gives its length and code -1, with the text in strSegment.
// A keyword gives its code, with n at -1 for "\sub" and 0 for "\col". When nothing is left, it
// gives 0 and -1. The keyword and its argument are taken out of strRemaining each time.
TEST(MarkupTextTest, NextTokenSplitsTextAndKeywords)
{
    CMarkupText renderer;
    CString strRemaining = L"ab\\sub1\\colred";
    CString strSegment = L"old";
    CString strColour = L"blk";
    struct Step {
        int n;
        int nCode;
        const wchar_t* pszSegment;
        const wchar_t* pszRemaining;
    } steps[] = {
        {2, -1, L"ab", L"\\sub1\\colred"},
        {-1, CMarkupText::kSub, L"", L"1\\colred"},
        {1, -1, L"1", L"\\colred"},
        {0, CMarkupText::kColour, L"", L""},
        {0, -1, L"", L""},
    };
    for (const Step& s : steps) {
        const auto [n, nCode] = renderer.NextToken(strRemaining, strSegment, strColour);
        EXPECT_EQ(n, s.n);
        EXPECT_EQ(nCode, s.nCode);
        EXPECT_EQ(strSegment, CString(s.pszSegment));
        EXPECT_EQ(strRemaining, CString(s.pszRemaining));
    }
    EXPECT_EQ(strColour, CString(L"red"));
    // An argument cut short by the end of the text takes what is there.
    strRemaining = L"\\col";
    EXPECT_EQ(renderer.NextToken(strRemaining, strSegment, strColour).second, CMarkupText::kColour);
    EXPECT_EQ(strColour, CString());
    // A single-digit "\sp" argument cut off by the end of the text is read as 7. NextToken then
    // returns 7 with code 11 and a segment of seven blanks.
    strRemaining = L"\\sp7";
    EXPECT_EQ(renderer.NextToken(strRemaining, strSegment, strColour), std::make_pair(7, 11));
    EXPECT_EQ(strSegment, CString(L"       "));
}
