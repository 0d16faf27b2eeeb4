// The pixel transitions' procedures over plain buffers at 16, 24 and 32 bits a pixel,
// instrumented: every wait collects the pixels written since the last one (checking each
// against its source pixel and against those collected before) and puts the sentinel back,
// so each step is seen on its own and a pixel copied twice, copied from the wrong place or
// written outside the area shows.
#include "effects/pixel_procedures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace filmix::effects;

constexpr unsigned char kSentinel = 0xEE;
constexpr int kMargin = 3; // guard pixels around the area, and row padding

// Source and destination buffers of one area, each with guard pixels all around and rows
// of different lengths.
struct Canvas {
    int bytes, width, height;
    std::ptrdiff_t sourceRowBytes, destinationRowBytes;
    std::vector<unsigned char> source, destination;

    Canvas(int pixelBytes, int w, int h)
        : bytes(pixelBytes), width(w), height(h),
          sourceRowBytes(std::ptrdiff_t(w + 2 * kMargin) * pixelBytes + 5),
          destinationRowBytes(std::ptrdiff_t(w + 4 * kMargin) * pixelBytes + 1),
          source(std::size_t(sourceRowBytes) * (h + 2 * kMargin)),
          destination(std::size_t(destinationRowBytes) * (h + 2 * kMargin), kSentinel) {
        std::uint32_t value = 0x9E3779B9;
        for (auto& byte : source) {
            value = value * 1664525 + 1013904223;
            byte = static_cast<unsigned char>(value >> 24);
        }
        // No source pixel may look like the sentinel.
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                if (*sourcePixel(row, column) == kSentinel) *sourcePixel(row, column) = 0x11;
    }
    unsigned char* sourcePixel(int row, int column) {
        return &source[std::size_t((row + kMargin) * sourceRowBytes +
                                   std::ptrdiff_t(column + kMargin) * bytes)];
    }
    std::size_t destinationOffset(int row, int column) const {
        return std::size_t((row + kMargin) * destinationRowBytes + std::ptrdiff_t(column + kMargin) * bytes);
    }
    PixelArea area() {
        return PixelArea{sourcePixel(0, 0),   sourceRowBytes, &destination[destinationOffset(0, 0)],
                         destinationRowBytes, width,          height};
    }
};

// The wait that collects each step (see the file comment).
class CollectingWait final : public StepWait {
  public:
    explicit CollectingWait(Canvas& canvas, bool keepSteps = false)
        : canvas_(canvas), seen_(std::size_t(canvas.width) * canvas.height), keepSteps_(keepSteps) {}

    void EndStep() override { stepSizes.push_back(Collect()); }
    // The pixels of the last step, after the procedure returned.
    void Finish() { lastStep = Collect(); }

    std::vector<long> stepSizes; // pixels collected at each wait
    long lastStep = 0;           // after the last wait
    long twice = 0, wrongValue = 0, outside = 0;
    std::vector<std::vector<bool>> steps; // with keepSteps: which pixels each step wrote

  private:
    long Collect() {
        long count = 0;
        std::vector<bool> step;
        if (keepSteps_) step.assign(seen_.size(), false);
        const std::size_t rowBytes = std::size_t(canvas_.destinationRowBytes);
        for (std::size_t offset = 0; offset < canvas_.destination.size(); ++offset) {
            if (canvas_.destination[offset] == kSentinel) continue;
            const long row = long(offset / rowBytes) - kMargin;
            const long column = long(offset % rowBytes) / canvas_.bytes - kMargin;
            const bool inside = row >= 0 && row < canvas_.height && column >= 0 && column < canvas_.width &&
                                long(offset % rowBytes) < long(canvas_.width + kMargin) * canvas_.bytes;
            if (!inside) {
                ++outside;
                canvas_.destination[offset] = kSentinel;
                continue;
            }
            // The pixel's first byte (any byte of it that differs starts the pixel's check).
            const std::size_t start = canvas_.destinationOffset(int(row), int(column));
            if (std::memcmp(&canvas_.destination[start], canvas_.sourcePixel(int(row), int(column)),
                            std::size_t(canvas_.bytes)) != 0)
                ++wrongValue;
            const std::size_t index = std::size_t(row) * canvas_.width + std::size_t(column);
            if (seen_[index]) ++twice;
            seen_[index] = true;
            if (keepSteps_) step[index] = true;
            ++count;
            std::memset(&canvas_.destination[start], kSentinel, std::size_t(canvas_.bytes));
            offset = start + std::size_t(canvas_.bytes) - 1;
        }
        if (keepSteps_) steps.push_back(std::move(step));
        return count;
    }

    Canvas& canvas_;
    std::vector<bool> seen_;
    bool keepSteps_;
};

const int kByteSizes[] = {2, 3, 4};

// Every pixel is copied exactly once, from its own place, in steps of N + 1 pixels, with
// no wait after the last partial step; the 23-bit register (2560 × 1440) included.
TEST(PixelProcedures, DissolveCopiesEveryPixelOnceInStepsOfNPlusOne) {
    const std::pair<int, int> sizes[] = {{1, 1},   {2, 1},   {1, 7},   {3, 5},     {4, 4},     {17, 3},
                                         {37, 23}, {100, 1}, {1, 300}, {640, 480}, {333, 777}, {2560, 1440}};
    for (int bytes : kByteSizes)
        for (auto [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " at " +
                         std::to_string(bytes * 8));
            Canvas canvas(bytes, width, height);
            CollectingWait wait(canvas);
            gPixelProcs[0 * 3 + DepthIndex(bytes * 8)](canvas.area(), wait);
            wait.Finish();
            const long total = long(width) * height, perStep = (total >> 4) + 1;
            EXPECT_EQ(wait.twice, 0);
            EXPECT_EQ(wait.wrongValue, 0);
            EXPECT_EQ(wait.outside, 0);
            long collected = wait.lastStep;
            for (long size : wait.stepSizes) {
                EXPECT_EQ(size, perStep);
                collected += size;
            }
            EXPECT_EQ(collected, total);
            // The register yields total - 1 pixels; (0, 0) comes after them, without a wait.
            EXPECT_EQ(long(wait.stepSizes.size()), (total - 1) / perStep);
        }
}

TEST(PixelProcedures, DissolveOf640By480MakesFifteenWaitsOf19201) {
    Canvas canvas(4, 640, 480);
    CollectingWait wait(canvas);
    gPixelProcs[2](canvas.area(), wait);
    wait.Finish();
    EXPECT_EQ(wait.stepSizes, std::vector<long>(15, 19201));
    EXPECT_EQ(wait.lastStep, 307200 - 15 * 19201);
    EXPECT_EQ(BitCount(640) + BitCount(480) - 1, 18);
    EXPECT_EQ(gLongMaskArray[18], 0x72000u);
}

// Under 16 pixels N is 0: a wait after every pixel the register yields.
TEST(PixelProcedures, SmallDissolvesWaitAfterEachPixel) {
    for (int bytes : kByteSizes)
        for (auto [width, height] : {std::pair{3, 5}, std::pair{15, 1}, std::pair{2, 2}}) {
            Canvas canvas(bytes, width, height);
            CollectingWait wait(canvas);
            gPixelProcs[DepthIndex(bytes * 8)](canvas.area(), wait);
            wait.Finish();
            EXPECT_EQ(wait.stepSizes, std::vector<long>(std::size_t(width * height - 1), 1));
            EXPECT_EQ(wait.lastStep, 1);
            EXPECT_EQ(wait.twice + wait.wrongValue + wait.outside, 0);
        }
}

// Sixteen steps; step p copies exactly the rows (columns) p, p + 16, ... and nothing
// outside the area.
TEST(PixelProcedures, BlindsCopyEachRowOrColumnOnceInItsStep) {
    constexpr int kWidth = 37, kHeight = 23;
    for (int id : {1, 2})
        for (int bytes : kByteSizes) {
            SCOPED_TRACE("id " + std::to_string(id) + " at " + std::to_string(bytes * 8));
            Canvas canvas(bytes, kWidth, kHeight);
            CollectingWait wait(canvas, true);
            gPixelProcs[id * 3 + DepthIndex(bytes * 8)](canvas.area(), wait);
            wait.Finish();
            EXPECT_EQ(wait.twice + wait.wrongValue + wait.outside, 0);
            EXPECT_EQ(wait.lastStep, 0);
            ASSERT_EQ(wait.stepSizes.size(), std::size_t(kBlindSteps));
            for (int step = 0; step < kBlindSteps; ++step)
                for (int row = 0; row < kHeight; ++row)
                    for (int column = 0; column < kWidth; ++column) {
                        const bool expected = (id == 1 ? row : column) % kBlindSteps == step;
                        ASSERT_EQ(wait.steps[std::size_t(step)][std::size_t(row * kWidth + column)], expected)
                            << "step " << step << " at " << column << ", " << row;
                    }
        }
}

TEST(PixelProcedures, DepthIndexes) {
    EXPECT_EQ(DepthIndex(16), 0);
    EXPECT_EQ(DepthIndex(24), 1);
    EXPECT_EQ(DepthIndex(32), 2);
    for (int other : {0, 1, 8, 15, 31, 64})
        EXPECT_EQ(DepthIndex(other), -1);
}

} // namespace
