// CCommUIGammaDlg: the custom gamma dialog (563, 227 x 298 dialog units)
// with its curve plot and preview, and CCommUIGammaEntryDlg, its "Save As"
// dialog (2018, 146 x 57 dialog units).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <cstring>

#include "dialogs.h"

namespace commui {
namespace {

// Control ids handed to SetId; the Save As, Delete and Close ids match the text ids their buttons
// are labelled with below.
constexpr int kNamesId = 2011, kSaveAsId = 2007, kDeleteId = 2008, kCloseId = 1;
constexpr int kCurveId = 1283, kPreviewId = 1304, kLinkId = 1293;
constexpr int kLabelIds[3] = {1284, 1285, 1286};
constexpr int kSliderIds[3] = {1295, 1296, 1297};
constexpr int kEditIds[3] = {1290, 1291, 1292};
constexpr int kBlackLabelId = 1298, kWhiteLabelId = 1299, kBlackSliderId = 1300, kWhiteSliderId = 1301;
constexpr int kBlackValueId = 1302, kWhiteValueId = 1303;
// Bounds of a gamma typed into an edit: OnGammaEdit applies only values inside them, and
// OnGammaEditLeft clamps to them.
constexpr double kLowest = 0.2, kHighest = 5.0;  // gamma
// Margins inside the plot frame; the curve is drawn from left to width() minus 4 and from top 3 to
// height() minus 3.
constexpr int kPlotInset[4] = {3, 3, 4, 3};       // left, top, right, bottom pixels
// Curve colours: red, green, blue; a monochrome list draws one white curve.
const QColor kCurveColours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};

// Creates a child label at a pixel rectangle; the dialog places every control by absolute
// geometry, not by a layout.
QLabel* Label(QWidget* parent, const QString& text, QRect r, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  l->setAlignment(a);
  return l;
}

// Creates a horizontal slider from 0 to max; arrow keys move it by 1, Page Up and Page Down by
// page.
QSlider* Slider(QWidget* parent, int id, int max, int page, QRect r) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  SetId(s, id);
  s->setRange(0, max);
  s->setSingleStep(1);
  s->setPageStep(page);
  s->setGeometry(r);
  return s;
}

// Accepts digits, '.' and ','; an empty string also passes, so OnGammaEdit tests emptiness
// separately.
bool OnlyNumberCharacters(const std::string& t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; });
}

}  // namespace

// The plot area: black, with one curve per channel drawn from the tables of
// the dialog's current values.
class CurveArea : public QFrame {
 public:
  // Reads the dialog's private colour flag and tables through the friend declaration; dlg_
  // outlives the frame because the dialog is its parent.
  explicit CurveArea(CCommUIGammaDlg* dlg) : QFrame(dlg), dlg_(dlg) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int left = kPlotInset[0], top = kPlotInset[1];
    const int right = width() - kPlotInset[2], bottom = height() - kPlotInset[3];
    // 1/256 is exact in float, so the widening loses nothing. Example: a 100-pixel-wide frame
    // gives a span of 100 - 4 - 3 = 93 and a scale of about 0.363, so input 255 lands at x = 3 +
    // 92 = 95.
    const double xScale = (right - left) * double(1.0f / 256.0f);
    const double yScale = (bottom - top) * double(1.0f / 256.0f);
    // A monochrome list draws only channel 0, in white.
    const int channels = dlg_->color_ ? 3 : 1;
    for (int c = 0; c < channels; ++c) {
      // The table is rebuilt from the current gamma and clip on every paint rather than cached, so
      // the curve never lags the controls.
      std::array<uint8_t, 256> table = dlg_->Table(c);
      QPolygon line(256);
      // Output grows upwards: a table value of 0 sits on the bottom edge, 255 near the top.
      for (int i = 0; i < 256; ++i) line[i] = QPoint(left + int(i * xScale), bottom - int(table[i] * yScale));
      p.setPen(QPen(dlg_->color_ ? kCurveColours[c] : QColor(Qt::white), 1));
      p.drawPolyline(line);
    }
  }

 private:
  CCommUIGammaDlg* dlg_;
};

// The preview: the sample picture through the current tables, stretched
// into the frame without smoothing.
class PreviewArea : public QFrame {
 public:
  explicit PreviewArea(CCommUIGammaDlg* dlg) : QFrame(dlg), dlg_(dlg) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // All three tables are built even for grey; Table then returns the channel-0 table each time.
    std::array<std::array<uint8_t, 256>, 3> tables{dlg_->Table(0), dlg_->Table(1), dlg_->Table(2)};
    QImage shown = ApplyTables(dlg_->color_ ? ColourSample() : GreySample(), tables);
    // Nearest-pixel scaling keeps the tone steps of the sample visible instead of blending them.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(contentsRect(), shown);
    // The painter is ended first because QFrame::paintEvent opens its own painter on this widget,
    // and only one may be active at a time.
    p.end();
    // The sunken panel border is drawn last so it lies over the image.
    QFrame::paintEvent(e);
  }

 private:
  CCommUIGammaDlg* dlg_;
};

// Works on list_, a copy of the caller's entries [0, count); nothing reaches the caller until
// OnClose. The list counts as colour only when its color field is exactly 1.
CCommUIGammaDlg::CCommUIGammaDlg(const Texts& texts, CSTM_GAMMA_LIST* list, std::vector<std::string> reserved,
                                 int32_t* selection, QWidget* owner)
    : QDialog(owner),
      texts_(texts),
      callerList_(list),
      callerSelection_(selection),
      reserved_(std::move(reserved)),
      list_(list->entries, list->entries + list->count),
      color_(list->color == 1) {
  setObjectName(QStringLiteral("CCommUIGammaDlg"));
  SetId(this, kGammaDialog);
  setWindowTitle(texts.Dialog(kGammaDialog, kCaption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  BuildControls();

  // FillNames runs while selection_ is still -1, so the combo starts without a current item until
  // LoadSelection has checked the caller's index.
  FillNames();
  // An out-of-range caller selection leaves selection_ at -1 with the neutral values.
  LoadSelection(*selection);
  names_->setCurrentIndex(selection_);
  if (color_) {
    for (int c = 0; c < 3; ++c) labels_[c]->setText(texts.String(3 + c));
    linkBox_->setText(texts.String(6));
  } else {
    labels_[0]->setText(texts.String(2));
    labels_[1]->clear();
    labels_[2]->clear();
    for (int c = 1; c < 3; ++c) {
      labels_[c]->hide();
      sliders_[c]->hide();
      edits_[c]->hide();
    }
    linkBox_->hide();
  }
  ShowValues();
  EnableControls();
  // The dialog opens unmodified, whatever filling the controls did.
  modified_ = false;
}

void CCommUIGammaDlg::BuildControls() {
  // du turns the layout's dialog-unit coordinates into pixels for the current font; the fixed size
  // keeps those positions valid.
  DialogUnits du(font());
  setFixedSize(du.X(227), du.Y(298));

  QLabel* settingsLabel = Label(this, texts_.Dialog(kGammaDialog, kSettingsLabel), du.Rect(7, 6, 213, 9));
  names_ = new QComboBox(this);
  settingsLabel->setBuddy(names_);
  SetId(names_, kNamesId);
  names_->setGeometry(du.Rect(7, 17, 213, 14));
  auto* saveAs = new QPushButton(texts_.Dialog(kGammaDialog, 2007), this);
  SetId(saveAs, kSaveAsId);
  saveAs->setGeometry(du.Rect(7, 34, 104, 15));
  deleteButton_ = new QPushButton(texts_.Dialog(kGammaDialog, 2008), this);
  SetId(deleteButton_, kDeleteId);
  deleteButton_->setGeometry(du.Rect(116, 34, 60, 15));

  // Plot with the level marks: output 255 (top, white) and 0 (bottom,
  // black) on the left, input 0 (black) and 255 (white) underneath.
  Label(this, texts_.Dialog(kGammaDialog, kOutputLabel), du.Rect(7, 52, 100, 9));
  curve_ = new CurveArea(this);
  SetId(curve_, kCurveId);
  curve_->setGeometry(du.Rect(18, 62, 82, 82));
  auto mark = [&](QRect r, Qt::GlobalColor colour) {
    auto* f = new QFrame(this);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::darkGray);
    f->setPalette(pal);
    f->setGeometry(r);
  };
  mark(du.Rect(10, 62, 5, 4), Qt::white);
  mark(du.Rect(10, 140, 5, 4), Qt::black);
  mark(du.Rect(18, 147, 5, 4), Qt::black);
  mark(du.Rect(95, 147, 5, 4), Qt::white);
  Label(this, texts_.Dialog(kGammaDialog, kInputLabel), du.Rect(18, 152, 82, 9), Qt::AlignHCenter | Qt::AlignVCenter);

  preview_ = new PreviewArea(this);
  SetId(preview_, kPreviewId);
  preview_->setGeometry(du.Rect(110, 62, 110, 82));

  // Gamma rows: label, slider 0.20 .. 5.00, value.
  for (int c = 0; c < 3; ++c) {
    const int y = 166 + c * 17;
    labels_[c] = Label(this, texts_.String(3 + c), du.Rect(7, y + 2, 50, 10));
    SetId(labels_[c], kLabelIds[c]);
    // Each gamma slider spans positions 0 to kGammaPositions; PositionToGamma and GammaToPosition
    // convert between positions and gamma values.
    sliders_[c] = Slider(this, kSliderIds[c], kGammaPositions, 10, du.Rect(58, y, 120, 14));
    edits_[c] = new CNumEdit(this);
    SetId(edits_[c], kEditIds[c]);
    edits_[c]->setGeometry(du.Rect(184, y, 36, 13));
    labels_[c]->setBuddy(edits_[c]);
    // Three paths keep a row in step: slider moves go through OnGammaSlider, every text change
    // (typed or set) goes through OnGammaEdit, and leaving the edit goes through OnGammaEditLeft.
    connect(sliders_[c], &QSlider::valueChanged, this, [this, c](int p) { OnGammaSlider(c, p); });
    connect(edits_[c], &QLineEdit::textChanged, this, [this, c] { OnGammaEdit(c); });
    edits_[c]->onFocusOut = [this, c] { OnGammaEditLeft(c); };
  }
  // The scale's numbers are no words: the same in every language.
  Label(this, QStringLiteral("0.20"), du.Rect(58, 215, 30, 8));
  Label(this, QStringLiteral("1.00"), du.Rect(103, 215, 30, 8), Qt::AlignHCenter | Qt::AlignVCenter);
  Label(this, QStringLiteral("5.00"), du.Rect(148, 215, 30, 8), Qt::AlignRight | Qt::AlignVCenter);
  linkBox_ = new QCheckBox(texts_.Dialog(kGammaDialog, 1293), this);
  SetId(linkBox_, kLinkId);
  linkBox_->setGeometry(du.Rect(7, 225, 150, 11));
  connect(linkBox_, &QCheckBox::clicked, this, [this] { OnLink(); });

  // Clip rows.
  Label(this, QStringLiteral("0"), du.Rect(86, 242, 20, 8));
  Label(this, QStringLiteral("128"), du.Rect(121, 242, 20, 8), Qt::AlignHCenter | Qt::AlignVCenter);
  Label(this, QStringLiteral("255"), du.Rect(156, 242, 20, 8), Qt::AlignRight | Qt::AlignVCenter);
  QLabel* blackLabel = Label(this, texts_.Dialog(kGammaDialog, 1298), du.Rect(7, 252, 78, 10));
  SetId(blackLabel, kBlackLabelId);
  // Clip sliders cover the whole 0 to 255 level range; OnClipSlider keeps black at or below white.
  blackSlider_ = Slider(this, kBlackSliderId, 255, 10, du.Rect(86, 250, 90, 14));
  blackValue_ = Label(this, QString(), du.Rect(180, 252, 30, 10));
  SetId(blackValue_, kBlackValueId);
  QLabel* whiteLabel = Label(this, texts_.Dialog(kGammaDialog, 1299), du.Rect(7, 268, 78, 10));
  SetId(whiteLabel, kWhiteLabelId);
  whiteSlider_ = Slider(this, kWhiteSliderId, 255, 10, du.Rect(86, 266, 90, 14));
  whiteValue_ = Label(this, QString(), du.Rect(180, 268, 30, 10));
  SetId(whiteValue_, kWhiteValueId);
  blackLabel->setBuddy(blackSlider_);
  whiteLabel->setBuddy(whiteSlider_);
  connect(blackSlider_, &QSlider::valueChanged, this, [this](int v) { OnClipSlider(true, v); });
  connect(whiteSlider_, &QSlider::valueChanged, this, [this](int v) { OnClipSlider(false, v); });

  auto* close = new QPushButton(texts_.Dialog(kGammaDialog, 1), this);
  SetId(close, kCloseId);
  close->setGeometry(du.Rect(88, 281, 50, 14));
  close->setDefault(true);

  // activated is emitted only for a choice made by the user, so the programmatic setCurrentIndex
  // calls elsewhere do not reload values.
  connect(names_, &QComboBox::activated, this, [this](int i) { OnSelect(i); });
  connect(saveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
}

std::array<uint8_t, 256> CCommUIGammaDlg::Table(int channel) const {
  // In monochrome every channel uses gamma_[0], so the one stored gamma shapes all three tables.
  return GammaTable(gamma_[color_ ? channel : 0], black_, white_);
}

void CCommUIGammaDlg::FillNames() {
  // Blocks change signals while the combo is emptied and refilled.
  QSignalBlocker block(names_);
  names_->clear();
  for (const CSTM_GAMMA_INFO& e : list_) names_->addItem(FromBytes(NameOf(e.name)));
  names_->setCurrentIndex(selection_);
}

void CCommUIGammaDlg::LoadSelection(int index) {
  selection_ = index;
  // Any index outside the list, including -1, resets to the neutral curve: gamma 1.0 on all
  // channels, clip 0 to 255, unlinked.
  if (index < 0 || index >= int(list_.size())) {
    selection_ = -1;
    gamma_ = {1.0, 1.0, 1.0};
    black_ = 0;
    white_ = 255;
    link_ = 0;
    return;
  }
  const CSTM_GAMMA_INFO& e = list_[std::size_t(index)];
  gamma_[0] = StoredToGamma(e.redGamma);
  // Monochrome mirrors red into green and blue, so later code may read any channel.
  gamma_[1] = color_ ? StoredToGamma(e.greenGamma) : gamma_[0];
  gamma_[2] = color_ ? StoredToGamma(e.blueGamma) : gamma_[0];
  link_ = e.rgbLink ? 1 : 0;
  // A linked entry shows its red gamma on all three channels, whatever green and blue it stored.
  if (link_) gamma_[1] = gamma_[2] = gamma_[0];
  // The dialog keeps black at or below white; a stored pair that is not
  // is shown as the threshold it computes.
  white_ = e.whiteClip;
  // Example: stored black 200 with white 100 gives black_ = white_ = 100.
  black_ = std::min(e.blackClip, e.whiteClip);
}

void CCommUIGammaDlg::SetGammaText(int c, double g) {
  bool was = updating_;
  // Raising updating_ makes the textChanged emitted by setText skip OnGammaEdit; restoring the
  // previous value rather than false keeps it raised for a caller that had already raised it.
  // Example: 1.5 is written as "1.50".
  updating_ = true;
  edits_[c]->setText(FromBytes(Format("%2.2f", g)));
  updating_ = was;
}

void CCommUIGammaDlg::SetGammaSlider(int c, int position) {
  QSignalBlocker block(sliders_[c]);
  sliders_[c]->setValue(position);
}

void CCommUIGammaDlg::ShowValues() {
  for (int c = 0; c < 3; ++c) {
    SetGammaText(c, gamma_[c]);
    // The slider position comes from the text just written, so it matches the two-decimal value
    // shown rather than the unrounded gamma.
    SetGammaSlider(c, GammaToPosition(ParseNumber(Bytes(edits_[c]->text()))));
  }
  {
    // Signals are blocked so that setting the clip sliders and link box does not run their
    // handlers and mark the dialog modified.
    QSignalBlocker b1(blackSlider_), b2(whiteSlider_), b3(linkBox_);
    blackSlider_->setValue(black_);
    whiteSlider_->setValue(white_);
    linkBox_->setChecked(link_ != 0);
  }
  blackValue_->setText(FromBytes(FormatInt(black_)));
  whiteValue_->setText(FromBytes(FormatInt(white_)));
  Refresh();
}

void CCommUIGammaDlg::EnableControls() {
  // Delete is enabled whenever the list has entries, even with nothing selected; OnDelete then
  // returns early.
  deleteButton_->setEnabled(!list_.empty());
  for (int c = 1; c < 3; ++c) {
    // While linked, green and blue follow red and cannot be edited.
    labels_[c]->setEnabled(!link_);
    sliders_[c]->setEnabled(!link_);
    edits_[c]->setEnabled(!link_);
  }
}

// The link box is consulted only for colour lists; monochrome always reads as unlinked.
void CCommUIGammaDlg::ReadControls() { link_ = color_ && linkBox_->isChecked() ? 1 : 0; }

void CCommUIGammaDlg::Refresh() {
  curve_->update();
  // The preview is repainted at once rather than scheduled, so it follows a dragged slider without
  // waiting for the event loop.
  preview_->repaint();
}

void CCommUIGammaDlg::OnGammaSlider(int c, int position) {
  position = std::clamp(position, 0, kGammaPositions);
  const double g = PositionToGamma(position);
  SetGammaText(c, g);
  SetGammaSlider(c, position);
  gamma_[c] = g;
  // Only the red row drives the others, and only in a colour list with the link on.
  if (c == 0 && color_ && link_) {
    for (int o = 1; o < 3; ++o) {
      gamma_[o] = g;
      SetGammaText(o, g);
      // Positions of the followers are recomputed from the text just written, as ShowValues does.
      SetGammaSlider(o, GammaToPosition(ParseNumber(Bytes(edits_[o]->text()))));
    }
  }
  Refresh();
  modified_ = true;
}

void CCommUIGammaDlg::OnClipSlider(bool black, int value) {
  value = std::clamp(value, 0, 255);
  if (black) {
    // Black cannot pass white. Example: with white at 100, dragging black to 150 stores 100 and
    // moves the slider back there, with its signal blocked so the handler does not run again.
    black_ = uint8_t(std::min(value, int(white_)));
    QSignalBlocker b(blackSlider_);
    blackSlider_->setValue(black_);
    blackValue_->setText(FromBytes(FormatInt(black_)));
  } else {
    // White cannot fall below black.
    white_ = uint8_t(std::max(value, int(black_)));
    QSignalBlocker b(whiteSlider_);
    whiteSlider_->setValue(white_);
    whiteValue_->setText(FromBytes(FormatInt(white_)));
  }
  Refresh();
  modified_ = true;
}

void CCommUIGammaDlg::OnGammaEdit(int c) {
  // Text set by SetGammaText is ignored here; only typing and the normalising rewrite on leaving
  // the edit reach the checks below.
  if (updating_) return;
  ReadControls();
  CNumEdit* edit = edits_[c];
  const std::string text = Bytes(edit->text());
  const double v = ParseNumber(text);
  const bool inRange = v >= kLowest && v <= kHighest;
  // A text is usable when it is non-empty, at most 4 characters, made only of digits and
  // separators, and its value is either 0 or inside 0.20 to 5.00. Example: "7" fails, so the edit
  // reverts to the current gamma.
  const bool readable = !text.empty() && OnlyNumberCharacters(text) && text.size() <= 4 && (v == 0.0 || inRange);
  if (!readable) {
    SetGammaText(c, gamma_[c]);
    SetGammaSlider(c, GammaToPosition(ParseNumber(Bytes(edit->text()))));
    return;
  }
  if (inRange) {
    gamma_[c] = v;
    SetGammaSlider(c, GammaToPosition(v));
    if (c == 0 && color_ && link_) {
      for (int o = 1; o < 3; ++o) {
        gamma_[o] = v;
        SetGammaText(o, v);
        SetGammaSlider(o, GammaToPosition(v));
      }
    }
    // A change arriving while the edit lacks focus updates gamma and slider but neither repaints
    // nor marks the dialog modified.
    if (edit->hasFocus()) {
      Refresh();
      modified_ = true;
    }
    return;
  }
  // A 0 on the way to a value such as 0.25: nothing to apply yet.
  if (!edit->hasFocus()) {
    SetGammaText(c, gamma_[c]);
    SetGammaSlider(c, GammaToPosition(gamma_[c]));
  }
  modified_ = true;
}

void CCommUIGammaDlg::OnGammaEditLeft(int c) {
  CNumEdit* edit = edits_[c];
  std::string text = Bytes(edit->text());
  // Two decimals at most, whichever separator the text was typed with.
  std::size_t sep = text.find_first_of(std::string(".") + DecimalSeparator());
  // Example: "3.14159" becomes "3.14" before parsing.
  if (sep != std::string::npos && text.size() > sep + 3) text.resize(sep + 3);
  // Out-of-range values are clamped, so "9" becomes 5.00 and "0.05" becomes 0.20.
  const double v = std::clamp(ParseNumber(text), kLowest, kHighest);
  // updating_ is not raised here, so this setText passes through OnGammaEdit and applies the
  // normalised value.
  edit->setText(FromBytes(Format("%.2f", v)));
}

void CCommUIGammaDlg::OnLink() {
  ReadControls();
  // Switching the link on copies red into green and blue; switching it off keeps their current
  // values.
  if (link_) {
    for (int o = 1; o < 3; ++o) {
      gamma_[o] = gamma_[0];
      SetGammaText(o, gamma_[0]);
      SetGammaSlider(o, GammaToPosition(ParseNumber(Bytes(edits_[o]->text()))));
    }
    Refresh();
  }
  EnableControls();
}

void CCommUIGammaDlg::OnSelect(int index) {
  // Loading an entry does not clear modified_; a change made before choosing another entry still
  // prompts a save on Close.
  LoadSelection(index);
  names_->setCurrentIndex(selection_);
  ShowValues();
  EnableControls();
}

bool CCommUIGammaDlg::SaveUnderName(int preselect) {
  std::vector<std::string> names;
  for (const CSTM_GAMMA_INFO& e : list_) names.push_back(NameOf(e.name));
  // The entry dialog gets a pointer to modified_ and clears it only when a name is accepted.
  CCommUIGammaEntryDlg entry(texts_, std::move(names), reserved_, &modified_, preselect, this);
  if (entry.exec() != QDialog::Accepted) return false;
  CSTM_GAMMA_INFO e;
  // Zeroing first leaves every field not set below at 0.
  std::memset(&e, 0, sizeof e);
  SetName(e.name, entry.Name());
  e.rgbLink = link_;
  e.redGamma = GammaToStored(gamma_[0]);
  // A monochrome entry repeats its one gamma, so a reader of any field
  // gets the same curve.
  e.greenGamma = GammaToStored(color_ ? gamma_[1] : gamma_[0]);
  e.blueGamma = GammaToStored(color_ ? gamma_[2] : gamma_[0]);
  e.blackClip = black_;
  e.whiteClip = white_;
  const int index = entry.Index();
  // An index outside the list means a new name: the record is appended unused and selected.
  // Overwriting keeps the replaced entry's inUse count, so an entry in use stays protected from
  // Delete.
  if (index < 0 || index >= int(list_.size())) {
    e.inUse = 0;
    list_.push_back(e);
    selection_ = int(list_.size()) - 1;
  } else {
    e.inUse = list_[std::size_t(index)].inUse;
    list_[std::size_t(index)] = e;
    selection_ = index;
  }
  // The combo is rebuilt so it shows the new or renamed entry as selected.
  FillNames();
  return true;
}

void CCommUIGammaDlg::OnSaveAs() {
  ReadControls();
  // -1 opens the name dialog with an empty name; a cancel leaves the list and the controls
  // untouched.
  if (!SaveUnderName(-1)) return;
  EnableControls();
  ShowValues();
}

void CCommUIGammaDlg::OnDelete() {
  if (selection_ < 0) return;
  const CSTM_GAMMA_INFO& e = list_[std::size_t(selection_)];
  // An entry whose inUse is above 0 is never deleted; the user gets message 100 instead.
  if (e.inUse > 0) {
    Tell(this, texts_, 100);
    return;
  }
  // The confirmation text is string 106, the entry's name, a line break, then string 107.
  const QString text = texts_.String(106) + FromBytes(NameOf(e.name)) + u'\n' + texts_.String(107);
  if (Ask(this, texts_, 106, text, Buttons::OkCancel) != kIdOk) return;
  list_.erase(list_.begin() + selection_);
  // After a deletion the first remaining entry is selected, or none when the list is empty.
  LoadSelection(list_.empty() ? -1 : 0);
  FillNames();
  ShowValues();
  EnableControls();
}

void CCommUIGammaDlg::OnClose() {
  ReadControls();
  // Unsaved changes prompt for a name, preselecting the current entry; cancelling that prompt
  // still closes, dropping the changes but writing back the list as it stands.
  if (modified_) SaveUnderName(selection_);
  callerList_->count = int32_t(list_.size());
  // The caller's entries receive list_.size() records; the name dialog refuses a new name once
  // COMMUI_MAX_ENTRIES names exist. count is written even when it is 0.
  if (!list_.empty()) std::memcpy(callerList_->entries, list_.data(), list_.size() * sizeof(CSTM_GAMMA_INFO));
  *callerSelection_ = list_.empty() ? -1 : selection_;
  // Esc goes through QDialog::reject instead, which writes nothing back.
  accept();
}

// ---- Save As ----

CCommUIGammaEntryDlg::CCommUIGammaEntryDlg(const Texts& texts, std::vector<std::string> names,
                                           const std::vector<std::string>& reserved, bool* modified, int preselect,
                                           QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      names_(std::move(names)),
      reserved_(reserved),
      modified_(modified),
      preselect_(preselect),
      combo_(new QComboBox(this)) {
  setObjectName(QStringLiteral("CCommUIGammaEntryDlg"));
  SetId(this, kGammaNameDialog);
  setWindowTitle(texts.Dialog(kGammaNameDialog, kCaption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  DialogUnits du(font());
  setFixedSize(du.X(146), du.Y(57));
  QLabel* label = Label(this, texts.Dialog(kGammaNameDialog, kSettingsLabel), du.Rect(7, 6, 132, 9));
  combo_->setEditable(true);
  // Typed names are not added to the combo's list; OnOk reads them from currentText.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  SetId(combo_, kNamesId);
  combo_->setGeometry(du.Rect(7, 17, 132, 14));
  label->setBuddy(combo_);
  for (const std::string& n : names_) combo_->addItem(FromBytes(n));
  // A preselect outside the name list leaves the edit field empty.
  if (preselect_ >= 0 && preselect_ < int(names_.size())) combo_->setCurrentIndex(preselect_);
  else combo_->setCurrentIndex(-1), combo_->setEditText(QString());
  auto* ok = new QPushButton(texts.Dialog(kGammaNameDialog, 1), this);
  SetId(ok, kIdOk);
  ok->setGeometry(du.Rect(29, 37, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(texts.Dialog(kGammaNameDialog, 2), this);
  SetId(cancel, kIdCancel);
  cancel->setGeometry(du.Rect(89, 37, 50, 14));
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCommUIGammaEntryDlg::OnOk() {
  std::string name = TrimName(Bytes(combo_->currentText()));
  // The trimmed name is shown again, so a rejected name is displayed as it was checked.
  combo_->setEditText(FromBytes(name));
  // AcceptEntryName rejects the name itself; on false the dialog stays open.
  if (!AcceptEntryName(this, texts_, name, reserved_)) return;
  // Reset on every attempt, since a declined overwrite below leaves index_ set while the dialog
  // stays open.
  index_ = -1;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Names match regardless of case, so "Photo" overwrites an entry named "PHOTO".
    if (!SameNameIgnoringCase(name, names_[i])) continue;
    index_ = int(i);
    // Saving under exactly the preselected name overwrites without asking; any other match asks
    // first and stays open on No.
    const bool preselected = preselect_ >= 0 && preselect_ < int(names_.size()) && name == names_[std::size_t(preselect_)];
    if (!preselected && Ask(this, texts_, 101, texts_.String(101), Buttons::YesNo) != kIdYes) return;
    break;  // the first of equal names is the one overwritten
  }
  // A new name is refused with message 108 once the list holds COMMUI_MAX_ENTRIES entries;
  // overwriting is still possible.
  if (index_ < 0 && names_.size() >= COMMUI_MAX_ENTRIES) {
    Tell(this, texts_, 108);
    return;
  }
  name_ = name;
  *modified_ = false;
  accept();
}

}  // namespace commui
