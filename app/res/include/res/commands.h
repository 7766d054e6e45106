// Command ids: the menu ids every menu, toolbar, accelerator and pop-up item
// carries, and that the views ask the main window to run.
#pragma once

#include <cstdint>

namespace cmd {
// Each constant is distinct, so an id received from a menu, toolbar, accelerator or pop-up names
// exactly one command. All of them lie below 65536, so they also fit a 16-bit id. The values are
// not in numeric order, so a new command has to be checked against the whole list to avoid reusing
// a number. Both the main window and the views use these same values.
inline constexpr uint32_t kOpen = 32826, kClose = 32818, kSave = 32893, kSavePageAs = 32819, kPrintSetup = 57606,
                          kPrintFit = 32869, kPrintActual = 32870, kExit = 57665, kScan = 32809, kPreScan = 32915,
                          kScanSetting = 32780, kScanSettingList = 32827, kJob = 32880, kJobSetting = 32879,
                          kJobSettingList = 32881, kUserControlSheet = 32775, kUndo = 32884, kCrop = 32875,
                          kRotate90 = 32798, kRotateMinus90 = 32799, kRotate180 = 32867, kRotate = 32868,
                          kZoomIn = 32801, kZoomOut = 32802, kFitWindow = 32782, kFitWidth = 32774,
                          kFitLength = 32781, kActualSize = 32773, kPanWindow = 32785, kSeparation1 = 32787,
                          kSeparation2 = 32788, kSeparation4 = 32789, kSeparation8 = 32813,
                          kOrderHorizontal = 32815, kOrderVertical = 32816, kPrevPage = 32804, kNextPage = 32803,
                          kGoTo = 32886, kReplaceScan = 32882, kInsertPrev = 32890, kInsertNext = 32891,
                          kDeletePage = 32892, kDeleteBlank = 32914, kScrollTool = 32783, kMagnifyTool = 32784,
                          kAppSetting = 32806, kBarFile = 32851, kBarScan = 32854, kBarView = 32852,
                          kBarPage = 32853, kBarFileList = 32866, kSelectScanner = 32876, kHelp = 32807,
                          kAboutImage = 32848, kAbout = 32808, kPlugIn = 32894;
}

