// The kinds under which host objects are registered in libqel's handle table.
//
// Host objects reach qel as HANDLE or POINTER payloads that are handle-table ids
// (qel/handles.h); every look-up names the kind it expects, so an id of one kind is
// refused where another is wanted. Hosts and plug-ins must agree on these numbers: a
// plug-in clips to the region a host registered and draws into the host's worlds. This
// header therefore depends on nothing (neither qel nor the toolbox), and plug-ins include
// it as <vessa/host_kinds.h> without linking a host.
//
// A kind is a four-character code, first character in the high byte. Add new kinds here,
// one per object type; never reuse or renumber one.
#pragma once

#include <cstdint>

namespace vessa {

// A RegionRecord* (toolbox RgnHandle): the DATA of a cRegion.
inline constexpr uint32_t kRegionKind = 0x72676E20; // 'rgn '
// A GrafPort* made by NewGWorld or QTNewGWorld (toolbox GWorldPtr).
inline constexpr uint32_t kGraphicsWorldKind = 0x67776C64; // 'gwld'
// A WindowRecord* (toolbox WindowRef): the window that shows a stage (its ONSCREEN).
inline constexpr uint32_t kWindowKind = 0x77696E64; // 'wind'
// A 68-byte Cursor record allocated with NewPtrClear: the CURSORDATA of a cCursor.
inline constexpr uint32_t kCursorRecordKind = 0x63757273; // 'curs'
// A non-relocatable Memory Manager block (toolbox Ptr from NewPtr or NewPtrClear), such
// as the bit masks handed to cRegion's WITHBITMAP.
inline constexpr uint32_t kPointerBlockKind = 0x70747220; // 'ptr '
// A standard I/O stream (FILE*) that cFilePointer's OPENFILE opened for reading; media
// archives are read through it. (A URL's data in memory, cURLMemoryStuff's DATA, is
// a buffer in libqel's handle table, qel::kBufferHandleKind, so KERNEL.LoadFileBuffer takes it.)
inline constexpr uint32_t kFileStreamKind = 0x46535452; // 'FSTR'
// A PrinterData record (vessa/printing/printer_record.h) allocated with calloc: the DATA
// of a cPrinter, handed to a printable's CLEANUPPRINT.
inline constexpr uint32_t kPrinterRecordKind = 0x70726E74; // 'prnt'

// A Component of the toolbox's Component Manager (components.h), as openers hand an
// importer component to the QuickTime plug-in's REGISTERCOMPONENT.
inline constexpr uint32_t kComponentKind = 0x636D7074; // 'cmpt'
// An open ComponentInstance (a graphics importer): the DATA of a cQTImageVariant.
inline constexpr uint32_t kComponentInstanceKind = 0x63696E73; // 'cins'
// A 36-byte MatrixRecord (matrices.h) from the system allocator (malloc), made by an image
// kind's CREATEMATRIX and freed by its DELETEMATRIX.
inline constexpr uint32_t kMatrixKind = 0x6D747278; // 'mtrx'

// A sound engine channel (a Mavo_SoundChannel id stored as the object's address): the
// SoundData of a sound element.
inline constexpr uint32_t kSoundChannelKind = 0x736E6368; // 'snch'

// A stratum::LayerCollection (plugins/stratum/layers/layer_collection.h) a layered image
// variant's CREATE loaded: its DATA, freed by its DELETE.
inline constexpr uint32_t kLayerCollectionKind = 0x6C617972; // 'layr'

// A MenuRecord* (toolbox MenuRef): the DATA of a cUIMenuItem or cUIMenuList, and the menu
// the authoring program's menu bar hands to UPDATEITEM.
inline constexpr uint32_t kMenuKind = 0x6D656E75; // 'menu'
// The authoring program's 'MBAR' resource (toolbox Handle from GetResource): its menu
// bar's DATA.
inline constexpr uint32_t kMenuBarListKind = 0x6D626172; // 'mbar'
// A DialogRecord* (toolbox DialogRef): the DATA of an authoring program's window.
inline constexpr uint32_t kDialogKind = 0x646C6F67; // 'dlog'
// A ControlRecord* (toolbox ControlRef): the DATA of a control or view bound to a dialog
// item.
inline constexpr uint32_t kControlKind = 0x636E746C; // 'cntl'
// A GrafPort* that a view's drawing scope saved to make current again at its end (its
// VIEWCONTEXT): a window's port or an offscreen world.
inline constexpr uint32_t kSavedPortKind = 0x76707274; // 'vprt'

} // namespace vessa
