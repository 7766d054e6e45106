// The scanner stack's common dialogs (QelScnCommUI.so, loaded by name)
// reached from the scan setting dialog: custom gamma, custom paper size and
// the orientation language. The lists they edit are kept in ScanSet.ini:
//
//   [CustomGammaColor] / [CustomGammaMono]  Count Selected
//       NameN LinkN RedN GreenN BlueN BlackN WhiteN   (N = 1 … Count)
//   [CustomSize]  Count  NameN WidthN LengthN          (tenths of a mm)
//   [AutoRotate]  Language                              (LANGID, 0 = not set)
//
// Each list is read just before its dialog opens and written when the
// dialog has written it back. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QelScnCommUI.h"

namespace aplif {

CSTM_GAMMA_LIST ReadGammaList(const std::string& scanIni, bool color, int32_t* selection);
bool WriteGammaList(const std::string& scanIni, const CSTM_GAMMA_LIST& list, int32_t selection);
CSTM_SIZE_LIST ReadSizeList(const std::string& scanIni);
bool WriteSizeList(const std::string& scanIni, const CSTM_SIZE_LIST& list);

// The languages the recognition engine reports through the filter
// library; empty when the library or the engine cannot tell.
std::vector<int32_t> RecognitionLanguages();

// Each runs its dialog and keeps the result in scanIni. Result: the
// dialog's code (0 when it ran), or -1 when QelScnCommUI.so or its entry
// is missing, or -2 when the result could not be stored.
int32_t RunCustomGamma(const std::string& scanIni, bool color);
// paper: APL_PAPER_* shown first; unit: in/out APL_UNIT_*.
int32_t RunCustomSize(const std::string& scanIni, int32_t paper, int32_t* unit);
// The orientation language chosen with RunOrientationLanguage (a LCID);
// when none was chosen, the user's language if the engine reads it, else
// English (1033).
int32_t OrientationLanguage(const std::string& scanIni);
int32_t RunOrientationLanguage(const std::string& scanIni, const std::vector<int32_t>& offered);

}  // namespace aplif
