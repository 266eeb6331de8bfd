#include "model/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "model/doll.h"
#include "model/text.h"

namespace tolven {

namespace {

struct MessageEntry {
    int32_t code;
    const char* text;
};

// Every numbered message with its exact text (UTF-8 printf templates).
const MessageEntry kMessages[] = {
    {0x0001, "ファイルが見つかりません。"},
    {0x0002, "ファイル操作に失敗しました。"},
    {0x0003, "コンフィグファイルが大きすぎます。"},
    {0x0004, "メモリが足りません。"},
    {0x0005, "ファイルの読み出しに失敗しました。"},
    {0x0006, "書庫ファイルを開けません。"},
    {0x0008, "着せ替え領域の大きさの指定が不正です。"},
    {0x0009, "パレットファイルのヘッダが不正です。"},
    {0x000A, "パレットの色数が256色を超えました。"},
    {0x000B, "ユーザによって中断されました。"},
    {0x000C, "パレットファイルの大きさが足りません。"},
    {0x1001, "行が長すぎます。"},
    {0x1002, "行に余分な文字があります。"},
    {0x1003, "未定義の機能文字です。"},
    {0x1004, "セルの読み出しでエラーが発生しました。"},
    {0x1005, "セルファイルを開けません。"},
    {0x1006, "セルファイルのヘッダが不正です。"},
    {0x1007, "メモリが足りません。"},
    {0x1008, "セルファイルが不正です。"},
    {0x1009, "セルがマップより大きいのでマップを拡張します。"},
    {0x100A, "拡張イベントを解釈できません。"},
    {0x100B, "拡張イベントコマンドの()が閉じていません。"},
    {0x100C, "アクションに対応するイベントがありません。"},
    {0x100D, "セルの大きさが足りませんが、読み込みます"},
    {0x100E, "オブジェクト番号の指定が不正です。"},
    {0x100F, "オブジェクトのmap/unmap/altmapはできません。"},
    {0x1010, "継続行の前がセット指定ではありません。"},
    {0x1011, "パレットに不完全な組があるので無視します。"},
    {0x1012, "未知のfkiss命令です: %s"},
    {0x1013, "オブジェクト#%dは存在しません。"},
    {0x1014, "サイズ指定が','以外の文字で区切られています: '%c'"},
    {0x1015, "サイズ指定が閉じていません。"},
    {0x1016, "固定値が0～32767の範囲内にありません。"},
    {0x1017, "セル\"%s\"は存在しません。"},
    {0x1018, "ファイル名が長すぎます。"},
    {0x1019, ";@とEventHandlerの間に空白があります。"},
    {0x101A, "最外部色の指定が範囲外です。"},
    {0x101B, "最外部色の指定が不正です。"},
    {0x101C, "パレットファイル%d番は存在しません。0番を代わりに使います。"},
    {0x101D, "セット番号の指定が不正です。"},
    {0x101E, "書庫の終了マークが見つかりません。"},
    {0x101F, "ckissセルのマークは0x21でなくてはなりません。"},
    {0x1020, "*の後ろにパレット番号がありません。0番が指定されたとみなします。"},
    {0x1021, "書庫のヘッダ解析中にエラーを検出しました。"},
    {0x1022, "フルカラーではないckissセルです。"},
    {0x0030, "画像ファイルの形式に対応していません (unsupported picture format): %s"},
    {0x0031, "画像が大きすぎます (picture too large): %s"},
    {0x0032, "画像ファイルが途中で終わっています (picture file ends early)。"},
    {0x0033, "MAG画像の幅が1行の上限を超えています (MAG picture wider than its flag row): %d"},
    {0x0034, "1チャンネル8ビット以外のPhotoshop画像です (Photoshop channels not 8 bits deep): %d"},
    {0x0035, "RGB以外のPhotoshop画像です (Photoshop colour mode other than RGB): %d"},
    {0x0036, "画像を展開できません (picture cannot be decoded): %s"},
    {0x1030, "画像ファイルが途中で終わっています (picture file ends early; the rest is empty)。"},
    {0x1031, "セル名が足りないので切り出しを終えます (no cel names left; cutting stops)。"},
    {0x1032, "キー色が16色を超えています (more than 16 key colours; the rest are ignored)。"},
    {0x1033, "キー色が部品の中にありません (a key colour does not occur in its part)。"},
    {0x1034, "Photoshopのレイヤーを読めません (Photoshop layer skipped): %d"},
    {0x1035, "透明でない画素のないビットマップです (bitmap without a visible pixel): %d"},
    {0x1036, "枠が閉じていないので切り出しを終えます (incomplete frame; cutting stops)。"},
};

constexpr int kReportBuffer = 256;

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
void cut_utf8(std::string& s, size_t limit) {
    if (s.size() <= limit) return;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
}

} // namespace

std::string message_text(int32_t code) {
    if (code >= 0x100 && code <= 0x1FF) {
        // The blank between the apostrophes becomes the line's first character.
        std::string syntax = "' '構文エラーです。";
        syntax[1] = static_cast<char>(code & 0xFF);
        return syntax;
    }
    for (const MessageEntry& m : kMessages)
        if (m.code == code) return m.text;
    return "Unknown error.";
}

std::string format_message(int32_t code, const MessageArg& arg) {
    std::string t = message_text(code);
    // Syntax errors carry their character in the text itself: no placeholder to fill.
    if (code >= 0x100 && code <= 0x1FF) return t;
    size_t at = t.find('%');
    if (at == std::string::npos || at + 1 >= t.size()) return t;
    // The placeholder decides how the argument is written.
    std::string value;
    char conversion = t[at + 1];
    if (arg.kind == MessageArg::Kind::kText)
        value = arg.text;
    else if (arg.kind != MessageArg::Kind::kNone && conversion == 'c')
        value = std::string(1, static_cast<char>(arg.number));
    else if (arg.kind != MessageArg::Kind::kNone)
        value = std::to_string(arg.number);
    t.replace(at, 2, value);
    return t;
}

void set_pending(Doll& d, int32_t code) {
    d.pending_code = code;
}

void sink_printf(const Sink& sink, const char* fmt, ...) {
    if (!sink.fn) return;
    va_list ap;
    va_start(ap, fmt);
    char small[512];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) {
        va_end(ap);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        sink.fn(sink.user, small);
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, ap);
        big.resize(static_cast<size_t>(n));
        sink.fn(sink.user, big.c_str());
    }
    va_end(ap);
}

int report(Doll& d, int32_t code, const MessageArg& arg) {
    if (d.pending_code == 0) d.pending_code = code;
    int32_t c = d.pending_code;

    std::string text = format_message(c, arg);
    cut_utf8(text, kReportBuffer - 1);

    bool warning = is_warning(c);
    sink_printf(d.warning_sink, "%s", warning ? "警告" : "エラー");
    std::string file;
    if (d.line_no > 0) {
        file = cp932_to_utf8(d.cnf_path);
        sink_printf(d.warning_sink, " %s(%d)", file.c_str(), d.line_no);
    }
    sink_printf(warning ? d.warning_sink : d.error_sink, ": %s\n", text.c_str());
    // A doll of millions of bad lines must not keep millions of messages.
    if (d.messages.size() < kMaxKeptMessages)
        d.messages.push_back(LoadMessage{c, !warning, d.line_no > 0 ? file : std::string(),
                                         d.line_no > 0 ? d.line_no : 0, text});
    else
        ++d.messages_dropped;
    d.pending_code = 0;
    return 0;
}

} // namespace tolven
