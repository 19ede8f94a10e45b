// The steps of unpacking one result file, from the header to the Winplan part.
#include "unpacker/unpack_result_file.h"

#include <cstring>

#include "platform/little_endian.h"
#include "unpacker/message_section.h"
#include "unpacker/output_file.h"
#include "unpacker/result_file.h"
#include "unpacker/sections.h"
#include "unpacker/state_files.h"
#include "unpacker/winplan.h"

namespace qv::unpacker {
namespace {

constexpr char kWinplanSignature[] = "VER3.5";
constexpr size_t kWinplanSignatureSize = 6;

bool ReadHeader(ResultFile& file) {
  uint8_t pointers[kSectionPointersSize];
  if (!file.reader.ReadExactly(pointers, sizeof pointers)) return false;
  for (size_t i = 1; i <= kSectionPointerCount; ++i) {
    file.sections[i] = static_cast<int64_t>(GetU32(pointers + 4 * (i - 1))) - 1;
  }
  uint8_t winplanHeader[kWinplanHeaderSize];
  size_t got = file.reader.ReadSome(winplanHeader, sizeof winplanHeader);
  file.winplanForm = got == sizeof winplanHeader &&
                     std::memcmp(winplanHeader, kWinplanSignature, kWinplanSignatureSize) == 0;
  if (file.winplanForm) {
    uint8_t tens = winplanHeader[kSubVersionOffset], units = winplanHeader[kSubVersionOffset + 1];
    bool number = tens >= '0' && tens <= '9' && units >= '0' && units <= '9';
    file.subVersion = number ? (tens - '0') * 10 + (units - '0') : 0;
    file.winplanSectionOffset =
        static_cast<int64_t>(GetU32(winplanHeader + kWinplanPointerOffset)) - 1;
  }
  return true;
}

void PrepareGen(ResultFile& file) {
  std::memcpy(file.dis.data(), file.gen.data() + kDisSignatureOffset, kSignatureSize);
  for (size_t k = 0; k < kSignatureSize; ++k) {
    file.dat[k] = static_cast<uint8_t>(file.dis[k] + k + 1);
  }
  file.genFile.fill(0);
  std::memcpy(file.genFile.data(), file.gen.data(), kGenCopiedSize);
  std::memcpy(file.genFile.data() + kGenFileTailOffset, file.gen.data() + kGenTailOffset,
              kGenTailSize);
}

void WriteGenFile(ResultFile& file) {
  OutputFile out(file.run, file.status, file.PathOf("GEN", ".DAT"));
  if (out.CreateOrReport()) {
    out.Write(file.genFile.data(), file.genFile.size());
    out.Close();
  }
}

void DeleteStaleFiles(ResultFile& file) {
  DeleteFile(file.run, file.FileName("KORE", ".DAT"));
  DeleteFile(file.run, file.FileName("SKORE", ".DAT"));
  DeleteFile(file.run, file.FileName("CP", ".QV"));
  DeleteFile(file.run, file.FileName("CMD", ".TXT"));
  // With option W the file is replaced in one step right after; deleting it
  // first would lose the old one if the replacement fails.
  if (!file.run.settings.PlayerControlFiles())
    DeleteFile(file.run, file.FileName("CONTRL", ".DAT"));
}

// The steps, which stop where the status says so.
void Unpack(ResultFile& file) {
  RunState& run = file.run;
  ResultReader& reader = file.reader;
  reader.SeekTo(0);
  if (!ReadHeader(file)) return;
  // With option W each player's CONTRLn.DAT holds that player's objects only.
  if (run.settings.PlayerControlFiles()) run.control.fill(0);
  reader.SeekTo(file.sections[kGenPointer]);
  if (!reader.ReadExactly(file.gen.data(), file.gen.size())) return;
  PrepareGen(file);

  UnpackMainSections(file);
  if (file.status.Faulty()) return;
  WriteGenFile(file);
  // From here on a fault of the result file does not stop the steps after
  // it: the driver reports it at the end. Only a data file that could not be
  // written (or a fatal failure) ends the unpacking early, so that the run's
  // message names it.
  UnpackMessages(file);
  if (file.status.Stopped()) return;
  DeleteStaleFiles(file);
  if (run.settings.PlayerControlFiles()) {
    std::string name = file.FileName("CONTRL", ".DAT");
    if (!WritePlayerControlFile(run, name)) file.status.NoteUnwritten(run.PathOf(name));
    if (file.status.Stopped()) return;
  }
  if (file.winplanForm && !run.settings.skipWinplanSection) {
    UnpackWinplanSection(file);
    if (file.status.Fatal()) return;
    if (file.subVersion > 0) UnpackUfoDatabase(file);
    if (file.status.Stopped()) return;
  }
  if (file.winplanForm && run.settings.targetExtFiles) AddAdditionalTargets(file);
}

}  // namespace

UnpackStatus UnpackResultFile(RunState& run, FileSystem::Handle handle, int player,
                              const UnpackReporter& notify) {
  UnpackStatus status;
  ResultReader reader(run, status, handle);
  ResultFile file(run, reader, status, notify, player);
  Unpack(file);
  return status;
}

}  // namespace qv::unpacker
