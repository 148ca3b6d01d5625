#include "base/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/Exception.h"
#include "base/Resources.h"

namespace {

String Reason(int err) { return FromUtf8(std::strerror(err)); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // close() reports late write errors (NFS, quotas); the caller wants them.
  int Close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

}  // namespace

std::string ToFileName(StringView name) { return ToUtf8(name); }

bool PathEntryExists(const String& name) {
  struct stat st {};
  return !name.empty() && ::stat(ToFileName(name).c_str(), &st) == 0;
}

std::vector<uint8_t> ReadWholeFile(const String& name) {
  auto fail = [&](int err) { return EFOpenError(Format(SFOpenErrorEx, {name, Reason(err)})); };
  Fd fd(::open(ToFileName(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw fail(errno);
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

bool ReadFileIfExists(const String& name, std::vector<uint8_t>& bytes) {
  struct stat st {};
  if (name.empty()) return false;
  if (::stat(ToFileName(name).c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EFOpenError(Format(SFOpenErrorEx, {name, Reason(errno)}));
  }
  bytes = ReadWholeFile(name);
  return true;
}

namespace {

bool WriteAll(int fd, const uint8_t* p, size_t size, int& err) {
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What a link names is replaced, not the link itself.
std::string ResolvedTarget(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char* real = ::realpath(name.c_str(), nullptr);
  if (!real) return name;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of our own in the folder, made with O_EXCL so that nothing that
// stands there is touched; -1 with errno when none can be made.
int CreateTemporary(const std::string& folder, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "/.~save-%d-%x-%x", static_cast<int>(::getpid()), counter++, random());
    temp = folder + suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void WriteWholeFile(const String& name, const void* data, size_t size) {
  auto fail = [&](int err) { return EFCreateError(Format(SFCreateErrorEx, {name, Reason(err)})); };
  if (name.empty()) throw fail(ENOENT);
  const std::string target = ResolvedTarget(ToFileName(name));
  const auto* bytes = static_cast<const uint8_t*>(data);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw fail(EISDIR);
  // A file we may not write stays as it is, though its folder would let
  // us replace it.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw fail(errno);

  // The new content goes to a file of its own in the same folder and is
  // renamed over the old one only once it is whole, so a full disk or a
  // refusal part-way leaves the old file as it was.
  std::string temp;
  Fd fd(CreateTemporary(FolderOf(target), temp));
  if (fd.get() < 0) {
    const int err = errno;
    // A folder that takes no new names but holds a writable file: the
    // file can only be rewritten where it stands.
    if (!exists || (err != EACCES && err != EPERM && err != EROFS)) throw fail(err);
    Fd inPlace(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    int writeErr = 0;
    if (inPlace.get() < 0) throw fail(errno);
    if (!WriteAll(inPlace.get(), bytes, size, writeErr)) throw fail(writeErr);
    if (inPlace.Close() != 0) throw fail(errno);
    return;
  }
  auto discard = [&](int err) {
    ::unlink(temp.c_str());
    return fail(err);
  };
  if (exists) ::fchmod(fd.get(), st.st_mode & 07777);
  int err = 0;
  if (!WriteAll(fd.get(), bytes, size, err)) throw discard(err);
  if (fd.Close() != 0) throw discard(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) throw discard(errno);
}

void MoveWholeFile(const String& from, const String& to) {
  auto fail = [&](int err) { return EFCreateError(Format(SFCreateErrorEx, {to, Reason(err)})); };
  if (from.empty() || to.empty()) throw fail(ENOENT);
  const std::string source = ToFileName(from);
  const std::string target = ToFileName(to);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw fail(EISDIR);
  if (::rename(source.c_str(), target.c_str()) == 0) return;
  if (errno != EXDEV) throw fail(errno);

  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw EFOpenError(Format(SFOpenErrorEx, {from, Reason(errno)}));
  std::string temp;
  Fd out(CreateTemporary(FolderOf(target), temp));
  if (out.get() < 0) throw fail(errno);
  auto discard = [&](int err) {
    ::unlink(temp.c_str());
    return fail(err);
  };
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw discard(errno);
    if (n == 0) break;
    int err = 0;
    if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(n), err)) throw discard(err);
  }
  if (out.Close() != 0) throw discard(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) throw discard(errno);
  ::unlink(source.c_str());
}
