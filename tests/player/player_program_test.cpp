// The player program run headless, as a user runs it: full-screen mode 1 shows the whole
// project (its PNG snapshot, by pixels, on a 1024 x 768 screen); broken projects end it with
// status 1 and a few lines naming the file and the line; SIGTERM during a long opening
// transition ends it with status 0.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "full_screen_copy.h"
#include "movie_frames.h"

namespace {

using namespace player_test;
namespace fs = std::filesystem;

const fs::path kExamples = EXAMPLES_FOLDER;

// A run of the player: its exit status (-1 when it did not exit by itself) and its output.
struct Outcome {
    int status = -1;
    std::string out, errors;
};

std::string contentsOf(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The started player, headless on one 1024 x 768 screen, with extra environment settings.
class Player {
  public:
    Player(const std::string& project, const std::vector<std::pair<std::string, std::string>>& environment) {
        const std::string stem =
            (fs::temp_directory_path() / ("player-run-" + std::to_string(getpid()))).string();
        outPath = stem + ".out";
        errorPath = stem + ".err";
        pid = fork();
        if (pid == 0) {
            setenv("OSTREL_DISPLAY", "headless", 1);
            setenv("OSTREL_SCREENS", "1024x768", 1);
            for (const auto& [name, value] : environment)
                setenv(name.c_str(), value.c_str(), 1);
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(errors, STDERR_FILENO);
            execl(PLAYER_PROGRAM, PLAYER_PROGRAM, project.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Player() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove(outPath);
        fs::remove(errorPath);
    }
    // True once the player catches SIGTERM (its handler is installed).
    bool catchesTerm() const {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }
    // Waits up to limit for the end; killed and -1 past it.
    Outcome finish(std::chrono::seconds limit) {
        Outcome run;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                pid = 0;
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = 0;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = contentsOf(outPath);
        run.errors = contentsOf(errorPath);
        return run;
    }
    pid_t id() const { return pid; }

  private:
    pid_t pid = -1;
    std::string outPath, errorPath;
};

// Reads a PNG into 0xRRGGBB pixels.
bool readPng(const fs::path& path, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> buffer(PNG_IMAGE_SIZE(image) / 4);
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (std::uint32_t& pixel : buffer)
        pixel &= 0xFFFFFF;
    pixels = std::move(buffer);
    return true;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Full-screen mode 1 on a 1024 x 768 screen: the window is the project's size with the
// strip below, and shows the whole project, its far corner included.
TEST(PlayerProgram, ModeOneShowsTheWholeProject) {
    const struct {
        const char* name;
        fs::path project;
        int width, height; // the project's
        struct Point {
            int h, v;
            std::uint32_t colour;
        } points[3];
    } cases[] = {
        {"the example",
         ModeOneCopy(kExamples / "Show.qp", "ShowModeOne"),
         640,
         480,
         {{100, 100, 0xC82828}, {165, 300, 0x8214AA}, {470, 425, 0x8214AA}}},
        {"a 320 x 200 project",
         SmallProject("SmallModeOne", 1),
         320,
         200,
         {{5, 5, kTopLeftColour}, {315, 195, kBottomRightColour}, {160, 100, 0xFFFFFF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.project.empty());
        const fs::path picture =
            fs::temp_directory_path() / ("mode-one-" + std::to_string(getpid()) + ".png");
        Player player(c.project.string(), {{"OSTREL_SNAPSHOT", picture.string()}});
        const Outcome run = player.finish(std::chrono::seconds(120));
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(readPng(picture, pixels, width, height)) << run.out << run.errors;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height + 15);
        for (const auto& p : c.points) {
            ASSERT_LT(p.h, width);
            ASSERT_LT(p.v, height);
            EXPECT_EQ(pixels[std::size_t(p.v) * width + p.h], p.colour) << p.h << "," << p.v;
        }
        fs::remove(picture);
        fs::remove(c.project);
    }
}

// Projects that cannot load end the player with status 1 and a few lines on standard
// error that name the file and, where the compiler or the XML reader stopped, the line;
// the code reads as its own text, not as an Apple Event failure.
TEST(PlayerProgram, BrokenProjectsEndWithAShortReport) {
    const fs::path folder = fs::temp_directory_path() / ("broken-projects-" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    };
    std::string random(3000, '\0');
    std::mt19937 bytes(53);
    for (char& byte : random)
        byte = static_cast<char>(bytes() & 0xFF);
    const std::string example = contentsOf(kExamples / "Show.xp");
    fs::create_directories(folder / "Folder.qp");
    const struct {
        const char* name;
        fs::path project;
        const char* where; // expected after the file's name
    } cases[] = {
        {"a syntax error",
         write("Syntax.qp", "module is Syntax end;\nobject Syntax is cRunProject with\n"
                            "    WIDTH is 320 +;\nend;\n"),
         ", line 3: "},
        {"an unknown class",
         write("Unknown.qp", "module is Unknown end;\nobject Unknown is cNoSuchClass with\n"
                             "end;\n"),
         ", line 2: "},
        {"truncated XML", write("Truncated.xp", example.substr(0, example.size() / 2)), ", line "},
        {"no bytes", write("Empty.qp", ""), ", line 1: "},
        {"a folder", folder / "Folder.qp", ", line 1: "},
        {"random bytes", write("Random.qp", random), ", line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(c.project.string(), {});
        const Outcome run = player.finish(std::chrono::seconds(120));
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("Errors were found while loading, compiling or linking"), std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find(c.project.string() + c.where), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("(-10000)"), std::string::npos) << run.errors;
        EXPECT_LE(lineCount(run.errors), 12u) << run.errors;
    }
    // A project whose main value is not a project: a runtime failure, read as one.
    const fs::path notProject = write("NotAProject.qp", "module is NotAProject end;\n"
                                                        "object NotAProject is cRegion with end;\n");
    Player player(notProject.string(), {});
    const Outcome run = player.finish(std::chrono::seconds(120));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("The program's code failed while it was running."), std::string::npos)
        << run.errors;
    EXPECT_LE(lineCount(run.errors), 3u) << run.errors;
    fs::remove_all(folder);
}

// SIGTERM to a player whose opening transition lasts 2,000,000,000 seconds, once it catches
// the signal: whether the signal comes before the transition or during it (the X check
// sends it once the wipe shows), the player ends at once with status 0 (the 10 s only bound
// a failure).
TEST(PlayerProgram, TermDuringALongTransitionEndsThePlayer) {
    const fs::path project = LongWipeCopy(kExamples / "Show.qp", "LongWipe", 2000000000);
    ASSERT_FALSE(project.empty());
    Player player(project.string(), {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!player.catchesTerm() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(player.catchesTerm());
    kill(player.id(), SIGTERM);
    const Outcome run = player.finish(std::chrono::seconds(10));
    EXPECT_EQ(run.status, 0) << run.errors;
    fs::remove(project);
}

namespace {

// The snapshot the player takes of project, headless with the sound on the headless output,
// and how its run ended; no pixels when it wrote no picture.
struct Snapshot {
    Outcome run;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::uint32_t at(int h, int v) const { return pixels[std::size_t(v) * width + h]; }
};
Snapshot SnapshotOf(const fs::path& project, const std::string& stem) {
    const fs::path picture = fs::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + ".png");
    Player player(project.string(),
                  {{"OSTREL_SNAPSHOT", picture.string()}, {"OSTREL_SOUND_OUTPUT", "headless"}});
    Snapshot shot{player.finish(std::chrono::seconds(120))};
    if (!readPng(picture, shot.pixels, shot.width, shot.height)) shot.pixels.clear();
    fs::remove(picture);
    return shot;
}

} // namespace

// A project that opens with a dissolve (pixel transitions are the authoring build's alone)
// shows its document at once: the snapshot comes long before the dissolve's day would end,
// with the example's boxes in it.
TEST(PlayerProgram, AProjectOpeningWithADissolveShowsAtOnce) {
    const fs::path project = LongDissolveCopy(kExamples / "Show.qp", "LongDissolve", 86400);
    ASSERT_FALSE(project.empty());
    const Snapshot shot = SnapshotOf(project, "dissolve");
    fs::remove(project);
    EXPECT_EQ(shot.run.status, 0) << shot.run.errors; // (the copy's media files are not beside it)
    ASSERT_FALSE(shot.pixels.empty()) << shot.run.out << shot.run.errors;
    ASSERT_GE(shot.width, 640);
    ASSERT_GE(shot.height, 480);
    EXPECT_EQ(shot.at(40 + 5, 40 + 5), 0xC82828u) << "the first box";
    EXPECT_EQ(shot.at(10, 10), 0xF5EBD2u) << "the project's background";
}

// The example as `make run` shows it, headless with the sound on the headless output: it
// exits 0 with nothing reported, and each element kind shows in its box: the still picture
// exactly as ImageMagick decodes it (its box is its own size), the layered picture's bar over
// its ground, the styled text's and the table's ink inside their boxes.
TEST(PlayerProgram, TheExampleShowsEveryElementKind) {
    const Snapshot shot = SnapshotOf(kExamples / "Show.qp", "kinds");
    const Outcome& run = shot.run;
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("player:"), std::string::npos) << run.errors;
    ASSERT_FALSE(shot.pixels.empty()) << run.out << run.errors;
    ASSERT_GE(shot.width, 640);
    ASSERT_GE(shot.height, 480);
    auto at = [&](int h, int v) { return shot.at(h, v); };

    const std::string command = "convert '" + (kExamples / "media/still.png").string() + "' -depth 8 rgb:-";
    std::string decoded;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            decoded.append(buffer, n);
        pclose(pipe);
    }
    ASSERT_EQ(decoded.size(), std::size_t(120 * 90 * 3)) << command;
    int differing = 0;
    for (int v = 0; v < 90; ++v)
        for (int h = 0; h < 120; ++h) {
            const auto* rgb = reinterpret_cast<const unsigned char*>(&decoded[std::size_t(v * 120 + h) * 3]);
            const std::uint32_t expected = std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
            differing += at(150 + h, 80 + v) != expected;
        }
    EXPECT_EQ(differing, 0) << "still picture pixels unlike ImageMagick's decode";

    EXPECT_EQ(at(420 + 80, 80 + 50), 0x2050C8u) << "the layered picture's bar";
    EXPECT_EQ(at(420 + 5, 80 + 5), 0xF2D024u) << "the layered picture's ground";

    constexpr std::uint32_t kBack = 0xF5EBD2;
    auto inkIn = [&](int left, int top, int w, int h) {
        int ink = 0;
        for (int v = top; v < top + h; ++v)
            for (int x = left; x < left + w; ++x)
                ink += at(x, v) != kBack;
        return ink;
    };
    EXPECT_GT(inkIn(180, 280, 280, 60), 50) << "the styled text";
    EXPECT_GT(inkIn(180, 350, 280, 60), 50) << "the table";
    // Between the text's and the table's boxes, inside the frame, nothing is drawn.
    EXPECT_EQ(inkIn(180, 341, 280, 8), 0);

    // The movie (128 x 96 at (490, 300)) shows one of its frames, whichever its time is.
    const player_test::MovieFrames frames((kExamples / "media/movie.mov").string(), 128, 96);
    std::vector<unsigned char> movie;
    for (int v = 300; v < 300 + 96; ++v)
        for (int h = 490; h < 490 + 128; ++h) {
            const std::uint32_t rgb = at(h, v);
            movie.insert(movie.end(), {static_cast<unsigned char>(rgb), static_cast<unsigned char>(rgb >> 8),
                                       static_cast<unsigned char>(rgb >> 16), 0xFF});
        }
    EXPECT_GE(frames.Best(movie), 35.0) << "the movie";
}
