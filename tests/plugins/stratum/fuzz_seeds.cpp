// Writes the fuzz targets' seed files from the tests' writers: a few Photoshop documents
// (sets, names, alpha, PackBits and raw channels) and the TARN files written from their
// compressed reads. Run by hand when the formats' writers change:
//   stratum_fuzz_seeds <source>/fuzz/seeds
#include "photoshop_fixtures.h"
#include "tarn_writer.h"

#include "readers/psd_reader.h"

#include <filesystem>
#include <fstream>

namespace {

void Save(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    using namespace photoshop_test;
    if (argc != 2) return 2;
    const std::filesystem::path seeds = argv[1];
    WrittenLayer open;
    open.flags = 0x38;
    WrittenLayer close = open;
    close.name = "Button [RO, PNG8C]";
    WrittenLayer named = ColourLayer(1, 1, 3, 2, 9, 8, 7, Bytes(6, 200), "plain", false);
    named.writeUnicode = true;
    named.unicodeName = u"N\u00E4me [TE]";
    Bytes alpha(5 * 4);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<unsigned char>(i * 13);
    const std::vector<std::vector<WrittenLayer>> documents{
        {ColourLayer(0, 0, 5, 4, 200, 100, 50, alpha, "alpha")},
        {open, ColourLayer(2, 2, 3, 3, 1, 2, 3, Bytes(9, 255), "Normal [EN]"),
         ColourLayer(4, 1, 2, 2, 4, 5, 6, Bytes(4, 255), "Over [RO TP]"), close, named},
        {ColourLayer(0, 0, 4, 4, 60, 70, 80, {}, "photo [JPG80]"),
         ColourLayer(1, 0, 3, 1, 0, 0, 0, {}, "ink [PNGBW NI]")},
    };
    int index = 0;
    for (const std::vector<WrittenLayer>& layers : documents) {
        WrittenDocument document;
        document.width = 8;
        document.height = 6;
        document.layers = layers;
        const Bytes psd = WriteDocument(document);
        Bytes seed{static_cast<unsigned char>(index)};
        seed.insert(seed.end(), psd.begin(), psd.end());
        Save(seeds / "stratum-psd" / ("layers" + std::to_string(index) + ".seed"), seed);
        stratum::LayerCollection* collection =
            stratum::ImageLayer_ReadPSDFile(psd.data(), SInt32(psd.size()), 1, 0);
        if (collection == nullptr) return 1;
        Save(seeds / "stratum-tarn" / ("layers" + std::to_string(index) + ".tarn"),
             tarn_test::WriteCollection(*collection));
        stratum::ImageLayer_Collection_Free(collection);
        ++index;
    }
    return 0;
}
