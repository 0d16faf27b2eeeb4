// Movies made at test time by ffmpeg (testsrc2 pictures, sine sound, chapters from a
// metadata file), in a temporary folder removed at exit, and what ffprobe says of them:
// its streams, packets and chapters, read from its compact output (one line per item,
// fields as key=value separated by '|').
#pragma once

#include "sound_fixtures.h"

#include <toolbox/file_locations.h>
#include <toolbox/movies.h>

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace movie_fixtures {

// A temporary folder for one test's files.
class Folder {
  public:
    Folder() {
        char pattern[] = "/tmp/ostrel-movies-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~Folder() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // Writes text into a file of the folder; answers its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

  private:
    std::string root_;
};

// One item of ffprobe's output: its kind ("stream", "packet", "chapter") and fields.
struct ProbeItem {
    std::string kind;
    std::map<std::string, std::string> fields;
    const std::string& operator[](const std::string& key) const {
        static const std::string none;
        auto found = fields.find(key);
        return found == fields.end() ? none : found->second;
    }
    long long Number(const std::string& key) const { return std::stoll((*this)[key], nullptr, 0); }
};

// ffprobe's streams, packets and chapters of a file, in its order.
inline std::vector<ProbeItem> Probe(const std::string& path) {
    std::vector<ProbeItem> items;
    // The path is the test's own temporary file: no characters need quoting.
    const std::string command =
        "ffprobe -v error -show_streams -show_packets -show_chapters -of compact '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return items;
    std::string text;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream pieces(line);
        std::string piece;
        ProbeItem item;
        std::getline(pieces, item.kind, '|');
        while (std::getline(pieces, piece, '|')) {
            const std::size_t equals = piece.find('=');
            if (equals != std::string::npos)
                item.fields.emplace(piece.substr(0, equals), piece.substr(equals + 1));
        }
        if (item.kind == "stream" || item.kind == "packet" || item.kind == "chapter") items.push_back(item);
    }
    return items;
}

// Items of one kind, with a field equal to a value when one is named.
inline std::vector<ProbeItem> ItemsOf(const std::vector<ProbeItem>& items, const std::string& kind,
                                      const std::string& key = "", const std::string& value = "") {
    std::vector<ProbeItem> found;
    for (const ProbeItem& item : items)
        if (item.kind == kind && (key.empty() || item[key] == value)) found.push_back(item);
    return found;
}

// Runs ffmpeg with arguments (after -nostdin -y -loglevel error); true on success.
inline bool Ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"});
    return sound_fixtures::Run(arguments);
}

// The FSSpec of a path; the test fails when it cannot be made.
inline FSSpec LocationOf(const std::string& path) {
    FSSpec location;
    EXPECT_EQ(toolbox::files::MakeLocationFromPath(path, location), noErr) << path;
    return location;
}

// A movie read from a file through OpenMovieFile and NewMovieFromFile; the file is
// closed again. Null when it cannot be read.
inline Movie MovieOfFile(const std::string& path, OSErr* error = nullptr) {
    const FSSpec location = LocationOf(path);
    SInt16 refNum = 0;
    OSErr result = OpenMovieFile(&location, &refNum, kMovieFileReadOnly);
    Movie movie = nullptr;
    if (result == noErr) {
        result = NewMovieFromFile(&movie, refNum, nullptr, nullptr, newMovieActive, nullptr);
        CloseMovieFile(refNum);
    }
    if (error != nullptr) *error = result;
    return movie;
}

} // namespace movie_fixtures
