#include "runtime/ini/ini_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace rt {
namespace {

std::string Failure(std::string_view what, const std::filesystem::path& path, int error) {
  return std::string(what) + " " + path.string() + ": " + std::generic_category().message(error);
}

// Closes the descriptor when the scope ends.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // close() reports write-back errors some file systems only see at that point.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Reads up to size bytes; a short count means the end of the file.
ssize_t ReadFully(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

IniFileText Unreadable(std::string problem) {
  return {IniFileText::State::Unreadable, {}, std::move(problem)};
}

// The folder's entry for the rename must reach the disk too, or a crash could bring
// back the old file after the new one was reported written.
void SyncFolder(const std::filesystem::path& folder) {
  FileHandle handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Get() >= 0) ::fsync(handle.Get());
}

std::string FillTemporary(FileHandle& handle, const std::filesystem::path& temporary,
                          const std::filesystem::path& path, std::string_view text) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(handle.Get(), old.st_mode & 07777);
  if (!WriteFully(handle.Get(), text)) return Failure("cannot write", temporary, errno);
  if (::fsync(handle.Get()) != 0) return Failure("cannot flush", temporary, errno);
  if (handle.Close() != 0) return Failure("cannot close", temporary, errno);
  return {};
}

}  // namespace

IniFileText ReadIniFile(const std::filesystem::path& path, std::size_t limit) {
  // Non-blocking, so a FIFO or device at the path cannot stop the caller.
  FileHandle handle(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (handle.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return Unreadable(Failure("cannot open", path, errno));
  }
  struct stat info {};
  if (::fstat(handle.Get(), &info) != 0) return Unreadable(Failure("cannot open", path, errno));
  if (!S_ISREG(info.st_mode)) return Unreadable(path.string() + " is not a regular file");
  IniFileText result{IniFileText::State::Read, std::string(limit + 1, '\0'), {}};
  const ssize_t got = ReadFully(handle.Get(), result.text.data(), result.text.size());
  if (got < 0) return Unreadable(Failure("cannot read", path, errno));
  result.text.resize(static_cast<std::size_t>(got));
  if (result.text.size() > limit) {
    // The line cut at the limit is incomplete: reading it would give a wrong value.
    result.text.resize(limit);
    result.text.resize(result.text.rfind('\n') + 1);
  }
  return result;
}

std::string ReplaceIniFile(const std::filesystem::path& path, std::string_view text) {
  // One writer per path per process (the document's lock); the process id keeps
  // two processes on the same file apart.
  std::filesystem::path temporary = path;
  temporary += "." + std::to_string(::getpid()) + ".tmp";
  FileHandle handle(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (handle.Get() < 0) return Failure("cannot create", temporary, errno);
  std::string problem = FillTemporary(handle, temporary, path, text);
  if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = Failure("cannot replace", path, errno);
  }
  if (!problem.empty()) {
    ::unlink(temporary.c_str());
    return problem;
  }
  SyncFolder(path.parent_path());
  return {};
}

}  // namespace rt
