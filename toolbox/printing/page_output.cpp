// The output of a print job: pages drawn into a PDF file through cairo, or PNG files.
#include "printing/print_state.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

namespace toolbox::printing {

namespace {

// Each page becomes a PDF page of its paper size; its pixels (one per point) fill it.
class PDFOutput : public PageOutput {
  public:
    explicit PDFOutput(const std::string& path)
        : surface(cairo_pdf_surface_create(path.c_str(), kPMLetterWidth, kPMLetterHeight)) {}
    ~PDFOutput() override { cairo_surface_destroy(surface); }

    bool AddPage(CGrafPtr page, double width, double height) override {
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
        cairo_pdf_surface_set_size(surface, width, height);
        const Rect& bounds = page->portRect;
        int pixelsWide = bounds.right - bounds.left, pixelsHigh = bounds.bottom - bounds.top;
        // The world's pixels are 0xAARRGGBB words, as cairo's ARGB32; copy them row by row
        // because cairo chooses its own row stride.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsWide, pixelsHigh);
        if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(image);
            return false;
        }
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        int stride = cairo_image_surface_get_stride(image);
        for (int y = 0; y < pixelsHigh; ++y)
            std::memcpy(data + std::ptrdiff_t(y) * stride,
                        page->pixMap.baseAddr + std::ptrdiff_t(y) * page->pixMap.rowBytes,
                        std::size_t(pixelsWide) * 4);
        cairo_surface_mark_dirty(image);
        cairo_t* drawing = cairo_create(surface);
        cairo_set_source_surface(drawing, image, 0, 0);
        // Whole pixels, not blurred between points.
        cairo_pattern_set_filter(cairo_get_source(drawing), CAIRO_FILTER_NEAREST);
        cairo_paint(drawing);
        cairo_show_page(drawing);
        bool good = cairo_status(drawing) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(drawing);
        cairo_surface_destroy(image);
        return good;
    }

    bool Finish() override {
        cairo_surface_finish(surface);
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }

  private:
    cairo_surface_t* surface;
};

// Page n goes to prefix-n.png.
class PNGOutput : public PageOutput {
  public:
    PNGOutput(std::string prefix, int firstNumber) : prefix(std::move(prefix)), number(firstNumber) {}
    bool AddPage(CGrafPtr page, double, double) override {
        return WritePortPNG(page, prefix + "-" + std::to_string(number++) + ".png") == noErr;
    }
    bool Finish() override { return true; }

  private:
    std::string prefix;
    int number;
};

} // namespace

std::unique_ptr<PageOutput> NewPDFOutput(const std::string& path) {
    return std::make_unique<PDFOutput>(path);
}

std::unique_ptr<PageOutput> NewPNGOutput(const std::string& prefix, int firstNumber) {
    return std::make_unique<PNGOutput>(prefix, firstNumber);
}

} // namespace toolbox::printing
