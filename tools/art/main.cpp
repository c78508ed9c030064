// Builds sprite sheets and single images from pixel-art sources.
//
//   murk-art sheet NAME OUTDIR CONTACTDIR WIDTH SOURCE...
//       every "frame" of the sources -> OUTDIR/NAME.plist + OUTDIR/NAME.png
//   murk-art image FRAME OUTDIR CONTACTDIR SOURCE...
//       the one frame named FRAME -> OUTDIR/FRAME (must be fully opaque)
// Both also write a 4x review picture to CONTACTDIR/NAME.png.
//   murk-art icon FRAME NAME ICONDIR WINDOWICON SOURCE...
//       the 16x16 frame FRAME scaled by whole factors ->
//       ICONDIR/SIZExSIZE/apps/NAME.png for each desktop icon size, and
//       the 64x64 one to WINDOWICON
//   murk-art ico OUT.ico PNG...
//       square PNG icons (at most 256x256) -> one Windows icon file
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/ArtSource.h"
#include "kit/ContactSheet.h"
#include "kit/OutputFile.h"
#include "kit/PngFile.h"
#include "kit/SheetPacker.h"

using namespace mkit;

namespace {

int usage() {
    fprintf(stderr,
            "usage: murk-art sheet NAME OUTDIR CONTACTDIR WIDTH SOURCE...\n"
            "       murk-art image FRAME OUTDIR CONTACTDIR SOURCE...\n"
            "       murk-art icon FRAME NAME ICONDIR WINDOWICON SOURCE...\n"
            "       murk-art ico OUT.ico PNG...\n");
    return 2;
}

int fail(const std::string& error) {
    fprintf(stderr, "murk-art: %s\n", error.c_str());
    return 1;
}

bool loadSources(ArtDocument& doc, int argc, char** argv, int first, std::string& error) {
    for (int i = first; i < argc; ++i)
        if (!doc.loadFile(argv[i], error)) return false;
    return true;
}

std::string stem(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int buildSheet(int argc, char** argv) {
    if (argc < 7) return usage();
    const std::string name = argv[2], outDir = argv[3], contactDir = argv[4];
    const int width = atoi(argv[5]);
    if (width <= 0) return fail("texture width must be positive");
    ArtDocument doc;
    std::string error;
    if (!loadSources(doc, argc, argv, 6, error)) return fail(error);

    SheetPacker packer(width);
    ContactSheet contact(10);
    auto frames = doc.items(ArtDocument::Kind::Frame);
    if (frames.empty()) return fail(name + ": the sources define no frame");
    for (const ArtDocument::Item* f : frames) {
        packer.add(f->name, f->image, f->rotate);
        contact.add(f->image);
    }
    if (!packer.pack(error)) return fail(error);
    const std::string textureName = name + ".png";
    if (!writePng(outDir + "/" + textureName, packer.texture(), error)) return fail(error);
    if (!writeTextFile(outDir + "/" + name + ".plist", packer.plistText(textureName), error))
        return fail(error);
    if (!writePng(contactDir + "/" + name + ".png", contact.render(), error)) return fail(error);
    return 0;
}

int buildImage(int argc, char** argv) {
    if (argc < 6) return usage();
    const std::string frameName = argv[2], outDir = argv[3], contactDir = argv[4];
    ArtDocument doc;
    std::string error;
    if (!loadSources(doc, argc, argv, 5, error)) return fail(error);
    const ArtDocument::Item* item = doc.find(frameName);
    if (!item || item->kind != ArtDocument::Kind::Frame)
        return fail(frameName + ": no such frame in the sources");
    if (!item->image.isFullyOpaque())
        return fail(item->where + ": " + frameName + " has transparent pixels but must be opaque");
    if (!writePng(outDir + "/" + frameName, item->image, error)) return fail(error);
    ContactSheet contact(1);
    contact.add(item->image);
    if (!writePng(contactDir + "/" + stem(frameName) + ".png", contact.render(), error)) return fail(error);
    return 0;
}

// Creates path and its missing parents.
bool makeFolders(const std::string& path, std::string& error) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            error = prefix + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) return true;
    }
}

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
}

// An icon file whose images are PNG files as they are: a 6-byte header, a
// 16-byte entry per image (0 stands for 256 in the size bytes), then the
// PNG files one after the other. Windows reads PNG entries since Vista.
int buildIco(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string out = argv[2];
    std::vector<std::string> images;
    std::vector<uint32_t> sizes;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The width is the big-endian word at byte 16 of a PNG (its IHDR).
        if (!in || bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
            return fail(std::string(argv[i]) + ": not a PNG file");
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        const uint32_t width = uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19];
        if (width == 0 || width > 256) return fail(std::string(argv[i]) + ": an icon is at most 256 wide");
        sizes.push_back(width);
        images.push_back(std::move(bytes));
    }
    std::string ico;
    putLittleEndian(ico, 0, 2);
    putLittleEndian(ico, 1, 2);
    putLittleEndian(ico, uint32_t(images.size()), 2);
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        putLittleEndian(ico, sizes[i] & 0xff, 1);
        putLittleEndian(ico, sizes[i] & 0xff, 1);
        putLittleEndian(ico, 0, 2);
        putLittleEndian(ico, 1, 2);
        putLittleEndian(ico, 32, 2);
        putLittleEndian(ico, uint32_t(images[i].size()), 4);
        putLittleEndian(ico, offset, 4);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& image : images) ico += image;
    std::string error;
    if (!writeBinaryFile(out, ico.data(), ico.size(), error)) return fail(error);
    return 0;
}

int buildIcon(int argc, char** argv) {
    if (argc < 7) return usage();
    const std::string frameName = argv[2], name = argv[3], iconDir = argv[4], windowIcon = argv[5];
    ArtDocument doc;
    std::string error;
    if (!loadSources(doc, argc, argv, 6, error)) return fail(error);
    const ArtDocument::Item* item = doc.find(frameName);
    if (!item || item->kind != ArtDocument::Kind::Frame)
        return fail(frameName + ": no such frame in the sources");
    if (item->image.width() != 16 || item->image.height() != 16)
        return fail(item->where + ": " + frameName + " must be 16x16 to scale to every icon size");
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string folder = iconDir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!makeFolders(folder, error)) return fail(error);
        if (!writePng(folder + "/" + name + ".png", item->image.scaled(size / 16), error)) return fail(error);
    }
    if (!writePng(windowIcon, item->image.scaled(4), error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "sheet") return buildSheet(argc, argv);
    if (mode == "image") return buildImage(argc, argv);
    if (mode == "icon") return buildIcon(argc, argv);
    if (mode == "ico") return buildIco(argc, argv);
    return usage();
}
