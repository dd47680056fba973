// Records drawing on an enhanced-metafile DC and reads the records back:
// each text with its reference point, font and colour, each rectangle and
// filled polygon with the brush colour it was filled with, and each line
// with its pen. Header-only so that every test program can use it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/Dc.h"

// One entry per EMR_EXTTEXTOUTW record. Font, colour, alignment and mapping mode are the states
// Read tracked when it reached that record.
struct CRecordedText {
    std::wstring text;
    POINT pt{};            // reference point, logical units
    LOGFONTW font{};       // the font selected when it was drawn (zeros: none of ours)
    COLORREF colour = 0;   // text colour
    int width = 0;         // the sum of the glyph advances the record places, logical units
    // Empty, with a width of 0, when the record carries no advances or they do not fit inside it.
    std::vector<int> advances;   // each character's advance
    UINT align = 0;        // the DC's text alignment (TA_...)
    int mapMode = MM_TEXT; // the mapping mode it was drawn in
};

// One entry per EMR_RECTANGLE. rc is converted back to the call's form, with right and bottom
// exclusive.
struct CRecordedRectangle {
    RECT rc{};
    COLORREF brush = CLR_INVALID;   // colour of the selected solid brush, CLR_INVALID for a stock one
    int mapMode = MM_TEXT;
};

// from is the last move or the previous line's end, and (0,0) before any move.
struct CRecordedLine {
    POINT from{};
    POINT to{};
    LOGPEN pen{};
    int mapMode = MM_TEXT;
};

// One entry per EMR_POLYGON or EMR_POLYGON16 record, with the brush selected at that record.
struct CRecordedPolygon {
    std::vector<POINT> points;
    COLORREF brush = CLR_INVALID;   // as for a rectangle

    // The horizontal extent of the points, 0 when there are none. The points (2,1), (10,4) and
    // (6,9) give 8.
    int Width() const
    {
        LONG lo = points.empty() ? 0 : points[0].x;
        LONG hi = lo;
        for (const POINT& pt : points)
            lo = std::min(lo, pt.x), hi = std::max(hi, pt.x);
        return hi - lo;
    }
    // The midpoint of the bounding box, using integer division. It needs at least one point; the
    // points above give (6,5).
    POINT Centre() const
    {
        LONG x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
        for (const POINT& pt : points) {
            x0 = std::min(x0, pt.x), x1 = std::max(x1, pt.x);
            y0 = std::min(y0, pt.y), y1 = std::max(y1, pt.y);
        }
        return POINT{(x0 + x1) / 2, (y0 + y1) / 2};
    }
};

struct CRecordedDrawing {
    std::vector<CRecordedText> texts;
    std::vector<CRecordedRectangle> rectangles;
    std::vector<CRecordedLine> lines;
    std::vector<CRecordedPolygon> polygons;

    // The texts joined in the order drawn, for finding words across segments.
    std::wstring AllText() const
    {
        std::wstring s;
        for (const CRecordedText& t : texts)
            s += t.text;
        return s;
    }
    // Returns the first text that matches exactly. The pointer stays valid only while texts is not
    // changed.
    const CRecordedText* Find(const std::wstring& text) const
    {
        for (const CRecordedText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

class CMetafileRecorder {
public:
    // A metafile of the screen's resolution; nMapMode is set on it before
    // the test draws.
    explicit CMetafileRecorder(int nMapMode = MM_TEXT)
    {
        // No reference DC means the screen's, and no rectangle lets GDI work out the bounds. When
        // creation fails, IsReady is false and no mapping mode is set.
        m_dc.Attach(::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
        if (m_dc.GetSafeHdc() != nullptr)
            m_dc.SetMapMode(nMapMode);
    }
    ~CMetafileRecorder()
    {
        // After Finish the DC is detached and null, so the metafile is not closed a second time.
        if (m_dc.GetSafeHdc() != nullptr)
            ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_dc.Detach()));
    }
    CMetafileRecorder(const CMetafileRecorder&) = delete;
    CMetafileRecorder& operator=(const CMetafileRecorder&) = delete;

    CDC& Dc() { return m_dc; }
    bool IsReady() const { return m_dc.GetSafeHdc() != nullptr; }

    // Ends the recording and reads it.
    CRecordedDrawing Finish()
    {
        // Closes the metafile, then reads and deletes it, so only the parsed drawing survives;
        // after this the DC is gone.
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(m_dc.Detach());
        if (hMeta == nullptr)
            return CRecordedDrawing();
        CRecordedDrawing drawing = Read(hMeta);
        ::DeleteEnhMetaFile(hMeta);
        return drawing;
    }

    // Reads a finished metafile (a page of a print preview or a print job).
    static CRecordedDrawing Read(HENHMETAFILE hMeta)
    {
        CRecordedDrawing drawing;
        // The first call gives the size, the second copies the records.
        std::vector<BYTE> bits(::GetEnhMetaFileBits(hMeta, 0, nullptr));
        ::GetEnhMetaFileBits(hMeta, static_cast<UINT>(bits.size()), bits.data());

        // Created objects, keyed by the object index that EMR_SELECTOBJECT and EMR_DELETEOBJECT
        // refer to.
        std::map<DWORD, LOGFONTW> fonts;
        std::map<DWORD, LOGPEN> pens;
        std::map<DWORD, COLORREF> brushes;
        // What SaveDC keeps and RestoreDC brings back.
        struct State {
            LOGFONTW current{};
            // Starts as a solid black pen 1 wide, a stock brush and left-top alignment.
            LOGPEN pen{PS_SOLID, {1, 0}, RGB(0, 0, 0)};
            COLORREF brush = CLR_INVALID;
            COLORREF textColour = 0;
            UINT align = TA_LEFT | TA_TOP;
            int mapMode = MM_TEXT;
        };
        State state;
        std::vector<State> saved;
        // These references point into state, so assigning a restored state also updates what they
        // show.
        LOGFONTW& current = state.current;
        LOGPEN& pen = state.pen;
        COLORREF& brush = state.brush;
        COLORREF& textColour = state.textColour;
        // The current position is outside State, so RestoreDC does not bring it back.
        POINT pos{};
        // Reading stops at a record smaller than its header or one that runs past the data; a size
        // of 0 would otherwise never move off.
        for (size_t off = 0; off + sizeof(EMR) <= bits.size();) {
            const auto* pRecord = reinterpret_cast<const EMR*>(bits.data() + off);
            if (pRecord->nSize < sizeof(EMR) || off + pRecord->nSize > bits.size())
                break;
            switch (pRecord->iType) {
            case EMR_EXTCREATEFONTINDIRECTW: {
                const auto* p = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(pRecord);
                fonts[p->ihFont] = p->elfw.elfLogFont;
                break;
            }
            case EMR_CREATEPEN: {
                const auto* p = reinterpret_cast<const EMRCREATEPEN*>(pRecord);
                pens[p->ihPen] = p->lopn;
                break;
            }
            case EMR_CREATEBRUSHINDIRECT: {
                const auto* p = reinterpret_cast<const EMRCREATEBRUSHINDIRECT*>(pRecord);
                brushes[p->ihBrush] = p->lb.lbColor;
                break;
            }
            case EMR_SELECTOBJECT: {
                const DWORD ih = reinterpret_cast<const EMRSELECTOBJECT*>(pRecord)->ihObject;
                // The maps are checked in order, font first, so an index present in several maps
                // is taken as a font.
                if (fonts.count(ih) != 0)
                    current = fonts[ih];
                else if (pens.count(ih) != 0)
                    pen = pens[ih];
                else if (brushes.count(ih) != 0)
                    brush = brushes[ih];
                else if ((ih & 0x80000000u) != 0) {
                    const DWORD nStock = ih & 0x7FFFFFFFu;
                    if (nStock <= NULL_BRUSH)
                        brush = CLR_INVALID;
                    else if (nStock >= WHITE_PEN && nStock <= NULL_PEN)
                        pen = LOGPEN{PS_SOLID, {1, 0}, nStock == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0)};
                    else if (nStock >= OEM_FIXED_FONT && nStock <= DEFAULT_GUI_FONT)
                        current = LOGFONTW{};
                }
                break;
            }
            case EMR_DELETEOBJECT: {
                const DWORD ih = reinterpret_cast<const EMRDELETEOBJECT*>(pRecord)->ihObject;
                // The index is dropped from every map, so a later object created with the same
                // index replaces it. Whatever is currently selected stays as it is.
                fonts.erase(ih);
                pens.erase(ih);
                brushes.erase(ih);
                break;
            }
            case EMR_SETTEXTCOLOR:
                textColour = reinterpret_cast<const EMRSETTEXTCOLOR*>(pRecord)->crColor;
                break;
            case EMR_SETTEXTALIGN:
                state.align = reinterpret_cast<const EMRSETTEXTALIGN*>(pRecord)->iMode;
                break;
            case EMR_SETMAPMODE:
                state.mapMode = static_cast<int>(reinterpret_cast<const EMRSETMAPMODE*>(pRecord)->iMode);
                break;
            case EMR_SAVEDC:
                saved.push_back(state);
                break;
            case EMR_RESTOREDC: {
                const int n = reinterpret_cast<const EMRRESTOREDC*>(pRecord)->iRelative;
                // Only relative values are followed, and positive ones are ignored. With three
                // states saved and n = -2, the vector shrinks to 2, the second state becomes
                // current, and one state remains.
                if (n < 0 && static_cast<size_t>(-n) <= saved.size()) {
                    saved.resize(saved.size() - static_cast<size_t>(-n - 1));
                    state = saved.back();
                    saved.pop_back();
                }
                break;
            }
            case EMR_EXTTEXTOUTW: {
                const auto* p = reinterpret_cast<const EMREXTTEXTOUTW*>(pRecord);
                CRecordedText t;
                // The string lies at offString from the record's start and has nChars UTF-16
                // units.
                const auto* pChars = reinterpret_cast<const wchar_t*>(bits.data() + off + p->emrtext.offString);
                t.text.assign(pChars, p->emrtext.nChars);
                t.pt = {p->emrtext.ptlReference.x, p->emrtext.ptlReference.y};
                t.font = current;
                t.colour = textColour;
                t.align = state.align;
                t.mapMode = state.mapMode;
                // The advance array is read only when it fits inside the record.
                if (p->emrtext.offDx != 0 && p->emrtext.offDx + p->emrtext.nChars * sizeof(INT) <= pRecord->nSize) {
                    const auto* pDx = reinterpret_cast<const INT*>(bits.data() + off + p->emrtext.offDx);
                    // With ETO_PDY each glyph has an x and a y advance.
                    const DWORD nStep = (p->emrtext.fOptions & ETO_PDY) != 0 ? 2 : 1;
                    if (p->emrtext.offDx + nStep * p->emrtext.nChars * sizeof(INT) <= pRecord->nSize)
                        for (DWORD i = 0; i < p->emrtext.nChars; ++i) {
                            // With ETO_PDY, the x advances sit at the even positions. For three
                            // characters, {5,0,6,0,7,0} gives the advances 5, 6 and 7 and a width
                            // of 18.
                            t.advances.push_back(pDx[i * nStep]);
                            t.width += pDx[i * nStep];
                        }
                }
                drawing.texts.push_back(t);
                break;
            }
            case EMR_RECTANGLE: {
                // The record's box includes its right and bottom edges; the
                // call's rectangle does not.
                const RECTL& box = reinterpret_cast<const EMRRECTANGLE*>(pRecord)->rclBox;
                // A box of (10,10,19,19) becomes (10,10,20,20).
                drawing.rectangles.push_back(
                    {RECT{box.left, box.top, box.right + 1, box.bottom + 1}, brush, state.mapMode});
                break;
            }
            case EMR_MOVETOEX: {
                const POINTL& ptl = reinterpret_cast<const EMRMOVETOEX*>(pRecord)->ptl;
                pos = {ptl.x, ptl.y};
                break;
            }
            case EMR_LINETO: {
                const POINTL& ptl = reinterpret_cast<const EMRLINETO*>(pRecord)->ptl;
                // The line uses the current pen. Its end becomes the next start, so successive
                // LineTo records chain together.
                drawing.lines.push_back({pos, POINT{ptl.x, ptl.y}, pen, state.mapMode});
                pos = {ptl.x, ptl.y};
                break;
            }
            // EMR_POLYGON16 stores 16-bit points and EMR_POLYGON 32-bit ones; both go through the
            // same template. Any other record type falls to the default case and is skipped.
            case EMR_POLYGON16: {
                const auto* p = reinterpret_cast<const EMRPOLYGON16*>(pRecord);
                drawing.polygons.push_back(Polygon(p->apts, p->cpts, brush));
                break;
            }
            case EMR_POLYGON: {
                const auto* p = reinterpret_cast<const EMRPOLYGON*>(pRecord);
                drawing.polygons.push_back(Polygon(p->aptl, p->cptl, brush));
                break;
            }
            default:
                break;
            }
            // Each record's nSize leads to the next record.
            off += pRecord->nSize;
        }
        return drawing;
    }

private:
    // The record's points are POINTS or POINTL.
    template <class TPoint>
    static CRecordedPolygon Polygon(const TPoint* pPoints, DWORD nCount, COLORREF brush)
    {
        // Copies cpts points, widening 16-bit coordinates to LONG where needed.
        CRecordedPolygon polygon;
        for (DWORD i = 0; i < nCount; ++i)
            polygon.points.push_back(POINT{pPoints[i].x, pPoints[i].y});
        polygon.brush = brush;
        return polygon;
    }

    // Attached to the metafile DC, and null after Finish or a failed creation.
    CDC m_dc;
};
