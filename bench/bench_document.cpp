// Opening a 1 MiB code page 932 read-me in the document window: from reading the file to
// the first painted text on Qt's offscreen platform (goal: under 100 ms), and the encoding's
// detection and decoding alone, and the decoding beside its peer: one iconv call over the
// whole text into a buffer made large enough beforehand.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <string>

#include "model/text_encoding.h"

#if defined(TOLVEN_HAVE_SHELL)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "shell/document_window.h"
#endif

namespace {

// About 1 MiB of Japanese lines in code page 932, CR LF line ends.
std::string cp932_readme() {
    // "日本語のテキストです。着せ替えの説明" and ASCII between.
    const std::string line = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67"
                             "\x82\xc5\x82\xb7\x81\x42 KiSS doll 0123456789 "
                             "\x92\x85\x82\xb9\x91\xd6\x82\xa6\x82\xcc\x90\xe0\x96\xbe\r\n";
    std::string s;
    while (s.size() < (size_t(1) << 20)) s += line;
    return s;
}

void BM_DetectAndDecodeCp932(benchmark::State& state) {
    const std::string text = cp932_readme();
    for (auto _ : state) {
        auto enc = tolven::detect_text_encoding(text);
        std::string out = tolven::text_to_utf8(text, enc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DetectAndDecodeCp932)->Unit(benchmark::kMillisecond);

// The decoding alone, the encoding being known.
void BM_DecodeCp932(benchmark::State& state) {
    const std::string text = cp932_readme();
    for (auto _ : state) {
        std::string out = tolven::text_to_utf8(text, tolven::TextEncoding::cp932);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DecodeCp932)->Unit(benchmark::kMillisecond);

// The peer: iconv_open, one iconv call over the whole text, iconv_close.
void BM_DecodeCp932_IconvOneCall(benchmark::State& state) {
    const std::string text = cp932_readme();
    std::string out(text.size() * 3, '\0');
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-8", "CP932");
        char* src = const_cast<char*>(text.data());
        size_t left = text.size(), room = out.size();
        char* dst = out.data();
        iconv(cd, &src, &left, &dst, &room);
        iconv_close(cd);
        benchmark::DoNotOptimize(dst);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DecodeCp932_IconvOneCall)->Unit(benchmark::kMillisecond);

#if defined(TOLVEN_HAVE_SHELL)
QApplication& app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_document";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *a;
}

void BM_DocumentWindowFirstPaint(benchmark::State& state) {
    app();
    const std::string path = "/tmp/tolven_bench_readme_cp932.txt";
    {
        std::string text = cp932_readme();
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            state.SkipWithError("cannot write the read-me");
            return;
        }
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        tolven::shell::DocumentWindow w(true);
        QEventLoop loop;
        bool painted = false;
        w.painted = [&] {
            painted = true;
            loop.quit();
        };
        w.show_file(path, "readme.txt");
        w.show();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!painted) loop.exec();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!painted) state.SkipWithError("no paint");
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_DocumentWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
