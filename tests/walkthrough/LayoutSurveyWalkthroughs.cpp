// Every page and dialog shows its texts whole: each label, button caption
// and check box text lies inside its control and under no other control,
// at the sizes the main window lays the pages out at.
//
// Measured from outside. A control's text is its window text, laid out as
// the control lays it out: a static by its alignment and word wrap, the
// program's owner-drawn buttons as the program draws them (inside their
// bevel, one line in the middle or wrapped from the top), the system's push
// buttons, check boxes and group boxes as they draw theirs. The font is the
// one the display shows: Wine hands no control's font to another process
// (WM_GETFONT answers 0 there), so the survey reads it off the screen, as
// the one height of the dialog face at which the window's labels look as
// the display shows them; and each label that shows enough of itself must
// look so in that font. The text is then drawn off screen at that height,
// and its ink (the pixels it blackens) must lie inside the part of its
// control the control draws text in, within the window's client area, and
// under no visible sibling above it in Z order. A sibling covers what it
// paints: a group box only its frame and caption, a frame static only its
// lines, every other control its whole rectangle.
//
// The suite runs on a display (its name ends in "OnScreen"): in
// walkthrough_onscreen at the size of the display scripts/test starts, and
// in walkthrough_layout_1600 on a display of 1600 x 1200 of its own
// (tests/walkthrough/layout-display). The main window opens maximised, so
// the pages are laid out at each display's size; on the first display it
// is also dragged to the shape it has on a wide display, where the pages'
// height sets their scale. Each surveyed window's picture is kept in the
// test's folder, named by the screen's and the main window's size.
//
// Each surveyed window's caption must also read whole in the title bar the
// window manager draws for it: the frame lays the caption out in its own
// font, between its icon and buttons, and cuts one too wide for that room
// with an ellipsis (drive::TitleInFrame measures both on the display).
#include <windows.h>

#include <dlgs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "res/resource.h"
#include "tests/walkthrough/DeviceTest.h"
#include "tests/walkthrough/OnScreen.h"
#include "tests/walkthrough/Walkthrough.h"
#include "tools/DriverFrame.h"

using drive::Match;
using drive::Window;

namespace {

constexpr const wchar_t* kDialogFace = L"MS Shell Dlg";
// The heights of the dialog face the survey tries (pixels of the em).
constexpr int kSmallestHeight = 6;
constexpr int kLargestHeight = 72;
// A pixel is ink where the text covers at least a quarter of it.
constexpr int kInkPercent = 25;

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

bool Contains(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT out{};
    if (!IntersectRect(&out, &a, &b))
        return RECT{};
    return out;
}

RECT Deflated(RECT rc, int dx, int dy)
{
    InflateRect(&rc, -dx, -dy);
    return rc;
}

std::wstring Describe(const RECT& rc)
{
    return std::to_wstring(Width(rc)) + L"x" + std::to_wstring(Height(rc)) + L"+" + std::to_wstring(rc.left) + L"+" +
           std::to_wstring(rc.top);
}

// The text as one line of a message.
std::wstring OneLine(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t ch : text)
        out += ch == L'\n' ? std::wstring(L"\\n") : ch == L'\r' ? std::wstring() : std::wstring(1, ch);
    return out;
}

// --- What the display shows.

// The pixels of a rectangle of the screen, 0xRRGGBB.
using Picture = walkthrough::ScreenArea;
using walkthrough::CaptureScreen;

// The window as the display shows it once its painting has settled (two
// copies a moment apart alike; a caret may blink between two, so a few
// tries).
Picture SettledPicture(const Window& window)
{
    Picture previous = CaptureScreen(window.Rect());
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        Picture now = CaptureScreen(window.Rect());
        const bool same = now.pixels == previous.pixels && EqualRect(&now.rect, &previous.rect);
        previous = std::move(now);
        if (same)
            break;
    }
    return previous;
}

int Distance(std::uint32_t a, std::uint32_t b)
{
    auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
           std::abs(channel(a, 0) - channel(b, 0));
}

// --- Sets of pixels.

class Mask {
public:
    Mask() = default;
    explicit Mask(const RECT& rect)
        : m_rect(rect), m_bits(static_cast<size_t>(std::max(0, Width(rect))) * std::max(0, Height(rect)), 0)
    {
    }
    const RECT& Rect() const { return m_rect; }
    bool At(int x, int y) const { return Contains(m_rect, x, y) && m_bits[Index(x, y)] != 0; }
    void Set(int x, int y) { m_bits[Index(x, y)] = 1; }
    int Count() const { return static_cast<int>(std::count(m_bits.begin(), m_bits.end(), 1)); }
    // Calls fn(x, y) for each pixel of the set.
    void ForEach(const std::function<void(int, int)>& fn) const
    {
        for (int y = m_rect.top; y < m_rect.bottom; ++y)
            for (int x = m_rect.left; x < m_rect.right; ++x)
                if (m_bits[Index(x, y)] != 0)
                    fn(x, y);
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y - m_rect.top) * Width(m_rect) + (x - m_rect.left); }

    RECT m_rect{};
    std::vector<std::uint8_t> m_bits;
};

// A region as a union of rectangles (screen coordinates).
struct Shape {
    std::vector<RECT> rects;
    bool Holds(int x, int y) const
    {
        return std::any_of(rects.begin(), rects.end(), [&](const RECT& rc) { return Contains(rc, x, y); });
    }
};

// What the display shows of a text in region: the pixels that differ from
// the region's commonest colour, its background, by at least a quarter of
// what its farthest colour, the text's, differs; and in shown, the pixels
// of the region that no shape of covering holds, where the text can show.
// A region of one colour shows no ink.
Mask ScreenInk(const Picture& picture, const RECT& region, const std::vector<const Shape*>& covering, Mask& shown)
{
    const RECT rc = Intersection(region, picture.rect);
    Mask ink(rc);
    shown = Mask(rc);
    std::map<std::uint32_t, int> counts;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            ++counts[picture.At(x, y)];
    if (counts.empty())
        return ink;
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    int farthest = 0;
    for (const auto& [colour, n] : counts)
        farthest = std::max(farthest, Distance(colour, background));
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            if (std::any_of(covering.begin(), covering.end(), [&](const Shape* s) { return s->Holds(x, y); }))
                continue;
            shown.Set(x, y);
            if (farthest >= 60 && Distance(picture.At(x, y), background) * 100 >= farthest * kInkPercent)
                ink.Set(x, y);
        }
    return ink;
}

// --- The dialog face, drawn off screen.

class Face {
public:
    explicit Face(int nHeight)
        : m_nHeight(nHeight),
          m_hdc(CreateCompatibleDC(nullptr)),
          m_hFont(CreateFontW(-nHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kDialogFace))
    {
        m_hOldFont = SelectObject(m_hdc, m_hFont);
        GetTextMetricsW(m_hdc, &m_metrics);
    }
    ~Face()
    {
        SelectObject(m_hdc, m_hOldFont);
        DeleteObject(m_hFont);
        DeleteDC(m_hdc);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    int HeightOfEm() const { return m_nHeight; }
    int Dpi() const { return GetDeviceCaps(m_hdc, LOGPIXELSX); }
    const TEXTMETRICW& Metrics() const { return m_metrics; }
    int CharWidth(wchar_t ch) const
    {
        INT width = 0;
        GetCharWidth32W(m_hdc, ch, ch, &width);
        return width;
    }
    // The size DrawText gives the text in a box of the given width.
    SIZE Extent(const std::wstring& text, int nWidth, UINT nFormat) const
    {
        RECT rc{0, 0, nWidth, 0};
        DrawTextW(m_hdc, text.c_str(), -1, &rc, (nFormat & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        return SIZE{Width(rc), Height(rc)};
    }
    // The ink of the text drawn as DrawText draws it in box (screen
    // coordinates), not clipped to box, over the canvas.
    Mask Ink(const std::wstring& text, const RECT& box, UINT nFormat, const RECT& canvas) const
    {
        Mask ink(canvas);
        if (Width(canvas) <= 0 || Height(canvas) <= 0)
            return ink;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width(canvas);
        info.bmiHeader.biHeight = -Height(canvas);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(m_hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr)
            return ink;
        HGDIOBJ old = SelectObject(m_hdc, bitmap);
        RECT all{0, 0, Width(canvas), Height(canvas)};
        FillRect(m_hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(m_hdc, RGB(0, 0, 0));
        SetBkMode(m_hdc, TRANSPARENT);
        RECT rc = box;
        OffsetRect(&rc, -canvas.left, -canvas.top);
        DrawTextW(m_hdc, text.c_str(), -1, &rc, nFormat | DT_NOCLIP);
        GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < Height(canvas); ++y)
            for (int x = 0; x < Width(canvas); ++x) {
                const std::uint32_t p = pixels[static_cast<size_t>(y) * Width(canvas) + x];
                if (Distance(p, 0xFFFFFF) * 100 >= 3 * 255 * kInkPercent)
                    ink.Set(canvas.left + x, canvas.top + y);
            }
        SelectObject(m_hdc, old);
        DeleteObject(bitmap);
        return ink;
    }

private:
    int m_nHeight;
    HDC m_hdc;
    HFONT m_hFont;
    HGDIOBJ m_hOldFont = nullptr;
    TEXTMETRICW m_metrics{};
};

// --- The controls of a window.

struct Control {
    Window window;
    std::wstring className;
    std::wstring text;
    LONG style = 0;
    LONG exStyle = 0;
    RECT rect{};    // window rectangle, screen coordinates
    RECT client{};  // client area, screen coordinates

    std::wstring Describe() const
    {
        std::wstring out = className + L" \"" + OneLine(text) + L"\" (id " + std::to_wstring(window.Id()) + L")";
        return out;
    }
    bool IsButtonType(LONG type) const { return className == L"Button" && (style & BS_TYPEMASK) == type; }
    bool IsGroupBox() const { return IsButtonType(BS_GROUPBOX); }
    bool IsOwnerDrawnButton() const { return IsButtonType(BS_OWNERDRAW); }
    bool IsStaticText() const
    {
        if (className != L"Static")
            return false;
        const LONG type = style & SS_TYPEMASK;
        return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
               type == SS_LEFTNOWORDWRAP;
    }
};

// The visible child windows of parent, topmost first.
std::vector<Control> VisibleChildren(const Window& parent)
{
    std::vector<Control> controls;
    for (HWND h = GetWindow(parent.Handle(), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h))
            continue;
        Control c;
        c.window = Window(h);
        c.className = c.window.ClassName();
        c.text = c.window.Text();
        c.style = GetWindowLongW(h, GWL_STYLE);
        c.exStyle = GetWindowLongW(h, GWL_EXSTYLE);
        c.rect = c.window.Rect();
        c.client = c.window.ClientRect();
        if (Width(c.rect) > 0 && Height(c.rect) > 0)
            controls.push_back(std::move(c));
    }
    return controls;
}

// Where a control draws its text: the box DrawText lays it out in, with
// which format, and the room it must keep to (screen coordinates).
struct TextPlace {
    bool drawn = false;
    RECT box{};
    UINT format = 0;
    RECT room{};
    // Where the display's pixels can be compared with it: the text and its
    // background only (inside a button's bevel and focus frame).
    RECT compare{};
    bool comparable = false;
};

UINT PrefixFlag(bool noPrefix)
{
    return noPrefix ? DT_NOPREFIX : 0;
}

// A button's own alignment bits, else the kind's default.
UINT ButtonFormat(const Control& c, UINT defaultHorizontal, UINT defaultVertical)
{
    UINT format = (c.style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE;
    switch (c.style & (BS_LEFT | BS_RIGHT)) {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    case BS_CENTER:
        format |= DT_CENTER;
        break;
    default:
        format |= defaultHorizontal;
    }
    switch (c.style & (BS_TOP | BS_BOTTOM)) {
    case BS_TOP:
        format |= DT_TOP;
        break;
    case BS_BOTTOM:
        format |= DT_BOTTOM;
        break;
    case BS_VCENTER:
        format |= DT_VCENTER;
        break;
    default:
        format |= defaultVertical;
    }
    return format;
}

TextPlace PlaceText(const Control& c, const Face& face)
{
    TextPlace place;
    if (c.text.find_first_not_of(L" \t\r\n") == std::wstring::npos)
        return place;
    place.drawn = true;
    place.box = c.client;
    place.room = c.client;
    if (c.IsStaticText()) {
        // As the static control draws: its alignment, word wrap but for
        // the one-line kinds.
        const LONG type = c.style & SS_TYPEMASK;
        UINT format = type == SS_CENTER   ? DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK
                      : type == SS_RIGHT  ? DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK
                      : type == SS_SIMPLE ? DT_LEFT | DT_SINGLELINE
                      : type == SS_LEFTNOWORDWRAP ? DT_LEFT | DT_EXPANDTABS
                                                  : DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
        if ((c.exStyle & WS_EX_RIGHT) != 0)
            format = DT_RIGHT | (format & ~(DT_LEFT | DT_CENTER));
        format |= PrefixFlag((c.style & SS_NOPREFIX) != 0);
        if (type != SS_SIMPLE) {
            if ((c.style & SS_CENTERIMAGE) != 0)
                format |= DT_SINGLELINE | DT_VCENTER;
            if ((c.style & SS_EDITCONTROL) != 0)
                format |= DT_EDITCONTROL;
            // An ellipsis in place of the end is a text cut short too: the
            // whole text is measured.
            if ((c.style & SS_ELLIPSISMASK) != 0)
                format |= DT_SINGLELINE;
        }
        place.format = format;
        place.compare = c.client;
        place.comparable = true;
        return place;
    }
    if (c.className != L"Button") {
        place.drawn = false;
        return place;
    }
    const LONG type = c.style & BS_TYPEMASK;
    if (type == BS_OWNERDRAW) {
        // The program's buttons: the face inside a 2-pixel bevel; a text
        // with a line feed wraps from the top, any other stands on one
        // line in the middle.
        place.box = Deflated(c.client, 2, 2);
        place.room = place.box;
        place.format = c.text.find(L'\n') != std::wstring::npos ? DT_CENTER | DT_WORDBREAK | DT_NOPREFIX
                                                                 : DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
        // Inside the focus frame (a 2-pixel pen, a pixel inside the face).
        place.compare = Deflated(place.box, 3, 3);
        place.comparable = true;
        return place;
    }
    if (type == BS_GROUPBOX) {
        // The caption on the frame's top line, 7 pixels in from each side.
        place.box = Deflated(c.client, 7, 0);
        place.room = place.box;
        place.format = DT_LEFT | DT_TOP | DT_SINGLELINE;
        return place;
    }
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
        type == BS_3STATE || type == BS_AUTO3STATE) {
        // Beside the box (12 pixels and one at 96 dpi) and half a digit's
        // width of space.
        const int nBox = 12 * face.Dpi() / 96 + 1;
        const int nOffset = nBox + face.CharWidth(L'0') / 2;
        if ((c.style & BS_LEFTTEXT) != 0 || (c.exStyle & WS_EX_RIGHT) != 0)
            place.box.right -= nOffset;
        else
            place.box.left += nOffset;
        place.room = place.box;
        place.format = ButtonFormat(c, DT_LEFT, DT_VCENTER);
        return place;
    }
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        place.box = Deflated(c.client, 2, 2);
        place.room = place.box;
        place.format = ButtonFormat(c, DT_CENTER, DT_VCENTER);
        return place;
    }
    place.drawn = false;
    return place;
}

// What a visible sibling paints over the controls below it.
Shape Covering(const Control& c, const Face& face)
{
    Shape shape;
    auto band = [&shape](const RECT& rc, int width) {
        shape.rects.push_back(RECT{rc.left, rc.top, rc.right, rc.top + width});
        shape.rects.push_back(RECT{rc.left, rc.bottom - width, rc.right, rc.bottom});
        shape.rects.push_back(RECT{rc.left, rc.top, rc.left + width, rc.bottom});
        shape.rects.push_back(RECT{rc.right - width, rc.top, rc.right, rc.bottom});
    };
    if (c.IsGroupBox()) {
        // Its etched frame from half a line down, and its caption with the
        // background it clears.
        RECT frame = c.client;
        frame.top += face.Metrics().tmHeight / 2 - 1;
        band(frame, 2);
        if (!c.text.empty()) {
            const SIZE extent = face.Extent(c.text, Width(c.client), DT_SINGLELINE);
            shape.rects.push_back(
                RECT{c.client.left + 5, c.client.top, c.client.left + 9 + extent.cx, c.client.top + extent.cy});
        }
        return shape;
    }
    if (c.className == L"Static") {
        switch (c.style & SS_TYPEMASK) {
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            band(c.rect, 1);
            return shape;
        case SS_ETCHEDFRAME:
            band(c.rect, 2);
            return shape;
        case SS_ETCHEDHORZ:
            shape.rects.push_back(RECT{c.rect.left, c.rect.top, c.rect.right, c.rect.top + 2});
            return shape;
        case SS_ETCHEDVERT:
            shape.rects.push_back(RECT{c.rect.left, c.rect.top, c.rect.left + 2, c.rect.bottom});
            return shape;
        default:
            break;
        }
    }
    shape.rects.push_back(c.rect);
    return shape;
}

// --- The survey.

class LayoutSurvey {
public:
    // size: the screen's and the main window's, naming the findings and
    // pictures.
    LayoutSurvey(std::wstring folder, std::wstring size) : m_folder(std::move(folder)), m_size(std::move(size)) {}

    // The window as the display shows it now, and the child dialogs in it.
    void Check(const Window& window, const std::wstring& name)
    {
        const Picture picture = SettledPicture(window);
        std::wstring file = m_size + L" - " + name;
        for (wchar_t& ch : file)
            if (std::wstring(L"<>:\"/\\|?*").find(ch) != std::wstring::npos)
                ch = L'-';
        window.Shot(m_folder + L"\\" + file + L".png");
        ++m_nWindows;
        CheckCaption(window, name, file);
        CheckControls(window, name, picture, 0);
    }

    // The window's caption in its frame's title bar, when it has one of its
    // own (a top-level window with a caption; the pages inside the main
    // window have none).
    void CheckCaption(const Window& window, const std::wstring& name, const std::wstring& file)
    {
        const LONG style = GetWindowLongW(window.Handle(), GWL_STYLE);
        if ((style & WS_CHILD) != 0 || (style & WS_CAPTION) != WS_CAPTION)
            return;
        const drive::FrameTitle title = drive::TitleInFrame(window, m_folder + L"\\" + file + L" - title bar.png");
        ++m_nCaptions;
        const int spare = title.room - title.textWidth;
        if (m_nCaptions == 1 || spare < m_nLeastSpare) {
            m_nLeastSpare = spare;
            m_strLeastSpare = name;
        }
        if (title.cut)
            Find(name, L"its caption \"" + title.caption +
                           L"\" is cut in its frame: the window manager's title font (" + title.font +
                           L") needs " + std::to_wstring(title.textWidth) +
                           L" pixels for it, the title bar of the frame " + std::to_wstring(title.frameWidth) +
                           L" pixels wide leaves it " + std::to_wstring(title.room));
    }

    const std::vector<std::wstring>& Findings() const { return m_findings; }
    int Windows() const { return m_nWindows; }
    std::wstring Summary() const
    {
        std::wstring out = m_size + L": " + std::to_wstring(m_nWindows) + L" windows, " + std::to_wstring(m_nTexts) +
                           L" texts measured, " + std::to_wstring(m_nCaptions) + L" captions in their frames";
        if (m_nCaptions > 0)
            out += L" (the least room to spare " + std::to_wstring(m_nLeastSpare) + L" pixels, " + m_strLeastSpare +
                   L")";
        return out;
    }
    std::wstring Report() const
    {
        std::wstring out;
        for (const std::wstring& finding : m_findings)
            out += finding + L"\n";
        return out;
    }

private:
    const Face& FaceOf(int nHeight)
    {
        std::unique_ptr<Face>& face = m_faces[nHeight];
        if (!face)
            face = std::make_unique<Face>(nHeight);
        return *face;
    }

    void Find(const std::wstring& where, const std::wstring& what)
    {
        m_findings.push_back(m_size + L" " + where + L": " + what);
    }

    // What the display shows of a label or owner-drawn button: its ink
    // where no sibling above it covers it.
    struct Sample {
        const Control* control;
        Mask screen;
        Mask shown;
    };
    // Alike: the pixels both show over the pixels either shows, where the
    // sample can show.
    struct Tally {
        long long both = 0;
        long long either = 0;
        long long model = 0;
        double Likeness() const { return either > 0 ? static_cast<double>(both) / either : 0.0; }
    };

    // What covers a group box's caption depends on the font: face is the
    // font the window is taken to have.
    std::vector<Sample> Samples(const std::vector<Control>& controls, const Picture& picture, const Face& face)
    {
        std::vector<Sample> samples;
        for (size_t i = 0; i < controls.size(); ++i) {
            const TextPlace place = PlaceText(controls[i], face);
            if (!place.drawn || !place.comparable)
                continue;
            std::vector<Shape> shapes;
            for (size_t j = 0; j < i; ++j)
                shapes.push_back(Covering(controls[j], face));
            std::vector<const Shape*> covering;
            for (const Shape& s : shapes)
                covering.push_back(&s);
            Mask shown;
            Mask screen = ScreenInk(picture, place.compare, covering, shown);
            if (screen.Count() >= 12)
                samples.push_back(Sample{&controls[i], std::move(screen), std::move(shown)});
        }
        return samples;
    }

    void Compare(const Sample& sample, int h, Tally& tally)
    {
        const Face& face = FaceOf(h);
        const TextPlace place = PlaceText(*sample.control, face);
        const Mask model = face.Ink(sample.control->text, place.box, place.format, sample.screen.Rect());
        const RECT& rc = sample.screen.Rect();
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                if (!sample.shown.At(x, y))
                    continue;
                const bool a = sample.screen.At(x, y);
                const bool b = model.At(x, y);
                tally.both += a && b;
                tally.either += a || b;
                tally.model += b;
            }
    }

    // The height of the dialog face the window's texts are drawn in: the
    // one at which its labels (or, in a window without labels, its
    // owner-drawn buttons) look most alike what the display shows of them;
    // 0 when none does.
    int ReadFontHeight(const std::vector<Sample>& samples, double& likeness)
    {
        likeness = 0.0;
        // A label shows its text alone; a button of the program may show
        // more (a tab's slanted edge).
        auto isLabel = [](const Sample& sample) { return sample.control->IsStaticText(); };
        const bool bLabels = std::any_of(samples.begin(), samples.end(), isLabel);
        const Sample* pLargest = nullptr;
        for (const Sample& sample : samples)
            if ((!bLabels || isLabel(sample)) &&
                (pLargest == nullptr || sample.screen.Count() > pLargest->screen.Count()))
                pLargest = &sample;
        if (pLargest == nullptr)
            return 0;
        // The heights whose ink in the sample that shows most comes nearest
        // its amount on the display, then the one of them alike over all
        // samples.
        const long long shownInk = pLargest->screen.Count();
        std::vector<std::pair<long long, int>> nearest;
        for (int h = kSmallestHeight; h <= kLargestHeight; ++h) {
            Tally tally;
            Compare(*pLargest, h, tally);
            nearest.emplace_back(std::llabs(tally.model - shownInk), h);
        }
        std::sort(nearest.begin(), nearest.end());
        nearest.resize(std::min<size_t>(nearest.size(), 8));
        int nBest = 0;
        for (const auto& [difference, h] : nearest) {
            Tally tally;
            for (const Sample& sample : samples)
                if (!bLabels || isLabel(sample))
                    Compare(sample, h, tally);
            if (tally.Likeness() > likeness) {
                likeness = tally.Likeness();
                nBest = h;
            }
        }
        return nBest;
    }

    void CheckControls(const Window& parent, const std::wstring& name, const Picture& picture, int nInherited)
    {
        const std::vector<Control> controls = VisibleChildren(parent);
        double likeness = 0.0;
        int nHeight = ReadFontHeight(Samples(controls, picture, FaceOf(11)), likeness);
        if (nHeight == 0 || likeness < 0.75) {
            if (nInherited == 0) {
                Find(name, L"the display does not show its labels in any height of " + std::wstring(kDialogFace) +
                               L" (best: " + std::to_wstring(nHeight) + L" pixels, " +
                               std::to_wstring(static_cast<int>(likeness * 100)) +
                               L"% alike): is it covered, or drawn in another face?");
                return;
            }
            nHeight = nInherited;
        }
        // Each label that shows enough of itself shows its text in that
        // font: one in another (larger, bolder) would be measured short.
        for (const Sample& sample : Samples(controls, picture, FaceOf(nHeight))) {
            if (!sample.control->IsStaticText() || sample.screen.Count() < 40)
                continue;
            Tally tally;
            Compare(sample, nHeight, tally);
            if (tally.Likeness() < 0.5)
                Find(name, sample.control->Describe() + L" " + Describe(sample.control->rect) +
                               L": the display shows it otherwise than its text in the window's " +
                               std::to_wstring(nHeight) + L"-pixel " + kDialogFace + L" (" +
                               std::to_wstring(static_cast<int>(tally.Likeness() * 100)) + L"% alike)");
        }
        const Face& face = FaceOf(nHeight);
        const RECT parentClient = parent.ClientRect();
        std::vector<Shape> shapes;
        for (const Control& c : controls)
            shapes.push_back(Covering(c, face));

        for (size_t i = 0; i < controls.size(); ++i) {
            const Control& c = controls[i];
            if (c.className == L"#32770") {
                CheckControls(c.window, name + L" > " + c.window.Describe(), picture, nHeight);
                continue;
            }
            const TextPlace place = PlaceText(c, face);
            if (!place.drawn)
                continue;
            ++m_nTexts;
            const SIZE extent = face.Extent(c.text, Width(place.box), place.format);
            RECT canvas = place.box;
            InflateRect(&canvas, extent.cx + 8, extent.cy + 8);
            const Mask ink = face.Ink(c.text, place.box, place.format, canvas);
            const int nInk = ink.Count();
            if (nInk == 0)
                continue;
            const RECT room = Intersection(place.room, parentClient);
            int left = 0, right = 0, top = 0, bottom = 0;
            std::vector<int> under(i, 0);
            ink.ForEach([&](int x, int y) {
                if (!Contains(room, x, y)) {
                    left += x < room.left;
                    right += x >= room.right;
                    top += y < room.top;
                    bottom += y >= room.bottom;
                    return;
                }
                for (size_t j = 0; j < i; ++j)
                    if (shapes[j].Holds(x, y)) {
                        ++under[j];
                        return;
                    }
            });
            const std::wstring what = c.Describe() + L" " + Describe(c.rect);
            if (left + right + top + bottom > 0) {
                std::wstring sides;
                for (const auto& [n, side] : {std::pair<int, const wchar_t*>{left, L"left"}, {right, L"right"},
                                              {top, L"top"}, {bottom, L"bottom"}})
                    if (n > 0)
                        sides += std::wstring(sides.empty() ? L"" : L", ") + side + L" " + std::to_wstring(n);
                Find(name, what + L": its text is cut (" + sides + L" of " + std::to_wstring(nInk) +
                               L" ink pixels outside " + Describe(room) + L", in " + std::to_wstring(nHeight) +
                               L"-pixel " + kDialogFace + L")");
            }
            for (size_t j = 0; j < i; ++j)
                if (under[j] > 0)
                    Find(name, what + L": " + std::to_wstring(under[j]) + L" of " + std::to_wstring(nInk) +
                                   L" ink pixels of its text lie under " + controls[j].Describe() + L" " +
                                   Describe(controls[j].rect));
        }
    }

    std::wstring m_folder;
    std::wstring m_size;
    std::map<int, std::unique_ptr<Face>> m_faces;
    std::vector<std::wstring> m_findings;
    int m_nWindows = 0;
    int m_nTexts = 0;
    int m_nCaptions = 0;
    // The caption with the least room to spare in its title bar.
    int m_nLeastSpare = 0;
    std::wstring m_strLeastSpare;
};

}  // namespace

// The main window as the survey finds the pages laid out in it: maximised
// on the display, as the program opens it, or dragged by the technician to
// the display's width and nine sixteenths of it, the shape it has
// maximised on a wide display, where the pages' height sets their scale.
struct MainWindowShape {
    const char* name;
    bool wide;
};

void PrintTo(const MainWindowShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// A survey walk: the program started fresh as a technician starts it.
class LayoutSurveyOnScreen : public walkthrough::DeviceTest, public ::testing::WithParamInterface<MainWindowShape> {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        StartProgram(nullptr);
        const int width = GetSystemMetrics(SM_CXSCREEN);
        if (GetParam().wide) {
            m_main.Move(0, 0);
            m_main.Resize(width, width * 9 / 16);
        }
        const RECT main = m_main.Rect();
        const std::wstring screen = std::to_wstring(width) + L"x" + std::to_wstring(GetSystemMetrics(SM_CYSCREEN));
        m_survey = std::make_unique<LayoutSurvey>(
            m_folder, GetParam().wide ? screen + L" main window " + std::to_wstring(main.right - main.left) + L"x" +
                                            std::to_wstring(main.bottom - main.top)
                                      : screen);
        m_survey->CheckCaption(m_main, L"Main window", screen + L" - Main window");
    }

    void TearDown() override
    {
        if (m_survey) {
            std::cout << "[ figures ] layout survey " << drive::Utf8(m_survey->Summary()) << std::endl;
            EXPECT_TRUE(m_survey->Findings().empty()) << drive::Utf8(m_survey->Report());
        }
        DeviceTest::TearDown();
    }

    // The dialogs that keep their own size whatever the main window's are
    // surveyed once, with the main window maximised.
    bool SurveysFixedDialogs() const { return !GetParam().wide; }

    // The window once it is the program's topmost, surveyed.
    Window Survey(const Window& window, const std::wstring& name)
    {
        drive::WaitUntil([&] { return m_program.Top() == window; }, name + L" on top", drive::Ms(3000),
                         [this] { return m_program.Listing(false); });
        m_survey->Check(window, name);
        return window;
    }
    Window SurveyTitled(const std::wstring& titlePart, const std::wstring& name)
    {
        return Survey(m_program.WaitWindow(Match::TitleContains(titlePart).AndClass(L"#32770")), name);
    }
    Window SurveyFixedDialog(const std::wstring& title)
    {
        const Window dialog = m_program.WaitWindow(Match::TitleContains(title).AndClass(L"#32770"));
        return SurveysFixedDialogs() ? Survey(dialog, title) : dialog;
    }

    // A page the current one leaves for (the current one gone first).
    Window Next(const Window& page, const std::wstring& nextTitle)
    {
        page.Click(L"Next");
        page.WaitGone();
        return m_program.WaitWindow(Match::TitleContains(nextTitle).AndClass(L"#32770"));
    }

    // A dialog a click opens, surveyed and closed with a button (a manual
    // test's environment pages end only with OK: their Cancel is "Clear
    // Entries"); returns once the window it came from is in front again.
    void SurveyDialogOf(const Window& owner, int control, const std::wstring& title, int closeWith)
    {
        if (!SurveysFixedDialogs())
            return;
        owner.Click(control);
        const Window dialog = SurveyTitled(title, title);
        dialog.Click(closeWith);
        dialog.WaitGone();
        drive::WaitUntil([&] { return m_program.Top() == owner; }, owner.Text() + L" in front again",
                         drive::Ms(5000), [this] { return m_program.Listing(false); });
    }
    // A page's help panel (its title is the topic's), closed by Exit Help.
    void SurveyHelpOf(const Window& page, int helpButton)
    {
        if (!SurveysFixedDialogs())
            return;
        page.Click(helpButton);
        Window panel;
        drive::WaitUntil(
            [&] {
                for (const Window& w : m_program.Windows(Match::Class(L"#32770")))
                    if (w.Find(Match::Id(IDC_HELP_TEXT)))
                        panel = w;
                return static_cast<bool>(panel);
            },
            L"the help panel", m_program.Timeout(), [this] { return m_program.Listing(false); });
        Survey(panel, L"Help " + panel.Text());
        panel.Click(IDOK);
        panel.WaitGone();
        drive::WaitUntil([&] { return m_program.Top() == page; }, page.Text() + L" in front again",
                         drive::Ms(5000), [this] { return m_program.Listing(false); });
    }
    void SurveyMenuDialog(const std::vector<std::wstring>& path, const std::wstring& title, int closeWith)
    {
        if (!SurveysFixedDialogs())
            return;
        m_program.Menu(path);
        const Window dialog = SurveyTitled(title, title);
        dialog.Click(closeWith);
        dialog.WaitGone();
    }

    // A test file of the fixtures, opened as the technician opens a file.
    void OpenFinishedTest(const std::wstring& name)
    {
        const std::wstring copy = walkthrough::CopyFixture(L"walkthrough/fixtures/" + name + L".bld", m_folder);
        m_program.Menu({L"File", L"Retrieve Existing Test"});
        // The test open before is not kept.
        drive::WaitUntil(
            [&] {
                const Window dialog = m_program.WaitDialog();
                if (dialog.StaticTexts().find(L"has changed") != std::wstring::npos) {
                    m_program.WaitMessage(L"has changed").Answer(L"No");
                    return false;
                }
                // The common file dialog, known by its file name field.
                return dialog.Find(Match::Id(cmb13).AndClass(L"Edit")) ||
                       dialog.Find(Match::Id(edt1).AndClass(L"Edit"));
            },
            L"the file dialog", m_program.Timeout(), [this] { return m_program.Listing(false); });
        m_program.ChooseFile(copy);
        m_program.WaitWindow(Match::TitleContains(name + L" - "));
    }

    // The page a Goto command opens, once the pages it closes have gone.
    Window Goto(const std::wstring& item, const std::wstring& titlePart)
    {
        std::vector<Window> before = m_program.Windows(Match::Class(L"#32770"));
        m_program.Menu({L"Goto", item});
        for (const Window& old : before)
            old.WaitGone();
        return m_program.WaitWindow(Match::TitleContains(titlePart).AndClass(L"#32770"));
    }

    std::unique_ptr<LayoutSurvey> m_survey;
};

// A new manual test from the Test Standard Selection to the manual data
// grid and the dialogs it opens, under EN 13829 with flows in m³/h, with
// the fan calibration, a help panel and the zonal set-up on the way; then
// the same grid's environment page under ASTM E779 and under ISO 9972 (its
// caption the longest); and the dialogs of the Options menu.
TEST_P(LayoutSurveyOnScreen, TheNewTestPagesTheManualGridAndTheOptions)
{
    // Flows in m³/h: the grid's longest column heading.
    m_program.Menu({L"Options", L"Units Selection"});
    const Window units = SurveyFixedDialog(L"Units Selection");
    units.Child(IDC_UNITS_FLOW_M3H).SetChecked(true);
    units.Click(IDOK);
    units.WaitGone();

    m_program.Menu({L"File", L"New Test"});
    const Window standard = SurveyFixedDialog(L"Test Standard Selection");
    standard.Child(IDC_STANDARD_LIST).Select(L"EN 13829");
    standard.Click(IDOK);
    standard.WaitGone();
    const Window equipment = SurveyFixedDialog(L"Equipment Information");
    SurveyDialogOf(equipment, IDC_EQUIP_CALIBRATION, L"Fan Calibration Parameters", IDOK);
    equipment.Click(IDOK);
    equipment.WaitGone();

    const Window building = SurveyTitled(L"Building Test Info", L"Building Test Info");
    const Window comments = Survey(Next(building, L"Comments"), L"Comments");
    SurveyHelpOf(comments, IDC_COMMENTS_HELP);
    const Window settings = Survey(Next(comments, L"Test Settings"), L"Test Settings");
    if (SurveysFixedDialogs()) {
        settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(true);
        settings.Child(IDC_SETTINGS_ZONAL_SETTINGS).WaitEnabled();
        SurveyDialogOf(settings, IDC_SETTINGS_ZONAL_SETTINGS, L"Zonal Pressure Set-Up", IDCANCEL);
        settings.Child(IDC_SETTINGS_ZONAL_ACTIVE).SetChecked(false);
    }
    if (SurveysFixedDialogs()) {
        settings.Child(IDC_SETTINGS_CUSTOM_PRESSURES).SetChecked(true);
        settings.Child(IDC_SETTINGS_EDIT_CUSTOM).WaitEnabled();
    }
    SurveyDialogOf(settings, IDC_SETTINGS_EDIT_CUSTOM, L"Custom Pressures", IDOK);
    settings.Child(IDC_SETTINGS_MANUAL).SetChecked(true);
    const Window en = Survey(Next(settings, L"EN 13829 Data Entry"), L"EN 13829 Data Entry");
    const Window screen = Survey(Next(en, L"Test Graph"), L"Test Graph (Manual Method) EN 13829");

    screen.Click(IDC_TG_DATA_TABLE);
    const Window grid = SurveyTitled(L"Manual Text Data Entry", L"Manual Text Data Entry EN 13829");
    SurveyDialogOf(grid, IDC_MANUAL_BASELINE_BUTTON, L"Baseline Data Entry", IDCANCEL);
    SurveyDialogOf(grid, IDC_MANUAL_ENVIRONMENT, L"Temperature and Barometric Pressure", IDOK);
    grid.Click(IDOK);
    grid.WaitGone();

    // The standard changed on the settings page: the building page of an
    // ASTM E779 test with the building's height (its grid needs it), the
    // manual screen, and its grid's environment page.
    const Window astmSettings = Goto(L"Test Settings", L"Test Settings");
    astmSettings.Child(IDC_SETTINGS_STANDARD_LIST).Select(L"E779-10");
    const Window astmBuilding = Survey(Goto(L"Building Test Info", L"Building Test Info"), L"Building Test Info E779");
    astmBuilding.Child(IDC_BLDG_HEIGHT).Type(L"8");
    const Window astmScreen = Survey(Goto(L"Test Graph", L"Test Graph"), L"Test Graph (Manual Method) E779");
    astmScreen.Click(IDC_TG_DATA_TABLE);
    const Window astmGrid = SurveyTitled(L"Manual Text Data Entry", L"Manual Text Data Entry E779");
    SurveyDialogOf(astmGrid, IDC_MANUAL_ENVIRONMENT, L"Temperature and Altitude", IDOK);
    astmGrid.Click(IDOK);
    astmGrid.WaitGone();

    if (SurveysFixedDialogs()) {
        Goto(L"Test Settings", L"Test Settings").Child(IDC_SETTINGS_STANDARD_LIST).Select(L"ISO 9972-15");
        Goto(L"Test Graph", L"Test Graph").Click(IDC_TG_DATA_TABLE);
        const Window isoGrid = SurveyTitled(L"Manual Text Data Entry", L"Manual Text Data Entry ISO 9972");
        SurveyDialogOf(isoGrid, IDC_MANUAL_ENVIRONMENT, L"ISO 9972 Temperature and Barometric Pressure", IDOK);
        isoGrid.Click(IDOK);
        isoGrid.WaitGone();
    }

    SurveyMenuDialog({L"Options", L"Business Info"}, L"Business Info", IDCANCEL);
    SurveyMenuDialog({L"Options", L"Equipment Info"}, L"Equipment Information", IDCANCEL);
    SurveyMenuDialog({L"Options", L"Device Connection"}, L"Device Connection", IDOK);
}

// Finished tests opened from files: the building page, automated test
// screen, results and deviations pages of a CGSB test, the ISO 9972 data
// page and results of a test of both directions, and the manual test screen
// of a CGSB test with its grid (two rows typed) and the grid's temperature
// page.
TEST_P(LayoutSurveyOnScreen, TheFinishedTestsPages)
{
    OpenFinishedTest(L"maple-house");
    SurveyTitled(L"Building Test Info", L"Building Test Info CGSB");
    Survey(Goto(L"Test Graph", L"Test Graph"), L"Test Graph (Auto Method) CGSB");
    Survey(Goto(L"Test Results", L"Results"), L"Test Results CGSB");
    Survey(Goto(L"Test Information", L"Deviation"), L"Deviation from Standard CGSB");

    OpenFinishedTest(L"iso-both-directions");
    Survey(Goto(L"EN 13829 Data Entry", L"Data Entry"), L"ISO 9972 Data Entry");
    Survey(Goto(L"Test Results", L"Results"), L"Test Results ISO 9972");

    OpenFinishedTest(L"manual-house");
    const Window manual = Survey(Goto(L"Test Graph", L"Test Graph"), L"Test Graph (Manual Method) CGSB");
    manual.Click(IDC_TG_DATA_TABLE);
    const Window grid = SurveyTitled(L"Manual Text Data Entry", L"Manual Text Data Entry CGSB");
    SurveyDialogOf(grid, IDC_MANUAL_ENVIRONMENT, L"Temperature", IDOK);
    grid.Click(IDOK);
    grid.WaitGone();
    // Every page above was measured (the grid's temperature page only with
    // the main window maximised); what they showed is judged at the end.
    EXPECT_EQ(m_survey->Windows(), SurveysFixedDialogs() ? 9 : 8) << drive::Utf8(m_survey->Summary());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, LayoutSurveyOnScreen,
                         ::testing::Values(MainWindowShape{"Maximized", false}, MainWindowShape{"Wide", true}),
                         [](const ::testing::TestParamInfo<MainWindowShape>& info) {
                             return std::string(info.param.name);
                         });
