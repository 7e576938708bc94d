#pragma once

#include <filesystem>
#include <string>

namespace zormel::testing {

// A FAT file system made with mkfs.vfat in an image file and mounted read-write through FUSE
// (fusefat), as DOS menus live on disk images and memory cards. The kernel's own vfat is not
// used: machines without its module still have FUSE. While it is mounted it is the current
// directory, since the program works there; the one before is current again when it is
// unmounted, at the end of its life.
class FatMount {
 public:
  // Why no FAT file system can be mounted on this machine (no /dev/fuse to open, or mkfs.vfat,
  // fusefat or fusermount not installed), or empty.
  static std::string Unavailable();

  // An image of `kib` KiB at `image`, mounted on the new directory `mount_point` with fusefat's
  // options `rw+` and `options` (such as `umask=0222`, which makes every file read-only to DOS).
  // Throws std::runtime_error with the tools' own words when it cannot.
  FatMount(const std::filesystem::path& image, std::filesystem::path mount_point, unsigned kib,
           const std::string& options = {});
  ~FatMount();
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  const std::filesystem::path& path() const { return mount_point_; }

 private:
  std::filesystem::path mount_point_;
  std::filesystem::path log_;
  std::filesystem::path previous_directory_;
};

}  // namespace zormel::testing
