/*
 * Draws and measures texts marked up with backslash keywords, and cuts them to a width. The
 * keywords change weight, slant, underline, size and baseline, insert blanks, set an indent or a
 * colour, and break lines. NextToken peels the next text run or keyword off the front of the
 * remaining string. DrawLine walks those tokens, rebuilding a font after each keyword and moving a
 * rectangle across the DC, in one pass for left alignment or measuring and two for centre or
 * right. SplitLines, DrawMultiLine and MeasureLine build on DrawLine, and the fitting methods use
 * MeasureLine to search for how many text characters fit, keeping every keyword whole; m_nIndent
 * is shared state that "\indent" sets while tokenizing, so the measuring methods save and restore
 * it.
 */
#include "textlayout/MarkupText.h"

#include <algorithm>
#include <cwctype>
#include <memory>

// Table order settles keywords that begin alike: "\norm" before "\n",
// "\super" before "\sp".
const wchar_t* const CMarkupText::MarkupKeywords[kKeywordCount] = {
    L"\\light", L"\\norm", L"\\bold", L"\\ital", L"\\xital", L"\\ul",  L"\\xul",
    L"\\reg",   L"\\sub",  L"\\super", L"\\n",   L"\\sp",    L"\\indent", L"\\col",
};

// Reads at most the first two characters as a decimal number and stops at the first non-digit:
// "07" gives 7, "5a" gives 5, "123" gives 12, and an empty or non-digit start gives 0.
int CMarkupText::ReadTwoDigitNumber(const CString& strText)
{
    int nValue = 0;
    for (int i = 0; i < 2 && i < strText.GetLength(); ++i) {
        const wchar_t ch = strText[i];
        if (ch < L'0' || ch > L'9')
            break;
        nValue = nValue * 10 + (ch - L'0');
    }
    return nValue;
}

// Returns {count, code}. A keyword at position 0 is matched by the first table entry that fits.
// Otherwise the text up to the nearest keyword becomes strSegment with {its length, -1}, and text
// with no keyword left is taken whole as {0, -1}, which DrawLine reads as the last token. For
// "ab\bold c" the calls give {2,-1} with "ab", then {-1,kBold}, then {0,-1} with " c".
std::pair<int, int> CMarkupText::NextToken(CString& strRemaining, CString& strSegment, CString& strColour)
{
    if (strRemaining.IsEmpty())
        return {0, -1};

    int nNearest = -1;
    int nCode = -1;
    for (int k = 0; k < kKeywordCount; ++k) {
        const int nPos = strRemaining.Find(MarkupKeywords[k]);
        if (nPos == 0) {
            nCode = k;
            break;
        }
        if (nPos > 0 && (nNearest < 0 || nPos < nNearest))
            nNearest = nPos;
    }

    if (nCode < 0) {
        if (nNearest < 0) {
            strSegment = strRemaining;
            strRemaining.Empty();
            return {0, -1};
        }
        strSegment = strRemaining.Left(nNearest);
        strRemaining = strRemaining.Mid(nNearest);
        return {nNearest, -1};
    }

    // The keyword itself is dropped before its arguments are read.
    strRemaining = strRemaining.Mid(CString(MarkupKeywords[nCode]).GetLength());
    strSegment.Empty();
    // The arguments are taken as far as the text holds them.
    auto takeArgument = [&strRemaining](int nLength) {
        const CString strArgument = strRemaining.Left(nLength);
        strRemaining = strRemaining.Mid(strArgument.GetLength());
        return strArgument;
    };
    // "\sp" yields that many blanks as its segment, so it is drawn and measured like text:
    // "\sp03x" leaves "x" and a segment of three blanks. "\indent" only sets m_nIndent, used at
    // the next line break in DrawLine, and "\col" hands back its three-character name through
    // strColour.
    switch (nCode) {
    case kSpace: {
        const int nBlanks = ReadTwoDigitNumber(takeArgument(2));
        strSegment = CString(L' ', nBlanks);
        return {nBlanks, kSpace};
    }
    case kIndent:
        m_nIndent = ReadTwoDigitNumber(takeArgument(2));
        return {0, kIndent};
    case kColour:
        strColour = takeArgument(3);
        return {0, kColour};
    default:
        return {-1, nCode};
    }
}

// Returns the rectangle the text covers: from the first segment's left to the rightmost extent,
// down to the bottom of the last line. Centre and right alignment are done by a measuring pass
// that places rcStart, then a drawing pass from there.
CRect CMarkupText::DrawLine(CDC* pDC, CRect rc, CFont* pBaseFont, CString strText, int nAlign)
{
    m_pBaseFont = pBaseFont;
    LOGFONTW lfBase{};
    pBaseFont->GetLogFont(&lfBase);
    const int h = lfBase.lfHeight;
    const bool bTextMode = pDC->GetMapMode() == MM_TEXT;

    CFont* pOldFont = pDC->SelectObject(pBaseFont);
    CRect rcBlank = rc;
    // A blank's width in the base font is the unit of the "\indent" count at each new line.
    pDC->DrawText(L" ", 1, &rcBlank, DT_CALCRECT | DT_NOPREFIX);
    const int nBlankWidth = rcBlank.Width();

    std::unique_ptr<CFont> pCurrentFont;   // the font of the latest keyword
    CRect rcBound;
    CRect rcCurrent = rc;
    CRect rcLine = rc;

    // Empty text gets no pass. Measuring or left alignment needs one pass, since drawing starts at
    // rc itself; centre and right need a first pass to learn the width.
    const int nPasses = strText.IsEmpty() ? 0 : (m_bMeasureOnly || nAlign == kAlignLeft ? 1 : 2);
    CRect rcStart = rc;
    for (int nPass = 0; nPass < nPasses; ++nPass) {
        // Only the last pass draws, and each pass restarts from the base font, black, and the full
        // text.
        const bool bDraw = !m_bMeasureOnly && nPass == nPasses - 1;
        LOGFONTW lfWork = lfBase;
        pDC->SelectObject(pBaseFont);
        pCurrentFont.reset();
        CString strColour = L"blk";
        CString strRemaining = strText;
        CString strSegment;
        rcCurrent = rcStart;
        rcLine = rcStart;
        CRect rcLineStart = rcStart;
        bool bMeasured = false;

        std::pair<int, int> token{1, 0};
        // The loop ends on {0,-1}, the final text run, after that run is handled. A run before a
        // keyword has a positive count and a keyword has a code of 0 or more, so both go on.
        while (token.first > 0 || token.second >= 0) {
            // After a keyword at the very end nothing is left: the segment
            // still holds what was drawn last and must not be drawn again.
            if (strRemaining.IsEmpty())
                break;
            token = NextToken(strRemaining, strSegment, strColour);
            const auto [n, nCode] = token;
            if (nCode == -1 || nCode == kSpace || nCode == kIndent) {
                if (n < 0)
                    continue;
                if (pCurrentFont != nullptr)
                    pDC->SelectObject(pCurrentFont.get());
                // DT_CALCRECT sizes rcCurrent to the segment and keeps its left and top, so the
                // segment is drawn at the measured place and the next one starts at its right
                // edge.
                pDC->DrawText(strSegment, &rcCurrent, DT_CALCRECT | DT_NOPREFIX);
                // The first segment fixes the line's left edge and height, from which newlines and
                // the returned width are taken.
                if (!bMeasured) {
                    rcLine = rcCurrent;
                    rcLineStart = rcCurrent;
                    rcBound = rcCurrent;
                    bMeasured = true;
                }
                rcBound.right = std::max(rcBound.right, rcCurrent.right);
                if (bDraw) {
                    // Only the colour name "red" draws in red; any other name, the starting "blk"
                    // included, draws black.
                    pDC->SetTextColor(strColour == L"red" ? RGB(255, 0, 0) : RGB(0, 0, 0));
                    pDC->DrawText(strSegment, &rcCurrent, DT_NOCLIP | DT_NOPREFIX);
                    pDC->SetTextColor(RGB(0, 0, 0));
                }
                rcCurrent.OffsetRect(rcCurrent.Width(), 0);
                continue;
            }

            switch (nCode) {
            case kLight: lfWork.lfWeight = 300; break;
            case kNorm: lfWork.lfWeight = 400; break;
            case kBold: lfWork.lfWeight = 700; break;
            case kItal: lfWork.lfItalic = TRUE; break;
            case kXItal: lfWork.lfItalic = FALSE; break;
            case kUl: lfWork.lfUnderline = TRUE; break;
            case kXUl: lfWork.lfUnderline = FALSE; break;
            // "\reg" returns to the base height and to the top and bottom the current line started
            // with, undoing "\sub" or "\super".
            case kReg:
                lfWork.lfHeight = h;
                rcCurrent.top = rcLineStart.top;
                rcCurrent.bottom = rcLineStart.bottom;
                break;
            case kSub:
                lfWork.lfHeight = static_cast<int>(0.9 * h);
                // Down and to the side by the base height: y grows downward
                // in MM_TEXT only.
                if (bTextMode)
                    rcCurrent.OffsetRect(-h / 7, -h / 4);
                else
                    rcCurrent.OffsetRect(h / 7, h / 4);
                break;
            case kSuper:
                lfWork.lfHeight = (4 * h) / 5;
                if (bTextMode)
                    rcCurrent.OffsetRect(0, h / 8);
                else
                    rcCurrent.OffsetRect(0, -h / 8);
                break;
            // A new line starts 0.92 of the current height lower, as tall as the first segment,
            // back at the base height and indented by m_nIndent blanks from the line's left edge.
            // With indent 2 and a 6-unit blank it starts 12 units in.
            case kNewLine:
                rcCurrent.top += static_cast<int>(0.92 * rcCurrent.Height());
                rcCurrent.bottom = rcCurrent.top + rcLine.Height();
                rcCurrent.left = rcLine.left + m_nIndent * nBlankWidth;
                rcCurrent.right = rcLine.right;
                rcLineStart = rcCurrent;
                lfWork.lfHeight = h;
                break;
            default:   // "\col": the tokenizer has taken the colour name
                break;
            }
            // A font is built after every keyword, "\col" too, since lfWork carries all changes so
            // far. While no keyword font exists yet, the new one is selected only when the next
            // segment is measured.
            auto pNewFont = std::make_unique<CFont>();
            pNewFont->CreateFontIndirect(&lfWork);
            // The font being replaced may still be selected; put the new one
            // in its place before it is released.
            if (pCurrentFont != nullptr)
                pDC->SelectObject(pNewFont.get());
            pCurrentFont = std::move(pNewFont);
        }

        // The width reported to MeasureLine runs from the first segment's left to the rightmost
        // edge reached on any line.
        m_nMeasuredWidth = bMeasured ? rcBound.right - rcLine.left : 0;
        if (!bDraw) {
            // rcCurrent.left has moved past the last segment, so this is the advance of the line
            // it ends on. With rc from 0 to 200 and a width of 80, centring starts the drawing
            // pass at 60 and right alignment at 120.
            const int nWidth = rcCurrent.left - rcLine.left;
            if (nAlign == kAlignCentre) {
                const int nCentre = (rc.left + rc.right) / 2;
                const int nHalf = nWidth / 2;
                rcStart = CRect(nCentre - nHalf, rc.top, nCentre + nHalf, rc.bottom);
            } else {
                rcStart = CRect(rc.right - nWidth, rc.top, rc.right, rc.bottom);
            }
        }
    }

    // The keyword font is deselected before it is released, and the DC is left with black text.
    pDC->SelectObject(pOldFont != nullptr ? pOldFont : pBaseFont);
    pDC->SetTextColor(RGB(0, 0, 0));
    pCurrentFont.reset();
    // The bottom comes from the last line, so a text with "\n" keywords reports its full height.
    rcBound.bottom = rcCurrent.bottom;
    return rcBound;
}

// Breaks the text at each "\n", skipping "\norm", which begins the same way. Empty pieces between
// breaks are dropped but the final piece is always kept, and after the tenth non-empty piece the
// rest is left off: "a\n\nb" gives "a" and "b".
std::vector<CString> CMarkupText::SplitLines(const CString& strText)
{
    constexpr size_t kMaxLines = 10;
    std::vector<CString> lines;
    int nStart = 0;
    int nAt = 0;
    while ((nAt = strText.Find(L"\\n", nAt)) >= 0) {
        if (strText.Mid(nAt, 5) == L"\\norm") {
            nAt += 5;
            continue;
        }
        const CString strPiece = strText.Mid(nStart, nAt - nStart);
        if (!strPiece.IsEmpty()) {
            lines.push_back(strPiece);
            if (lines.size() == kMaxLines)
                return lines;
        }
        nAt += 2;
        nStart = nAt;
    }
    lines.push_back(strText.Mid(nStart));
    return lines;
}

// Draws each line from SplitLines below the previous one, each aligned on its own within rc's
// width.
void CMarkupText::DrawMultiLine(CDC* pDC, CRect rc, CFont* pFont, const CString& strText, int nAlign)
{
    for (const CString& strLine : SplitLines(strText)) {
        const CRect rcBound = DrawLine(pDC, rc, pFont, strLine, nAlign);
        // The bound's height carries the sign of the y axis, so the lines run
        // down the page in MM_TEXT and in MM_TWIPS alike.
        rc.OffsetRect(0, rcBound.Height());
    }
}

// Runs one measuring pass of DrawLine over a zero rectangle. m_nIndent is restored because
// "\indent" in the text changes it while tokenizing.
int CMarkupText::MeasureLine(CDC* pDC, CFont* pBaseFont, const CString& strText)
{
    const int nSavedIndent = m_nIndent;
    m_bMeasureOnly = true;
    m_nMeasuredWidth = 0;
    DrawLine(pDC, CRect(0, 0, 0, 0), pBaseFont, strText, kAlignLeft);
    m_bMeasureOnly = false;
    m_nIndent = nSavedIndent;
    return m_nMeasuredWidth;
}

// Shortens each line wider than nWidth so it fits nCutWidth, which takes nWidth's value when
// negative, then joins the lines again with "\n". Once any line is cut, the result holds only the
// lines SplitLines returned, without empty lines or those past the tenth.
CString CMarkupText::FitToWidth(CDC* pDC, CFont* pBaseFont, const CString& strText, int nWidth, int nCutWidth)
{
    if (nCutWidth < 0)
        nCutWidth = nWidth;
    const std::vector<CString> lines = SplitLines(strText);
    std::vector<CString> fitted;
    bool bChanged = false;
    for (const CString& strLine : lines) {
        fitted.push_back(FitLineToWidth(pDC, pBaseFont, strLine, nWidth, nCutWidth));
        bChanged = bChanged || !(fitted.back() == strLine);
    }
    // A text that fits is drawn exactly as it was written.
    if (!bChanged)
        return strText;
    CString strJoined;
    for (size_t i = 0; i < fitted.size(); ++i)
        strJoined += (i == 0 ? L"" : L"\\n") + fitted[i];
    return strJoined;
}

// A line within nWidth is returned as it is; otherwise it is split into its raw tokens so that
// only text runs can be shortened.
CString CMarkupText::FitLineToWidth(CDC* pDC, CFont* pBaseFont, const CString& strLine, int nWidth, int nCutWidth)
{
    if (MeasureLine(pDC, pBaseFont, strLine) <= nWidth)
        return strLine;
    // The line as pieces: the texts, which may lose characters, and the
    // keywords with their arguments, which are kept whole.
    struct Piece {
        CString strRaw;
        bool bText;
    };
    std::vector<Piece> pieces;
    const int nSavedIndent = m_nIndent;
    CString strRemaining = strLine;
    CString strSegment, strColour;
    int nTextChars = 0;
    while (!strRemaining.IsEmpty()) {
        const int nBefore = strRemaining.GetLength();
        const auto [n, nCode] = NextToken(strRemaining, strSegment, strColour);
        // Each token's raw source is taken from its place in strLine, so keywords keep their
        // arguments as written. A call that takes nothing ends the loop.
        const int nTaken = nBefore - strRemaining.GetLength();
        if (nTaken <= 0)
            break;
        const CString strRaw = strLine.Mid(strLine.GetLength() - nBefore, nTaken);
        // Blanks from "\sp" are not text here, so they are never cut.
        const bool bText = nCode == -1;
        pieces.push_back({strRaw, bText});
        if (bText)
            nTextChars += strRaw.GetLength();
        (void)n;
    }
    m_nIndent = nSavedIndent;
    // The line with only the first nKeep text characters, then "..." when
    // any of them is more than a blank. An ellipsis alone would read as a
    // value that is not there: a line with no room for a single character
    // before it shows nothing (its keywords stay, so the weight and colour
    // that follow are unchanged).
    auto Cut = [&](int nKeep) {
        CString s;
        bool bVisible = false;
        for (const Piece& piece : pieces) {
            if (!piece.bText) {
                s += piece.strRaw;
                continue;
            }
            const int nTake = std::min(nKeep, piece.strRaw.GetLength());
            const CString strKept = piece.strRaw.Left(nTake);
            for (int i = 0; i < strKept.GetLength() && !bVisible; ++i)
                bVisible = !::iswspace(strKept.GetAt(i));
            s += strKept;
            nKeep -= nTake;
        }
        return bVisible ? s + L"..." : s;
    };
    // Binary search for the largest count of kept characters whose cut fits nCutWidth, between 0
    // and one fewer than the line holds. The midpoint rounds up so that raising nLow always makes
    // progress: with 20 characters it tries 10, then 15 or 5, and so on. If nothing fits, Cut(0)
    // keeps only the keywords.
    int nLow = 0;
    int nHigh = nTextChars - 1;
    while (nLow < nHigh) {
        const int nMid = (nLow + nHigh + 1) / 2;
        if (MeasureLine(pDC, pBaseFont, Cut(nMid)) <= nCutWidth)
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    return Cut(nLow);
}
