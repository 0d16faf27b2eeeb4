// Byte layouts of the resources the Resource Manager builds, for the managers that read
// them (menus, dialogs, controls) and for the Resource Manager that writes them.
//
// Every number is big-endian; read it with the helpers of types.h. Rectangles are four
// signed 16-bit numbers: top, left, bottom, right. "Pascal string" means a length byte
// followed by that many bytes (UTF-8, the system encoding). Offsets are from the start
// of the resource's handle. 'STR#' (count, Pascal strings), 'MBAR' (count, menu IDs),
// 'QERR' (rows of low code, high code, item; no count) and 'PICT' (toolbox/pictures.h)
// are simple enough to need no constants.
#pragma once

#include <toolbox/types.h>

namespace resource_layout {

// ---- 'MENU': header, title, items, terminating zero byte. ----
inline constexpr Size kMenuIDOffset = 0;           // signed 16-bit menu ID
inline constexpr Size kMenuWidthOffset = 2;        // 16-bit, 0: computed by the Menu Manager
inline constexpr Size kMenuHeightOffset = 4;       // 16-bit, 0: computed by the Menu Manager
inline constexpr Size kMenuDefinitionOffset = 6;   // 16-bit menu definition ID, 0 for the standard one
inline constexpr Size kMenuEnableFlagsOffset = 10; // 32-bit: bit 0 the menu, bit N item N (N <= 31)
inline constexpr Size kMenuTitleOffset = 14;       // Pascal string; the items follow it
// Each item: its text (a Pascal string, never empty), then these four bytes. A zero
// length byte where the next item would start ends the list.
inline constexpr Size kMenuItemIconByte = 0;
inline constexpr Size kMenuItemKeyByte = 1;
inline constexpr Size kMenuItemMarkByte = 2;
inline constexpr Size kMenuItemStyleByte = 3;
inline constexpr Size kMenuItemTrailerSize = 4;
// Highest item number with an enable flag; later items are always enabled.
inline constexpr int kMenuLastFlaggedItem = 31;
// Key byte of a hierarchical item; its mark byte holds the submenu's ID.
inline constexpr unsigned char kMenuSubmenuKey = 0x1B;
// Bits of the style byte.
inline constexpr unsigned char kStyleBold = 0x01, kStyleItalic = 0x02, kStyleUnderline = 0x04,
                               kStyleOutline = 0x08, kStyleShadow = 0x10, kStyleCondense = 0x20,
                               kStyleExtend = 0x40;

// ---- 'DLOG': dialog template. ----
inline constexpr Size kDialogBoundsOffset = 0;     // rectangle
inline constexpr Size kDialogDefinitionOffset = 8; // 16-bit window definition ID
inline constexpr Size kDialogVisibleOffset = 10;   // byte: 1 visible; a zero byte follows
inline constexpr Size kDialogGoAwayOffset = 12;    // byte: 1 with a close box; a zero byte follows
inline constexpr Size kDialogReferenceOffset = 14; // 32-bit reference constant
inline constexpr Size kDialogItemsOffset = 18;     // signed 16-bit 'DITL' ID
inline constexpr Size kDialogTitleOffset = 20;     // Pascal string, then a pad byte to an even size,
                                                   // then, when present, a 16-bit position word

// ---- 'ALRT': alert template. ----
inline constexpr Size kAlertBoundsOffset = 0;    // rectangle
inline constexpr Size kAlertItemsOffset = 8;     // signed 16-bit 'DITL' ID
inline constexpr Size kAlertStagesOffset = 10;   // 16-bit: four 4-bit stages, stage 4 in the high nibble
inline constexpr Size kAlertPositionOffset = 12; // 16-bit position word, present when the size is 14

// Position words that may end a 'DLOG' or 'ALRT'.
inline constexpr UInt16 kPositionNone = 0x0000, kPositionCenterMainScreen = 0x280A,
                        kPositionAlertMainScreen = 0x300A, kPositionStaggerMainScreen = 0x380A,
                        kPositionCenterParentWindow = 0xA80A, kPositionAlertParentWindow = 0xB00A,
                        kPositionStaggerParentWindow = 0xB80A, kPositionCenterParentScreen = 0x680A,
                        kPositionAlertParentScreen = 0x700A, kPositionStaggerParentScreen = 0x780A;

// ---- 'DITL': item count minus one (signed 16-bit), then the items from this offset. ----
inline constexpr Size kItemListFirstItemOffset = 2;
// Each item, from its own start: four placeholder bytes (zero), the rectangle, the type
// byte, a length byte and that many data bytes, then a zero byte when the length is odd.
inline constexpr Size kItemRectOffset = 4;
inline constexpr Size kItemTypeOffset = 12;
inline constexpr Size kItemDataLengthOffset = 13;
inline constexpr Size kItemDataOffset = 14;
// Type byte values; kItemDisabled is added for an item that does not respond to clicks.
inline constexpr unsigned char kUserItem = 0, kButtonItem = 4, kCheckBoxItem = 5, kRadioButtonItem = 6,
                               kResourceControlItem = 7, kStaticTextItem = 8, kEditTextItem = 16,
                               kIconItem = 32, kPictureItem = 64, kItemDisabled = 0x80;
// Data: the text for buttons, check boxes, radio buttons, static and edit text; a signed
// 16-bit resource ID ('CNTL', icon, 'PICT') for controls, icons and pictures; none for user items.

// ---- 'CNTL': control template. ----
inline constexpr Size kControlBoundsOffset = 0;      // rectangle
inline constexpr Size kControlValueOffset = 8;       // signed 16-bit
inline constexpr Size kControlVisibleOffset = 10;    // byte: 1 visible; a zero byte follows
inline constexpr Size kControlMaximumOffset = 12;    // signed 16-bit
inline constexpr Size kControlMinimumOffset = 14;    // signed 16-bit
inline constexpr Size kControlDefinitionOffset = 16; // 16-bit control definition ID
inline constexpr Size kControlReferenceOffset = 18;  // 32-bit reference constant
inline constexpr Size kControlTitleOffset = 22;      // Pascal string

} // namespace resource_layout
