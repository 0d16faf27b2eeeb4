// Volumes: one reference number per device (or per stand-in folder) the process has met,
// and the file-system identifier of each.
#include "files/volumes.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "files/path_ancestry.h"

namespace {

// statfs's magic number of ISO 9660 file systems.
constexpr long kISO9660Magic = 0x9660;

struct VolumeEntry {
    dev_t device = 0;        // the device of a real volume
    std::string standInRoot; // or the folder standing in for one ("" for a real volume)
    UInt16 filesystemID = 0; // what the volume answers: a stand-in's chosen one, else from statfs
    bool ended = false;      // a stand-in that was ended: its number names nothing now
};

std::mutex gVolumesMutex;
std::vector<VolumeEntry> gVolumes; // reference number n is entry n - 1
std::vector<std::pair<std::string, UInt16>> gStandIns;

} // namespace

namespace toolbox::files {

OSStatus VolumeOfPath(const std::string& path, FSVolumeRefNum* volume) {
    struct stat item;
    if (lstat(path.c_str(), &item) != 0) return OSStatusFromErrno(errno);
    std::lock_guard lock(gVolumesMutex);
    // The innermost stand-in holding the path wins.
    const std::pair<std::string, UInt16>* standIn = nullptr;
    for (const auto& candidate : gStandIns)
        if (toolbox::files::IsInsideFolder(path, candidate.first) &&
            (standIn == nullptr || candidate.first.size() > standIn->first.size()))
            standIn = &candidate;
    for (std::size_t index = 0; index < gVolumes.size(); ++index) {
        const VolumeEntry& entry = gVolumes[index];
        if (entry.ended) continue;
        const bool same = standIn != nullptr ? entry.standInRoot == standIn->first
                                             : entry.standInRoot.empty() && entry.device == item.st_dev;
        if (same) {
            *volume = static_cast<FSVolumeRefNum>(index + 1);
            return noErr;
        }
    }
    if (gVolumes.size() >= 0x7FFF) return tmfoErr;
    VolumeEntry entry;
    entry.device = item.st_dev;
    if (standIn != nullptr) {
        entry.standInRoot = standIn->first;
        entry.filesystemID = standIn->second;
    } else {
        // Read now: the item may be gone when the volume is asked about.
        struct statfs system;
        if (statfs(path.c_str(), &system) != 0) return OSStatusFromErrno(errno);
        entry.filesystemID = system.f_type == kISO9660Magic ? kFSIDISO9660 : 0;
    }
    gVolumes.push_back(std::move(entry));
    *volume = static_cast<FSVolumeRefNum>(gVolumes.size());
    return noErr;
}

OSStatus StandInVolume(std::string_view folder, UInt16 id) {
    FSRef ref;
    bool isFolder = false;
    if (OSStatus status = MakeRefFromPath(folder, ref, &isFolder); status != noErr) return status;
    if (!isFolder) return dirNFErr;
    std::string canonical;
    if (OSStatus status = PathFromRef(ref, canonical); status != noErr) return status;
    std::lock_guard lock(gVolumesMutex);
    gStandIns.emplace_back(canonical, id);
    return noErr;
}

void EndVolumeStandIns() {
    std::lock_guard lock(gVolumesMutex);
    gStandIns.clear();
    // Their reference numbers stay taken but name no volume any more.
    for (VolumeEntry& entry : gVolumes)
        if (!entry.standInRoot.empty()) entry.ended = true;
}

} // namespace toolbox::files

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255*, FSRef*) {
    if (volumeIndex != 0) return paramErr;
    VolumeEntry entry;
    {
        std::lock_guard lock(gVolumesMutex);
        if (volume < 1 || static_cast<std::size_t>(volume) > gVolumes.size()) return nsvErr;
        entry = gVolumes[static_cast<std::size_t>(volume) - 1];
    }
    if (entry.ended) return nsvErr;
    if (actualVolume != nullptr) *actualVolume = volume;
    if (info != nullptr && (whichInfo & kFSVolInfoFSInfo) != 0) info->filesystemID = entry.filesystemID;
    return noErr;
}
