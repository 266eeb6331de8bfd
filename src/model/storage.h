// Search locations (folders and LZH archives) and the archive directory records.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolven {

// One member of an archive. Entries are numbered from 1 in archive order.
struct MemberStream;
struct ZipArchive;

struct ArchiveEntry {
    char short_name[14] = {}; // first 13 characters of the name, always terminated
    char method[12] = {};     // the method as the archive names it ("-lh5-", "deflate"), terminated
    int32_t unpacked_size = 0;
    int32_t data_offset = 0; // file offset of the compressed data
    int32_t packed_size = 0;
    uint16_t crc = 0;     // CRC-16 of the decoded bytes, when the header carries one
    bool has_crc = false; // every header level carries one; a cut-short level 0 may not
    // A symbolic link (a ZIP member made on Unix): never looked up by name nor extracted.
    bool link = false;
    ArchiveEntry* prev = nullptr;
    ArchiveEntry* next = nullptr;
    std::optional<std::string> dir; // the member's directory, none for the root
    std::string full_name;          // the member's whole name (raw bytes)
};

// An LZH or ZIP archive file and its directory.
struct Archive {
    Archive() = default;
    // The member stream belongs to one archive: an archive moves, it is not copied.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    Archive(Archive&&) = default;
    Archive& operator=(Archive&&) = default;
    std::string path; // "closed" after archive_close
    int32_t file_size = 0;
    std::vector<std::unique_ptr<ArchiveEntry>> entries; // the directory's records, in order
    ArchiveEntry* first = nullptr;                      // the same, linked
    ArchiveEntry* current = nullptr;
    ArchiveEntry* last = nullptr;
    int32_t entry_count = 0; // 0: directory not read (or closed)
    FILE* file = nullptr;
    // The first entry of each name and of each "dir\name", by their ASCII lower-case form,
    // so that a lookup costs the same in an archive of a hundred thousand members.
    std::unordered_map<std::string, ArchiveEntry*> by_name;
    std::unordered_map<std::string, ArchiveEntry*> by_path;
    // The decompressed stream of the selected member (lzh_stream.cpp); one per archive.
    mutable std::shared_ptr<MemberStream> stream;
    // A ZIP archive's library handle, member table and stream (model/zip); none for LZH.
    std::shared_ptr<ZipArchive> zip;
};

// A folder's names by their lower-case form. Dolls name hundreds of files in one folder,
// often in another letter case than on disk, so the listing is read once and kept while the
// folder is unchanged (same path, same modification time).
struct FolderListing {
    std::string dir;
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
    std::unordered_map<std::string, std::string> by_lower;
};

enum StorageKind : int32_t { kStorageFolder = 0, kStorageArchive = 1 };

// One search location.
struct Storage {
    Storage* prev = nullptr;
    Storage* next = nullptr;
    int32_t kind = kStorageFolder;
    int32_t temp_depth = 0; // the archive is a temporary copy inside extract_dir
    std::string folder;     // folder locations
    Archive archive;        // archive locations
};

} // namespace tolven
