#include "base/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

void WriteWholeFile(const String& name, const void* data, size_t size) {
  auto fail = [&](int err) { return EFCreateError(Format(SFCreateErrorEx, {name, Reason(err)})); };
  if (name.empty()) throw fail(ENOENT);
  Fd fd(::open(ToFileName(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw fail(errno);
  auto p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd.get(), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(errno);
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  if (fd.Close() != 0) throw fail(errno);
}
