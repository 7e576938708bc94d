#include "dos/errno_map.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

#include "support/case_name.hpp"

namespace zormel::dos {
namespace {

constexpr std::array kEveryOperation = {
    FileOperation::kOpenForReading, FileOperation::kOpenForWriting, FileOperation::kRead,
    FileOperation::kWrite,          FileOperation::kClose,          FileOperation::kDelete,
    FileOperation::kRename,
};

// The expected numbers are written out as the DOS runtime's own, not as the enum's names, so that
// a wrong value in the enum shows too.
struct CommonCase {
  std::string name;
  int error;
  int dos_error;
};

class CommonRefusalTest : public ::testing::TestWithParam<CommonCase> {};

TEST_P(CommonRefusalTest, MeansTheSameToEveryOperation) {
  for (const FileOperation operation : kEveryOperation) {
    SCOPED_TRACE(static_cast<int>(operation));
    EXPECT_EQ(static_cast<int>(ErrorForErrno(GetParam().error, operation)), GetParam().dos_error);
  }
}

// 57 Device I/O error, 68 Device unavailable, 71 Disk not ready, 72 Disk media error, 7 Out of
// memory, 70 Permission denied, 64 Bad file name.
INSTANTIATE_TEST_SUITE_P(
    ErrnoMap, CommonRefusalTest,
    ::testing::Values(CommonCase{"EIO", EIO, 57}, CommonCase{"ENXIO", ENXIO, 68},
                      CommonCase{"ENODEV", ENODEV, 68}, CommonCase{"ENOMEDIUM", ENOMEDIUM, 71},
                      CommonCase{"EMEDIUMTYPE", EMEDIUMTYPE, 72},
                      CommonCase{"EUCLEAN", EUCLEAN, 72}, CommonCase{"ENOMEM", ENOMEM, 7},
                      CommonCase{"EROFS", EROFS, 70}, CommonCase{"EBUSY", EBUSY, 70},
                      CommonCase{"ETXTBSY", ETXTBSY, 70},
                      CommonCase{"ENAMETOOLONG", ENAMETOOLONG, 64}),
    testing::CaseName());

struct OperationCase {
  std::string name;
  FileOperation operation;
  int error;
  int dos_error;
};

class OperationRefusalTest : public ::testing::TestWithParam<OperationCase> {};

TEST_P(OperationRefusalTest, GivesTheOperationsOwnErrorNumber) {
  EXPECT_EQ(static_cast<int>(ErrorForErrno(GetParam().error, GetParam().operation)),
            GetParam().dos_error);
}

using enum FileOperation;

INSTANTIATE_TEST_SUITE_P(
    ErrnoMap, OperationRefusalTest,
    ::testing::Values(
        // 53 File not found, 58 File already exists, 61 Disk full, 67 Too many files, 74 Rename
        // across disks, 75 Path/File access error, 76 Path not found, 5 Illegal function call.
        //
        // A missing file is "File not found" to an open for reading; a missing directory on the
        // way is "Path not found"; anything else in the way is an access error.
        OperationCase{"OpenForReadingENOENT", kOpenForReading, ENOENT, 53},
        OperationCase{"OpenForReadingENOTDIR", kOpenForReading, ENOTDIR, 76},
        OperationCase{"OpenForReadingEACCES", kOpenForReading, EACCES, 75},
        OperationCase{"OpenForReadingEPERM", kOpenForReading, EPERM, 75},
        OperationCase{"OpenForReadingEISDIR", kOpenForReading, EISDIR, 75},
        OperationCase{"OpenForReadingELOOP", kOpenForReading, ELOOP, 53},
        OperationCase{"OpenForReadingENOSPC", kOpenForReading, ENOSPC, 61},
        OperationCase{"OpenForReadingOther", kOpenForReading, EINVAL, 53},
        // To a create, a missing file means its directory is missing, a name taken meanwhile is
        // an access error, and no room for the entry is "Too many files".
        OperationCase{"OpenForWritingENOENT", kOpenForWriting, ENOENT, 76},
        OperationCase{"OpenForWritingENOTDIR", kOpenForWriting, ENOTDIR, 76},
        OperationCase{"OpenForWritingEACCES", kOpenForWriting, EACCES, 75},
        OperationCase{"OpenForWritingEPERM", kOpenForWriting, EPERM, 75},
        OperationCase{"OpenForWritingEISDIR", kOpenForWriting, EISDIR, 75},
        OperationCase{"OpenForWritingEEXIST", kOpenForWriting, EEXIST, 75},
        OperationCase{"OpenForWritingELOOP", kOpenForWriting, ELOOP, 75},
        OperationCase{"OpenForWritingENOSPC", kOpenForWriting, ENOSPC, 67},
        OperationCase{"OpenForWritingEDQUOT", kOpenForWriting, EDQUOT, 67},
        OperationCase{"OpenForWritingEFBIG", kOpenForWriting, EFBIG, 67},
        OperationCase{"OpenForWritingEMFILE", kOpenForWriting, EMFILE, 67},
        // A read that fails is a device error unless it was refused.
        OperationCase{"ReadEACCES", kRead, EACCES, 75},
        OperationCase{"ReadEPERM", kRead, EPERM, 75},
        OperationCase{"ReadEISDIR", kRead, EISDIR, 75},
        OperationCase{"ReadENOSPC", kRead, ENOSPC, 61},
        OperationCase{"ReadOther", kRead, EINVAL, 57},
        // A full disk is "Disk full" to a write or close; any other refusal an access error.
        OperationCase{"WriteENOSPC", kWrite, ENOSPC, 61},
        OperationCase{"WriteEDQUOT", kWrite, EDQUOT, 61},
        OperationCase{"WriteEFBIG", kWrite, EFBIG, 61},
        OperationCase{"WriteOther", kWrite, EPIPE, 75},
        OperationCase{"CloseENOSPC", kClose, ENOSPC, 61},
        OperationCase{"CloseOther", kClose, EINTR, 75},
        OperationCase{"DeleteENOENT", kDelete, ENOENT, 53},
        OperationCase{"DeleteENOTDIR", kDelete, ENOTDIR, 76},
        OperationCase{"DeleteEACCES", kDelete, EACCES, 75},
        OperationCase{"DeleteEPERM", kDelete, EPERM, 75},
        OperationCase{"DeleteEISDIR", kDelete, EISDIR, 75},
        OperationCase{"DeleteENOSPC", kDelete, ENOSPC, 61},
        OperationCase{"DeleteOther", kDelete, EINVAL, 53},
        // A rename refused because of what is at the new name is "File already exists".
        OperationCase{"RenameENOENT", kRename, ENOENT, 53},
        OperationCase{"RenameENOTDIR", kRename, ENOTDIR, 76},
        OperationCase{"RenameEXDEV", kRename, EXDEV, 74},
        OperationCase{"RenameEEXIST", kRename, EEXIST, 58},
        OperationCase{"RenameENOTEMPTY", kRename, ENOTEMPTY, 58},
        OperationCase{"RenameEACCES", kRename, EACCES, 58},
        OperationCase{"RenameEPERM", kRename, EPERM, 58},
        OperationCase{"RenameEISDIR", kRename, EISDIR, 58},
        OperationCase{"RenameENOSPC", kRename, ENOSPC, 61},
        OperationCase{"RenameOther", kRename, EINVAL, 5}),
    testing::CaseName());

TEST(SystemFailureTest, KeepsTheRefusalBesideItsErrorNumber) {
  const Failure failure = SystemFailure(ENOTDIR, FileOperation::kDelete);
  EXPECT_EQ(failure.error_number(), ErrorNumber::kPathNotFound);
  ASSERT_TRUE(failure.refusal().has_value());
  EXPECT_EQ(failure.refusal()->error, ENOTDIR);
  EXPECT_EQ(failure.refusal()->operation, FileOperation::kDelete);
  EXPECT_FALSE(failure.conflict().has_value());
}

}  // namespace
}  // namespace zormel::dos
