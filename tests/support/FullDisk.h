#pragma once
// A small tmpfs in a mount namespace of the calling thread's own, so that a
// test can fill a real file system. Mounting needs the right to do so (root
// here); where it is missing the test skips with the reason.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

class FullDisk {
 public:
  explicit FullDisk(const std::string& size = "256k") {
    char tmpl[] = "/tmp/tarnwick-disk-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      reason_ = std::string("mkdtemp: ") + std::strerror(errno);
      return;
    }
    path_ = tmpl;
    // Private: the mount never reaches the rest of the machine and goes
    // with the namespace.
    if (::unshare(CLONE_NEWNS) != 0) {
      reason_ = std::string("no mount namespace of our own (unshare): ") + std::strerror(errno);
      return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason_ = std::string("mount namespace not private: ") + std::strerror(errno);
      return;
    }
    const std::string options = "size=" + size + ",mode=0777";
    if (::mount("tarnwick-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
      reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

  // Writes a filler file until the file system refuses more; true when it
  // is full.
  bool Fill() {
    std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
    if (!f) return false;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    const bool full = errno == ENOSPC;
    std::fclose(f);
    return full;
  }
  void Free() { ::unlink((path_ + "/filler").c_str()); }

 private:
  std::string path_;
  std::string reason_;
  bool mounted_ = false;
};
