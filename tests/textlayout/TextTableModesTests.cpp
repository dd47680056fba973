// The text table drawn the same way on a twips page (y up), a pixel screen
// (y down) and a page in hundredths of an inch: every step runs down the
// page by the signed row unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/MetafileRecorder.h"
#include "textlayout/MarkupText.h"
#include "textlayout/TextTable.h"

namespace {

// One mapping mode to run the table in: the font height in that mode's units, the direction y
// grows, and the area width in the same units.
struct TableMode {
    int nMapMode;
    int nFontHeight;
    int nDown;   // +1 where y grows downward
    int nWidth;  // area width
};

class TextTableModes : public ::testing::TestWithParam<TableMode> {};

// Measures a string's width in the given font with DT_CALCRECT, then selects the DC's previous
// font back in.
int TextWidth(CDC& dc, CFont& font, const wchar_t* psz)
{
    CFont* pOld = dc.SelectObject(&font);
    CRect rc(0, 0, 0, 0);
    dc.DrawText(psz, static_cast<int>(wcslen(psz)), &rc, DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(pOld);
    return rc.Width();
}

TEST_P(TextTableModes, ColumnsRowsTitleMarginsCellsAndBottom)
{
    const TableMode m = GetParam();
    CMetafileRecorder recorder(m.nMapMode);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SetMapMode(m.nMapMode);
    CFont font;
    font.CreateFont(m.nFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
    // The top and bottom are multiplied by nDown, so in the y-up modes the area lies at negative
    // y. In twips its top is -100, above a bottom of -9000.
    const CRect rcArea(100, 100 * m.nDown, 100 + m.nWidth, 9000 * m.nDown);

    CFont* pOld = measure.SelectObject(&font);
    CRect rcBlank = rcArea;
    // Without DT_CALCRECT, DrawText returns the text's height. The row unit derived from it
    // carries the sign of the y axis, as the assert checks: it is negative where y grows upward.
    const int u = CTextTable::GetRowUnit(measure.DrawText(L" ", 1, &rcBlank, DT_CENTER | DT_NOPREFIX));
    measure.SelectObject(pOld);
    ASSERT_EQ(m.nDown, u > 0 ? 1 : -1);

    CTextTable table;
    table.m_rcArea = rcArea;
    table.m_nRows = 3;
    table.m_nColumns = 2;
    table.m_pTitleFont = &font;
    table.m_pCellFont = &font;
    table.m_strTitle = L"Title";
    ASSERT_EQ(1, table.Allocate());
    table.m_dColumnFraction[0] = 0.6;
    table.m_dColumnFraction[1] = 0.4;
    table.m_dRowFactor[2] = 2.5;
    // SetCell puts one blank before the text plus as many again as its last argument asks. Indent
    // 0 gives " L", and indent 2 gives "   C". A true bold flag prefixes "\bold".
    table.SetCell(0, 0, 0, L"L", FALSE, CMarkupText::kAlignLeft, 0);
    table.SetCell(0, 1, 0, L"R", FALSE, CMarkupText::kAlignRight, 0);
    table.SetCell(1, 0, 0, L"C", TRUE, CMarkupText::kAlignCentre, 2);
    // Row 5 of a 3-row table and column 17 of a 2-column table fall outside the allocated cells
    // and leave no text.
    table.SetCell(5, 0, 0, L"outside", FALSE, 0, 0);   // ignored
    table.SetCell(0, 17, 0, L"outside", FALSE, 0, 0);
    EXPECT_STREQ(L"\\bold   C", table.m_pRowTexts[1][0].GetString());
    EXPECT_STREQ(L" L", table.m_pRowTexts[0][0].GetString());

    const int nBottom = table.Draw(&recorder.Dc());
    // Below the title band of 5u/4, with integer division, the grid starts. The rows follow at u,
    // u and trunc(2.5u). In pixels, a u of 20 would put the bottom 20+20+50 below the grid's top.
    const int nGridTop = rcArea.top + (5 * u) / 4;
    EXPECT_EQ(nGridTop + u + u + static_cast<int>(u * 2.5), nBottom);
    // Column 0 is trunc(width × 0.6): 6120 of 10200 twips, or 420 of 700 units in the other modes.
    const int nColumn0 = static_cast<int>(m.nWidth * 0.6);

    const CRecordedDrawing drawing = recorder.Finish();
    ASSERT_EQ(1u, drawing.rectangles.size());
    // The frame's top and bottom are compared as a min and max pair, because the recorded
    // rectangle's order of y values may differ by mode.
    EXPECT_EQ(std::min(nGridTop, nBottom), std::min(drawing.rectangles[0].rc.top, drawing.rectangles[0].rc.bottom));
    EXPECT_EQ(std::max(nGridTop, nBottom), std::max(drawing.rectangles[0].rc.top, drawing.rectangles[0].rc.bottom));
    int nRowRules = 0, nColumnRules = 0;
    for (const CRecordedLine& line : drawing.lines) {
        // Each comparison adds 0 or 1. Three rows give exactly two horizontal rules, at one and
        // two units below the grid's top.
        nRowRules += line.from.y == line.to.y && (line.from.y == nGridTop + u || line.from.y == nGridTop + 2 * u);
        nColumnRules += line.from.x == 100 + nColumn0 && line.to.x == 100 + nColumn0 && line.from.y == nGridTop &&
                        line.to.y == nBottom;
    }
    EXPECT_EQ(2, nRowRules);
    EXPECT_EQ(1, nColumnRules);

    const CRecordedText* pTitle = drawing.Find(L"Title");
    const CRecordedText* pL = drawing.Find(L" L");
    const CRecordedText* pR = drawing.Find(L" R");
    const CRecordedText* pC = drawing.Find(L"   C");
    ASSERT_TRUE(pTitle && pL && pR && pC) << CString(drawing.AllText().c_str()).ToAnsi();
    EXPECT_EQ(rcArea.top, pTitle->pt.y);
    // The title is centred to within one unit, since both halves are rounded down.
    EXPECT_NEAR((rcArea.left + rcArea.right) / 2, pTitle->pt.x + TextWidth(measure, font, L"Title") / 2, 1);
    // The cell margin is a quarter of |u| in from the column's left edge. The text sits u/8 below
    // the row's top, a signed shift that follows the axis.
    EXPECT_EQ(100 + std::abs(u) / 4, pL->pt.x);
    EXPECT_EQ(nGridTop + u / 8, pL->pt.y);
    EXPECT_EQ(rcArea.right - std::abs(u) / 4, pR->pt.x + TextWidth(measure, font, L" R"));
    // The centred cell's text carries "\bold", so it is measured with a bold font of the same
    // height.
    CFont bold;
    bold.CreateFont(m.nFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
    EXPECT_NEAR(100 + nColumn0 / 2, pC->pt.x + TextWidth(measure, bold, L"   C") / 2, 1);
    EXPECT_EQ(nGridTop + u + u / 8, pC->pt.y);
    EXPECT_EQ(700, pC->font.lfWeight);
    EXPECT_EQ(nullptr, drawing.Find(L" outside"));
}

TEST_P(TextTableModes, OneRowFillsTheAreaAndRefusedSizesDrawNothing)
{
    const TableMode m = GetParam();
    CFont font;
    font.CreateFont(m.nFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, L"Arial");
    const CRect rcArea(0, 50 * m.nDown, m.nWidth, 2050 * m.nDown);
    CTextTable table;
    table.m_rcArea = rcArea;
    table.m_nRows = 1;
    table.m_nColumns = 3;
    table.m_pTitleFont = &font;
    table.m_pCellFont = &font;
    ASSERT_EQ(1, table.Allocate());
    table.m_dRowFactor[0] = 9.0;   // one row takes the area's height whatever its factor
    {
        CMetafileRecorder recorder(m.nMapMode);
        // A single row ends at the area's bottom edge.
        EXPECT_EQ(rcArea.bottom, table.Draw(&recorder.Dc()));
    }

    // A refused size frees the rows allocated before, and nothing is drawn.
    for (auto [nRows, nColumns] : {std::pair{0, 2}, std::pair{50, 2}, std::pair{2, 0}, std::pair{2, 18}}) {
        table.m_nRows = nRows;
        table.m_nColumns = nColumns;
        EXPECT_EQ(0, table.Allocate());
        EXPECT_EQ(nullptr, table.m_pRowTexts);
        // With no rows allocated, SetCell must write nothing, and Draw then returns the area's top
        // and records nothing.
        table.SetCell(0, 0, 0, L"x", FALSE, 0, 0);
        CMetafileRecorder recorder(m.nMapMode);
        EXPECT_EQ(rcArea.top, table.Draw(&recorder.Dc()));
        const CRecordedDrawing drawing = recorder.Finish();
        EXPECT_TRUE(drawing.rectangles.empty() && drawing.lines.empty() && drawing.texts.empty());
    }
    // Counts raised after Allocate are held to the rows that exist.
    table.m_nRows = 2;
    table.m_nColumns = 2;
    ASSERT_EQ(1, table.Allocate());
    // The counts are raised past the allocated 2 × 2 after Allocate, yet Draw still produces a
    // single frame.
    table.m_nRows = 49;
    table.m_nColumns = 17;
    CMetafileRecorder recorder(m.nMapMode);
    table.Draw(&recorder.Dc());
    EXPECT_EQ(1u, recorder.Finish().rectangles.size());
}

// Twips, pixels and MM_LOENGLISH are covered: y grows upward in twips and LOENGLISH and downward
// in pixels. 200 twips and 14 hundredths of an inch are both close to a 10-point font.
INSTANTIATE_TEST_SUITE_P(MappingModes, TextTableModes,
                         ::testing::Values(TableMode{MM_TWIPS, -200, -1, 10200}, TableMode{MM_TEXT, -16, 1, 700},
                                           TableMode{MM_LOENGLISH, -14, -1, 700}),
                         [](const ::testing::TestParamInfo<TableMode>& info) {
                             // Gives each instance a readable name in place of its index.
                             return info.param.nMapMode == MM_TWIPS   ? std::string("Twips")
                                    : info.param.nMapMode == MM_TEXT ? std::string("Pixels")
                                                                      : std::string("LoEnglish");
                         });

}   // namespace
