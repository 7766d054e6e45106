// The viewer as the benchmarks drive it: the document over eight panes laid
// out as the main window does, without the rest of the window.
#pragma once

#include <QApplication>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "model/vexo_file_info.h"
#include "view/belv_app_view.h"
#include "view/belv_doc.h"

namespace benchviewer {

// Eight panes laid out as the main window does: one 1200 × 900 pane, or
// two rows of four 300 × 440 panes.
class Panes : public QWidget, public view::PaneHost {
 public:
  Panes() {
    for (int i = 0; i < 8; ++i) views_[i] = new view::CBelvAppView(i, this);
    resize(1240, 920);
  }
  view::CBelvAppView* Pane(int index) const override { return index >= 0 && index < 8 ? views_[index] : nullptr; }
  void ArrangePanes(int layout) override {
    for (int i = 0; i < 8; ++i) {
      if (layout == 0) {
        views_[i]->setGeometry(0, 0, 1200, 900);
        views_[i]->setVisible(i == 0);
      } else {
        views_[i]->setGeometry((i % 4) * 305, (i / 4) * 450, 300, 440);
        views_[i]->setVisible(true);
      }
    }
  }
  int ActivePane() const override { return active_; }
  void SetActivePane(int pane) override { active_ = pane; }
  void PaintShown() {
    for (auto* v : views_)
      if (v->isVisible()) v->viewport()->repaint();
  }

 private:
  std::array<view::CBelvAppView*, 8> views_{};
  int active_ = -1;
};

struct Viewer {
  CVEXOFileInfo model;
  std::unique_ptr<CBelvAppDoc> doc;
  Panes panes;
  Viewer(const std::string& folder, int layout) {
    model.SetWorkFolder(folder + "work/");
    doc = std::make_unique<CBelvAppDoc>(model);
    doc->SetHost(&panes);
    doc->RestoreLayout(layout, 1);
    panes.show();
    QApplication::processEvents();
  }
};

}  // namespace benchviewer
