/*
 * Gives the text for an error number through one switch. Failure::what() returns the same pointer,
 * which works because the texts are string literals: they last as long as the program, need no
 * memory and cannot fail, as noexcept demands.
 */
#include "dos/error_number.hpp"

namespace zormel::dos {

const char* ErrorText(ErrorNumber error_number) noexcept {
  // There is no default, so a compiler that checks switches over enums can point out a new error
  // number without its text.
  switch (error_number) {
    case ErrorNumber::kIllegalFunctionCall:
      return "Illegal function call";
    case ErrorNumber::kOutOfMemory:
      return "Out of memory";
    case ErrorNumber::kOutOfStringSpace:
      return "Out of string space";
    case ErrorNumber::kDeviceTimeout:
      return "Device timeout";
    case ErrorNumber::kDeviceFault:
      return "Device fault";
    case ErrorNumber::kOutOfPaper:
      return "Out of paper";
    case ErrorNumber::kBadFileNameOrNumber:
      return "Bad file name or number";
    case ErrorNumber::kFileNotFound:
      return "File not found";
    case ErrorNumber::kBadFileMode:
      return "Bad file mode";
    case ErrorNumber::kFileAlreadyOpen:
      return "File already open";
    case ErrorNumber::kDeviceIoError:
      return "Device I/O error";
    case ErrorNumber::kFileAlreadyExists:
      return "File already exists";
    case ErrorNumber::kDiskFull:
      return "Disk full";
    case ErrorNumber::kInputPastEndOfFile:
      return "Input past end of file";
    case ErrorNumber::kBadFileName:
      return "Bad file name";
    case ErrorNumber::kTooManyFiles:
      return "Too many files";
    case ErrorNumber::kDeviceUnavailable:
      return "Device unavailable";
    case ErrorNumber::kPermissionDenied:
      return "Permission denied";
    case ErrorNumber::kDiskNotReady:
      return "Disk not ready";
    case ErrorNumber::kDiskMediaError:
      return "Disk-media error";
    case ErrorNumber::kRenameAcrossDisks:
      return "Rename across disks";
    case ErrorNumber::kPathFileAccessError:
      return "Path/File access error";
    case ErrorNumber::kPathNotFound:
      return "Path not found";
  }
  // Reached for a value outside the enum, such as 6 cast to ErrorNumber, so the caller gets a
  // usable text and never a null pointer.
  return "Unprintable error";
}

}  // namespace zormel::dos
