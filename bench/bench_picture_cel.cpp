// Decoding compressed 32-bit cels, per megapixel: the run-and-cache method and the alpha plane
// on a cel-like picture, and the JPEG method side by side with libjpeg decoding the same
// stream on its own (memory source, RGB rows), in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "model/cel_codecs/alpha_plane.h"
#include "model/cel_codecs/jpeg_cel.h"
#include "model/cel_codecs/picture_cel.h"
#include "model/doll.h"

// The test-only encoder makes the run-and-cache and alpha streams.
#include "../tests/support/picture_cel_encoder.cpp"

using namespace tolven;
using tolven::test::Bytes;

namespace {

constexpr int kW = 1024, kH = 1024;

// A cel-like picture: a transparent background, flat-coloured shapes with a soft edge and
// a shaded band, as paper-doll parts tend to be.
struct Picture {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> rgb; // the same colours as RGB samples, for the JPEG encoder
};

const Picture& picture() {
    static Picture p = [] {
        Picture out;
        out.colours.resize(static_cast<size_t>(kW) * kH);
        out.alpha.resize(out.colours.size());
        out.rgb.resize(out.colours.size() * 3);
        struct Blob {
            int cx, cy, r;
            uint32_t colour;
        } blobs[] = {{512, 300, 220, 0xF0C8A0}, {512, 700, 300, 0x3050A0},
                     {380, 260, 40, 0x202020},  {640, 260, 40, 0x202020},
                     {512, 900, 120, 0xA02030}, {200, 600, 90, 0xF0C8A0}};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                size_t i = static_cast<size_t>(y) * kW + x;
                uint32_t c = 0;
                uint8_t a = 0;
                for (const Blob& b : blobs) {
                    int d2 = (x - b.cx) * (x - b.cx) + (y - b.cy) * (y - b.cy);
                    if (d2 < b.r * b.r) {
                        c = b.colour;
                        // A shaded band across the shape.
                        if ((y - b.cy) > b.r / 3) c = (c >> 1) & 0x7F7F7F;
                        a = d2 > (b.r - 2) * (b.r - 2) ? 128 : 255;
                    }
                }
                out.colours[i] = c;
                out.alpha[i] = a;
                out.rgb[3 * i] = static_cast<uint8_t>(c >> 16);
                out.rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
                out.rgb[3 * i + 2] = static_cast<uint8_t>(c);
            }
        return out;
    }();
    return p;
}

// A photo-like picture for the JPEG method (smooth gradients with fine texture), where JPEG
// is the coding a cel maker would choose.
const Bytes& jpeg_stream() {
    static Bytes stream = [] {
        std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3);
        uint32_t s = 1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                s = s * 1664525u + 1013904223u;
                int n = static_cast<int>(s >> 28);
                size_t i = (static_cast<size_t>(y) * kW + x) * 3;
                rgb[i] = static_cast<uint8_t>((x / 4 + n) & 0xFF);
                rgb[i + 1] = static_cast<uint8_t>((y / 4 + n) & 0xFF);
                rgb[i + 2] = static_cast<uint8_t>(((x + y) / 8 + n) & 0xFF);
            }
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = kW;
        c.image_height = kH;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * kW * 3];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        Bytes bytes(out, out + size);
        std::free(out);
        return bytes;
    }();
    return stream;
}

void per_megapixel(benchmark::State& state) {
    double mpx = static_cast<double>(kW) * kH / 1e6;
    state.counters["per_Mpx"] =
        benchmark::Counter(mpx * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Cel fresh_cel() {
    Cel cel;
    cel.w0 = kW;
    cel.h0 = kH;
    cel.pixels.assign(static_cast<size_t>(kW) * kH * 4, 0);
    return cel;
}

// Argument 0: the whole block; 1: the colours alone (an alpha block with no codes).
void BM_P2sfBlock(benchmark::State& state) {
    const Picture& p = picture();
    Bytes block =
        test::p2sf_block(p.colours, state.range(0) == 0 ? p.alpha : std::vector<uint8_t>{}, kW, kH);
    Cel cel = fresh_cel();
    Doll doll;
    for (auto _ : state) {
        picture_cel_decode(doll, cel, block.data(), block.size());
        benchmark::DoNotOptimize(cel.pixels.data());
    }
    state.counters["block_bytes"] = static_cast<double>(block.size());
    per_megapixel(state);
}
BENCHMARK(BM_P2sfBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument 0: the cel-like picture's plane; 1: a wholly opaque plane (as JPEG cels often have).
void BM_AlphaPlane(benchmark::State& state) {
    std::vector<uint8_t> opaque(static_cast<size_t>(kW) * kH, 255);
    Bytes block = test::alpha_block(state.range(0) == 0 ? picture().alpha : opaque);
    Cel cel = fresh_cel();
    for (auto _ : state) {
        size_t n = alpha_decode(cel.pixels.data(), block.data(), block.size(),
                                static_cast<size_t>(kW) * kH);
        benchmark::DoNotOptimize(n);
    }
    state.counters["block_bytes"] = static_cast<double>(block.size());
    per_megapixel(state);
}
BENCHMARK(BM_AlphaPlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The JPEG method's colours alone, against the peer below.
void BM_JpegCelColours(benchmark::State& state) {
    const Bytes& stream = jpeg_stream();
    Cel cel = fresh_cel();
    for (auto _ : state) {
        int32_t rows = jpeg_cel_decode(cel.pixels.data(), kW, kH, stream.data(), stream.size());
        benchmark::DoNotOptimize(rows);
    }
    per_megapixel(state);
}
BENCHMARK(BM_JpegCelColours)->Unit(benchmark::kMillisecond);

// The peer: libjpeg decoding the same stream on its own into RGB rows.
void BM_LibjpegAlone(benchmark::State& state) {
    const Bytes& stream = jpeg_stream();
    std::vector<uint8_t> rgb(static_cast<size_t>(kW) * kH * 3);
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, stream.data(), static_cast<unsigned long>(stream.size()));
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = &rgb[static_cast<size_t>(d.output_scanline) * kW * 3];
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(rgb.data());
    }
    per_megapixel(state);
}
BENCHMARK(BM_LibjpegAlone)->Unit(benchmark::kMillisecond);

// The whole JPEG-method block: colours and the alpha plane.
void BM_JpegBlock(benchmark::State& state) {
    Bytes block = test::jpeg_block(jpeg_stream(), picture().alpha);
    Cel cel = fresh_cel();
    Doll doll;
    for (auto _ : state) {
        picture_cel_decode(doll, cel, block.data(), block.size());
        benchmark::DoNotOptimize(cel.pixels.data());
    }
    state.counters["block_bytes"] = static_cast<double>(block.size());
    per_megapixel(state);
}
BENCHMARK(BM_JpegBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
