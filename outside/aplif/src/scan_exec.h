// Private header of the scanner interface: the scan itself.
#pragma once

#include <cstdint>

#include "BelvAplIF.h"

namespace aplif {

// ScanExecForVEXO's work: reads the current scanner's batch, writes the
// page files as the naming says and calls the page callback after each.
// Returns 0, 1 (cancelled) or an APLIF_ERR_* code; *detail gets the device
// or file error behind APLIF_ERR_DEVICE / APLIF_ERR_FILE.
int32_t RunScan(CAplIFData& data, int32_t mode, int32_t flag, char* jobFolder, int32_t continueOption,
                int32_t* detail);

}  // namespace aplif
