// Helpers of the Apple Event tests: descriptors disposed at the end of a scope, targets,
// and a clean queue and handler table around each test.
#pragma once

#include <toolbox/appleevents.h>

#include <gtest/gtest.h>

#include <string>

namespace aetest {

// A descriptor disposed with its owner.
class Owned {
  public:
    Owned() { AEInitializeDesc(&desc_); }
    ~Owned() { AEDisposeDesc(&desc_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    AEDesc* get() { return &desc_; }
    const AEDesc& operator*() const { return desc_; }

  private:
    AEDesc desc_;
};

// An address descriptor of a process serial number.
inline void MakeAddress(ProcessSerialNumber process, Owned& address) {
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &process, sizeof process, address.get()), noErr);
}

// An event of the class and ID to process.
inline void MakeEvent(ProcessSerialNumber process, AEEventClass eventClass, AEEventID eventID, Owned& event) {
    Owned address;
    MakeAddress(process, address);
    ASSERT_EQ(AECreateAppleEvent(eventClass, eventID, address.get(), kAutoGenerateReturnID, kAnyTransactionID,
                                 event.get()),
              noErr);
}

inline constexpr ProcessSerialNumber kSelf{0, kCurrentProcess};

// Empties the queue of events sent to this process.
inline void DrainQueue() {
    AppleEvent event;
    while (toolbox::appleevents::PopQueuedAppleEvent(&event) == noErr)
        AEDisposeDesc(&event);
}

// Makes desc an 'alis' descriptor of the item at path, as the host natives send them.
inline OSErr MakeAlias(const std::string& path, Owned& desc) {
    FSRef ref;
    AliasHandle alias = nullptr;
    OSErr status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (status == noErr) status = FSNewAliasMinimal(&ref, &alias);
    if (status == noErr) status = AECreateDesc(typeAlias, *alias, GetHandleSize(alias), desc.get());
    DisposeHandle(alias);
    return status;
}

// The path of a file reference held as plain data.
inline std::string PathOfRef(const FSRef& ref) {
    std::string path;
    EXPECT_EQ(toolbox::files::PathFromRef(ref, path), noErr);
    return path;
}

} // namespace aetest
