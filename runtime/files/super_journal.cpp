#include "runtime/files/super_journal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
namespace {

namespace fs = std::filesystem;

// A super-journal lists journal names, one per attached file: a few hundred paths at most.
constexpr off_t kMaxSuperJournalBytes = 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// SQLite names a super-journal after the main database: "-mj", six upper-case hex digits,
// "9" and two more.
bool IsSuperJournalOf(std::string_view name, std::string_view anchor) {
  if (name.size() != anchor.size() + 12 || !name.starts_with(anchor)) return false;
  const std::string_view suffix = name.substr(anchor.size());
  if (!suffix.starts_with("-mj") || suffix[9] != '9') return false;
  constexpr std::string_view kHex = "0123456789ABCDEF";
  return std::all_of(suffix.begin() + 3, suffix.end(),
                     [&](char c) { return kHex.find(c) != std::string_view::npos; });
}

std::vector<fs::path> SuperJournalsBeside(const fs::path& anchor) {
  std::vector<fs::path> found;
  std::error_code error;
  const std::string anchorName = anchor.filename().string();
  for (fs::directory_iterator it(anchor.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (IsSuperJournalOf(it->path().filename().string(), anchorName) &&
        fs::is_regular_file(it->symlink_status(ignored))) {
      found.push_back(it->path());
    }
  }
  return found;
}

// A regular file opened for reading: never a FIFO waited on, never a link followed.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)),
        missing_(fd_ < 0 && errno == ENOENT) {
    struct stat info {};
    regular_ = fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    size_ = regular_ ? info.st_size : 0;
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Missing() const { return missing_; }
  bool Regular() const { return regular_; }
  off_t Size() const { return size_; }

  // Appends up to count bytes; false on a read error. Fewer only at the end of the file.
  bool ReadInto(std::string& text, std::size_t count) const {
    const std::size_t start = text.size();
    text.resize(start + count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::read(fd_, text.data() + start + got, count - got);
      if (n == 0) break;
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      got += static_cast<std::size_t>(n);
    }
    text.resize(start + got);
    return true;
  }

 private:
  int fd_;
  bool missing_;
  bool regular_ = false;
  off_t size_ = 0;
};

// Whether a journal may name the super-journal: it holds the super-journal's file name
// anywhere (the pointer SQLite writes at its end is the full path), or cannot be read. A
// journal that is gone names nothing.
bool MayName(const std::string& journal, std::string_view superName) {
  const ReadOnlyFile file(journal);
  if (file.Missing()) return false;
  if (!file.Regular()) return true;
  std::string window;
  for (;;) {
    const std::size_t before = window.size();
    if (!file.ReadInto(window, kChunkBytes)) return true;
    if (window.find(superName) != std::string::npos) return true;
    if (window.size() == before) return false;
    window.erase(0, window.size() - std::min(window.size(), superName.size() - 1));
  }
}

// Whether any journal the super-journal lists may still name it; so when it cannot be read.
bool StillNamed(const fs::path& superJournal) {
  const ReadOnlyFile file(superJournal.string());
  std::string names;
  if (!file.Regular() || file.Size() > kMaxSuperJournalBytes ||
      !file.ReadInto(names, static_cast<std::size_t>(file.Size()))) {
    return true;
  }
  const std::string superName = superJournal.filename().string();
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = std::min(names.find('\0', at), names.size());
    if (end > at && MayName(names.substr(at, end - at), superName)) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

void RemoveStaleSuperJournals(sqlite3* db) {
  const char* anchor = sqlite3_db_filename(db, "main");
  if (anchor == nullptr || *anchor == '\0') return;
  const std::vector<fs::path> found = SuperJournalsBeside(anchor);
  if (found.empty()) return;
  sqlite3_busy_timeout(db, 0);
  if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    for (const fs::path& superJournal : found) {
      if (!StillNamed(superJournal)) ::unlink(superJournal.c_str());
    }
  }
  if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace rt
