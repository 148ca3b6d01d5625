/*
 * Wraps a POSIX file descriptor as a TStream. The constructor opens or creates the file and raises
 * with the system's reason. Read and Write loop until the whole count has moved. Seek, Size and
 * SetSize map onto lseek, fstat and ftruncate. The destructor closes the descriptor.
 */
#include "base/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Exception.h"
#include "base/FileAccess.h"
#include "base/Resources.h"

namespace {
// Moves bytes through op (read or write) until all are done, the file ends
// or the system refuses.
template <class Op, class Byte>
int64_t TransferAll(Op op, int fd, Byte* p, int64_t count) {
  // A short transfer continues from where it stopped, and EINTR retries. Zero or an error ends the
  // loop, so a result below count means end of file or a failure, and errno is not reported.
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = op(fd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}
}  // namespace

TFileStream::TFileStream(const String& fileName, unsigned mode) : fileName_(fileName) {
  const bool create = mode == fmCreate;
  // Only a mode equal to fmCreate creates. Otherwise the low two bits choose the access, so both 0
  // and 3 open read-only.
  const int access = create                          ? O_RDWR | O_CREAT | O_TRUNC
                     : (mode & 3) == fmOpenWrite     ? O_WRONLY
                     : (mode & 3) == fmOpenReadWrite ? O_RDWR
                                                     : O_RDONLY;
  // An empty name is never passed to open and is reported as ENOENT.
  fd_ = fileName.empty() ? -1 : ::open(ToFileName(fileName).c_str(), access | O_CLOEXEC, 0666);
  if (fd_ >= 0) return;
  const String reason = FromUtf8(std::strerror(fileName.empty() ? ENOENT : errno));
  if (create) throw EFCreateError(Format(SFCreateErrorEx, {fileName, reason}));
  throw EFOpenError(Format(SFOpenErrorEx, {fileName, reason}));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  return TransferAll(::read, fd_, static_cast<uint8_t*>(buffer), count);
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  return TransferAll(::write, fd_, static_cast<const uint8_t*>(buffer), count);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soCurrent ? SEEK_CUR : origin == soEnd ? SEEK_END : SEEK_SET;
  // Returns the new position, or -1 when lseek fails.
  return static_cast<int64_t>(::lseek(fd_, static_cast<off_t>(offset), whence));
}

int64_t TFileStream::Size() const {
  struct stat st {};
  // Gives -1 when fstat fails rather than raising.
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

void TFileStream::SetSize(int64_t size) {
  // Raises EStreamError with the system's reason. ftruncate leaves the file position where it was.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EStreamError(FromUtf8(std::strerror(errno)));
}
