// Private header of QelScnCommUI: what the dialogs share — texts of the
// chosen language, dialog units, the numeric edit field, message boxes and
// the name comparison.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "resources.h"

namespace commui {

// The texts of one resolved language, as Qt strings.
class Texts {
 public:
  explicit Texts(const Language& language) : language_(language) {}
  QString String(int id) const { return Get(kStringTable, id); }
  QString Dialog(int dialog, int id) const { return Get(dialog, id); }
  QString Button(int id) const { return Get(kMessageButtons, id); }
  uint16_t LangId() const { return language_.langId; }

 private:
  QString Get(int dialog, int id) const;
  const Language& language_;
};

// Dialog units to pixels from the dialog font, as a template is laid out.
struct DialogUnits {
  explicit DialogUnits(const QFont& font);
  int X(int du) const { return du * baseX / 4; }
  int Y(int du) const { return du * baseY / 8; }
  QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }
  int baseX;
  int baseY;
};

// Gives a widget its resource id, for tests and for the owner's lookups.
void SetId(QWidget* widget, int id);

template <typename T>
T* ById(const QWidget* parent, int id) {
  for (T* child : parent->findChildren<T*>())
    if (child->property("ctrlId").toInt() == id) return child;
  return nullptr;
}

// The numeric edit field: lets through digits, backspace, Enter and the
// decimal separator of the library's locale; every other typed character
// is swallowed with a beep. Keys without text (arrows, Delete) work as usual.
class CNumEdit : public QLineEdit {
 public:
  explicit CNumEdit(QWidget* parent) : QLineEdit(parent) {}
  std::function<void()> onFocusOut;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// UTF-8 bytes of a widget text and back.
std::string Bytes(const QString& text);
QString FromBytes(const std::string& bytes);

// Equal names of list entries: same number of characters, then equal
// ignoring letter case.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

enum class Buttons { Ok, OkCancel, YesNo };
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

// A message box in the dialog language, owned by parent and captioned like
// it; text is the message, messageId its string id (kept on the box for
// whoever looks). OkCancel makes Cancel the default. Returns the id of the
// button pressed (kIdCancel / kIdNo when closed otherwise).
int Ask(QWidget* parent, const Texts& texts, int messageId, const QString& text, Buttons buttons);
inline int Tell(QWidget* parent, const Texts& texts, int messageId) {
  return Ask(parent, texts, messageId, texts.String(messageId), Buttons::Ok);
}

// The checks a new list entry's trimmed name passes before it is saved: too
// long (109), empty (102), a reserved name (103). Tells the user the first
// one it fails and returns false.
bool AcceptEntryName(QWidget* parent, const Texts& texts, const std::string& name,
                     const std::vector<std::string>& reserved);

}  // namespace commui
