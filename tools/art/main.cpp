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
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
            "       murk-art icon FRAME NAME ICONDIR WINDOWICON SOURCE...\n");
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
    return usage();
}
