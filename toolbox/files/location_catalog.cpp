// File locations from references, and aliases made from locations.
#include <toolbox/file_locations.h>

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fileLocation, FSRef* parentRef) {
    if (ref == nullptr || outName != nullptr) return paramErr;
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
    if (OSStatus status = toolbox::files::MakeRefFromPath(path, item); status != noErr)
        return static_cast<OSErr>(status);
    return FSNewAliasMinimal(&item, alias);
}
