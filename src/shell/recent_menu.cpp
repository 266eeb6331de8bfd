#include "shell/recent_menu.h"

#include <QStringDecoder>
#include <filesystem>

#include "model/text.h"
#include "shell/recent_line.h"

namespace tolven::shell {

namespace {

constexpr qsizetype kShortEntry = 30;

bool has_wildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

} // namespace

QString compact_entry(const QString& s) {
    const qsizetype len = s.size();
    if (len <= kShortEntry) return s;
    qsizetype head = 0;   // the head is s[0, head)
    qsizetype tail = len; // the tail is s[tail, len)
    qsizetype limit = 256;
    for (;;) {
        // The root's "/" belongs to the first folder, which the head always keeps.
        qsizetype slash = s.indexOf('/', head == 0 && s.startsWith('/') ? 1 : head);
        if (slash < 0) return s;
        if (slash + 1 + (len - tail) + 4 >= limit) break;
        head = slash + 1;
        if (tail - head < 3) return s;
        // The tail grows back to the last "/" before its start.
        qsizetype back = tail >= 1 ? s.lastIndexOf('/', tail - 1) : -1;
        if (back < 0) return s;
        if (head + (len - back) + 4 >= limit) break;
        tail = back;
        if (tail - head < 3) return s;
        limit = kShortEntry;
    }
    return s.left(head) + "..." + s.mid(tail);
}

QString line_text(const std::string& line) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString t = utf8(QByteArrayView(line.data(), qsizetype(line.size())));
    if (!utf8.hasError()) return t;
    return QString::fromStdString(cp932_to_utf8(line));
}

QString recent_item_text(int index, const std::string& line) {
    static const char kDigits[] = "1234567890";
    QString entry = compact_entry(line_text(line));
    entry.replace("&", "&&");
    return QString("&") + kDigits[index % 10] + " " + entry;
}

std::string recent_entry_missing(const std::string& line) {
    namespace fs = std::filesystem;
    std::vector<std::string> args = split_cmdline(line);
    std::error_code ec;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty() || a[0] == '-') continue;
        const bool last = i + 1 == args.size();
        // The configuration (or pattern) is the last argument: only a name with a folder of
        // its own names a file to look for; a bare name is found through the locations.
        if (last && (has_wildcard(a) || a.find('/') == std::string::npos)) continue;
        if (!fs::exists(a, ec)) return a;
    }
    return {};
}

} // namespace tolven::shell
