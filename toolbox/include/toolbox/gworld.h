// Graphics ports and graphics worlds: where QuickDraw draws.
//
// A GrafPort is one drawing surface: a 32-bit pixel map (ARGB in the machine's
// order, alpha 0xFF on everything we paint), its bounds in local coordinates, the
// clip region (set by the program) and the visible region (set by the window
// code), the pen, the colours and the text settings. A graphics world is a port
// that owns its pixels; windows (made by the window code) hold a port of their own
// and the display backends read its pixel map.
//
// Local coordinates: portRect is the port's area in local coordinates; the pixel
// map's bounds always equal portRect, so a local point (h, v) is pixel
// (h - portRect.left, v - portRect.top) of the buffer. SetOrigin moves portRect,
// the pixel map's bounds and the visible region together; the clip region stays
// where it is in local coordinates, so what it covers on the pixels moves.
//
// Each thread has its own current port (GetPort/SetPort, GetGWorld/SetGWorld); a
// port must only be drawn into by one thread at a time.
#pragma once

#include <toolbox/regions.h>
#include <toolbox/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

// Pixel formats of graphics worlds: 0 (the main device's: 32-bit pixels whose alpha byte is
// not kept, so image drawing writes them opaque) or this one (32-bit ARGB whose alpha is
// kept). Both lay pixels out alike; the pixel map's pixelFormat records which a world has.
inline constexpr OSType k32ARGBPixelFormat = 0x00000020;

// Graphics world creation flags; accepted and ignored (no devices, no purging).
using GWorldFlags = UInt32;
inline constexpr GWorldFlags noNewDevice = 2;

// A screen device: the backends describe the screens with these.
struct GDevice {
    Rect bounds;           // the device's area in global coordinates
    SInt16 pixelSize = 32; // bits per pixel
};
using GDPtr = GDevice*;
using GDHandle = GDevice**;

// Colour tables are not used by 32-bit pixels; kept only as a parameter type.
struct ColorTable;
using CTabHandle = ColorTable**;

struct RegionRecording;  // an open OpenRgn recording
struct PolygonRecording; // an open OpenPoly recording

// Font face bits for the text settings.
using Style = UInt8;

// One drawing surface with its drawing state.
struct GrafPort {
    PixMap pixMap;                    // the pixels: baseAddr, rowBytes, bounds (== portRect), 32-bit
    PixMapPtr pixMapMaster = &pixMap; // master pointer for GetPortPixMap's handle
    Rect portRect;                    // the port's area in local coordinates
    RgnHandle visRgn = nullptr;       // visible area, local coordinates; set by the window code
    RgnHandle clipRgn = nullptr;      // clip set by the program, local coordinates; starts unlimited
    RGBColor foreColor{0, 0, 0};      // colour of Paint* and Frame*
    RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF}; // colour of Erase* where backPattern is clear
    Pattern backPattern;                        // Erase*'s pattern (BackPat); all clear: backColor only
    RGBColor opColor{0, 0, 0};                  // weight of the blend transfer mode
    Point penLocation;                          // pen position, local coordinates
    Point penSize{1, 1};                        // pen height (v) and width (h) in pixels
    SInt16 textFont = 0;                        // font family number, for the text code
    SInt16 textSize = 0;                        // text size in points, 0 for the default
    Style textFace = 0;                         // face bits (bold, italic...)
    SInt16 textMode = 1;                        // transfer mode of text (srcOr)
    SInt32 spExtra = 0;                         // 16.16 extra width of a space (SpaceExtra)
    SInt32 chExtra = 0;                         // 16.16 extra width of every character (CharExtra)
    SInt16 penMode = 8;                         // transfer mode of Paint* (patCopy; blend mixes by opColor)
    SInt32 bitsLockCount = 0;                   // LockPortBits nesting
    SInt32 pixelsLockCount = 0;                 // LockPixels nesting
    std::unique_ptr<std::uint32_t[], void (*)(void*)> ownedPixels{nullptr, nullptr}; // a world's buffer
    std::unique_ptr<RegionRecording> regionRecording;                                // OpenRgn in progress
    std::unique_ptr<PolygonRecording> polygonRecording;                              // OpenPoly in progress
    bool isGWorld = false; // made by NewGWorld (DisposeGWorld may release it)

    GrafPort();
    ~GrafPort();
    GrafPort(const GrafPort&) = delete;
    GrafPort& operator=(const GrafPort&) = delete;
};
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;

// Makes a 32-bit graphics world (pixel format k32ARGBPixelFormat) of the given bounds, its
// pixels cleared to white. depth must be 0 or 32 (cDepthErr otherwise); empty bounds give
// paramErr.
TOOLBOX_API OSErr NewGWorld(GWorldPtr* world, SInt16 depth, const Rect* bounds, CTabHandle colors,
                            GDHandle device, GWorldFlags flags);
// Same with a pixel format: 0 or k32ARGBPixelFormat, recorded in the pixel map.
TOOLBOX_API OSErr QTNewGWorld(GWorldPtr* world, OSType pixelFormat, const Rect* bounds, CTabHandle colors,
                              GDHandle device, GWorldFlags flags);
// Releases a world; when it is the current port, no port is current afterwards.
TOOLBOX_API void DisposeGWorld(GWorldPtr world);
// Pins the pixels (they never move; kept for the calling convention); true when they are there.
TOOLBOX_API Boolean LockPixels(PixMapHandle pixels);
TOOLBOX_API void UnlockPixels(PixMapHandle pixels);
TOOLBOX_API PixMapHandle GetPortPixMap(CGrafPtr port);
TOOLBOX_API PixMapHandle GetGWorldPixMap(GWorldPtr world);
TOOLBOX_API Ptr GetPixBaseAddr(PixMapHandle pixels);
// Bytes from one row to the next (no flag bits).
TOOLBOX_API SInt32 GetPixRowBytes(PixMapHandle pixels);
TOOLBOX_API SInt16 GetPixDepth(PixMapHandle pixels);
// The port's pixel map as CopyBits takes it.
TOOLBOX_API const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
TOOLBOX_API void LockPortBits(CGrafPtr port);
TOOLBOX_API void UnlockPortBits(CGrafPtr port);

// Makes a port over pixels owned by the caller (windows, backends): bounds (0, 0, width,
// height), clip unlimited, visible region the whole port. The pixels must outlive the port;
// a port with a width or height of 0 may have none.
TOOLBOX_API OSErr NewPortForPixels(GrafPtr* port, std::uint32_t* pixels, SInt32 rowBytes, SInt16 width,
                                   SInt16 height);
// Releases a port made by NewPortForPixels (or a world).
TOOLBOX_API void DisposePort(GrafPtr port);

// The screen device that worlds of pixel format 0 take their depth from.
TOOLBOX_API GDHandle GetMainDevice();

// Current port of the calling thread.
TOOLBOX_API void GetGWorld(CGrafPtr* port, GDHandle* device);
TOOLBOX_API void SetGWorld(CGrafPtr port, GDHandle device);
TOOLBOX_API void GetPort(GrafPtr* port);
TOOLBOX_API void SetPort(GrafPtr port);
// The current port, or null.
TOOLBOX_API GrafPtr CurrentPort();

// Port attributes.
TOOLBOX_API Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
// Moves the current port's local coordinates so that its top-left is (h, v).
TOOLBOX_API void SetOrigin(SInt16 h, SInt16 v);
// Sets the current port's clip to a rectangle or a copy of a region; reads it back.
TOOLBOX_API void ClipRect(const Rect* rect);
TOOLBOX_API void SetClip(RgnHandle region);
TOOLBOX_API void GetClip(RgnHandle region);
TOOLBOX_API RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle region);
TOOLBOX_API RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle region);
TOOLBOX_API void SetPortVisibleRegion(CGrafPtr port, RgnHandle region);
TOOLBOX_API void GetPortForeColor(CGrafPtr port, RGBColor* color);
TOOLBOX_API void GetPortBackColor(CGrafPtr port, RGBColor* color);
TOOLBOX_API void GetPortOpColor(CGrafPtr port, RGBColor* color);

// Reads one pixel of a port at local coordinates (0 when outside); for tests and snapshots.
TOOLBOX_API std::uint32_t GetPortPixel(CGrafPtr port, SInt16 h, SInt16 v);
// The ARGB value QuickDraw paints for a colour (each component's high byte, alpha 0xFF).
TOOLBOX_API std::uint32_t PixelForColor(const RGBColor& color);

// Writes the port's pixels as an 8-bit RGB PNG file; an OSErr-style code (paramErr, or
// ioErr) on failure.
TOOLBOX_API OSErr WritePortPNG(CGrafPtr port, const std::string& path);

// The current graphics world and device, saved when made and made current again when it
// leaves scope, however the scope ends (an exception or a raise unwinding through it).
class SavedGWorld {
  public:
    SavedGWorld() { GetGWorld(&port_, &device_); }
    ~SavedGWorld() { SetGWorld(port_, device_); }
    SavedGWorld(const SavedGWorld&) = delete;
    SavedGWorld& operator=(const SavedGWorld&) = delete;
    CGrafPtr port() const { return port_; }

  private:
    CGrafPtr port_ = nullptr;
    GDHandle device_ = nullptr;
};
