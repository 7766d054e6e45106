// CUserPatchDlg: "User Control Sheet Setting" (216). Each function button
// opens the scanner interface's own editor for that function of the user
// control sheet; afterwards the interface's measurement unit becomes the
// program's (the Customize page of the setting sheet shows widths in it).
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

struct CAplIFData;
class QGroupBox;
class QPushButton;

namespace settings {

class CUserPatchDlg : public QDialog {
 public:
  static constexpr uint32_t kDialogId = 216, kIdcGroup = 1397, kIdcClose = 1;
  // The function buttons 1 … 9, in order.
  static constexpr std::array<uint32_t, 9> kIdcFunctions = {1007, 1034, 1035, 1036, 1037,
                                                            1038, 1039, 1040, 1041};

  // aplif may be null: then no function can be edited. toolkitUnit (may be
  // null) receives the interface's unit after each function edited.
  CUserPatchDlg(CAplIFData* aplif, int32_t* toolkitUnit, QWidget* parent = nullptr);

  // Whether the scanner with this id offers all nine functions (else 1 … 3).
  static bool OffersAllFunctions(int32_t scannerId) noexcept;

 private:
  void Edit(int function);
  CAplIFData* aplif_;
  int32_t* toolkitUnit_;
  std::array<QPushButton*, 9> buttons_{};
};

// The User Control Sheet command: the dialog until Close. toolkitUnit
// (may be null) is updated after each function edited.
void RunUserPatchDlg(QWidget* parent, CAplIFData* aplif, int32_t* toolkitUnit);

}  // namespace settings
