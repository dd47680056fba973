// Judges a printed report page as its reader sees it, from the page's
// metafile (the preview's page, a print job's page): the ink of each text
// (its glyphs' outlines at the reference point, alignment and advances the
// record places, as the PDF places them), the grids of the tables and the
// rules. A page in MM_TWIPS is
// judged; what is drawn in another mapping mode (a graph in device units)
// is left alone.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/MetafileRecorder.h"

// A text's ink in twips (y up): left, top, right, bottom with top > bottom.
struct CTextBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int baseline = 0;
};

// The ink of a text recorded in MM_TWIPS: the union of its glyphs' black
// boxes (blanks have none).
CTextBox GetTextBox(const CRecordedText& text);

// What is wrong with the page, one line a problem (empty: nothing):
// - a text that is only an ellipsis;
// - a text that starts in a table's cell and crosses its edges;
// - a table wider than the rules of the page, or one that a rule crosses;
// - a rule through a text (above its base line: a rule may touch the
//   descenders of the line above it);
// - two texts that overlap;
// - a text, rule or table outside the paper (nPaperWidth x nPaperHeight
//   twips, the page's top-left corner at (0, 0)).
std::vector<std::string> CheckPrintedPage(const CRecordedDrawing& page, int nPaperWidth, int nPaperHeight);

// The tables of a page: the frames that have rules between their cells.
struct CPrintedTable {
    RECT frame{};                  // twips, top > bottom
    std::vector<int> columns;      // x of every column edge, left to right
    std::vector<int> rows;         // y of every row edge, top to bottom
};
std::vector<CPrintedTable> FindPrintedTables(const CRecordedDrawing& page);

// The page's texts, for comparing two renderings of one page: every
// character that is not white space, in the order drawn.
std::wstring GetPageCharacters(const CRecordedDrawing& page);

// A text as UTF-8, for test messages.
std::string Utf8(const std::wstring& text);

// Saves the page as a PNG picture of the paper (nWidthMm x nHeightMm) at
// nDpi for a person to look at; false when it could not be saved.
bool SavePagePicture(HENHMETAFILE hPage, int nWidthMm, int nHeightMm, int nDpi, const std::wstring& path);
