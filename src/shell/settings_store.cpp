#include "shell/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "model/text.h"
#include "shell/answers.h"
#include "shell/recent_line.h"
#include "shell/shell_state.h"

namespace tolven::shell {

using enum Command;

namespace {

constexpr const char* kSettingsGroup = "Settings";
constexpr const char* kRecentGroup = "Recent File List";
constexpr int kTextMax = 255;
constexpr int kLastDirMax = 259;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The bool behind a number row, or none for the document rule ("incexcmode").
bool* flag_of(ShellSettings& s, const char* key) {
    const std::string k = key;
    if (k == "SaveSettings") return &s.save_settings;
    if (k == "SaveDir") return &s.save_dir;
    if (k == "toolbar") return &s.toolbar;
    if (k == "statusbar") return &s.statusbar;
    if (k == "AutoScroll") return &s.auto_scroll;
    if (k == "RawComment") return &s.raw_comment;
    if (k == "UseNotepad") return &s.use_message_window;
    if (k == "MyStretch") return &s.self_stretch;
    if (k == "AutoAdjust") return &s.auto_adjust;
    if (k == "AllowOutOfBorder") return &s.allow_out_of_border;
    if (k == "Sound") return &s.sound;
    return nullptr;
}

bool contains_case_blind(const std::vector<std::string>& list, const std::string& line) {
    for (const std::string& s : list)
        if (s.size() == line.size() && ascii_iequal(s, line)) return true;
    return false;
}

// The recent list stored in `ini`, newest first.
std::vector<std::string> read_recent(QSettings& ini) {
    std::vector<std::string> out;
    ini.beginGroup(kRecentGroup);
    for (int i = 1; i <= int(kRecentMax); ++i) {
        QString v = ini.value(QString("File%1").arg(i)).toString();
        if (v.isEmpty()) continue;
        std::string line = recent_line_normal(v.toStdString());
        if (!contains_case_blind(out, line)) out.push_back(line);
    }
    ini.endGroup();
    return out;
}

// Flushes a file's bytes to the disk; false when that fails.
bool sync_file(const QString& path) {
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

const std::vector<SettingRow>& setting_rows() {
    static const std::vector<SettingRow> rows = {
        {"SaveSettings", false, false, kSaveSettings, 1, nullptr},
        {"SaveDir", false, false, kSaveDir, 0, nullptr},
        {"toolbar", false, false, kToolbar, 1, nullptr},
        {"statusbar", false, false, kStatusbar, 0, nullptr},
        {"AutoScroll", false, false, kAutoScroll, 1, nullptr},
        {"RawComment", false, false, kRawComment, 0, nullptr},
        {"UseNotepad", false, false, kUseMessageWindow, 0, nullptr},
        // The variable says whether FKiSS is off; what is stored is whether it is on.
        {"fkiss", false, true, kFkiss, 1, nullptr},
        {"MyStretch", false, false, kSelfStretch, 0, nullptr},
        {"incexcmode", false, false, kNone, 0, nullptr},
        {"AutoAdjust", false, false, kAutoAdjust, 1, nullptr},
        {"AllowOutOfBorder", false, false, kAllowOut, 0, nullptr},
        {"excl_list", true, false, kNone, 0, ".cel.kcf.wav.lzh"},
        {"incl_list", true, false, kNone, 0, ".txt.doc.hed.kdc.cnf"},
        // Later settings join here, after the fourteen of the old table.
        {"Sound", false, false, kSound, 1, nullptr},
    };
    return rows;
}

int setting_variable(const ShellSettings& s, const SettingRow& row) {
    const std::string k = row.key;
    if (row.text) return 0;
    if (k == "fkiss") return s.fkiss ? 0 : 1; // fkiss_disabled
    if (k == "incexcmode") return s.documents_only_included ? 1 : 0;
    bool* f = flag_of(const_cast<ShellSettings&>(s), row.key);
    return f && *f ? 1 : 0;
}

void set_setting_variable(ShellSettings& s, const SettingRow& row, int value) {
    const std::string k = row.key;
    if (row.text) return;
    if (k == "fkiss") {
        s.fkiss = value == 0;
    } else if (k == "incexcmode") {
        // Only the two modes exist; another number is out of range and ignored.
        if (value == 0 || value == 1) s.documents_only_included = value == 1;
    } else if (bool* f = flag_of(s, row.key)) {
        *f = value != 0;
    }
}

std::string setting_text(const ShellSettings& s, const SettingRow& row) {
    const std::string k = row.key;
    if (k == "excl_list") return s.excluded_extensions;
    if (k == "incl_list") return s.included_extensions;
    return {};
}

void set_setting_text(ShellSettings& s, const SettingRow& row, const std::string& text) {
    const std::string k = row.key;
    std::string t = q(text).left(kTextMax).toStdString();
    if (k == "excl_list") s.excluded_extensions = t;
    if (k == "incl_list") s.included_extensions = t;
}

std::string settings_file_path() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is to be ignored, as the XDG rules say.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.config";
    return (base + "/TOLVEN/TOLVEN.conf").toStdString();
}

bool settings_load(ShellState& s) {
    const QString path = q(settings_file_path());
    if (!QFileInfo::exists(path)) return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kSettingsGroup);
    for (const SettingRow& row : setting_rows()) {
        QVariant v = ini.value(row.key);
        if (!v.isValid()) continue;
        if (row.text) {
            QString t = v.toString();
            if (!t.isEmpty()) set_setting_text(s.settings, row, t.toStdString());
            continue;
        }
        bool ok = false;
        int n = v.toString().trimmed().toInt(&ok);
        if (!ok || n < 0) continue;
        set_setting_variable(s.settings, row, row.inverted ? (n == 0 ? 1 : 0) : n);
    }
    ini.endGroup();
    return true;
}

void recent_load(ShellState& s) {
    s.recent.clear();
    const QString path = q(settings_file_path());
    if (QFileInfo::exists(path)) {
        QSettings ini(path, QSettings::IniFormat);
        s.recent = read_recent(ini);
    }
    s.recent_at_start = s.recent;
}

std::string stored_last_dir() {
    const QString path = q(settings_file_path());
    if (!QFileInfo::exists(path)) return {};
    QSettings ini(path, QSettings::IniFormat);
    QString d = ini.value(QString(kSettingsGroup) + "/LastDir").toString();
    if (d.size() > kLastDirMax) return {};
    return d.toStdString();
}

bool last_dir_restore(const ShellState& s, bool locations_empty) {
    if (!s.settings.save_dir || !locations_empty || !s.cnf_name.empty()) return false;
    std::string dir = stored_last_dir();
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    return !ec;
}

std::vector<std::string> merge_recent(const std::vector<std::string>& mine,
                                      const std::vector<std::string>& at_start,
                                      const std::vector<std::string>& stored_now) {
    std::vector<std::string> out;
    for (const std::string& line : mine)
        if (out.size() < kRecentMax && !contains_case_blind(out, line)) out.push_back(line);
    for (const std::string& line : stored_now) {
        if (out.size() >= kRecentMax) break;
        if (contains_case_blind(at_start, line) || contains_case_blind(out, line)) continue;
        out.push_back(line);
    }
    return out;
}

bool settings_save(const ShellState& s, Answers* answers) {
    const QString path = q(settings_file_path());
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return false;

    // The new file starts as a copy of the old one, so that values this viewer does not write
    // (with saving off, or of a newer version) stay as they were.
    QTemporaryFile tmp(info.absolutePath() + "/TOLVEN.conf.XXXXXX");
    tmp.setAutoRemove(true);
    if (!tmp.open()) return false;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        QByteArray bytes = old.readAll();
        if (tmp.write(bytes) != bytes.size()) return false;
    }
    tmp.close();
    const QString tmp_path = tmp.fileName();

    std::vector<std::string> stored_now;
    if (info.exists()) {
        QSettings cur(path, QSettings::IniFormat);
        stored_now = read_recent(cur);
    }
    const std::vector<std::string> recent = merge_recent(s.recent, s.recent_at_start, stored_now);
    {
        QSettings ini(tmp_path, QSettings::IniFormat);
        ini.setAtomicSyncRequired(false); // the whole file is replaced below
        if (recent.empty()) {
            ini.remove(kRecentGroup);
        } else {
            ini.beginGroup(kRecentGroup);
            for (size_t i = 0; i < kRecentMax; ++i) {
                QString key = QString("File%1").arg(i + 1);
                if (i < recent.size())
                    ini.setValue(key, q(recent[i]));
                else
                    ini.remove(key);
            }
            ini.endGroup();
        }
        ini.beginGroup(kSettingsGroup);
        const auto& rows = setting_rows();
        const size_t n = s.settings.save_settings ? rows.size() : 2;
        for (size_t i = 0; i < n; ++i) {
            const SettingRow& row = rows[i];
            if (row.text) {
                ini.setValue(row.key, q(setting_text(s.settings, row)));
                continue;
            }
            int v = setting_variable(s.settings, row);
            if (row.inverted) v = v == 0 ? 1 : 0;
            ini.setValue(row.key, v != 0 ? 1 : 0);
        }
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        ini.setValue("LastDir", ec ? QString() : q(cwd));
        ini.endGroup();
        ini.sync();
        if (ini.status() != QSettings::NoError) return false;
    }
    if (!sync_file(tmp_path)) return false;
    if (answers && !answers->settings_may_replace()) return false;
    if (std::rename(QFile::encodeName(tmp_path).constData(), QFile::encodeName(path).constData()) !=
        0)
        return false;
    tmp.setAutoRemove(false); // it is the settings file now
    // The rename itself reaches the disk with the folder.
    int dir = ::open(QFile::encodeName(info.absolutePath()).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace tolven::shell
