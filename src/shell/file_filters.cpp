#include "shell/file_filters.h"

namespace tolven::shell {

namespace {

const char kPictures[] = " (*.mag *.bmp *.dib *.png *.gif *.psd *.dpx *.MAG *.BMP *.DIB *.PNG "
                         "*.GIF *.PSD *.DPX)";

std::string all_files(bool english) {
    return english ? "All files (*)" : "すべてのﾌｧｲﾙ (*)";
}

} // namespace

std::string open_dialog_filter(bool english) {
    return std::string(english ? "KiSS dolls" : "Kiss File") +
           " (*.cnf *.lzh *.zip *.CNF *.LZH *.ZIP);;" + save_dialog_shown_filter(english) + ";;" +
           (english ? "LZH archives" : "LZH File") + " (*.lzh *.LZH);;" +
           (english ? "ZIP archives" : "ZIP File") + " (*.zip *.ZIP);;" +
           (english ? "Pictures cut into a doll" : "KISS 原画ファイル") + kPictures + ";;" +
           all_files(english);
}

std::string save_dialog_shown_filter(bool english) {
    return std::string(english ? "KiSS configurations" : "Kiss File") + " (*.cnf *.CNF)";
}

std::string save_dialog_filter(bool english) {
    return save_dialog_shown_filter(english) + ";;" + all_files(english);
}

std::string launcher_dialog_filter(bool english) {
    return english ? "Launchers (*.desktop);;All files (*)"
                   : "ランチャー (*.desktop);;すべてのファイル (*)";
}

} // namespace tolven::shell
