// PNG writing of a render: tolven-cli's writer beside libpng's defaults (every filter tried
// per row, compression level 6: what tolven-cli wrote before), on the artists' dolls as
// tolven-cli renders them, in one run. Reports the time and the bytes written for each.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../src/cli/png_write.cpp"
#include "platform/tempdir.h"

namespace fs = std::filesystem;

namespace {

struct Picture {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Each artist's doll rendered by tolven-cli and read back as RGB rows.
const std::vector<Picture>& pictures() {
    static std::vector<Picture> out = [] {
        std::vector<Picture> v;
        std::string dir = tolven::private_temp_dir();
        for (const char* name :
             {"boredom", "hatter", "kisryoko", "lucca1r", "sk_kimux", "washua"}) {
            std::string doll = std::string(TOLVEN_DOLLS_DIR) + "/" + name + ".lzh";
            std::string png = dir + name + ".png";
            std::string cmd =
                "'" TOLVEN_CLI "' render '" + doll + "' -o '" + png + "' >/dev/null 2>&1";
            if (!fs::exists(doll) || std::system(cmd.c_str()) != 0) continue;
            png_image im{};
            im.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_file(&im, png.c_str())) continue;
            im.format = PNG_FORMAT_RGB;
            Picture p{name, static_cast<int32_t>(im.width), static_cast<int32_t>(im.height), {}};
            p.rgb.resize(PNG_IMAGE_SIZE(im));
            if (png_image_finish_read(&im, nullptr, p.rgb.data(), 0, nullptr)) v.push_back(p);
        }
        return v;
    }();
    return out;
}

// The previous writer: libpng's defaults.
bool write_defaults(const std::string& path, const Picture& p) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < p.height; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(p.rgb.data() + static_cast<size_t>(y) * p.width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

int64_t file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

void write_all(benchmark::State& state, bool ours) {
    const auto& pics = pictures();
    if (pics.empty()) {
        state.SkipWithError("the artists' dolls are absent");
        return;
    }
    std::string out = tolven::private_temp_dir() + "bench_png_out.png";
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Picture& p : pics) {
            std::string error;
            bool ok = ours ? tolven::cli::png_write(out, p.width, p.height, 3, p.rgb.data(),
                                                    static_cast<size_t>(p.width) * 3, error)
                           : write_defaults(out, p);
            if (!ok) state.SkipWithError("write failed");
            bytes += file_size(out);
        }
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::remove(out.c_str());
}

void png_ours(benchmark::State& state) {
    write_all(state, true);
}
void png_libpng_defaults(benchmark::State& state) {
    write_all(state, false);
}

BENCHMARK(png_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(png_libpng_defaults)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tolven::private_temp_dir_remove();
    return 0;
}
