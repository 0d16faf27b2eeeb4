// Picture resources: the record's size and frame, and the decoded pixels.
#include "resource_fixture.h"

#include <toolbox/memory.h>
#include <toolbox/pictures.h>
#include <toolbox/resources.h>

#include <gtest/gtest.h>

namespace {

using resource_test::MakePNG;
using resource_test::ScratchFolder;

// A 3 x 2 image: opaque red, green, blue on the top row; white, half-transparent
// white and fully transparent grey below.
std::vector<unsigned char> SamplePixels() {
    // Each group of four values is one RGBA pixel, so 24 values fill 3 x 2 pixels. Colours are not
    // yet premultiplied here: the fifth pixel, 255 255 255 at alpha 128, becomes 0x80808080, and
    // the sixth has colour 90 but alpha 0, so it becomes 0x00000000.
    return {255, 0,   0,   255, 0,   255, 0,   255, 0,  0,  255, 255,
            255, 255, 255, 255, 255, 255, 255, 128, 90, 90, 90,  0};
}

// Premultiplied ARGB of SamplePixels.
const std::vector<UInt32> kSampleARGB = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                         0xFFFFFFFF, 0x80808080, 0x00000000};

// Gives each test its own folder with a PNG and a resource file that names it by a path relative
// to that folder. A test that closes the file must store the reopened number in file_, because
// TearDown closes whatever file_ holds.
class PictureTest : public testing::Test {
  protected:
    void SetUp() override {
        png_ = MakePNG(3, 2, SamplePixels());
        // MakePNG answers an empty vector on failure. A fatal failure in SetUp skips the test
        // body, but TearDown still runs.
        ASSERT_FALSE(png_.empty());
        // The picture must be on disk before OpenResFile, because opening the resource file
        // already reads the PNGs it names.
        folder_.Write("art/splash.png", png_);
        std::string path = folder_.Write("Player.resources", "resource 'PICT' 128 \"Splash\"\n"
                                                             "    file \"art/splash.png\"\n"
                                                             "end\n");
        file_ = OpenResFile(path);
        ASSERT_NE(file_, kResFileNotOpened) << ResErrorMessage();
    }
    void TearDown() override { CloseResFile(file_); }

    ScratchFolder folder_;
    std::vector<unsigned char> png_;
    // Starts at the not-opened value, so TearDown has a defined number even if SetUp stops early.
    ResFileRefNum file_ = kResFileNotOpened;
};

TEST_F(PictureTest, RecordHoldsSizeFrameAndThePNG) {
    PicHandle picture = GetPicture(128);
    ASSERT_NE(picture, nullptr);
    Handle handle = reinterpret_cast<Handle>(picture);
    Size size = GetHandleSize(handle);
    // Fatal on mismatch, because the reads below rely on this length. The PNG starts at offset 10:
    // a 2-byte size and four 2-byte frame edges.
    ASSERT_EQ(size, kPictureHeaderSize + Size(png_.size()));
    const unsigned char* bytes = reinterpret_cast<unsigned char*>(*handle);
    // The size field has 16 bits, so the expected value is cut to its low half: a record of 70000
    // bytes would be compared with 4464.
    EXPECT_EQ(ReadBigEndian16(bytes), UInt16(size));
    // Frame: top 0, left 0, bottom 2 (height), right 3 (width).
    EXPECT_EQ(std::vector<unsigned char>(bytes + 2, bytes + 10),
              std::vector<unsigned char>({0, 0, 0, 0, 0, 2, 0, 3}));
    // The PNG stream is stored unchanged behind the header, not as decoded pixels.
    EXPECT_EQ(std::vector<unsigned char>(bytes + 10, bytes + size), png_);

    Rect frame;
    EXPECT_EQ(QDGetPictureBounds(picture, &frame), noErr);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.bottom, 2);
    EXPECT_EQ(frame.right, 3);
}

TEST_F(PictureTest, PixelsArePremultipliedARGBRowsTopFirst) {
    PicturePixels pixels;
    ASSERT_EQ(GetPicturePixels(GetPicture(128), pixels), noErr);
    EXPECT_EQ(pixels.width, 3);
    EXPECT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.argb, kSampleARGB);
}

TEST_F(PictureTest, DetachedPictureOutlivesItsFileAndIsKilledByItsOwner) {
    PicHandle picture = GetPicture(128);
    // Must come before CloseResFile: detaching takes the handle out of the file's care, so closing
    // the file no longer disposes it.
    DetachResource(reinterpret_cast<Handle>(picture));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(file_);
    // Reopened only so that TearDown has a valid number to close; the picture below is still the
    // handle taken from the first opening.
    file_ = OpenResFile(folder_.PathOf("Player.resources"));
    PicturePixels pixels;
    EXPECT_EQ(GetPicturePixels(picture, pixels), noErr);
    EXPECT_EQ(pixels.argb, kSampleARGB);
    // No file owns the detached picture any more, so the test has to dispose it.
    KillPicture(picture);
}

TEST_F(PictureTest, LockStateIsLeftAsItWas) {
    Handle handle = reinterpret_cast<Handle>(GetPicture(128));
    PicturePixels pixels;
    // Decoding is tried on an unlocked and then on a locked handle. An implementation that
    // unlocked unconditionally when done would pass the first check and fail the second.
    EXPECT_EQ(GetPicturePixels(reinterpret_cast<PicHandle>(handle), pixels), noErr);
    EXPECT_FALSE(HIsLocked(handle));
    HLock(handle);
    EXPECT_EQ(GetPicturePixels(reinterpret_cast<PicHandle>(handle), pixels), noErr);
    EXPECT_TRUE(HIsLocked(handle));
    HUnlock(handle);
}

TEST(PictureRecordTest, MadeFromPNGBytesLikeACustomSplashFile) {
    std::vector<unsigned char> png = MakePNG(3, 2, SamplePixels());
    PicHandle picture = nullptr;
    // The new picture belongs to no resource file, so the caller owns it and ends with
    // KillPicture.
    ASSERT_EQ(NewPictureFromPNG(png, &picture), noErr);
    Rect frame;
    EXPECT_EQ(QDGetPictureBounds(picture, &frame), noErr);
    EXPECT_EQ(frame.right, 3);
    EXPECT_EQ(frame.bottom, 2);
    PicturePixels pixels;
    EXPECT_EQ(GetPicturePixels(picture, pixels), noErr);
    EXPECT_EQ(pixels.argb, kSampleARGB);
    KillPicture(picture);
}

TEST(PictureRecordTest, BadRecordsAndStreamsAreRefused) {
    // A non-null start value that is never dereferenced: the null check below then proves that the
    // failing call itself cleared the pointer.
    PicHandle picture = reinterpret_cast<PicHandle>(1);
    EXPECT_EQ(NewPictureFromPNG(std::vector<unsigned char>{1, 2, 3}, &picture), mapReadErr);
    EXPECT_EQ(picture, nullptr);

    // Too short for a frame, a header without a PNG, a header with a cut PNG.
    std::vector<unsigned char> png = MakePNG(3, 2, SamplePixels());
    // The two results are kept apart because the frame needs only the ten header bytes, while the
    // pixels also need a readable PNG behind them.
    struct Case {
        const char* title;
        std::vector<unsigned char> bytes;
        OSErr frame;
        OSErr pixels;
    };
    // Ten zero bytes are a complete header with size 0 and an empty frame. The bounds call accepts
    // it, so the size field is not held against the handle's real length.
    std::vector<unsigned char> header(10, 0);
    std::vector<unsigned char> cut = header;
    // Half of the stream still begins with the 8-byte PNG signature, so it counts as a PNG and
    // fails in decoding with mapReadErr, where bytes that are no PNG give paramErr.
    cut.insert(cut.end(), png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<unsigned char> garbage = header;
    garbage.insert(garbage.end(), {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0});
    const Case cases[] = {
        {"short", {0, 1, 2}, paramErr, paramErr},
        {"header only", header, noErr, paramErr},
        {"not a PNG", garbage, noErr, paramErr},
        {"cut PNG", cut, noErr, mapReadErr},
    };
    for (const Case& item : cases) {
        Handle handle = nullptr;
        // Copies the case's bytes into a new handle, which each round disposes itself.
        ASSERT_EQ(PtrToHand(item.bytes.data(), &handle, Size(item.bytes.size())), noErr);
        Rect frame;
        PicturePixels pixels;
        EXPECT_EQ(QDGetPictureBounds(reinterpret_cast<PicHandle>(handle), &frame), item.frame) << item.title;
        EXPECT_EQ(GetPicturePixels(reinterpret_cast<PicHandle>(handle), pixels), item.pixels) << item.title;
        DisposeHandle(handle);
    }
    PicturePixels pixels;
    EXPECT_EQ(GetPicturePixels(nullptr, pixels), paramErr);
}

TEST(PictureFileTest, DamagedPNGRefusesTheResourceFileWithItsLine) {
    ScratchFolder folder;
    std::vector<unsigned char> png = MakePNG(3, 2, SamplePixels());
    // The end chunk takes 12 bytes, so cutting 20 also removes the image data's 4-byte checksum
    // and its last 4 bytes.
    png.resize(png.size() - 20); // lose the end of the image data and the end chunk
    folder.Write("broken.png", png);
    std::string path = folder.Write("Player.resources", "\nresource 'PICT' 128\n file \"broken.png\"\nend\n");
    EXPECT_EQ(OpenResFile(path), kResFileNotOpened);
    EXPECT_EQ(ResError(), mapReadErr);
    // Finding the text at position 0 with rfind is a starts-with test; any detail after "damaged
    // PNG" is left open.
    EXPECT_EQ(ResErrorMessage().rfind(path + ":3: picture file 'broken.png': damaged PNG", 0), 0u)
        << ResErrorMessage();
}

TEST(PictureFileTest, MissingPNGRefusesTheResourceFile) {
    ScratchFolder folder;
    std::string path = folder.Write("Player.resources", "resource 'PICT' 128\n file \"gone.png\"\nend\n");
    EXPECT_EQ(OpenResFile(path), kResFileNotOpened);
    EXPECT_EQ(ResErrorMessage(), path + ":2: cannot read picture file 'gone.png': No such file or directory");
}

TEST(PictureFileTest, ImageTooWideForAFrameIsRefused) {
    ScratchFolder folder;
    // One row of 40000 RGBA pixels, 160000 bytes. The width is beyond 32767, the largest value a
    // signed 16-bit frame edge can hold.
    std::vector<unsigned char> row(40000 * 4, 0);
    folder.Write("wide.png", MakePNG(40000, 1, row));
    std::string path = folder.Write("Player.resources", "resource 'PICT' 1\n file \"wide.png\"\nend\n");
    EXPECT_EQ(OpenResFile(path), kResFileNotOpened);
    EXPECT_NE(ResErrorMessage().find("at most 32767 x 32767"), std::string::npos) << ResErrorMessage();
}

} // namespace
