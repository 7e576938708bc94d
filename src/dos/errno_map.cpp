/*
 * Sorts an errno into a DOS error number in two steps. Refusals that do not depend on the
 * operation are looked up first; what that lookup leaves open goes to a switch on the operation,
 * where each one has its own answer for an errno it does not single out. So every pair of errno
 * and operation gets a number, and nothing is kept between calls.
 */
#include "dos/errno_map.hpp"

#include <cerrno>
#include <optional>

namespace zormel::dos {
namespace {

// Refusals that mean the same whatever the operation was.
std::optional<ErrorNumber> CommonError(int error, FileOperation operation) {
  switch (error) {
    case EIO:
      return ErrorNumber::kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return ErrorNumber::kDeviceUnavailable;
    case ENOMEDIUM:
      return ErrorNumber::kDiskNotReady;
    case EMEDIUMTYPE:
    case EUCLEAN:
      return ErrorNumber::kDiskMediaError;
    case ENOMEM:
      return ErrorNumber::kOutOfMemory;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return ErrorNumber::kPermissionDenied;
    case ENAMETOOLONG:
      return ErrorNumber::kBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // No room for another directory entry is "Too many files" to a create; everywhere else
      // it is a full disk.
      return operation == FileOperation::kOpenForWriting ? ErrorNumber::kTooManyFiles
                                                         : ErrorNumber::kDiskFull;
    // No answer here leaves the choice to the operation's own branch.
    default:
      return std::nullopt;
  }
}

// EISDIR counts as a denial: a directory stands where a file was wanted.
bool IsAccessDenied(int error) { return error == EACCES || error == EPERM || error == EISDIR; }

}  // namespace

ErrorNumber ErrorForErrno(int error, FileOperation operation) noexcept {
  // This has to come first, because the branches below do not look for these errnos: a write's
  // ENOSPC would end as 75, not as 61, disk full.
  if (const auto common = CommonError(error, operation)) return *common;
  switch (operation) {
    case FileOperation::kOpenForReading:
      if (error == ENOTDIR) return ErrorNumber::kPathNotFound;
      if (IsAccessDenied(error)) return ErrorNumber::kPathFileAccessError;
      return ErrorNumber::kFileNotFound;
    case FileOperation::kOpenForWriting:
      // A create does not need the file to exist, so ENOENT here means that a directory on the way
      // is missing.
      if (error == ENOENT || error == ENOTDIR) return ErrorNumber::kPathNotFound;
      // Something took the name between clearing it and creating the new file there.
      if (IsAccessDenied(error) || error == EEXIST || error == ELOOP) {
        return ErrorNumber::kPathFileAccessError;
      }
      // What is left, such as EMFILE, counts as having no room for another file.
      return ErrorNumber::kTooManyFiles;
    case FileOperation::kRead:
      return IsAccessDenied(error) ? ErrorNumber::kPathFileAccessError
                                   : ErrorNumber::kDeviceIoError;
    case FileOperation::kWrite:
    case FileOperation::kClose:
      return ErrorNumber::kPathFileAccessError;
    case FileOperation::kDelete:
      if (error == ENOTDIR) return ErrorNumber::kPathNotFound;
      if (IsAccessDenied(error)) return ErrorNumber::kPathFileAccessError;
      return ErrorNumber::kFileNotFound;
    case FileOperation::kRename:
      switch (error) {
        case ENOENT:
          return ErrorNumber::kFileNotFound;
        case ENOTDIR:
          return ErrorNumber::kPathNotFound;
        case EXDEV:
          return ErrorNumber::kRenameAcrossDisks;
        case EEXIST:
        case ENOTEMPTY:
        // Denials mean 58 to a rename, not the 75 they mean to the other operations, so
        // IsAccessDenied is not used here.
        case EACCES:
        case EPERM:
        case EISDIR:
          return ErrorNumber::kFileAlreadyExists;
        default:
          return ErrorNumber::kIllegalFunctionCall;
      }
  }
  // Every case above returns, so this is reached just for a value that is none of the enumerators.
  return ErrorNumber::kIllegalFunctionCall;
}

}  // namespace zormel::dos
