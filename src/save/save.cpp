// Saving the doll: choosing where, building the configuration text and the other files,
// staging every file beside its final name, then renaming them into place (the configuration
// last) and reading the configuration back.
#include "save/save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/doll.h"
#include "model/dollfile.h"
#include "model/text.h"
#include "save/atomic_file.h"
#include "save/cel_write.h"
#include "save/cnf_write.h"
#include "save/doll_sources.h"
#include "save/safe_name.h"

namespace tolven {

namespace {

// The configuration read back at most (the reader takes no larger one either).
constexpr size_t kMaxReadBack = size_t{64} << 20;

std::string parent_of(const std::string& path) {
    size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return path.substr(0, cut);
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string last_of(const std::string& path) {
    size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool same_folder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.empty() ? "." : a.c_str(), &sa) != 0 || stat(b.empty() ? "." : b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the folder holds anything (a missing folder holds nothing).
bool folder_has_files(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return true;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    DIR* dp = fdopendir(fd);
    if (!dp) {
        close(fd);
        return true;
    }
    bool any = false;
    while (dirent* e = readdir(dp)) {
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) {
            any = true;
            break;
        }
    }
    closedir(dp);
    return any;
}

// The configuration's name for a doll saved into a folder: its own last component, or for a
// doll built from a picture the picture's name with ".cnf".
std::string cnf_file_name(const Doll& d) {
    std::string name = d.cnf_path;
    size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    if (name.empty()) name = "doll.cnf";
    if (d.base_load_mode != 0 ||
        !(name.size() > 4 && ascii_iequal(name.substr(name.size() - 4), ".cnf"))) {
        size_t dot = name.find_last_of('.');
        name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".cnf";
    }
    return name;
}

// Reads the file `parts` inside the folder back, without following links.
bool read_back(const WriteFolder& folder, const std::vector<std::string>& parts, std::string& out,
               std::string& error) {
    int dir = dup(folder.fd());
    for (size_t i = 0; dir >= 0 && i + 1 < parts.size(); ++i) {
        int next = openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(dir);
        dir = next;
    }
    if (dir < 0) {
        error = std::strerror(errno);
        return false;
    }
    int fd = openat(dir, parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int err = errno;
    close(dir);
    if (fd < 0) {
        error = std::strerror(err);
        return false;
    }
    out.clear();
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > kMaxReadBack) {
            error = "too large";
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

// One file of the save, waiting to be staged.
struct Planned {
    std::string name; // as the doll names it (raw bytes), for messages
    std::vector<std::string> parts;
    std::vector<uint8_t> bytes;
    Cel* new_file = nullptr; // a cel whose file this is
    Cel* header = nullptr;   // a cel whose new offset this carries
    StagedFile staged;
    bool ready = false;
};

// The file a cel name leads to, as the folder sees it (case folded); empty when refused.
std::string file_key(const std::string& name) {
    std::vector<std::string> parts = safe_relative_path(name);
    return parts.empty() ? std::string() : ascii_lower(join_components(parts));
}

// True when another cel read from the same file as `c` wants a different header in it: one
// header cannot carry both offsets, and rewriting it would move the other cel on the next
// read.
bool shared_header_disagrees(const Doll& d, const Cel& c, const std::string& key) {
    for (const Cel* o : d.cels) {
        if (o == &c || !(o->flags & kCelHasFile) || file_key(o->name) != key) continue;
        if (o->x0 != c.x0 || o->y0 != c.y0 || o->w0 != c.w0 || o->h0 != c.h0 || o->bpp != c.bpp)
            return true;
    }
    return false;
}

struct Saver {
    Doll& d;
    SaveOutcome& out;
    FaultPlan faults;

    void fail(int32_t code, const std::string& file, const std::string& detail = {}) {
        out.failures.push_back({code, cp932_to_utf8(file), detail});
    }
    void note(int32_t code, const std::string& file) {
        out.notes.push_back({code, cp932_to_utf8(file), {}});
    }
};

} // namespace

bool save_in_place_possible(const Doll& d) {
    return d.base_load_mode == 0 && d.cnf_saveable && d.cnf_location &&
           d.cnf_location->kind == kStorageFolder && !d.cnf_text.empty();
}

namespace {

SaveOutcome save_doll_unguarded(Doll& d, const SaveRequest& req) {
    SaveOutcome out;
    Saver s{d, out, FaultPlan{req.fail_step}};

    // Where: the folder, the configuration's path inside it, whether the doll's files are
    // copied along.
    std::string folder_path;
    std::vector<std::string> cnf_parts;
    bool copy_all = false;
    bool make_folder = false;
    switch (req.mode) {
    case SaveMode::kInPlace:
        if (!save_in_place_possible(d)) {
            s.fail(kSaveNotInPlace, d.cnf_path);
            return out;
        }
        folder_path = d.cnf_location->folder.empty() ? "." : d.cnf_location->folder;
        cnf_parts = safe_relative_path(d.cnf_path);
        break;
    case SaveMode::kSaveAs: {
        std::string name = last_of(req.target);
        if (req.target.empty() || name.empty() || name == "." || name == "..") {
            s.fail(kSaveNoTarget, req.target);
            return out;
        }
        folder_path = parent_of(req.target);
        cnf_parts = {name};
        const Storage* loc = d.cnf_location;
        copy_all = !(loc && loc->kind == kStorageFolder && d.base_load_mode == 0 &&
                     same_folder(loc->folder, folder_path));
        break;
    }
    case SaveMode::kSaveAsFolder:
        if (req.target.empty()) {
            s.fail(kSaveNoTarget, req.target);
            return out;
        }
        if (folder_has_files(req.target)) {
            s.fail(kSaveFolderNotEmpty, req.target);
            return out;
        }
        folder_path = req.target;
        cnf_parts = {cnf_file_name(d)};
        copy_all = true;
        make_folder = true;
        break;
    }
    out.cnf_path = folder_path + "/" + join_components(cnf_parts);
    if (cnf_parts.empty()) {
        s.fail(kSaveNameRefused, d.cnf_path);
        return out;
    }
    WriteFolder folder;
    std::string error;
    if (!folder.open(folder_path, make_folder, error)) {
        s.fail(kSaveWriteFailed, folder_path, error);
        return out;
    }
    remove_stale_temporaries(folder);
    cnf_parts = resolve_existing(folder, cnf_parts);
    out.cnf_path = folder_path + "/" + join_components(cnf_parts);

    // What: the configuration text and every other file.
    const bool generate = d.base_load_mode != 0 || d.cnf_text.empty();
    CnfText text = generate ? cnf_generate(d) : cnf_rewrite(d);
    std::vector<Planned> plan;
    auto refused = [&](const std::string& name) {
        std::vector<std::string> parts = safe_relative_path(name);
        if (parts.empty()) s.fail(kSaveNameRefused, name);
        return parts;
    };
    for (Cel* c : text.cel_files) {
        Planned p;
        p.name = c->name;
        p.parts = refused(c->name);
        if (p.parts.empty()) continue;
        if (!cel_file_write(*c, p.bytes)) {
            s.fail(kSaveWriteFailed, c->name, "no picture to write");
            continue;
        }
        p.new_file = c;
        plan.push_back(std::move(p));
    }
    std::vector<std::string> header_files; // each shared file is rewritten or noted once
    for (Cel* c : text.cel_headers) {
        Planned p;
        p.name = c->name;
        p.parts = refused(c->name);
        if (p.parts.empty()) continue;
        const std::string key = ascii_lower(join_components(p.parts));
        if (std::find(header_files.begin(), header_files.end(), key) != header_files.end())
            continue; // the cels sharing it agree (else the first one noted it)
        header_files.push_back(key);
        if (shared_header_disagrees(d, *c, key)) {
            s.note(kSaveSharedOffset, c->name);
            continue; // the file stays as it is (copied unchanged by a save elsewhere)
        }
        if (!read_doll_file(d, c->name, p.bytes)) {
            s.fail(kSaveSourceMissing, c->name);
            continue;
        }
        p.header = c;
        if (!cel_write_header(*c, p.bytes)) {
            s.note(kSaveHeaderless, c->name);
            if (!copy_all) continue; // the file stays as it is
            p.header = nullptr;
        }
        plan.push_back(std::move(p));
    }
    for (int32_t k : text.palettes) {
        Planned p;
        p.name = d.palette_files[k].name;
        p.parts = refused(p.name);
        if (p.parts.empty()) continue;
        if (!palette_file_write(d, k, p.bytes)) {
            s.fail(kSaveWriteFailed, p.name, "no colours to write");
            continue;
        }
        plan.push_back(std::move(p));
    }
    if (copy_all) {
        std::vector<std::string> written;
        for (const Planned& p : plan) written.push_back(ascii_lower(join_components(p.parts)));
        written.push_back(ascii_lower(join_components(cnf_parts)));
        for (const SourceFile& f : doll_source_files(d)) {
            Planned p;
            p.name = f.name;
            p.parts = refused(f.name);
            if (p.parts.empty()) continue;
            std::string key = ascii_lower(join_components(p.parts));
            bool dup = false;
            for (const std::string& w : written) dup = dup || w == key;
            if (dup) continue;
            SourceRead got = read_source_file(d, f, p.bytes);
            if (got == SourceRead::kAbsent) continue; // the doll lacks it already
            if (got == SourceRead::kFailed) {
                s.fail(kSaveSourceMissing, f.name);
                continue;
            }
            written.push_back(key);
            plan.push_back(std::move(p));
        }
    }

    // Stage everything; a configuration that cannot be staged ends the save with nothing
    // changed.
    for (Planned& p : plan) {
        StageResult r = stage_file(folder, p.parts,
                                   {reinterpret_cast<const char*>(p.bytes.data()), p.bytes.size()},
                                   true, &s.faults, p.staged, error);
        if (r == StageResult::kOk)
            p.ready = true;
        else
            s.fail(r == StageResult::kRefused ? kSaveNameRefused : kSaveWriteFailed, p.name, error);
    }
    StagedFile cnf;
    StageResult r = stage_file(folder, cnf_parts, text.text, make_folder, &s.faults, cnf, error);
    if (r != StageResult::kOk) {
        s.fail(r == StageResult::kRefused ? kSaveNameRefused : kSaveWriteFailed,
               join_components(cnf_parts), error);
        return out; // the staged files are removed with `plan`
    }

    // Into place: the other files first, so that the configuration never names a file that is
    // not there yet.
    for (Planned& p : plan) {
        if (!p.ready) continue;
        if (!commit_file(p.staged, &s.faults, error)) {
            s.fail(kSaveWriteFailed, p.name, error);
            continue;
        }
        if (Cel* c = p.new_file) {
            // The file holds the trimmed image: a later header rewrite must describe that.
            c->flags |= kCelHasFile;
            c->x0 = c->x;
            c->y0 = c->y;
            c->w0 = c->w;
            c->h0 = c->h;
        }
        if (p.header) {
            // Every cel read from this file agreed on its header: it is written for all.
            const std::string key = ascii_lower(join_components(p.parts));
            for (Cel* o : d.cels)
                if ((o->flags & kCelRewriteHead) && file_key(o->name) == key)
                    o->flags &= static_cast<uint8_t>(~kCelRewriteHead);
        }
    }
    if (!commit_file(cnf, &s.faults, error)) {
        s.fail(kSaveWriteFailed, join_components(cnf_parts), error);
        return out;
    }
    std::string back;
    if (!read_back(folder, cnf_parts, back, error) || back != text.text) {
        s.fail(kSaveReadBack, join_components(cnf_parts), error);
        return out;
    }
    out.cnf_written = true;
    cnf_write_commit(d, text, back);

    // The doll now lives where it was saved.
    if (req.mode != SaveMode::kInPlace) {
        std::string absolute = folder_path;
        if (absolute[0] != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + folder_path;
        }
        storage_clear(d);
        storage_push_front(d, absolute.c_str(), kStorageFolder, 0);
        d.cnf_location = first_location(d);
        d.cnf_path = join_components(cnf_parts);
        d.archive_dir.reset();
        d.from_archive = false;
        d.cnf_saveable = true;
        d.folder_listing = FolderListing{};
    }
    out.ok = out.failures.empty();
    if (out.ok) d.modified = false;
    return out;
}

} // namespace

SaveOutcome save_doll(Doll& d, const SaveRequest& req) {
    try {
        return save_doll_unguarded(d, req);
    } catch (const std::exception&) {
        // Out of memory while building the files: nothing was renamed into place, or the doll's
        // records were not yet told of it.
        SaveOutcome out;
        out.failures.push_back({kSaveWriteFailed, {}, "out of memory"});
        return out;
    }
}

} // namespace tolven
