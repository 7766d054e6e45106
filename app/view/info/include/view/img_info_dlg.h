// About Image (dialog 156): the facts of the page in the active view, and
// the rules that build them.
//
//   FileTypeName        a type code's name ("TIFF_G4_FAX", "Unknown Type")
//   AboutImageTypeName  the file's type, or the page's own for TIFF files
//   ImgInfoValues / MakeImgInfoValues   the seven texts for a view
//   CBelvImgInfoDlg     the dialog
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class CDIB;
class CVEXOFileInfo;

namespace view {

class CFileNameDispSta;

// 0 "TIFF_UNCOMPRESSED", 1 "BMP_UNCOMPRESSED", 8 "TIFF_G3_FAX",
// 10 "TIFF_G4_FAX", 13 "JPEG", 40 "TIFF_JPEG", 59 "PDF", else "Unknown Type".
std::string FileTypeName(int code);

// The name shown for a page: when the file's type name begins with "TIFF"
// (ignoring case) the page's own type, so that its compression shows;
// otherwise the file's type.
std::string AboutImageTypeName(int fileType, int pageType);

struct ImgInfoValues {
  std::string path;        // full path of the page's source file
  std::string page;        // "%d/%d": place among the live pages of that file, and their number
  std::string bitDepth;    // "%d"
  std::string width;       // "%d" pixels
  std::string length;      // "%d" pixels
  std::string resolution;  // "%d" dpi (the horizontal value)
  std::string fileType;    // AboutImageTypeName
};

// The values for the page that view shows in image. Empty values when the
// view shows no page.
ImgInfoValues MakeImgInfoValues(const CVEXOFileInfo& model, int view, const CDIB& image);

class CBelvImgInfoDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr uint32_t kDialogId = 156;
  // Value controls (each carries its id as "ctrlId"); the labels are keyed
  // by 0x10000 + the value's id in the resource table.
  static constexpr uint32_t kIdcPath = 1056, kIdcPage = 1057, kIdcBitDepth = 1058, kIdcWidth = 1059,
                            kIdcLength = 1060, kIdcResolution = 1018, kIdcFileType = 1164, kIdcClose = 2;
  static constexpr int kWidthDlu = 170, kHeightDlu = 112;

  explicit CBelvImgInfoDlg(const ImgInfoValues& values, QWidget* parent = nullptr);

  CFileNameDispSta* PathControl() const noexcept { return path_; }

 private:
  CFileNameDispSta* path_;
};

}  // namespace view
