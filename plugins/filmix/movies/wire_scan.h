// The scanners behind CREATEWIRES: they find the wired actions of a movie's sprite and
// Flash samples that send the application a number and a text, or a message text.
//
// Atom walk (WalkWireAtoms): the atoms of a QuickTime atom container, level by level. At
// each level two flags start clear: a 'whic' atom of kind 0x2000 sets the number flag, of
// kind 0x1804 the message flag (its data a 32-bit big-endian kind). A 'parm' atom while
// the number flag is set holds the number (32-bit big-endian; under 4 bytes: nothing is
// reported) and its next sibling the text; the walk goes on from that sibling, and ends
// the level when there is none. A 'parm' atom while only the message flag is set holds
// the text, reported when not empty. Either clears its flag. After these, the current
// atom's own children are walked the same way. Texts are length-prefixed strings, cut to
// the bytes their atom holds. Nesting is bounded by the container reader's 64 levels.
//
// Flash scan (ScanFlashFile): an uncompressed Flash file, little-endian: "FWS", a version
// byte, the 32-bit file length (at least 21), the frame rectangle (a 5-bit field size n and
// four n-bit fields, most significant bit first, padded to a byte), 4 bytes of frame rate
// and count, then tags. A tag's 16-bit header holds its code (upper 10 bits) and length
// (lower 6; 0x3F: a 32-bit length follows). Tags 12 (do-action) and 34 (define-button-2)
// hold action lists; the rest are skipped; tag 0 ends. An action is a code byte (0 ends
// the list); codes from 0x80 carry a 16-bit length and that many bytes; code 0xAA's bytes
// are an atom container, walked in place. A define-button-2's data: 2 bytes of identifier,
// 1 of flags, a 16-bit offset (from the offset field; 0: no actions) to its condition
// records, each a 16-bit size (0: the last; else the distance to the next record from this
// one's start), 16 bits of conditions and an action list.
//
// Nothing is read beyond the data nor beyond the header's file length, and no action list
// beyond its tag: every end is computed from sizes. A tag, record or action that would run
// past its end ends the scan of the file (what was reported before stays reported).
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/types.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace filmix::movies {

inline constexpr QTAtomType kWhichAtomType = MakeFourCharCode("whic");
inline constexpr QTAtomType kParameterAtomType = MakeFourCharCode("parm");
inline constexpr UInt32 kNumberWireKind = 0x2000;  // send the application a number and a text
inline constexpr UInt32 kMessageWireKind = 0x1804; // send the application a message text
inline constexpr unsigned kQuickTimeAction = 0xAA; // a Flash action holding an atom container

// Where the scanners report what they find; it may raise (unwind through the scan).
class WireSink {
  public:
    virtual void NumberWire(std::int32_t number, std::string_view text) = 0;
    virtual void MessageWire(std::string_view text) = 0;

  protected:
    ~WireSink() = default;
};

// Walks container's atoms from its root (see the file comment). A view of bytes that are
// no atom container reports nothing.
void WalkWireAtoms(const toolbox::quicktime::AtomContainerView& container, WireSink& sink);

// Scans a Flash file (see the file comment): paramErr (-50) when data is not an
// uncompressed Flash file (a compressed one included) or its header's file length is below
// 21, else noErr, also when the scan ended early.
OSErr ScanFlashFile(std::span<const unsigned char> data, WireSink& sink);

} // namespace filmix::movies
