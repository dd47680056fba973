/*
 * Copies a window's or the screen's pixels into a 24-bit top-down DIB section with BitBlt, then
 * wraps those pixels in a GDI+ bitmap and saves it with the PNG encoder. SaveWindowPng and
 * SaveScreenPng each take a DC, fill a Capture through CopyFromDC and release the DC. Save then
 * turns a failed copy into kCaptureFailed and a failed encoding into kSaveFailed. GDI+ is started
 * and shut down around each save, so callers never start it themselves.
 */
#include "tools/WindowCapture.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cwchar>
#include <vector>

namespace {

// A 24-bit top-down DIB section holding a copy of part of a device context.
struct Capture {
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    Capture() = default;
    // Copying is deleted because the destructor deletes the bitmap, so two copies would delete it
    // twice.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture()
    {
        if (bitmap)
            DeleteObject(bitmap);
    }
};

bool CopyFromDC(HDC source, int x, int y, int width, int height, Capture& capture)
{
    if (!source || width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, the order in which GDI+ reads them with a
    // positive stride.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    capture.bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &capture.bits, nullptr, 0);
    if (!capture.bitmap)
        return false;
    capture.width = width;
    capture.height = height;
    // Each DIB row is padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to
    // 16.
    capture.stride = ((width * 3) + 3) & ~3;

    HDC memory = CreateCompatibleDC(source);
    HGDIOBJ old = SelectObject(memory, capture.bitmap);
    BOOL copied = BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY | CAPTUREBLT);
    // Pending GDI drawing into the bits must finish before GDI+ reads them directly.
    GdiFlush();
    // The bitmap is selected out again before DeleteDC, so the destructor can later delete it.
    SelectObject(memory, old);
    DeleteDC(memory);
    return copied != FALSE;
}

bool FindEncoder(const wchar_t* mimeType, CLSID& clsid)
{
    UINT count = 0;
    UINT size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mimeType) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

bool SavePng(const Capture& capture, const std::wstring& path)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool saved = false;
    {
        CLSID png{};
        // The bitmap only wraps the DIB section's pixels, which outlive it.
        Gdiplus::Bitmap image(capture.width, capture.height, capture.stride, PixelFormat24bppRGB,
                              static_cast<BYTE*>(capture.bits));
        saved = FindEncoder(L"image/png", png) && image.GetLastStatus() == Gdiplus::Ok &&
                image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

CaptureResult Save(const Capture& capture, bool copied, const std::wstring& path)
{
    if (!copied)
        return CaptureResult::kCaptureFailed;
    return SavePng(capture, path) ? CaptureResult::kSaved : CaptureResult::kSaveFailed;
}

}  // namespace

CaptureResult SaveWindowPng(HWND hwnd, const std::wstring& path)
{
    RECT rc{};
    if (!GetWindowRect(hwnd, &rc))
        return CaptureResult::kCaptureFailed;
    Capture capture;
    HDC dc = GetWindowDC(hwnd);
    // The window DC's origin is the frame's top-left corner, so 0,0 with the GetWindowRect size
    // covers the frame and caption.
    const bool copied = CopyFromDC(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, capture);
    if (dc)
        ReleaseDC(hwnd, dc);
    return Save(capture, copied, path);
}

CaptureResult SaveScreenPng(const std::wstring& path)
{
    Capture capture;
    HDC dc = GetDC(nullptr);
    // These metrics give the primary screen's size only.
    const bool copied =
        CopyFromDC(dc, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), capture);
    if (dc)
        ReleaseDC(nullptr, dc);
    return Save(capture, copied, path);
}
