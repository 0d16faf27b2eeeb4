// Layout of 'PICT' resources: a picture record around a PNG file beside the resource file.
#include "resources/layouts.h"
#include "resources/picture_record.h"

namespace toolbox::resources {

namespace {

// True when a relative path stays inside the resource file's folder: not absolute,
// no "..", no empty components.
bool IsContainedPath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component.empty() || component == "..") return false;
        start = end + 1;
    }
    return path.find('\0') == std::string_view::npos;
}

} // namespace

// 'PICT': size (low 16 bits), frame (0, 0, height, width), then the PNG bytes.
std::vector<unsigned char> BuildPicture(const ResourceBlock& block, const ResourceFileLoader& loader) {
    const SourceLine* fileLine = nullptr;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "file") UnknownField(line, block);
        if (fileLine) RepeatedField(line);
        ExpectTokenCount(line, 2);
        fileLine = &line;
    }
    if (!fileLine) BlockFailure(block, "needs a 'file' line naming a PNG file");
    const std::string& path = StringAt(*fileLine, 1, 1024);
    if (!IsContainedPath(path))
        throw ParseFailure{fileLine->number,
                           "picture file '" + path + "' must be a relative path inside the resource folder"};
    std::vector<unsigned char> png;
    std::string error;
    if (!loader || !loader(path, png, error))
        throw ParseFailure{fileLine->number, "cannot read picture file '" + path + "': " + error};
    std::vector<unsigned char> record;
    if (!BuildPictureRecord(png, record, error))
        throw ParseFailure{fileLine->number, "picture file '" + path + "': " + error};
    return record;
}

} // namespace toolbox::resources
