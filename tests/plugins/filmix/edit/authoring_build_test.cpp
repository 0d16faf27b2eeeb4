// The QuickTime plug-in's authoring build in the harness named EditVessa: it loads, its
// natives of later parts raise, and REGISTERCOMPONENT sends an opener list the rows of the
// importers the test registers.

#include <toolbox/components.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>

#include "../run/filmix_support.h"

namespace {

using namespace filmix_test;

class AuthoringBuild : public FilmixTest {};

// The authoring build's main object is its service object, which has the authoring-only
// natives; its TERMINATE leaves the Movie Toolbox alone when it never entered it.
TEST_F(AuthoringBuild, LoadsWithTheAuthoringOnlyNatives) {
    ASSERT_TRUE(qel::isHeapObject(roots[7]));
    EXPECT_EQ(loadPlugin(kFilmix), roots[7]); // loaded once
    // A component handle of no component is refused rather than registered.
    roots[0] = create(Q_COPENERLIST);
    EXPECT_EQ(sendIn(kFilmix, fx::Q_REGISTERCOMPONENT, roots[7],
                     {roots[0], integer(1), qel::makeValue(qel::kTagHandle, 12345)}),
              qel::kRuntimeFailure);
    const SInt32 before = toolbox::quicktime::MoviesEntryCount();
    EXPECT_EQ(sendIn(kFilmix, fx::Q_TERMINATE, roots[7], {}), 0);
    EXPECT_EQ(toolbox::quicktime::MoviesEntryCount(), before);
}

// Natives not built yet raise kRuntimeFailure; CREATEWIRES of an element without a movie
// answers NONE (wires_test.cpp scans movies).
TEST_F(AuthoringBuild, NativesNotBuiltYetRaise) {
    struct Case {
        uint16_t classId;
        uint16_t message;
    };
    const Case cases[] = {
        {fx::Q_CQTEFFECTPICKER, fx::Q_INITIALIZE},
        {fx::Q_CQTARCHIVER, fx::Q_COUNTFILES},
    };
    for (const Case& c : cases) {
        roots[0] = createIn(kFilmix, c.classId);
        EXPECT_EQ(sendIn(kFilmix, c.message, roots[0], {integer(1)}), qel::kRuntimeFailure) << c.message;
    }
    roots[0] = createIn(kFilmix, fx::Q_CQTMOVIE);
    Value answer{};
    EXPECT_EQ(sendIn(kFilmix, fx::Q_CREATEWIRES, roots[0], {}, &answer), 0);
    EXPECT_EQ(answer, gqVoid);
}

// A graphics importer of "FAKE" data, for registration.
class FakeReader final : public toolbox::quicktime::ImageReader {
  public:
    CodecType codecType() const override { return MakeFourCharCode("fake"); }
    bool Recognises(std::span<const unsigned char>) const override { return false; }
    OSErr ReadInfo(std::span<const unsigned char>, toolbox::quicktime::ImageInfo&) const override {
        return codecBadDataErr;
    }
    OSErr Decode(std::span<const unsigned char>, toolbox::quicktime::DecodedImage&) const override {
        return codecBadDataErr;
    }
};

class ComponentRegistration : public FilmixTest {
  protected:
    // The rows REGISTERCOMPONENT sends to a new opener list for the component.
    std::vector<std::vector<Value>> rowsFor(Component component) {
        const Value handle = qel::makeValue(qel::kTagHandle, keep(vessa::kComponentKind, component, [] {}));
        roots[0] = create(Q_COPENERLIST);
        EXPECT_EQ(sendIn(kFilmix, fx::Q_REGISTERCOMPONENT, roots[7], {roots[0], integer(99), handle}), 0);
        std::vector<std::vector<Value>> rows;
        roots[1] = field(roots[0], Q_ROWS);
        for (Value row : elementsOfArray(roots[1]))
            rows.push_back(elementsOfArray(row));
        return rows;
    }
    // A row as text, strings quoted.
    static std::string TextOf(const std::vector<Value>& row) {
        std::string text;
        for (Value value : row) {
            if (value.tag == qel::kTagNone)
                text += "NONE";
            else if (value.tag == qel::kTagInteger)
                text += std::to_string(qel::integerOf(value));
            else
                text += "\"" + textOf(value) + "\"";
            text += " ";
        }
        return text;
    }
    std::vector<std::string> textsFor(Component component) {
        std::vector<std::string> texts;
        for (const auto& row : rowsFor(component))
            texts.push_back(TextOf(row));
        return texts;
    }
};

TEST_F(ComponentRegistration, SendsTheSubtypeMimeTypesAndEveryExtensionPiece) {
    toolbox::quicktime::ComponentDefinition fake;
    fake.description = {GraphicsImporterComponentType, MakeFourCharCode("FAKE"), MakeFourCharCode("test"),
                        hasMovieImportMIMEList, 0};
    fake.mimeTypes = {"image/x-a"};
    fake.extensionLists = {"a,,b"};
    fake.imageReader = std::make_shared<FakeReader>();
    const std::string subtype = std::to_string(int32_t(MakeFourCharCode("FAKE")));
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(fake)),
              (std::vector<std::string>{"99 NONE " + subtype + " NONE ", "99 \"image/x-a\" NONE NONE ",
                                        "99 NONE NONE \"a\" ", "99 NONE NONE \"\" ", "99 NONE NONE \"b\" "}));

    // A movie importer's list comes through its own call.
    toolbox::quicktime::ComponentDefinition movie;
    movie.description = {MovieImportType, MakeFourCharCode("FAKM"), MakeFourCharCode("test"),
                         hasMovieImportMIMEList, 0};
    movie.mimeTypes = {"video/x-b"};
    movie.extensionLists = {"fkm"};
    const std::string movieType = std::to_string(int32_t(MakeFourCharCode("FAKM")));
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(movie)),
              (std::vector<std::string>{"99 NONE " + movieType + " NONE ", "99 \"video/x-b\" NONE NONE ",
                                        "99 NONE NONE \"fkm\" "}));

    // A component of another type registers its file type alone.
    toolbox::quicktime::ComponentDefinition other = movie;
    other.description.componentType = MakeFourCharCode("othr");
    EXPECT_EQ(textsFor(toolbox::quicktime::RegisterComponentDefinition(other)),
              std::vector<std::string>{"99 NONE " + movieType + " NONE "});
}

TEST_F(ComponentRegistration, AComponentThatDoesNotOpenRegistersNothing) {
    toolbox::quicktime::ComponentDefinition gone;
    gone.description = {GraphicsImporterComponentType, MakeFourCharCode("GONE"), 0, hasMovieImportMIMEList,
                        0};
    gone.mimeTypes = {"image/x-gone"};
    Component component = toolbox::quicktime::RegisterComponentDefinition(gone);
    ASSERT_EQ(UnregisterComponent(component), noErr);
    EXPECT_TRUE(rowsFor(component).empty());
    // The toolbox's own PNG importer.
    ComponentDescription png{GraphicsImporterComponentType, kQTFileTypePNG, 0, 0, 0};
    const std::vector<std::string> texts = textsFor(FindNextComponent(nullptr, &png));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "99 \"image/png\" NONE NONE ");
    EXPECT_EQ(texts[3], "99 NONE NONE \"png\" ");
}

} // namespace
