// What the dialogs share: texts, dialog units, the numeric edit field,
// message boxes and the name comparison.
#include "ui.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "core.h"

namespace commui {

// Returns an empty QString when Lookup finds no text for this language, dialog and id, so a
// missing entry shows as blank instead of failing.
QString Texts::Get(int dialog, int id) const {
  const char* t = Lookup(language_, dialog, id);
  return t ? QString::fromUtf8(t) : QString();
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics m(font);
  const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Width of all 52 letters divided by 26 is twice the average letter width; adding 1 and halving
  // rounds that average. For example, 390 px gives 15, then (15+1)/2 = 8, so X(4) is 8 px.
  baseX = (m.horizontalAdvance(sample) / 26 + 1) / 2;
  baseY = m.height();
}

void SetId(QWidget* widget, int id) { widget->setProperty("ctrlId", id); }

void CNumEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QChar c = text.at(0);
  // Only single-character texts are judged. Enter arrives as '\r' or '\n' and the separator is the
  // char DecimalSeparator() returns; pasted or composed multi-character texts fall through to the
  // beep.
  const bool allowed = text.size() == 1 && ((c >= u'0' && c <= u'9') || c == u'\b' || c == u'\r' ||
                                            c == u'\n' || c == QChar::fromLatin1(DecimalSeparator()));
  if (allowed) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Accepting the event keeps a refused key from reaching the parent dialog.
  event->accept();
  QApplication::beep();
}

void CNumEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The base handler runs first. onFocusOut may be left empty, hence the test.
  if (onFocusOut) onFocusOut();
}

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }
QString FromBytes(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const QString qa = FromBytes(a), qb = FromBytes(b);
  // Sizes are compared in UTF-16 units first, so names of different length never reach the
  // case-insensitive comparison.
  return qa.size() == qb.size() && qa.compare(qb, Qt::CaseInsensitive) == 0;
}

bool AcceptEntryName(QWidget* parent, const Texts& texts, const std::string& name,
                     const std::vector<std::string>& reserved) {
  constexpr std::size_t kMaxNameLength = 32;  // bytes
  int refusal = 0;
  // Length is counted in UTF-8 bytes and checked before emptiness. The reserved lookup is an
  // exact, case-sensitive byte match, so "default" passes a reserved "Default".
  if (name.size() > kMaxNameLength) refusal = 109;
  else if (name.empty()) refusal = 102;
  else if (std::find(reserved.begin(), reserved.end(), name) != reserved.end()) refusal = 103;
  if (refusal) Tell(parent, texts, refusal);
  return refusal == 0;
}

int Ask(QWidget* parent, const Texts& texts, int messageId, const QString& text, Buttons buttons) {
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("CommUIMessage"));
  box.setProperty("messageId", messageId);
  box.setWindowTitle(parent ? parent->windowTitle() : QString());
  box.setText(text);
  box.setIcon(buttons == Buttons::Ok ? QMessageBox::Warning : QMessageBox::Question);
  // Each button gets its id through SetId, which is how the id is read back from clickedButton
  // after exec.
  auto add = [&](int id, QMessageBox::ButtonRole role) {
    QPushButton* b = box.addButton(texts.Button(id), role);
    SetId(b, id);
    return b;
  };
  switch (buttons) {
    case Buttons::Ok: box.setDefaultButton(add(kIdOk, QMessageBox::AcceptRole)); break;
    case Buttons::OkCancel: {
      add(kIdOk, QMessageBox::AcceptRole);
      QPushButton* cancel = add(kIdCancel, QMessageBox::RejectRole);
      box.setDefaultButton(cancel);
      box.setEscapeButton(cancel);
      break;
    }
    case Buttons::YesNo: {
      box.setDefaultButton(add(kIdYes, QMessageBox::YesRole));
      box.setEscapeButton(add(kIdNo, QMessageBox::NoRole));
      break;
    }
  }
  box.exec();
  auto* clicked = box.clickedButton();
  // When no button was clicked, a YesNo box answers kIdNo and every other kind answers kIdCancel,
  // including an Ok box.
  if (!clicked) return buttons == Buttons::YesNo ? kIdNo : kIdCancel;
  return clicked->property("ctrlId").toInt();
}

}  // namespace commui
