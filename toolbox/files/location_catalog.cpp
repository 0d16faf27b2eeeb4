// File locations from references, and aliases made from locations.
#include <toolbox/file_locations.h>

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fileLocation, FSRef* parentRef) {
    // Names are not supplied here, so a request for outName is refused before anything is filled
    // in.
    if (ref == nullptr || outName != nullptr) return paramErr;
    // Four arguments select the other overload, which fills catalogInfo and parentRef; they stay
    // filled if the location then fails.
    if (OSErr status = FSGetCatalogInfo(ref, whichInfo, catalogInfo, parentRef); status != noErr)
        return status;
    if (fileLocation == nullptr) return noErr;
    std::string path;
    if (OSStatus status = toolbox::files::PathFromRef(*ref, path); status != noErr)
        return static_cast<OSErr>(status);
    return toolbox::files::MakeLocationFromPath(path, *fileLocation);
}

OSErr NewAlias(const FSSpec* /*fromFile*/, const FSSpec* target, AliasHandle* alias) {
    if (target == nullptr || alias == nullptr) return paramErr;
    *alias = nullptr;
    std::string path;
    if (OSErr status = toolbox::files::PathFromLocation(*target, path); status != noErr) return status;
    FSRef item;
    // PathFromLocation needs only the folder to exist; this step also needs the target, so a
    // missing one gives fnfErr. Links are followed, so the alias is made for what they lead to.
    if (OSStatus status = toolbox::files::MakeRefFromPath(path, item); status != noErr)
        return static_cast<OSErr>(status);
    return FSNewAliasMinimal(&item, alias);
}

// A location from a length-prefixed path, relative to the current folder.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, const unsigned char* fileName, FSSpec* location) {
    if (fileName == nullptr || location == nullptr || vRefNum != 0 || dirID != 0) return paramErr;
    // The first byte is the length and no NUL is needed: 5 followed by "a.txt" is a five-byte
    // path.
    std::string_view path(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
    bool exists = false;
    if (OSErr status = toolbox::files::MakeLocationFromPath(path, *location, &exists); status != noErr)
        return status;
    // With fnfErr the location is already filled in, so it can be handed to FSpCreate to make the
    // file.
    return exists ? OSErr{noErr} : OSErr{fnfErr};
}

// Linux files carry no type or creator: an existing file answers zeros.
OSErr FSpGetFInfo(const FSSpec* location, FInfo* info) {
    if (location == nullptr || info == nullptr) return paramErr;
    std::string path;
    if (OSErr status = toolbox::files::PathFromLocation(*location, path); status != noErr) return status;
    FSRef item;
    bool isFolder = false;
    // The reference itself is not used; the call proves that the item exists and tells a folder
    // from a file.
    if (OSStatus status = toolbox::files::MakeRefFromPath(path, item, &isFolder); status != noErr)
        return static_cast<OSErr>(status);
    if (isFolder) return notAFileErr;
    *info = FInfo{};
    return noErr;
}
