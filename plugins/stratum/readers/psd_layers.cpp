// Photoshop layers after the walk: what members take from their set, set bounds, extents,
// and the union regions of each set.
#include "readers/psd_reader.h"

#include "layers/clip_regions.h"
#include "layers/layer_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace stratum {

namespace {

// The bounding box of a set's members, from an empty box (minimum corner 0x7FFFFFFF,
// maximum -1), in 64 bits so that no file's geometry overflows it.
struct Box {
    SInt64 left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -1, bottom = -1;
    void Add(const LayerRecord& record) {
        left = std::min<SInt64>(left, record.x);
        top = std::min<SInt64>(top, record.y);
        right = std::max<SInt64>(right, SInt64{record.x} + record.width);
        bottom = std::max<SInt64>(bottom, SInt64{record.y} + record.height);
    }
};

// The unions a set's members contribute to.
struct SetUnions {
    // Null means no member has contributed yet. There is no destructor, so each way out must
    // either call Release or hand the handles to a set.
    RgnHandle region = nullptr, buttons = nullptr, toggles = nullptr;
    void Release() {
        OS_ClipRegion_Free(region);
        OS_ClipRegion_Free(buttons);
        OS_ClipRegion_Free(toggles);
        region = buttons = toggles = nullptr;
    }
    // Adds a copy of the part to target (made on first use); false when no region can be had.
    static bool AddTo(RgnHandle& target, RgnHandle part) {
        // Copying leaves part with the caller, which can add the same part to several unions and
        // then free it once.
        if (target == nullptr) {
            target = OS_ClipRegion_Copy(part);
            return target != nullptr;
        }
        OS_ClipRegion_Add(target, part);
        return true;
    }
};

} // namespace

// Relies on each set standing directly before its members, so a countdown from childCount is
// enough to tell who belongs. With a set of childCount 2 at index 0, records 1 and 2 are members,
// record 2 closes the set and record 3 is examined afresh.
int ImageLayer_AnalyzeLayers(LayerCollection* collection) {
    LayerRecord* set = nullptr;
    SInt32 remaining = 0;
    UInt32 collected = 0;
    Box box;
    SInt64 extentH = -1, extentV = -1;
    for (SInt32 index = 0; index < collection->count; ++index) {
        LayerRecord& record = collection->records[index];
        if (remaining > 0) {
            // The set's own format was settled when the set was met, so a member cannot stay
            // unchosen here.
            if (record.format == kFormatUnchosen) record.format = set->format;
            // A member's explicit region choice wins over its set's.
            if (set->regionExplicit && !record.regionExplicit) record.regionWanted = set->regionWanted;
            record.flags |= set->flags & kLayerNoRegion;
            collected |= record.flags & kLayerButtonBits;
            box.Add(record);
            if (--remaining == 0) {
                // The bounds can be written only once the last member is in the box. Members at x
                // 10 with width 20 and x 5 with width 10 give left 5, right 30 and so width 25.
                set->x = ClampedToInt32(box.left);
                set->y = ClampedToInt32(box.top);
                set->width = ClampedToInt32(box.right - box.left);
                set->height = ClampedToInt32(box.bottom - box.top);
                set->flags |= collected;
            }
        } else if (record.isSet) {
            set = &record;
            remaining = record.childCount;
            collected = 0;
            box = Box{};
            if (record.format == kFormatUnchosen) record.format = kFormatPNG32;
            // A set without members cannot act as a button; if it was a disabled one, that state
            // is kept as kLayerSetDisabled.
            if ((record.flags & kLayerButton) != 0 && record.childCount <= 0) {
                record.flags &= ~UInt32{kLayerButton};
                if ((record.flags & kLayerButtonDisabled) != 0) {
                    record.flags &= ~UInt32{kLayerButtonDisabled};
                    record.flags |= kLayerSetDisabled;
                }
            }
        } else if (record.format == kFormatUnchosen) {
            record.format = kFormatPNG32;
        }
        // The offset counts by its size whatever its sign: x -30 with width 100 reaches 130. A set
        // is measured here with the geometry it had before its members' box replaces it.
        extentH = std::max<SInt64>(extentH, std::abs(SInt64{record.x}) + record.width);
        extentV = std::max<SInt64>(extentV, std::abs(SInt64{record.y}) + record.height);
    }
    collection->extentH = ClampedToInt32(extentH);
    collection->extentV = ClampedToInt32(extentV);
    return 0;
}

// Must run after ImageLayer_AnalyzeLayers, whose set corners are the origin of the unions, and
// after the drawing that fills each record's region.
OSErr ImageLayer_OptimizeLayers(LayerCollection* collection) {
    LayerRecord* set = nullptr;
    SInt32 remaining = 0;
    SetUnions unions;
    for (SInt32 index = 0; index < collection->count; ++index) {
        LayerRecord& record = collection->records[index];
        if (remaining > 0) {
            if (record.region != nullptr) {
                // The shift below changes a region in place, so it works on a copy and the
                // member's own region keeps its coordinates.
                RgnHandle part = OS_ClipRegion_Copy(record.region);
                if (part == nullptr) {
                    unions.Release();
                    return kLayerReadFailed;
                }
                // Moves the part from the layer's origin to the set's: a member at x 40 in a set
                // at x 25 shifts by 15.
                OS_ClipRegion_Offset(part, ClampedToInt16(SInt64{record.x} - set->x),
                                     ClampedToInt16(SInt64{record.y} - set->y));
                // Each part joins the set's whole region and, by the member's flags, the toggle
                // and button unions as well. After one failure the remaining additions are
                // skipped.
                bool made = SetUnions::AddTo(unions.region, part);
                if (made && (record.flags & kLayerToggle) != 0) made = SetUnions::AddTo(unions.toggles, part);
                if (made && (record.flags & kLayerPlainButtonStates) != 0)
                    made = SetUnions::AddTo(unions.buttons, part);
                OS_ClipRegion_Free(part);
                if (!made) {
                    unions.Release();
                    return kLayerReadFailed;
                }
            }
            if (--remaining > 0) continue;
            // All three sizes are checked before the set is touched, so a union that is too big
            // leaves this set's earlier regions in place.
            for (RgnHandle made : {unions.region, unions.buttons, unions.toggles}) {
                if (made != nullptr && CheckStoredRegionSize(made) != noErr) {
                    unions.Release();
                    OS_DisplayErrorCodeMessage(kRegionTooBig);
                    return kRegionTooBig;
                }
            }
            OS_ClipRegion_Free(set->region);
            OS_ClipRegion_Free(set->buttonRegion);
            OS_ClipRegion_Free(set->toggleRegion);
            // Ownership passes to the set. A union that no member contributed to is stored as
            // null.
            set->region = unions.region;
            set->buttonRegion = unions.buttons;
            set->toggleRegion = unions.toggles;
            // Forgets the handles without freeing them; otherwise the next Release would free
            // regions the set now owns.
            unions = SetUnions{};
        } else if (record.isSet) {
            set = &record;
            remaining = record.childCount;
        } else if (record.format == kFormatUnchosen) {
            record.format = kFormatPNG32;
        }
    }
    // Holds something only when the records run out before a set's childCount does; that set's
    // partial unions are dropped.
    unions.Release();
    return noErr;
}

} // namespace stratum
