// Building and splitting "/"-separated paths into caller buffers of known size.

#include <cstring>
#include <string_view>

#include "qel/errors.h"
#include "qel/names.h"

namespace {

// Appends text to a bounded buffer, raising when it does not fit with its NUL.
struct BoundedText {
    qel::Machine* machine;
    char* buffer;
    size_t capacity;
    // Excludes the NUL and stays below capacity, which must be at least 1; both users of this type
    // turn size 0 away first.
    size_t length = 0;

    void append(std::string_view text) {
        // The room left includes the NUL's byte, hence >=. With capacity 8 and length 5, two more
        // characters fit and three raise.
        if (text.size() >= capacity - length) fqJump(machine, qel::kRuntimeFailure);
        if (!text.empty()) std::memcpy(buffer + length, text.data(), text.size());
        length += text.size();
        buffer[length] = 0;
    }
};

void copyPart(qel::Machine* machine, std::string_view part, char* buffer, size_t size) {
    // A null buffer means the caller does not want this part.
    if (buffer == nullptr) return;
    if (size == 0) fqJump(machine, qel::kRuntimeFailure);
    BoundedText out{machine, buffer, size};
    // Emptied before append can raise, so a part that is too long leaves an empty string and not
    // old text.
    buffer[0] = 0;
    out.append(part);
}

} // namespace

extern "C" {

void fqMakePath(qel::Machine* machine, char* result, size_t resultSize, const char* folder, const char* name,
                const char* extension) {
    if (resultSize == 0) fqJump(machine, qel::kRuntimeFailure);
    // Built in a scratch buffer so a path that does not fit leaves result untouched.
    char scratch[qel::kPathBufferSize];
    // The smaller size bounds the text, so the final copy fits both buffers.
    size_t scratchSize = resultSize < sizeof scratch ? resultSize : sizeof scratch;
    BoundedText out{machine, scratch, scratchSize};
    scratch[0] = 0;
    // Separators are added only where missing: "a/b", "c" and "txt" give "a/b/c.txt", as do
    // "a/b/", "c" and ".txt".
    if (folder != nullptr && folder[0] != 0) {
        std::string_view f(folder);
        out.append(f);
        if (f.back() != '/') out.append("/");
    }
    if (name != nullptr) out.append(name);
    if (extension != nullptr && extension[0] != 0) {
        if (extension[0] != '.') out.append(".");
        out.append(extension);
    }
    std::memcpy(result, scratch, out.length + 1);
}

void fqSplitPath(qel::Machine* machine, const char* path, char* folder, char* name, char* extension,
                 size_t partSize) {
    std::string_view whole(path);
    // "a/b.c/d.tar.gz" splits into "a/b.c/", "d.tar" and ".gz". The dot is sought after the last
    // slash, so dots in folders do not count; ".x" has an empty name and extension ".x".
    size_t slash = whole.rfind('/');
    std::string_view folderPart =
        slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1);
    std::string_view file = whole.substr(folderPart.size());
    size_t dot = file.rfind('.');
    std::string_view extensionPart = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    std::string_view namePart = file.substr(0, file.size() - extensionPart.size());
    copyPart(machine, folderPart, folder, partSize);
    copyPart(machine, namePart, name, partSize);
    copyPart(machine, extensionPart, extension, partSize);
}

// Raises when the path and its NUL exceed resultSize; a null result is skipped.
void fqMakeAbsolutePath(qel::Machine* machine, const char* path, char* result, size_t resultSize) {
    copyPart(machine, path, result, resultSize);
}

void fqMakeRelativePath(qel::Machine* machine, const char* path, char* result, size_t resultSize) {
    copyPart(machine, path, result, resultSize);
}

} // extern "C"
