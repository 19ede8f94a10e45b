// DOS error codes as the host layer reports them. Programs pass these codes on
// unchanged, so the numbers are the ones DOS itself uses.
#pragma once

namespace qv {

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,  // no file handle left; the merger relies on this one
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosNotSameDevice = 17,
  kDosSeekError = 25,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosFileExists = 80,
  kDosInvalidParameter = 87,
};

}  // namespace qv
