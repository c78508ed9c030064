// N moving sprites of one sheet drawn through one SpriteBatchNode, against
// the same sprites drawn with SDL's own 2D renderer (its OpenGL driver, with
// render batching) in the same run and on the same kind of window. Each
// frame moves every sprite, clears, draws and presents. Prints frames per
// second of both and their ratio, and the processor time per frame of each
// (all threads, the software rasteriser's included), the best of a few
// rounds, since the machine is shared. Measure a release build:
//
//   bash tools/with-display.sh build-rel/bench/bench_sprite_batch [rounds [side in points [batch|sdl]]]
#include <GL/glew.h>
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/Mat4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

using namespace vm;

namespace {

constexpr int PixelWidth = 320, PixelHeight = 288;
constexpr float DesignWidth = 160, DesignHeight = 144;
constexpr int Side = 16;       // a frame of the sheet, in pixels
float shownSide = Side;        // a sprite on screen, in points
constexpr int FrameKinds = 4;  // frames of the sheet, side by side
constexpr int SheetSide = 64;

// Four 16 × 16 pictures with a transparent rim, the rest of the sheet empty.
std::vector<uint8_t> sheetPixels() {
    std::vector<uint8_t> rgba(SheetSide * SheetSide * 4, 0);
    const uint8_t colors[FrameKinds][3] = {{255, 247, 123}, {181, 174, 74}, {107, 105, 49}, {255, 0, 0}};
    for (int f = 0; f < FrameKinds; ++f)
        for (int y = 1; y < Side - 1; ++y)
            for (int x = 1; x < Side - 1; ++x) {
                uint8_t* p = &rgba[(size_t(y) * SheetSide + f * Side + x) * 4];
                const bool edge = x == 1 || y == 1 || x == Side - 2 || y == Side - 2;
                p[0] = edge ? 33 : colors[f][0];
                p[1] = edge ? 32 : colors[f][1];
                p[2] = edge ? 16 : colors[f][2];
                p[3] = 255;
            }
    return rgba;
}

struct Mover {
    float x, y, vx, vy;
    int frame;
};

std::vector<Mover> makeMovers(int n) {
    std::vector<Mover> movers;
    uint32_t seed = 12345;
    auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24) * range;
    };
    for (int i = 0; i < n; ++i)
        movers.push_back(
            {next(DesignWidth - shownSide), next(DesignHeight - shownSide), next(2) - 1, next(2) - 1, i % FrameKinds});
    return movers;
}

void step(Mover& m) {
    m.x += m.vx;
    m.y += m.vy;
    if (m.x < 0 || m.x > DesignWidth - shownSide) m.vx = -m.vx;
    if (m.y < 0 || m.y > DesignHeight - shownSide) m.vy = -m.vy;
}

double seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// Processor time of the whole process, the rasteriser's threads included:
// steadier than the wall clock while others share the machine.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Timing {
    double fps = 0;           // frames per wall-clock second
    double cpuMsPerFrame = 0;  // processor milliseconds per frame

    void keepBest(const Timing& other) {
        fps = std::max(fps, other.fps);
        cpuMsPerFrame = cpuMsPerFrame == 0 ? other.cpuMsPerFrame : std::min(cpuMsPerFrame, other.cpuMsPerFrame);
    }
};

// Times frames after a short warm-up.
template <typename Frame>
Timing timeFrames(int frames, Frame&& frame) {
    for (int i = 0; i < 10; ++i) frame();
    const double start = seconds(), cpuStart = processSeconds();
    for (int i = 0; i < frames; ++i) frame();
    return {frames / (seconds() - start), (processSeconds() - cpuStart) * 1000 / frames};
}

SDL_Window* makeWindow(const char* title) {
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, PixelWidth, PixelHeight,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

// The engine: a GL 2.1 context as the game's view makes it, the 160 × 144
// projection, and the sheet as one texture with four frames.
struct EngineSide {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Texture2D* texture = nullptr;
    SpriteFrame* frames[FrameKinds] = {};

    bool open(const std::vector<uint8_t>& pixels) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = makeWindow("engine");
        if (!window || !(context = SDL_GL_CreateContext(window))) return false;
        SDL_GL_SetSwapInterval(0);
        glewExperimental = GL_TRUE;
        if (glewInit() != GLEW_OK && !glCreateProgram) return false;

        glViewport(0, 0, PixelWidth, PixelHeight);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        gl::matrixMode(gl::Projection);
        gl::loadIdentity();
        gl::multMatrix(Mat4::orthographic(0, DesignWidth, 0, DesignHeight, -1024, 1024));
        gl::matrixMode(gl::ModelView);
        gl::loadIdentity();

        auto* image = new Image();
        texture = new Texture2D();
        const bool ok = image->initWithRawData(pixels.data(), int64_t(pixels.size()), SheetSide, SheetSide, 8, true) &&
                        texture->initWithImage(image);
        image->release();
        if (!ok) return false;
        texture->setAliasTexParameters();
        for (int f = 0; f < FrameKinds; ++f) {
            frames[f] = SpriteFrame::createWithTexture(texture, Rect(float(f * Side), 0, Side, Side));
            frames[f]->retain();
        }
        return true;
    }

    Timing run(int n, int frameCount, uint32_t* drawCalls) {
        SDL_GL_MakeCurrent(window, context);
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, uint32_t(n));
        batch->retain();
        std::vector<Mover> movers = makeMovers(n);
        std::vector<Sprite*> sprites;
        for (const Mover& m : movers) {
            Sprite* s = Sprite::createWithSpriteFrame(frames[m.frame]);
            s->setAnchorPoint(Point(0, 0));
            s->setScale(shownSide / Side);
            s->setPosition(m.x, m.y);
            batch->addChild(s);
            sprites.push_back(s);
        }
        AutoreleasePoolStack::shared().popPool();

        const Timing timing = timeFrames(frameCount, [&] {
            for (size_t i = 0; i < movers.size(); ++i) {
                step(movers[i]);
                sprites[i]->setPosition(movers[i].x, movers[i].y);
            }
            glClear(GL_COLOR_BUFFER_BIT);
            gl::resetDrawCalls();
            batch->visit();
            *drawCalls = gl::drawCalls();
            SDL_GL_SwapWindow(window);
        });
        batch->release();
        return timing;
    }

    void close() {
        SDL_GL_MakeCurrent(window, context);
        for (SpriteFrame*& f : frames) releaseAndNull(f);
        releaseAndNull(texture);
        AutoreleasePoolStack::destroyShared();
        ShaderCache::purgeShared();
        gl::invalidateStateCache();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

// SDL's renderer on its OpenGL driver, scaled to the same 160 × 144 points.
struct SdlSide {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    const char* driver = "";

    bool open(const std::vector<uint8_t>& pixels) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        window = makeWindow("sdl");
        if (!window || !(renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED))) return false;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) driver = info.name;
        SDL_RenderSetLogicalSize(renderer, int(DesignWidth), int(DesignHeight));
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, SheetSide, SheetSide);
        if (!texture) return false;
        SDL_UpdateTexture(texture, nullptr, pixels.data(), SheetSide * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return true;
    }

    Timing run(int n, int frameCount) {
        std::vector<Mover> movers = makeMovers(n);
        return timeFrames(frameCount, [&] {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            for (Mover& m : movers) {
                step(m);
                const SDL_Rect source{m.frame * Side, 0, Side, Side};
                // SDL's y runs down.
                const SDL_FRect target{m.x, DesignHeight - m.y - shownSide, shownSide, shownSide};
                SDL_RenderCopyF(renderer, texture, &source, &target);
            }
            SDL_RenderPresent(renderer);
        });
    }

    void close() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // bench_sprite_batch [rounds [side in points [batch|sdl]]]
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The game's 16-point sprites, whose pixels the software rasteriser
    // fills at the same cost on both sides, and 2-point ones, where the cost
    // of getting the sprites to GL shows.
    std::vector<float> sides = {16, 2};
    if (argc > 2) sides = {std::max(1.0f, float(std::atof(argv[2])))};
    // For profiling one side alone.
    const std::string only = argc > 3 ? argv[3] : "";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sprite_batch: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    const std::vector<uint8_t> pixels = sheetPixels();
    EngineSide engine;
    SdlSide sdl;
    if (!engine.open(pixels)) {
        std::fprintf(stderr, "bench_sprite_batch: no GL context for the engine: %s\n", SDL_GetError());
        return 1;
    }
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!sdl.open(pixels)) {
        std::fprintf(stderr, "bench_sprite_batch: SDL renderer: %s\n", SDL_GetError());
        engine.close();
        return 1;
    }
    std::printf("GL: %s; SDL renderer: %s, batching on; %d x %d window; best of %d rounds\n\n",
                glRenderer ? glRenderer : "?", sdl.driver, PixelWidth, PixelHeight, rounds);
    std::printf("%8s %8s %10s %10s %7s %13s %13s %7s %6s\n", "sprites", "pixels", "batch fps", "SDL fps", "ratio",
                "batch cpu ms", "SDL cpu ms", "ratio", "draws");

    struct Load {
        int sprites, frames;
    };
    for (float side : sides) {
        shownSide = side;
        // Fewer frames where a frame is slow, so each run takes seconds.
        const bool big = side >= 8;
        const Load loads[] = {{1000, big ? 200 : 600}, {10000, big ? 30 : 120}};
        for (const Load& load : loads) {
            Timing batch, sdlTiming;
            uint32_t drawCalls = 0;
            // Alternate the two so that a busy moment of the machine hits both.
            for (int r = 0; r < rounds; ++r) {
                if (only != "sdl") batch.keepBest(engine.run(load.sprites, load.frames, &drawCalls));
                if (only != "batch") sdlTiming.keepBest(sdl.run(load.sprites, load.frames));
            }
            const std::string pixelsText = std::to_string(int(side * 2)) + "x" + std::to_string(int(side * 2));
            std::printf("%8d %8s %10.1f %10.1f %6.2fx %13.2f %13.2f %6.2fx %6u\n", load.sprites, pixelsText.c_str(),
                        batch.fps, sdlTiming.fps, sdlTiming.fps > 0 ? batch.fps / sdlTiming.fps : 0.0,
                        batch.cpuMsPerFrame, sdlTiming.cpuMsPerFrame,
                        batch.cpuMsPerFrame > 0 ? sdlTiming.cpuMsPerFrame / batch.cpuMsPerFrame : 0.0, drawCalls);
            std::fflush(stdout);
        }
    }
    sdl.close();
    engine.close();
    SDL_Quit();
    return 0;
}
