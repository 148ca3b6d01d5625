#include "base/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What a link names is replaced, not the link itself. One lstat tells
// whether the name is a link and, when it is none, what stands there.
std::string ResolvedTarget(const std::string& name, struct stat& st, bool& exists) {
  exists = ::lstat(name.c_str(), &st) == 0;
  if (!exists || !S_ISLNK(st.st_mode)) return name;
  std::string resolved = name;
  if (char* real = ::realpath(name.c_str(), nullptr)) {
    resolved = real;
    std::free(real);
  }
  exists = ::stat(resolved.c_str(), &st) == 0;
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
  // Seeded once: on a virtual machine the random device costs more than the
  // rest of a small save.
  thread_local std::mt19937_64 names(std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32));
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "/.~save-%016llx", static_cast<unsigned long long>(names()));
    temp = folder + suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

enum class Unnamed { kSaved, kFailed, kNotHere };

// A new file is written without a name (O_TMPFILE) and linked in once whole,
// so nothing half-written ever stands under the name and no temporary name
// is made and renamed. kNotHere when the file system has no unnamed files or
// the name was taken meanwhile: the named way then does the work.
Unnamed SaveUnnamed(const std::string& target, const uint8_t* bytes, size_t size, int& err) {
  Fd fd(::open(FolderOf(target).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
  if (fd.get() < 0) return Unnamed::kNotHere;
  if (!WriteAll(fd.get(), bytes, size, err)) return Unnamed::kFailed;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd.get());
  if (::linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) return Unnamed::kNotHere;
  if (fd.Close() == 0) return Unnamed::kSaved;
  err = errno;
  ::unlink(target.c_str());
  return Unnamed::kFailed;
}

}  // namespace

void WriteWholeFile(const String& name, const void* data, size_t size) {
  auto fail = [&](int err) { return EFCreateError(Format(SFCreateErrorEx, {name, Reason(err)})); };
  if (name.empty()) throw fail(ENOENT);
  struct stat st {};
  bool exists = false;
  const std::string target = ResolvedTarget(ToFileName(name), st, exists);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (exists && S_ISDIR(st.st_mode)) throw fail(EISDIR);
  // A file we may not write stays as it is, though its folder would let
  // us replace it.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw fail(errno);

  int err = 0;
  if (!exists) {
    const Unnamed saved = SaveUnnamed(target, bytes, size, err);
    if (saved == Unnamed::kSaved) return;
    if (saved == Unnamed::kFailed) throw fail(err);
  }

  // The new content goes to a file of its own in the same folder and is
  // renamed over the old one only once it is whole, so a full disk or a
  // refusal part-way leaves the old file as it was.
  std::string temp;
  Fd fd(CreateTemporary(FolderOf(target), temp));
  if (fd.get() < 0) {
    err = errno;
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
  auto discard = [&](int code) {
    ::unlink(temp.c_str());
    return fail(code);
  };
  if (exists) ::fchmod(fd.get(), st.st_mode & 07777);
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
