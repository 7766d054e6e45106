// Private header of QelScnCommUI: the four dialogs.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "QelScnCommUI.h"
#include "core.h"
#include "ui.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTreeWidget;

namespace commui {

// The custom gamma dialog (563). Works on a copy of the caller's list;
// Close writes the list and the selection back, Esc writes nothing.
class CCommUIGammaDlg : public QDialog {
 public:
  CCommUIGammaDlg(const Texts& texts, CSTM_GAMMA_LIST* list, std::vector<std::string> reserved,
                  int32_t* selection, QWidget* owner);

  bool Modified() const { return modified_; }
  double Gamma(int channel) const { return gamma_[channel]; }
  // The current tone table of a channel (what the curve and preview show).
  std::array<uint8_t, 256> Table(int channel) const;

 private:
  friend class CurveArea;
  friend class PreviewArea;
  void BuildControls();
  void LoadSelection(int index);
  void ShowValues();
  void EnableControls();
  void ReadControls();
  void SetGammaText(int channel, double gamma);
  void SetGammaSlider(int channel, int position);
  void Refresh();
  void FillNames();
  void OnGammaSlider(int channel, int position);
  void OnClipSlider(bool black, int value);
  void OnGammaEdit(int channel);
  void OnGammaEditLeft(int channel);
  void OnLink();
  void OnSelect(int index);
  void OnSaveAs();
  void OnDelete();
  void OnClose();
  // Asks for a name (preselecting an entry) and stores the current values
  // under it; false when the user cancelled.
  bool SaveUnderName(int preselect);

  const Texts& texts_;
  CSTM_GAMMA_LIST* callerList_;
  int32_t* callerSelection_;
  std::vector<std::string> reserved_;
  std::vector<CSTM_GAMMA_INFO> list_;
  bool color_;
  int selection_ = -1;
  std::array<double, 3> gamma_{1.0, 1.0, 1.0};
  uint8_t black_ = 0, white_ = 255;
  int32_t link_ = 0;
  bool modified_ = false;
  bool updating_ = false;

  QComboBox* names_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  std::array<QLabel*, 3> labels_{};
  std::array<QSlider*, 3> sliders_{};
  std::array<CNumEdit*, 3> edits_{};
  QCheckBox* linkBox_ = nullptr;
  QSlider* blackSlider_ = nullptr;
  QSlider* whiteSlider_ = nullptr;
  QLabel* blackValue_ = nullptr;
  QLabel* whiteValue_ = nullptr;
  QWidget* curve_ = nullptr;
  QWidget* preview_ = nullptr;
};

// "Save As" (2018): asks for the name to store the current gamma under.
class CCommUIGammaEntryDlg : public QDialog {
 public:
  CCommUIGammaEntryDlg(const Texts& texts, std::vector<std::string> names, const std::vector<std::string>& reserved,
                       bool* modified, int preselect, QWidget* parent);
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // entry to overwrite, -1 for a new one

 private:
  void OnOk();
  const Texts& texts_;
  std::vector<std::string> names_;
  const std::vector<std::string>& reserved_;
  bool* modified_;
  int preselect_;
  std::string name_;
  int index_ = -1;
  QComboBox* combo_;
};

// The custom paper size dialog (2000). Close and Esc write the list and the
// unit back.
class CCommUISizeDlg : public QDialog {
 public:
  struct Limits {
    int32_t minWidth, minLength, maxWidth, maxLength;
  };
  CCommUISizeDlg(const Texts& texts, CSTM_SIZE_LIST* list, const CSTM_SIZE_INFO& current, Limits limits,
                 std::vector<std::string> reserved, int32_t* unit, QWidget* owner);
  int32_t Added() const { return added_; }

  void reject() override;  // Esc closes as Close does

 private:
  QString Number(double mm) const;
  QString SizeText(const CSTM_SIZE_INFO& e) const;
  double ReadLength(const QString& text) const;  // in mm, from the current unit
  void ApplyWidth();
  void ApplyLength();
  void ShowNumbers();
  void FillList();
  void OnUnit(int index);
  void OnRow();
  void OnSave();
  void OnDelete();
  void LoadEntry(int index);

  const Texts& texts_;
  CSTM_SIZE_LIST* callerList_;
  int32_t* callerUnit_;
  std::vector<std::string> reserved_;
  std::vector<CSTM_SIZE_INFO> list_;
  int selection_ = -1;
  int unit_;
  double width_, length_, minWidth_, minLength_, maxWidth_, maxLength_;  // mm
  int32_t added_ = 0;
  bool filling_ = false;

  QLineEdit* name_;
  CNumEdit* width_edit_;
  CNumEdit* length_edit_;
  std::array<QLabel*, 4> limits_{};
  QComboBox* unitBox_;
  QTreeWidget* sizes_;
  QPushButton* deleteButton_;
};

// The target language of automatic orientation (2034).
class CCommUIAutoRotateDlg : public QDialog {
 public:
  CCommUIAutoRotateDlg(const Texts& texts, std::span<const int32_t> offered, std::optional<int> preselected,
                       QWidget* owner);
  std::optional<int> Position() const { return position_; }

 private:
  std::optional<int> position_;
};

// The sample pictures of the gamma preview (224 x 198): 24-bit colour and
// 8-bit grey with the palette entry i the grey level i.
const QImage& ColourSample();
const QImage& GreySample();

// The preview: the sample passed through the tables (one table for grey).
QImage ApplyTables(const QImage& sample, const std::array<std::array<uint8_t, 256>, 3>& tables);

}  // namespace commui
