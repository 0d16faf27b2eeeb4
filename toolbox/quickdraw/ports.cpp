// Graphics ports and worlds: making and releasing them, the per-thread current
// port, origin and clipping, and the port attribute accessors.
#include "quickdraw/recording.h"

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <cstdlib>
#include <cstring>
#include <new>

using namespace toolbox::quickdraw;

namespace {

thread_local GrafPtr currentPort = nullptr;
thread_local OSErr lastQuickDrawError = noErr;

GDevice mainDevice{{0, 0, 768, 1024}, 32};
GDPtr mainDeviceMaster = &mainDevice;

// Largest pixel buffer we make: keeps row and size arithmetic in range.
constexpr std::size_t kLargestPixelBuffer = std::size_t{1} << 31;

// Resets a port's drawing state for bounds: clip unlimited, visible region the whole port.
OSErr InitialisePortState(GrafPort& port, const Rect& bounds) {
    port.portRect = bounds;
    port.pixMap.bounds = bounds;
    port.pixMap.pixelSize = 32;
    port.pixMap.pixelFormat = k32ARGBPixelFormat;
    port.visRgn = NewRgn();
    port.clipRgn = NewRgn();
    if (port.visRgn == nullptr || port.clipRgn == nullptr) return memFullErr;
    RectRgn(port.visRgn, &bounds);
    SetRectRgn(port.clipRgn, -32768, -32768, 32767, 32767);
    return noErr;
}

// A new port record, or null when memory runs out.
std::unique_ptr<GrafPort> MakePort() {
    try {
        return std::make_unique<GrafPort>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace toolbox::quickdraw {

// Stores the result of the current call for QDError.
void SetQDError(OSErr result) {
    lastQuickDrawError = result;
}

} // namespace toolbox::quickdraw

// A port with no pixels and default drawing state; the makers fill it in.
GrafPort::GrafPort() = default;

// Releases the port's regions; its owned pixels go with ownedPixels.
GrafPort::~GrafPort() {
    DisposeRgn(visRgn);
    DisposeRgn(clipRgn);
}

// Result of the last QuickDraw call that can fail.
OSErr QDError() {
    return lastQuickDrawError;
}

// Makes a 32-bit world of the given depth (0 means the main device's, which is 32).
OSErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    if (depth != 0 && depth != 32) return cDepthErr;
    return QTNewGWorld(world, k32ARGBPixelFormat, bounds, nullptr, nullptr, 0);
}

// Makes a 32-bit world with white pixels.
OSErr QTNewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, CTabHandle, GDHandle,
                  GWorldFlags) {
    if (world == nullptr) return paramErr;
    *world = nullptr;
    if (pixelFormat != 0 && pixelFormat != k32ARGBPixelFormat) return cDepthErr;
    if (bounds == nullptr || EmptyRect(bounds)) return paramErr;
    std::size_t width = static_cast<std::size_t>(bounds->right - bounds->left);
    std::size_t height = static_cast<std::size_t>(bounds->bottom - bounds->top);
    if (width * height * 4 > kLargestPixelBuffer) return memFullErr;
    std::unique_ptr<GrafPort> port = MakePort();
    if (port == nullptr) return memFullErr;
    auto* pixels = static_cast<std::uint32_t*>(std::malloc(width * height * 4));
    if (pixels == nullptr) return memFullErr;
    port->ownedPixels = {pixels, std::free};
    std::fill_n(pixels, width * height, 0xFFFFFFFFu);
    port->pixMap.baseAddr = reinterpret_cast<Ptr>(pixels);
    port->pixMap.rowBytes = static_cast<SInt32>(width * 4);
    port->isGWorld = true;
    if (OSErr result = InitialisePortState(*port, *bounds); result != noErr) return result;
    port->pixMap.pixelFormat = pixelFormat; // 0: the device's format, whose alpha is not kept
    *world = port.release();
    return noErr;
}

// Makes a port over pixels that the caller owns; an empty port (a window with empty content)
// needs no pixels.
OSErr NewPortForPixels(GrafPtr* port, std::uint32_t* pixels, SInt32 rowBytes, SInt16 width, SInt16 height) {
    if (port == nullptr) return paramErr;
    *port = nullptr;
    bool empty = width == 0 || height == 0;
    if ((pixels == nullptr && !empty) || width < 0 || height < 0 || rowBytes < SInt32(width) * 4 ||
        rowBytes % 4 != 0)
        return paramErr;
    std::unique_ptr<GrafPort> made = MakePort();
    if (made == nullptr) return memFullErr;
    made->pixMap.baseAddr = reinterpret_cast<Ptr>(pixels);
    made->pixMap.rowBytes = rowBytes;
    Rect bounds{0, 0, height, width};
    if (OSErr result = InitialisePortState(*made, bounds); result != noErr) return result;
    *port = made.release();
    return noErr;
}

// Releases a port; the calling thread's current port is cleared when it was this one.
void DisposePort(GrafPtr port) {
    if (port == nullptr) return;
    if (currentPort == port) currentPort = nullptr;
    std::unique_ptr<GrafPort> owned(port);
}

// Releases a world.
void DisposeGWorld(GWorldPtr world) {
    DisposePort(world);
}

// Pixels never move; counts the lock for symmetry with UnlockPixels.
Boolean LockPixels(PixMapHandle pixels) {
    return pixels != nullptr && *pixels != nullptr && (*pixels)->baseAddr;
}

// Nothing to do: pixels never move.
void UnlockPixels(PixMapHandle) {}

// The port's pixel map as a handle.
PixMapHandle GetPortPixMap(CGrafPtr port) {
    return port == nullptr ? nullptr : &port->pixMapMaster;
}

// The world's pixel map as a handle.
PixMapHandle GetGWorldPixMap(GWorldPtr world) {
    return GetPortPixMap(world);
}

// First byte of the top row.
Ptr GetPixBaseAddr(PixMapHandle pixels) {
    return pixels == nullptr || *pixels == nullptr ? nullptr : (*pixels)->baseAddr;
}

// Bytes per row.
SInt32 GetPixRowBytes(PixMapHandle pixels) {
    return pixels == nullptr || *pixels == nullptr ? 0 : (*pixels)->rowBytes;
}

// Bits per pixel.
SInt16 GetPixDepth(PixMapHandle pixels) {
    return pixels == nullptr || *pixels == nullptr ? 0 : (*pixels)->pixelSize;
}

// The port's pixel map for CopyBits.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    return port == nullptr ? nullptr : &port->pixMap;
}

// Counts a bits lock; the pixels never move, so this only keeps the calls balanced.
void LockPortBits(CGrafPtr port) {
    if (port != nullptr) ++port->bitsLockCount;
}

// Releases a bits lock.
void UnlockPortBits(CGrafPtr port) {
    if (port != nullptr && port->bitsLockCount > 0) --port->bitsLockCount;
}

// The main screen device (32-bit); the display backends set its bounds.
GDHandle GetMainDevice() {
    return &mainDeviceMaster;
}

// The calling thread's current port and device.
void GetGWorld(CGrafPtr* port, GDHandle* device) {
    if (port != nullptr) *port = currentPort;
    if (device != nullptr) *device = GetMainDevice();
}

// Makes port current on the calling thread.
void SetGWorld(CGrafPtr port, GDHandle) {
    currentPort = port;
}

// The calling thread's current port.
void GetPort(GrafPtr* port) {
    if (port != nullptr) *port = currentPort;
}

// Makes port current on the calling thread.
void SetPort(GrafPtr port) {
    currentPort = port;
}

// The current port, or null.
GrafPtr CurrentPort() {
    return currentPort;
}

// The port's area in local coordinates.
Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    if (bounds == nullptr) return nullptr;
    *bounds = port == nullptr ? Rect{} : port->portRect;
    return bounds;
}

// Moves local coordinates: portRect, pixel-map bounds and visible region move together.
void SetOrigin(SInt16 h, SInt16 v) {
    GrafPtr port = currentPort;
    if (port == nullptr) return SetQDError(qdNoPortErr);
    SInt16 dh = static_cast<SInt16>(h - port->portRect.left),
           dv = static_cast<SInt16>(v - port->portRect.top);
    OffsetRect(&port->portRect, dh, dv);
    port->pixMap.bounds = port->portRect;
    OffsetRgn(port->visRgn, dh, dv);
}

// Sets the current port's clip to a rectangle.
void ClipRect(const Rect* rect) {
    if (currentPort == nullptr) return SetQDError(qdNoPortErr);
    RectRgn(currentPort->clipRgn, rect);
}

// Sets the current port's clip to a copy of region.
void SetClip(RgnHandle region) {
    if (currentPort == nullptr) return SetQDError(qdNoPortErr);
    CopyRgn(region, currentPort->clipRgn);
}

// Copies the current port's clip into region.
void GetClip(RgnHandle region) {
    if (currentPort == nullptr) return SetQDError(qdNoPortErr);
    CopyRgn(currentPort->clipRgn, region);
}

// Copies the port's clip into region and answers region.
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle region) {
    if (port != nullptr) CopyRgn(port->clipRgn, region);
    return region;
}

// Copies the port's visible region into region and answers region.
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle region) {
    if (port != nullptr) CopyRgn(port->visRgn, region);
    return region;
}

// Sets the port's visible region (window code).
void SetPortVisibleRegion(CGrafPtr port, RgnHandle region) {
    if (port != nullptr) CopyRgn(region, port->visRgn);
}

// The port's foreground colour.
void GetPortForeColor(CGrafPtr port, RGBColor* color) {
    if (port != nullptr && color != nullptr) *color = port->foreColor;
}

// The port's background colour.
void GetPortBackColor(CGrafPtr port, RGBColor* color) {
    if (port != nullptr && color != nullptr) *color = port->backColor;
}

// The port's blend weight colour.
void GetPortOpColor(CGrafPtr port, RGBColor* color) {
    if (port != nullptr && color != nullptr) *color = port->opColor;
}

// The ARGB pixel for a colour: the high byte of each component, opaque.
std::uint32_t PixelForColor(const RGBColor& color) {
    return 0xFF000000u | (std::uint32_t(color.red >> 8) << 16) | (std::uint32_t(color.green >> 8) << 8) |
           std::uint32_t(color.blue >> 8);
}

// The current port's pixel as a colour; GetPortPixel answers 0, black, outside the port.
void GetCPixel(SInt16 h, SInt16 v, RGBColor* color) {
    if (color == nullptr) return;
    std::uint32_t pixel = GetPortPixel(CurrentPort(), h, v);
    auto component = [&](int shift) { return static_cast<UInt16>(((pixel >> shift) & 0xFF) * 0x0101); };
    *color = RGBColor{component(16), component(8), component(0)};
}

// One pixel at local coordinates, 0 outside the port.
std::uint32_t GetPortPixel(CGrafPtr port, SInt16 h, SInt16 v) {
    if (port == nullptr || !PtInRect(Point{v, h}, &port->portRect)) return 0;
    const char* row = port->pixMap.baseAddr + std::ptrdiff_t(v - port->portRect.top) * port->pixMap.rowBytes;
    std::uint32_t pixel;
    std::memcpy(&pixel, row + std::ptrdiff_t(h - port->portRect.left) * 4, 4);
    return pixel;
}
