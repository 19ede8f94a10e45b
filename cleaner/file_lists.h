// The names QVCLEAN deletes: the per-player file lists, whose entries get the
// player number in front of the dot, and the files shared by all players.
#pragma once

#include <string>
#include <string_view>

namespace qv::cleaner {

// Fixed, space-separated lists; every entry holds exactly one dot.
inline constexpr std::string_view kPlayerFileList =
    "BDATA.DAT BDATA.DIS GEN.DAT MDATA.DAT PDATA.DAT PDATA.DIS SHIP.DAT SHIP.DIS SHIPXY.DAT "
    "TARGET.DAT TARGET.EXT VCR.DAT OBJ.QV CONTRL.DAT MESS35.DAT MESS.DAT MT.TXT KORE.DAT "
    "SKORE.DAT CP.QV FAT.TRN TEMP.TRN";
// Deleted in addition with option L.
inline constexpr std::string_view kLongKeptFileList =
    "CHART.QV MESS.QV FLEET.QV TEAM.QV AUTO.DAT NOTES.DAT PREF.DAT TASK.DAT CONFIG.DAT VM.QV "
    "CMD.TXT VPA.DB";

// Deleted at the end of every run that gets past the confirmation.
inline constexpr std::string_view kWorkFileList =
    "TEMP.PLN TEMP.BMP TEMP.DAT PATH.DAT TEMPLOCK.DAT";
// Deleted when no player is left; INIT.TMP is the record itself.
inline constexpr std::string_view kRecordFileList = "CONTROL.DAT INIT.TMP";
// Deleted when no player is left and option L was given.
inline constexpr std::string_view kSettingsFileList =
    "STAT.QV CONFIG.QV HCONFIG.HST RN.DAT PCONFIG.SRC";

// Calls `visit` with each entry of a space-separated list, in order.
template <typename Visit>
void ForEachEntry(std::string_view list, Visit visit) {
  while (!list.empty()) {
    size_t space = list.find(' ');
    visit(list.substr(0, space));
    list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
  }
}

}  // namespace qv::cleaner
