#include "engine/core/prefs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace engine {
namespace {

// Far beyond any real prefs file; keeps a runaway file from eating memory.
constexpr std::int64_t kMaxFileBytes = 16 * 1024 * 1024;
// Keys and values quoted in error lines are cut to this many bytes.
constexpr std::size_t kQuoteBytes = 40;

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

std::filesystem::path directoryOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

std::string quote(std::string_view text) {
    if (text.size() <= kQuoteBytes) return std::string(text);
    return std::string(text.substr(0, kQuoteBytes)) + "...";
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
// The JSON writer applies the same rules, so every key accepted here saves.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        std::uint32_t code = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

enum class ReadResult { Missing, Ok, Failed };

ReadResult readWholeFile(const std::filesystem::path& file, std::string& bytes,
                         std::string& failure) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: part of the path is a file, so no prefs file can be there.
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
        failure = "cannot open it: " + errnoText(errno);
        return ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = "it is not a regular file";
        ::close(fd);
        return ReadResult::Failed;
    }
    if (st.st_size > kMaxFileBytes) {
        failure = "it is too large (" + std::to_string(st.st_size) + " bytes)";
        ::close(fd);
        return ReadResult::Failed;
    }
    bytes.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = "cannot read it: " + errnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::int64_t>(bytes.size()) > kMaxFileBytes) {
            failure = "it is too large";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

// The value as a 32-bit int, or false for anything else (floats, text,
// bools, null, containers, integers out of range).
bool toInt32(const nlohmann::json& value, int& out) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Best effort: a copy of a damaged file, so what it held is not lost when the
// store next saves. Returns false when no copy could be made.
bool keepCopy(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path copy = withSuffix(file, ".corrupt");
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

PrefsStore::~PrefsStore() {
    Prefs::forget(this);
    try {
        flushIfDirty();
    } catch (...) {
        // Nothing may escape a destructor; the failure is already logged.
    }
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? defaultValue : it->second;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Unchanged values do not make the store dirty: no needless disk writes.
        if (it->second != value) {
            it->second = value;
            dirty_ = true;
        }
        return;
    }
    if (!isValidUtf8(key)) {
        Log::error("Prefs: refused key \"{0}\": it is not valid UTF-8", quote(key));
        return;
    }
    entries_.emplace(std::string(key), value);
    dirty_ = true;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

bool PrefsStore::flush() {
    if (!isFileBacked()) {
        dirty_ = false;
        return true;
    }
    std::string failure;
    bool ok = false;
    try {
        ok = writeFile(failure);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (ok) {
        dirty_ = false;
        failing_ = false;
        return true;
    }
    // Reported once per run of failures, not once per frame.
    if (!failing_) {
        Log::error("Prefs: cannot save {0}: {1}; values are kept in memory", file_.string(),
                   failure);
        failing_ = true;
    }
    return false;
}

bool PrefsStore::flushIfDirty() {
    return !dirty_ || flush();
}

void PrefsStore::load() {
    // A temporary left by a crash mid-save never became the file; drop it.
    std::error_code ignored;
    std::filesystem::remove(withSuffix(file_, ".tmp"), ignored);

    std::string bytes;
    std::string failure;
    const ReadResult read = readWholeFile(file_, bytes, failure);
    if (read == ReadResult::Missing) return;
    if (read == ReadResult::Failed) {
        // A file we cannot read would be lost at the next save; move it aside.
        const std::filesystem::path aside = withSuffix(file_, ".corrupt");
        std::string moveNote;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file_, ec) &&
            ::rename(file_.c_str(), aside.c_str()) == 0) {
            moveNote = "; it is moved to " + aside.string();
        }
        Log::error("Prefs: cannot load {0}: {1}; starting from defaults{2}", file_.string(),
                   failure, moveNote);
        return;
    }

    nlohmann::json root;
    try {
        root = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& e) {
        failure = e.what();
    }
    if (failure.empty() && !root.is_object()) {
        failure = std::string("the top level is ") + root.type_name() + ", not an object";
    }

    int dropped = 0;
    std::string firstDropped;
    if (failure.empty()) {
        for (const auto& [key, value] : root.items()) {
            int v = 0;
            if (toInt32(value, v)) {
                entries_.emplace(key, v);
            } else if (dropped++ == 0) {
                // Containers are named, not printed: printing recurses.
                const std::string shown = value.is_primitive() ? value.dump() : value.type_name();
                firstDropped = "\"" + quote(key) + "\" = " + quote(shown);
            }
        }
    }
    if (failure.empty() && dropped == 0) return;

    // Save a copy before the next flush replaces the damaged file, and make
    // that flush happen so the file on disk is sound again.
    const bool copied = keepCopy(file_, bytes);
    dirty_ = true;
    const std::string copyNote =
        copied ? "; the old file is kept as " + withSuffix(file_, ".corrupt").string() : "";
    if (!failure.empty()) {
        Log::error("Prefs: cannot load {0}: {1}; starting from defaults{2}", file_.string(),
                   failure, copyNote);
    } else {
        Log::error(
            "Prefs: {0} has {1} value(s) that are not 32-bit integers, first {2}; "
            "those keys are dropped, {3} kept{4}",
            file_.string(), dropped, firstDropped, entries_.size(), copyNote);
    }
}

bool PrefsStore::writeFile(std::string& failure) const {
    const std::filesystem::path dir = directoryOf(file_);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        failure = "cannot create directory " + dir.string() + ": " + ec.message();
        return false;
    }

    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : entries_) root[key] = value;
    const std::string text = root.dump(2) + "\n";

    const std::filesystem::path tmp = withSuffix(file_, ".tmp");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = "cannot create " + tmp.string() + ": " + errnoText(errno);
        return false;
    }
    int err = 0;
    const char* step = nullptr;
    if (!writeAll(fd, text)) {
        step = "write", err = errno;
    } else if (::fsync(fd) != 0) {
        step = "fsync", err = errno;
    }
    if (::close(fd) != 0 && step == nullptr) step = "close", err = errno;
    if (step != nullptr) {
        failure = std::string("cannot ") + step + " " + tmp.string() + ": " + errnoText(err);
        ::unlink(tmp.c_str());
        return false;
    }

    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        failure = "cannot rename " + tmp.string() + " over it: " + errnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }

    // Without this the rename may not survive a power cut.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        failure = "cannot open directory " + dir.string() + ": " + errnoText(errno);
        return false;
    }
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;  // EINVAL: cannot be synced
    const int syncErr = errno;
    ::close(dirFd);
    if (!synced) {
        failure = "cannot fsync directory " + dir.string() + ": " + errnoText(syncErr);
        return false;
    }
    return true;
}

}  // namespace engine
