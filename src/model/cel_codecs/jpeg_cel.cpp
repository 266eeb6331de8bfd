#include "model/cel_codecs/jpeg_cel.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <jerror.h>

namespace tolven {

namespace {

// The library is fed the stream in pieces no larger than this.
constexpr size_t kPiece = 4096;

// Our own message, reported through the library's warning path when the stream runs out.
constexpr int kEofMessage = 1000;
const char* const kMessages[] = {"Premature EOF in JPEG file"};

// Memory the library may use for one stream. Only multi-scan (progressive) streams need
// memory in proportion to the picture; this bounds what a forged header can ask for, and the
// library reports an error instead of allocating more.
constexpr long kMemoryLimit = 256L << 20;

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// Source manager over the bytes of the stream.
struct CelSource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t length;
    size_t pos; // bytes handed to the library so far
};

// Error manager whose error_exit returns control to jpeg_cel_decode.
struct CelError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void init_source(j_decompress_ptr) {}

// Hands over the next piece, or an end-of-image marker with a warning once the stream is used
// up (the library then finishes the picture with what it has). Always succeeds.
boolean fill_input_buffer(j_decompress_ptr cinfo) {
    CelSource* src = reinterpret_cast<CelSource*>(cinfo->src);
    size_t left = src->length - src->pos;
    if (left == 0) {
        WARNMS(cinfo, kEofMessage);
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    size_t piece = left < kPiece ? left : kPiece;
    src->pub.next_input_byte = src->data + src->pos;
    src->pub.bytes_in_buffer = piece;
    src->pos += piece;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long num_bytes) {
    if (num_bytes <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (num_bytes > static_cast<long>(src->bytes_in_buffer)) {
        num_bytes -= static_cast<long>(src->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += num_bytes;
    src->bytes_in_buffer -= static_cast<size_t>(num_bytes);
}

void term_source(j_decompress_ptr) {}

[[noreturn]] void error_exit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<CelError*>(cinfo->err)->jump, 1);
}

// Everything the library touches, kept in one plain record so that nothing with a destructor
// lives across the setjmp below.
struct JpegCelContext {
    jpeg_decompress_struct cinfo;
    CelError err;
    CelSource src;
};

} // namespace

int32_t jpeg_cel_decode(uint8_t* pixels, int32_t width, int32_t height, const uint8_t* stream,
                        size_t length) {
    if (width <= 0 || height <= 0) return 0;
    JpegCelContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    jpeg_decompress_struct& cinfo = ctx.cinfo;
    volatile int32_t rows = 0;

    // The default error manager prints the first warning only (later warnings need trace
    // level 3, which stays 0) and formats messages; only error_exit is ours.
    cinfo.err = jpeg_std_error(&ctx.err.pub);
    ctx.err.pub.error_exit = error_exit;
    ctx.err.pub.addon_message_table = kMessages;
    ctx.err.pub.first_addon_message = kEofMessage;
    ctx.err.pub.last_addon_message = kEofMessage;
    if (setjmp(ctx.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return rows;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMemoryLimit;

    ctx.src.pub.init_source = init_source;
    ctx.src.pub.fill_input_buffer = fill_input_buffer;
    ctx.src.pub.skip_input_data = skip_input_data;
    ctx.src.pub.resync_to_restart = jpeg_resync_to_restart;
    ctx.src.pub.term_source = term_source;
    ctx.src.data = stream;
    ctx.src.length = length;
    cinfo.src = &ctx.src.pub;

    jpeg_read_header(&cinfo, TRUE);
    // Blue, green, red and a filler byte in one pass: the same colours as reading RGB rows
    // and storing component 2, 1, 0 of each pixel, without a second pass over every row. A
    // grayscale stream comes out with blue = green = red = its gray value.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);

    // A stream whose size differs from the cel's gives the overlap: the rows and columns
    // both have; nothing is written outside `pixels`.
    const JDIMENSION out_width = cinfo.output_width;
    const JDIMENSION copy_rows =
        cinfo.output_height < static_cast<JDIMENSION>(height) ? cinfo.output_height : height;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    const bool direct = out_width == static_cast<JDIMENSION>(width);
    JSAMPROW scratch = nullptr;
    size_t copy_bytes = row_bytes;
    if (!direct) {
        scratch = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             out_width * 4, 1)[0];
        if (out_width * size_t{4} < copy_bytes) copy_bytes = out_width * size_t{4};
    }
    while (cinfo.output_scanline < copy_rows) {
        JDIMENSION line = cinfo.output_scanline;
        uint8_t* target = pixels + line * row_bytes;
        JSAMPROW row = direct ? target : scratch;
        rows = static_cast<int32_t>(line) + 1;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        if (!direct) std::memcpy(target, scratch, copy_bytes);
    }
    if (cinfo.output_scanline == cinfo.output_height)
        jpeg_finish_decompress(&cinfo);
    else
        jpeg_abort_decompress(&cinfo); // a taller stream: the cel has no room for the rest
    jpeg_destroy_decompress(&cinfo);
    return rows;
}

} // namespace tolven
