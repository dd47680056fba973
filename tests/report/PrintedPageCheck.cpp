/*
 * Checks a recorded printed page, whose texts, lines and rectangles are in twips with y growing
 * upward, and returns each layout fault as a readable message. GetTextBox measures a text's ink
 * from glyph metrics taken once on a 1000-unit font, cached per face. It then scales those metrics
 * to the text's height and places each glyph at its recorded advance. CheckPrintedPage boxes every
 * twips text and tests those boxes against the paper, against each other, against thick rules and
 * against the cells of tables that FindPrintedTables rebuilds from a frame and its hairline grid.
 * GetPageCharacters gathers a page's printed characters, and SavePagePicture renders an enhanced
 * metafile to a PNG through GDI+.
 */
#include "tests/report/PrintedPageCheck.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <sstream>
#include <tuple>

// The text is converted in two passes: the first call asks for the byte count and the second fills
// a buffer of that size. A zero count gives an empty string.
std::string Utf8(const std::wstring& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

namespace {

// A glyph's ink and a font's ascent, in thousandths of the font's height:
// measured once on a font of 1000 units, where rounding is negligible.
struct Ink {
    int left = 0, right = 0, top = 0, bottom = 0;   // from the origin on the base line, y up
    bool bBlank = true;
};
struct FontInk {
    int ascent = 0;
    int descent = 0;
    std::map<wchar_t, Ink> glyphs;
    // The measuring DC with the large font selected; kept for the process.
    HDC hDC = nullptr;
};

FontInk& GetFontInk(const LOGFONTW& font)
{
    // The key holds the face, the sign of the height, the weight and italic. Sizes of one face
    // share an entry because the metrics are scaled afterwards, and LOGFONT fields outside the key
    // are not told apart.
    static std::map<std::tuple<std::wstring, bool, LONG, BYTE>, FontInk> cache;
    const auto key = std::make_tuple(std::wstring(font.lfFaceName), font.lfHeight > 0, font.lfWeight, font.lfItalic);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    FontInk& ink = cache[key];
    LOGFONTW big = font;
    // The sign is kept because a positive height means cell height and a negative one means
    // character height. The measuring font must be read the same way for the ratio to the text's
    // height to hold.
    big.lfHeight = font.lfHeight > 0 ? 1000 : -1000;
    // Width, escapement and orientation are reset so glyphs are measured at their natural width
    // and upright.
    big.lfWidth = 0;
    big.lfEscapement = big.lfOrientation = 0;
    ink.hDC = ::CreateCompatibleDC(nullptr);
    ::SelectObject(ink.hDC, ::CreateFontIndirectW(&big));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(ink.hDC, &tm);
    ink.ascent = tm.tmAscent;
    ink.descent = tm.tmDescent;
    return ink;
}

// Ink is cached per character. Whitespace, and any character whose outline query fails, stays
// blank and adds nothing to a box.
const Ink& GetGlyphInk(FontInk& fontInk, wchar_t ch)
{
    auto it = fontInk.glyphs.find(ch);
    if (it != fontInk.glyphs.end())
        return it->second;
    Ink& ink = fontInk.glyphs[ch];
    if (std::iswspace(ch))
        return ink;
    GLYPHMETRICS gm{};
    // Each MAT2 entry is a fixed-point {fract, value} pair, so {0, 1} is 1.0 and this matrix
    // leaves the outline unchanged.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (::GetGlyphOutlineW(fontInk.hDC, ch, GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR) {
        ink.left = gm.gmptGlyphOrigin.x;
        ink.right = gm.gmptGlyphOrigin.x + static_cast<int>(gm.gmBlackBoxX);
        ink.top = gm.gmptGlyphOrigin.y;
        // The glyph origin's y is the top of the black box, so the bottom is that top minus the
        // box height. For example, top 700 and height 720 give a bottom of -20, below the base
        // line.
        ink.bottom = gm.gmptGlyphOrigin.y - static_cast<int>(gm.gmBlackBoxY);
        ink.bBlank = false;
    }
    return ink;
}

std::string Describe(const CRecordedText& text, const CTextBox& box)
{
    std::ostringstream s;
    s << "\"" << Utf8(text.text) << "\" (" << box.left << ", " << box.top << " to " << box.right << ", " << box.bottom
      << ")";
    return s.str();
}

std::wstring Trimmed(const std::wstring& text)
{
    size_t a = 0, b = text.size();
    while (a < b && std::iswspace(text[a]))
        ++a;
    while (b > a && std::iswspace(text[b - 1]))
        --b;
    return text.substr(a, b - a);
}

bool IsBareEllipsis(const std::wstring& text)
{
    const std::wstring t = Trimmed(text);
    // The text counts as a bare ellipsis if, after trimming, it is three full stops or the single
    // ellipsis character.
    return t == L"..." || t == L"\u2026";
}

// The rules of a page: horizontal lines drawn with a thick pen (the report's
// rules are a tenth of a line high; a table's grid is drawn with a hairline).
struct Rule {
    // half is half the pen width, the band the rule covers on each side of y.
    int left, right, y, half;
};

std::vector<Rule> FindRules(const CRecordedDrawing& page)
{
    std::vector<Rule> rules;
    for (const CRecordedLine& line : page.lines) {
        // A rule must be a visible, horizontal twips line with a pen at least 5 wide. Thinner
        // lines are left for FindPrintedTables to read as grid lines.
        if (line.mapMode != MM_TWIPS || line.from.y != line.to.y || line.pen.lopnWidth.x < 5 ||
            line.pen.lopnStyle == PS_NULL)
            continue;
        rules.push_back({static_cast<int>(std::min(line.from.x, line.to.x)),
                         static_cast<int>(std::max(line.from.x, line.to.x)), static_cast<int>(line.from.y),
                         static_cast<int>(line.pen.lopnWidth.x / 2)});
    }
    return rules;
}

bool Inside(const CTextBox& box, int left, int top, int right, int bottom)
{
    // With y growing upward, top is the larger y, so the box must not rise above top or sink below
    // bottom.
    return box.left >= left && box.right <= right && box.top <= top && box.bottom >= bottom;
}

}  // namespace

CTextBox GetTextBox(const CRecordedText& text)
{
    FontInk& fontInk = GetFontInk(text.font);
    // For example, lfHeight -240 gives a scale of 0.24, so a measured ascent of 900 becomes 216
    // twips.
    const double scale = std::abs(text.font.lfHeight) / 1000.0;
    const int ascent = static_cast<int>(fontInk.ascent * scale + 0.5);
    const int descent = static_cast<int>(fontInk.descent * scale + 0.5);
    int x = text.pt.x;
    // TA_LEFT is zero, so left alignment falls to the default and keeps pt.x as the start.
    switch (text.align & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
    case TA_CENTER: x -= text.width / 2; break;
    case TA_RIGHT: x -= text.width; break;
    default: break;
    }
    // Top alignment is the default: pt.y is the top of the cell, and the base line lies one ascent
    // below it.
    int baseline = text.pt.y - ascent;
    switch (text.align & (TA_TOP | TA_BOTTOM | TA_BASELINE)) {
    case TA_BASELINE: baseline = text.pt.y; break;
    // With bottom alignment, pt.y is the bottom of the descent, so the base line lies one descent
    // above it.
    case TA_BOTTOM: baseline = text.pt.y + descent; break;
    default: break;
    }
    // The ink of each glyph at the advances the record places.
    CTextBox box;
    bool bAny = false;
    // Advances are used only when there is exactly one per character; otherwise every glyph is
    // placed at the start x.
    const bool bAdvances = text.advances.size() == text.text.size();
    for (size_t i = 0; i < text.text.size(); ++i) {
        const Ink& ink = GetGlyphInk(fontInk, text.text[i]);
        if (!ink.bBlank) {
            // Left and bottom are floored and right and top are ceiled, rounding outward so the
            // box never cuts into the ink.
            const int l = x + static_cast<int>(std::floor(ink.left * scale));
            const int r = x + static_cast<int>(std::ceil(ink.right * scale));
            const int t = baseline + static_cast<int>(std::ceil(ink.top * scale));
            const int b = baseline + static_cast<int>(std::floor(ink.bottom * scale));
            // The first inked glyph seeds the box, and the min and max steps then widen it.
            if (!bAny)
                box = CTextBox{l, t, r, b};
            box.left = std::min(box.left, l), box.right = std::max(box.right, r);
            box.top = std::max(box.top, t), box.bottom = std::min(box.bottom, b);
            bAny = true;
        }
        x += bAdvances ? text.advances[i] : 0;
    }
    if (!bAny)
        box = CTextBox{text.pt.x, baseline, text.pt.x, baseline};
    box.baseline = baseline;
    return box;
}

std::vector<CPrintedTable> FindPrintedTables(const CRecordedDrawing& page)
{
    std::vector<CPrintedTable> tables;
    // Each twips rectangle is a candidate frame. A thin line counts as a column when it spans the
    // frame's height, and as a row when it spans its width, and either way it must lie more than
    // one unit inside the edges.
    for (const CRecordedRectangle& r : page.rectangles) {
        if (r.mapMode != MM_TWIPS)
            continue;
        CPrintedTable table;
        // The corners as the rectangle was drawn; y grows upward.
        const int left = std::min(r.rc.left, r.rc.right), right = std::max(r.rc.left, r.rc.right);
        const int top = std::max(r.rc.top, r.rc.bottom), bottom = std::min(r.rc.top, r.rc.bottom);
        table.frame = RECT{left, top, right, bottom};
        table.columns = {left, right};
        table.rows = {top, bottom};
        for (const CRecordedLine& line : page.lines) {
            if (line.mapMode != MM_TWIPS || line.pen.lopnWidth.x >= 5)
                continue;
            const int x0 = std::min(line.from.x, line.to.x), x1 = std::max(line.from.x, line.to.x);
            const int y0 = std::min(line.from.y, line.to.y), y1 = std::max(line.from.y, line.to.y);
            // The frame's record may round its far edges by one unit.
            auto Near = [](int a, int b) { return std::abs(a - b) <= 1; };
            if (x0 == x1 && x0 > left + 1 && x0 < right - 1 && Near(y0, bottom) && Near(y1, top))
                table.columns.push_back(x0);
            else if (y0 == y1 && y0 > bottom + 1 && y0 < top - 1 && Near(x0, left) && Near(x1, right))
                table.rows.push_back(y0);
        }
        // Columns and rows each start with the frame's two edges, so a total of four means no
        // inner line was found.
        if (table.columns.size() + table.rows.size() <= 4)
            continue;   // a frame without a grid is no table
        std::sort(table.columns.begin(), table.columns.end());
        // Rows are sorted in descending order because y grows upward, which lists them from top to
        // bottom.
        std::sort(table.rows.begin(), table.rows.end(), std::greater<int>());
        tables.push_back(table);
    }
    return tables;
}

std::vector<std::string> CheckPrintedPage(const CRecordedDrawing& page, int nPaperWidth, int nPaperHeight)
{
    std::vector<std::string> problems;
    std::vector<const CRecordedText*> texts;
    std::vector<CTextBox> boxes;
    for (const CRecordedText& t : page.texts) {
        // The ellipsis check runs before the map-mode filter, so it covers every text on the page.
        if (IsBareEllipsis(t.text))
            problems.push_back("a cell or line prints an ellipsis alone at (" + std::to_string(t.pt.x) + ", " +
                               std::to_string(t.pt.y) + ")");
        // Blanks print nothing; what is drawn in device units is not judged.
        if (t.mapMode != MM_TWIPS || Trimmed(t.text).empty())
            continue;
        texts.push_back(&t);
        boxes.push_back(GetTextBox(t));
    }

    for (size_t i = 0; i < texts.size(); ++i)
        if (!Inside(boxes[i], 0, 0, nPaperWidth, -nPaperHeight))
            problems.push_back(Describe(*texts[i], boxes[i]) + " lies outside the paper");

    // Two texts on one another: a reader sees neither. The ink is
    // measured, so pieces of one line of mark-up that merely touch pass; a
    // twip or two is the rounding of the advances. The mark-up sets a
    // subscript a seventh of its base height back toward the letter before
    // it, so a piece in a smaller font may reach that far into its
    // neighbour.
    constexpr int kTouch = 2;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const CTextBox& a = boxes[i];
            const CTextBox& b = boxes[j];
            // cy is the height the two boxes share. For example, boxes spanning 0 to 100 and -40
            // to 50 give min(100, 50) - max(0, -40) = 50.
            const int cy = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
            if (cy <= kTouch)
                continue;
            const int cx = std::min(a.right, b.right) - std::max(a.left, b.left);
            const int nHeightA = std::abs(texts[i]->font.lfHeight), nHeightB = std::abs(texts[j]->font.lfHeight);
            // For example, heights 240 and 168 allow 240 / 7 + 2 = 36 twips of horizontal overlap,
            // while equal heights allow only 2.
            const int nAcross = nHeightA != nHeightB ? std::max(nHeightA, nHeightB) / 7 + kTouch : kTouch;
            if (cx > nAcross && cy > kTouch)
                problems.push_back(Describe(*texts[i], a) + " and " + Describe(*texts[j], b) + " overlap");
        }

    const std::vector<Rule> rules = FindRules(page);
    for (const Rule& rule : rules)
        if (rule.left < 0 || rule.right > nPaperWidth || rule.y > 0 || rule.y < -nPaperHeight)
            problems.push_back("a rule at y " + std::to_string(rule.y) + " lies outside the paper");
    // The span of all rules together is the width that tables must stay within.
    int nRulesLeft = 0, nRulesRight = 0;
    if (!rules.empty()) {
        nRulesLeft = rules[0].left, nRulesRight = rules[0].right;
        for (const Rule& rule : rules)
            nRulesLeft = std::min(nRulesLeft, rule.left), nRulesRight = std::max(nRulesRight, rule.right);
    }
    // A rule running across a text strikes it through. The comments pages
    // put the rule under a page's last line so close that it touches the
    // descenders: only what stands on the base line counts.
    for (const Rule& rule : rules)
        for (size_t i = 0; i < texts.size(); ++i) {
            const CTextBox& b = boxes[i];
            // The rule's band must reach above the higher of the ink bottom and the base line. For
            // example, a rule at y -20 with half 10 ends at -10, which is below a base line at 0,
            // so it passes.
            if (b.right > rule.left && b.left < rule.right && rule.y - rule.half < b.top &&
                rule.y + rule.half > std::max(b.bottom, b.baseline))
                problems.push_back("the rule at y " + std::to_string(rule.y) + " runs through " + Describe(*texts[i], b));
        }

    for (const CPrintedTable& table : FindPrintedTables(page)) {
        const RECT& f = table.frame;
        const std::string strTable = "the table (" + std::to_string(f.left) + ", " + std::to_string(f.top) + " to " +
                                     std::to_string(f.right) + ", " + std::to_string(f.bottom) + ")";
        if (f.left < 0 || f.right > nPaperWidth || f.top > 0 || f.bottom < -nPaperHeight)
            problems.push_back(strTable + " lies outside the paper");
        if (!rules.empty() && (f.left < nRulesLeft || f.right > nRulesRight))
            problems.push_back(strTable + " reaches past the rules, which run from " + std::to_string(nRulesLeft) +
                               " to " + std::to_string(nRulesRight));
        // A band that only touches the frame still counts as crossing it, because both comparisons
        // are inclusive.
        for (const Rule& rule : rules)
            if (rule.right > f.left && rule.left < f.right && rule.y + rule.half >= f.bottom &&
                rule.y - rule.half <= f.top)
                problems.push_back("the rule at y " + std::to_string(rule.y) + " crosses " + strTable);
        // Each text that starts in a cell stays in it.
        for (size_t i = 0; i < texts.size(); ++i) {
            const CTextBox& b = boxes[i];
            // A text's cell is chosen by its start x and the vertical middle of its ink. Texts
            // whose point falls outside the frame are skipped.
            const int x = texts[i]->pt.x, y = (b.top + b.bottom) / 2;
            if (x < f.left || x > f.right || y > f.top || y < f.bottom)
                continue;
            size_t c = 0, r = 0;
            // The search stops at the last cell so that c + 1 stays valid. An x lying exactly on a
            // column line belongs to the cell on its right.
            while (c + 2 < table.columns.size() && x >= table.columns[c + 1])
                ++c;
            // Rows run downward, so a y lying exactly on a row line belongs to the row below it.
            while (r + 2 < table.rows.size() && y <= table.rows[r + 1])
                ++r;
            const int cl = table.columns[c], cr = table.columns[c + 1];
            const int rt = table.rows[r], rb = table.rows[r + 1];
            if (!Inside(b, cl, rt, cr, rb))
                problems.push_back(Describe(*texts[i], b) + " crosses its cell (" + std::to_string(cl) + ", " +
                                   std::to_string(rt) + " to " + std::to_string(cr) + ", " + std::to_string(rb) +
                                   ") of " + strTable);
        }
    }
    return problems;
}

std::wstring GetPageCharacters(const CRecordedDrawing& page)
{
    std::wstring characters;
    // Every text is included whatever its map mode; only whitespace is dropped.
    for (const CRecordedText& t : page.texts)
        for (wchar_t ch : t.text)
            if (!std::iswspace(ch))
                characters += ch;
    return characters;
}

bool SavePagePicture(HENHMETAFILE hPage, int nWidthMm, int nHeightMm, int nDpi, const std::wstring& path)
{
    // Pixel sizes are millimetres times dpi over 25.4, truncated, so 210 mm at 300 dpi gives 2480
    // pixels.
    const int cx = static_cast<int>(nWidthMm * nDpi / 25.4), cy = static_cast<int>(nHeightMm * nDpi / 25.4);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    // A negative height makes the DIB top-down, so its first row is the top row, matching the GDI+
    // bitmap built on the same bits with a positive stride.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr)
        return false;
    HDC hDC = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    // The page is filled white first so any area the metafile leaves unpainted comes out white.
    RECT rc{0, 0, cx, cy};
    ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::PlayEnhMetaFile(hDC, hPage, &rc);
    ::GdiFlush();
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    // GdiFlush runs before this so that GDI has finished drawing into the bits before GDI+ reads
    // them directly.
    bool bSaved = false;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
        {
            UINT nCount = 0, nSize = 0;
            Gdiplus::GetImageEncodersSize(&nCount, &nSize);
            std::vector<BYTE> buffer(nSize);
            auto* pCodecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
            // DIB rows are padded to four bytes; for example, 2481 pixels at 3 bytes is 7443,
            // rounded up to 7444.
            const int nStride = (cx * 3 + 3) & ~3;
            Gdiplus::Bitmap image(cx, cy, nStride, PixelFormat24bppRGB, static_cast<BYTE*>(pBits));
            if (nSize > 0 && Gdiplus::GetImageEncoders(nCount, nSize, pCodecs) == Gdiplus::Ok)
                for (UINT i = 0; i < nCount && !bSaved; ++i)
                    if (std::wstring(pCodecs[i].MimeType) == L"image/png")
                        bSaved = image.Save(path.c_str(), &pCodecs[i].Clsid, nullptr) == Gdiplus::Ok;
        }
        Gdiplus::GdiplusShutdown(token);
    }
    ::DeleteObject(hBitmap);
    return bSaved;
}
