// GetMovieImporterForDataRef: the first importer, in the registry's order, that reads the
// data an alias or a pointer reference names; graphics importers only when asked for.
#include <toolbox/components.h>
#include <toolbox/file_locations.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../images/image_fixtures.h"
#include "sound_fixtures.h"

namespace {

namespace fs = std::filesystem;

// An alias handle of the file at path, or null.
Handle AliasOf(const std::string& path) {
    FSRef ref;
    // The path is resolved to a file reference here, so the file must exist when its alias is
    // made. The missing-file check further down therefore makes the alias first and removes the
    // file afterwards.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) return nullptr;
    AliasHandle alias = nullptr;
    return FSNewAliasMinimal(&ref, &alias) == noErr ? alias : nullptr;
}

// The importer found for the file at path and the status (subtype 0 when none).
std::pair<OSErr, ComponentDescription> ImporterFor(const std::string& path, SInt32 flags) {
    Handle alias = AliasOf(path);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a pair cannot do.
    EXPECT_NE(alias, nullptr) << path;
    Component importer = nullptr;
    const OSErr status = GetMovieImporterForDataRef(rAliasType, alias, flags, &importer);
    DisposeHandle(alias);
    ComponentDescription description;
    // The null test comes first, so the component is only asked about itself when one was found.
    // Either failure leaves an all-zero description.
    if (importer == nullptr || GetComponentInfo(importer, &description) != noErr) description = {};
    return {status, description};
}

bool StartsWithFake(std::span<const unsigned char> bytes) {
    // The size is tested before the compare, so an empty file or one of fewer than four bytes is
    // turned down without reading past its end.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "FAKE", 4) == 0;
}

TEST(ImporterForDataRef, SoundFilesFindTheirSoundImporter) {
    const std::pair<const char*, const char*> cases[] = {{"pcm16-stereo.aiff", "AIFF"},
                                                         {"ima4-mono.aifc", "AIFF"},
                                                         {"pcm8-mono.wav", "WAVE"},
                                                         {"tagged.mp3", "MP3 "},
                                                         {"bare.mp3", "MP3 "}};
    for (auto [name, subtype] : cases) {
        const std::string path = sound_fixtures::Folder::Shared().Path(name);
        ASSERT_FALSE(path.empty()) << name;
        // Graphics importers are left out here, so a match can only come from the movie importers.
        auto [status, description] = ImporterFor(path, kGetMovieImporterDontConsiderGraphicsImporters);
        EXPECT_EQ(status, noErr) << name;
        EXPECT_EQ(description.componentType, MovieImportType) << name;
        EXPECT_EQ(description.componentSubType, MakeFourCharCode(subtype)) << name;
        EXPECT_EQ(description.componentManufacturer, kSoundImporterManufacturer) << name;
    }
}

TEST(ImporterForDataRef, GraphicsImportersOnlyWhenNotLeftOut) {
    // The process id in the name keeps test runs going on at the same time from sharing a file.
    const fs::path png = fs::temp_directory_path() / ("importer-" + std::to_string(getpid()) + ".png");
    const auto bytes =
        image_test::EncodePNG(image_test::Picture{2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0u}});
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // whole picture is on disk before the importer search reads it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto [leftOut, none] = ImporterFor(png.string(), kGetMovieImporterDontConsiderGraphicsImporters);
    EXPECT_EQ(leftOut, cantFindHandler);
    // The same file again with no flags: only the flag differs, so it alone decides between
    // cantFindHandler and the PNG importer.
    auto [status, description] = ImporterFor(png.string(), 0);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(description.componentType, GraphicsImporterComponentType);
    EXPECT_EQ(description.componentSubType, MakeFourCharCode("PNGf"));
    fs::remove(png);
}

TEST(ImporterForDataRef, RegisteredImportersComeAfterTheToolboxsAndValidateTheirOwn) {
    toolbox::quicktime::ComponentDefinition fake;
    fake.description = {MovieImportType, MakeFourCharCode("FAKE"), MakeFourCharCode("test"), 0, 0};
    fake.validates = &StartsWithFake;
    // The registration outlives this test unless undone. The checks after the next line are
    // EXPECTs, which carry on after a failure, so the unregistering at the end is still reached.
    Component registered = toolbox::quicktime::RegisterComponentDefinition(fake);
    ASSERT_NE(registered, nullptr);
    const fs::path file = fs::temp_directory_path() / ("importer-" + std::to_string(getpid()) + ".fake");
    std::ofstream(file) << "FAKE and more";
    auto [status, description] = ImporterFor(file.string(), kGetMovieImporterDontConsiderGraphicsImporters);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(description.componentSubType, MakeFourCharCode("FAKE"));
    // Text no importer reads, an empty file, and a missing one.
    std::ofstream(file, std::ios::trunc) << "plain text";
    // With flags 0 the graphics importers are asked as well, so cantFindHandler means that neither
    // kind took the text.
    EXPECT_EQ(ImporterFor(file.string(), 0).first, cantFindHandler);
    std::ofstream(file, std::ios::trunc).flush();
    EXPECT_EQ(ImporterFor(file.string(), 0).first, cantFindHandler);
    // The alias is made while the file still exists. Once the file is gone the search reports
    // fnfErr, not the cantFindHandler given for a file that is there but unreadable to every
    // importer.
    Handle alias = AliasOf(file.string());
    fs::remove(file);
    Component importer = nullptr;
    EXPECT_EQ(GetMovieImporterForDataRef(rAliasType, alias, 0, &importer), fnfErr);
    EXPECT_EQ(importer, nullptr);
    DisposeHandle(alias);
    EXPECT_EQ(UnregisterComponent(registered), noErr);
}

TEST(ImporterForDataRef, BadReferencesAreRefused) {
    Component importer = nullptr;
    Handle junk = NewHandle(3);
    // Three bytes are too few for an alias record. Only some error is required here, not a
    // particular one.
    EXPECT_NE(GetMovieImporterForDataRef(rAliasType, junk, 0, &importer), noErr);
    EXPECT_EQ(importer, nullptr);
    EXPECT_EQ(GetMovieImporterForDataRef(MakeFourCharCode("url "), junk, 0, &importer), badDataRefType);
    EXPECT_EQ(GetMovieImporterForDataRef(rAliasType, nullptr, 0, &importer), nilHandleErr);
    // The handle is junk here too, so paramErr shows that the missing result pointer is what gets
    // reported.
    EXPECT_EQ(GetMovieImporterForDataRef(rAliasType, junk, 0, nullptr), paramErr);
    DisposeHandle(junk);
}

} // namespace
