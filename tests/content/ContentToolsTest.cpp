// The content builders in tools/: the sheet packer's output read back the way
// a sprite shows it, the art and score sources' error reports, and the
// synthesiser's pitch and loop seam.
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFiles.h"
#include "kit/ArtSource.h"
#include "kit/ChipSynth.h"
#include "kit/Score.h"
#include "kit/SheetPacker.h"

using namespace content_test;
using mkit::ArtDocument;

namespace {

// Copies the packer's image into the reader's Picture in the image's own pixel order, so the two
// sides can be compared with samePixels.
Picture toPicture(const mkit::Image& img) {
    Picture p;
    p.width = img.width();
    p.height = img.height();
    for (const mkit::Rgba& c : img.pixels()) p.pixels.push_back(Pixel{c.r, c.g, c.b, c.a});
    return p;
}

// Sizes are compared first, so the loop walks equally long pixel vectors whenever each holds width
// × height pixels.
bool samePixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const Pixel &p = a.pixels[i], &q = b.pixels[i];
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
    }
    return true;
}

// A load failure is recorded but not fatal, and the test goes on with whatever document was
// loaded.
ArtDocument artFrom(const std::string& text) {
    ArtDocument doc;
    std::string error;
    EXPECT_TRUE(doc.loadText(text, "fixture", error)) << error;
    return doc;
}

}  // namespace

// The packer's property list is read by parseSheet and each frame is rebuilt from the packed
// texture with reconstructFrame. So the test passes only when the packer's trimming, offsets and
// rotation agree with how a sprite places them.
TEST(SheetPacker, FramesReadBackAsDrawnWhenTrimmedOrRotated) {
    // An off-centre blob (trimmed on all sides, by odd amounts), a tall strip
    // stored rotated, an asymmetric rotated and trimmed sprite, and a
    // duplicate that must share its place.
    ArtDocument doc = artFrom(
        "legend .=clear #=0 x=1 +=2 o=3\n"
        "\n"
        "frame blob.png\n"
        "........\n"
        "...##...\n"
        "...#x+..\n"
        "...o#...\n"
        "........\n"
        "........\n"
        "\n"
        "frame strip.png rotate\n"
        "#x\n"
        "+o\n"
        "x#\n"
        "oo\n"
        "#+\n"
        "\n"
        "frame corner.png rotate\n"
        ".....\n"
        ".#x..\n"
        ".o...\n"
        ".....\n"
        "\n"
        "frame twin.png = blob.png\n");
    // A width of 16 fits every picture here; the next test shows 8 refusing a 9-wide picture.
    mkit::SheetPacker packer(16);
    for (const ArtDocument::Item* f : doc.items(ArtDocument::Kind::Frame)) packer.add(f->name, f->image, f->rotate);
    std::string error;
    ASSERT_TRUE(packer.pack(error)) << error;

    Sheet sheet;
    ASSERT_TRUE(parseSheet(packer.plistText("t.png"), sheet, error)) << error;
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, "t.png");
    // The order follows the source, duplicate included.
    EXPECT_EQ(sheet.order, (std::vector<std::string>{"blob.png", "strip.png", "corner.png", "twin.png"}));
    const Picture texture = toPicture(packer.texture());
    for (const ArtDocument::Item* f : doc.items(ArtDocument::Kind::Frame)) {
        ASSERT_TRUE(sheet.frames.count(f->name)) << f->name;
        // Every frame, whether rotated, trimmed or duplicated, must come back pixel for pixel
        // equal to its source image.
        EXPECT_TRUE(samePixels(reconstructFrame(texture, sheet.frames[f->name]), toPicture(f->image))) << f->name;
    }
    EXPECT_TRUE(sheet.frames["strip.png"].rotated);
    // blob's pixels fill columns 3 to 5 of its 8, so the stored frame is 3 wide while sourceSize
    // keeps 8.
    EXPECT_EQ(sheet.frames["blob.png"].w, 3);  // trimmed
    EXPECT_EQ(sheet.frames["blob.png"].sourceW, 8);
    // The duplicate points at the same rectangle instead of being packed again.
    EXPECT_EQ(sheet.frames["twin.png"].x, sheet.frames["blob.png"].x);
    EXPECT_EQ(sheet.frames["twin.png"].y, sheet.frames["blob.png"].y);
}

TEST(SheetPacker, RefusesPicturesWiderThanTheTexture) {
    mkit::SheetPacker packer(8);
    packer.add("wide.png", mkit::Image(9, 2, mkit::palette::shade(0)), false);
    std::string error;
    EXPECT_FALSE(packer.pack(error));
    // The error must name the picture that could not fit.
    EXPECT_NE(error.find("wide.png"), std::string::npos) << error;
}

TEST(ArtSource, ComposesPartsWithMirroring) {
    ArtDocument doc = artFrom(
        "legend .=clear #=0 o=3\n"
        "\n"
        "part dot\n"
        "#o\n"
        "\n"
        "frame f.png 4 2\n"
        "rect 0 1 4 1 3\n"
        "place dot 0 0\n"
        "place dot 2 1 flipx\n"
        "\n"
        "frame g.png = f.png flipy\n");
    const ArtDocument::Item* f = doc.find("f.png");
    const ArtDocument::Item* g = doc.find("g.png");
    ASSERT_TRUE(f && g);
    using mkit::palette::shade;
    // f is 4×2: the dot "#o" goes at (0, 0), rect fills row 1 with shade 3, then the mirrored dot
    // "o#" is placed at (2, 1) over it. (2, 0) is never drawn and stays clear.
    EXPECT_EQ(f->image.at(0, 0), shade(0));
    EXPECT_EQ(f->image.at(1, 0), shade(3));
    EXPECT_EQ(f->image.at(2, 0).a, 0);
    EXPECT_EQ(f->image.at(2, 1), shade(3));  // mirrored: "o#"
    EXPECT_EQ(f->image.at(3, 1), shade(0));
    // g is f flipped vertically, so g's row 0 is f's row 1. That gives g(3, 0) = f(3, 1) = shade 0
    // and g(0, 1) = f(0, 0) = shade 0.
    EXPECT_EQ(g->image.at(3, 0), shade(0));  // flipped upside down
    EXPECT_EQ(g->image.at(0, 1), shade(0));
}

TEST(ArtSource, ReportsTheFileAndLineOfMistakes) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"legend .=clear #=0\n\npart a\n#.\n#q\n", "src:5: character 'q' is not in the legend"},
        {"legend .=clear #=0\n\npart a\n#.\n#..\n", "src:5: row is 3 wide"},
        {"legend .=clear #=0\n\nframe a 2 2\nplace nothing 0 0\n", "src:4: unknown picture 'nothing'"},
        {"legend .=clear #=0\n\npart a\n#\n\npart a\n#\n", "src:6: 'a' is defined twice"},
        {"legend #=9\n", "src:1: legend entry '#=9'"},
        {"sprite a\n", "src:1: unknown statement 'sprite'"},
    };
    // Each message must carry the name given to loadText and the line of the mistake.
    for (const Case& c : cases) {
        ArtDocument doc;
        std::string error;
        EXPECT_FALSE(doc.loadText(c.source, "src", error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(Score, ReadsNoteNames) {
    // The expected numbers follow 12 × (octave + 1) + semitone: C4 = 60, A4 = 60 + 9 = 69, Bb2 =
    // 36 + 10 = 46, B9 = 120 + 11 = 131. H, a missing octave, a two-digit octave and a lowercase
    // letter all give -1.
    const std::pair<const char*, int> cases[] = {
        {"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb2", 46}, {"C0", 12}, {"B9", 131},
        {"H4", -1}, {"C", -1},  {"C#", -1},  {"C44", -1}, {"c4", -1},
    };
    for (const auto& [name, midi] : cases) EXPECT_EQ(mkit::parseNoteName(name), midi) << name;
}

TEST(Score, ReportsMistakesWithTheirLine) {
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"instrument a pulse duty=33\n", "song:1: duty is 12, 25, 50 or 75"},
        {"instrument a pulse\npattern p\np1 @a C4 X4\norder p\n", "song:3: 'X4' is neither"},
        {"pattern p\np1 C4\norder p\n", "song:2: a note before any instrument"},
        {"instrument a pulse\npattern p\np1 @a C4 .\nn a\norder p\n", "pattern 'p' has channels of different lengths"},
        {"instrument a pulse\npattern p\np1 @a C4\norder p q\n", "song:4: unknown pattern 'q'"},
        {"rate 8000\n", "song:1: rate must be 22050 or 44100"},
    };
    // Each message must carry "song" and the line, except the pattern-length case, which the test
    // expects without a line number.
    for (const Case& c : cases) {
        mkit::Score score;
        std::string error;
        EXPECT_FALSE(score.loadText(c.source, "song", error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(ChipSynth, PlaysNotesAtTheirPitch) {
    // One second of each voice; a periodic wave crosses zero upward once per
    // cycle. Noise has no pitch and is left out.
    const std::pair<const char*, double> voices[] = {
        {"pulse duty=50", 440.0}, {"pulse duty=12", 440.0}, {"wave", 440.0}};
    for (const auto& [voice, hz] : voices) {
        mkit::Score score;
        std::string error;
        // The wave voice plays on the wave channel, the pulses on the first.
        const std::string channel = std::string(voice) == "wave" ? "w" : "p1";
        const std::string source = std::string("tempo 60\nsteps 1\ninstrument v ") + voice +
                                   " volume=15\npattern p\n" + channel + " @v A4\norder p\n";
        ASSERT_TRUE(score.loadText(source, "pitch", error)) << error;
        std::vector<int16_t> out = mkit::ChipSynth::render(score);
        // Count over the steady middle of the note.
        const size_t from = 2205, to = 2205 + 22050 / 2;
        ASSERT_GT(out.size(), to);
        int rising = 0;
        // A rising crossing is a negative sample followed by one at or above zero.
        for (size_t i = from + 1; i < to; ++i) rising += out[i - 1] < 0 && out[i] >= 0;
        EXPECT_NEAR(rising, hz / 2, 2) << voice;
    }
}

TEST(ChipSynth, LoopingScoresKeepOnePassAndCarryTailsAcrossTheSeam) {
    // The last note rings past the end; a looping render must hold exactly one
    // pass, start with that tail and end where its start continues.
    mkit::Score score;
    std::string error;
    ASSERT_TRUE(score.loadText("tempo 120\nsteps 2\nloop yes\n"
                               "instrument v pulse duty=50 volume=12\n"
                               "pattern p\np1 @v - C5 - - E5 . . .\norder p\n",
                               "loop", error))
        << error;
    std::vector<int16_t> out = mkit::ChipSynth::render(score);
    // One pass is the score's length in seconds times its rate, rounded; a render that let the
    // tail ring on past the end would be longer.
    ASSERT_EQ(out.size(), static_cast<size_t>(std::lround(score.length() * score.rate())));
    // The first step is a rest, yet the held E5 still sounds there.
    int early = 0;
    // The first step is a rest, so a peak above 2000 in the first 1000 samples can only come from
    // the carried-over E5.
    for (size_t i = 0; i < 1000; ++i) early = std::max(early, std::abs(static_cast<int>(out[i])));
    EXPECT_GT(early, 2000);
    std::vector<int> steps;
    for (size_t i = 1; i < out.size(); ++i) steps.push_back(std::abs(out[i] - out[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The jump from the last sample back to the first may be no larger than the 99th percentile of
    // jumps between neighbouring samples; with 10000 steps that is the sorted step at index 9900.
    EXPECT_LE(std::abs(out.front() - out.back()), steps[steps.size() * 99 / 100]);
}
