// Helpers shared by the Resource Manager tests: a scratch folder, files written into
// it, PNG images made on the spot and hex spelling of expected bytes.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace resource_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-resources-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to name inside the folder and answers the file's path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        std::filesystem::path file = path_ / std::string(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }
    // Writes binary bytes to name inside the folder and answers the file's path.
    std::string Write(std::string_view name, std::span<const unsigned char> bytes) const {
        return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // Path of name inside the folder.
    std::string PathOf(std::string_view name) const { return (path_ / std::string(name)).string(); }

  private:
    std::filesystem::path path_;
};

// Encodes width x height RGBA pixels (4 bytes each, rows top first) as a PNG stream.
inline std::vector<unsigned char> MakePNG(int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<unsigned char> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    png.resize(size);
    return png;
}

// Parses "00 1F a0" (blanks between bytes are optional) into bytes.
inline std::vector<unsigned char> Hex(std::string_view text) {
    std::vector<unsigned char> bytes;
    std::string digits;
    for (char character : text)
        if (character != ' ' && character != '\n') digits.push_back(character);
    for (std::size_t index = 0; index + 1 < digits.size(); index += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(digits.substr(index, 2), nullptr, 16)));
    return bytes;
}

// The bytes of a text, for comparisons with built layouts.
inline std::vector<unsigned char> Bytes(std::string_view text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace resource_test
