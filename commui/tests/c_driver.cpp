// commui_c_driver.so: the hands of the plain C test. Loaded by that program
// before it calls a dialog entry, it starts with every Qt application the
// library makes and plays the steps of $COMMUI_DRIVE on the dialogs:
//   <dialog object name>:<action>[;...]   actions: click=<id>, esc,
//   text=<id>=<text>, slider=<id>=<value>, combo=<id>=<index>
// Each step waits until its dialog is the top modal one. A step that finds
// nothing for two seconds closes whatever is open, so a fault fails the
// checks of the caller instead of hanging it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace {

struct Step {
  QString dialog, action, value;
  int id = 0;
};

template <typename T>
T* ById(QWidget* parent, int id) {
  for (T* child : parent->findChildren<T*>())
    if (child->property("ctrlId").toInt() == id) return child;
  return nullptr;
}

QList<Step> Parse(const QString& script) {
  QList<Step> steps;
  for (const QString& part : script.split(u';', Qt::SkipEmptyParts)) {
    Step s;
    s.dialog = part.section(u':', 0, 0);
    const QString rest = part.section(u':', 1);
    s.action = rest.section(u'=', 0, 0);
    s.id = rest.section(u'=', 1, 1).toInt();
    s.value = rest.section(u'=', 2);
    steps << s;
  }
  return steps;
}

void Apply(QWidget* dlg, const Step& s) {
  if (s.action == "click") {
    if (auto* b = ById<QAbstractButton>(dlg, s.id))
      QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
  } else if (s.action == "esc") {
    if (auto* d = qobject_cast<QDialog*>(dlg)) QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
  } else if (s.action == "text") {
    if (auto* e = ById<QLineEdit>(dlg, s.id)) e->setText(s.value);
  } else if (s.action == "slider") {
    if (auto* sl = ById<QSlider>(dlg, s.id)) sl->setValue(s.value.toInt());
  } else if (s.action == "combo") {
    if (auto* c = ById<QComboBox>(dlg, s.id)) c->setCurrentIndex(s.value.toInt());
  }
}

void Start() {
  const char* script = std::getenv("COMMUI_DRIVE");
  if (!script || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto steps = std::make_shared<QList<Step>>(Parse(QString::fromUtf8(script)));
  auto idle = std::make_shared<int>(0);
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, steps, idle] {
    QWidget* top = QApplication::activeModalWidget();
    if (!steps->isEmpty() && top && top->isVisible() && top->objectName() == steps->front().dialog) {
      Apply(top, steps->takeFirst());
      *idle = 0;
      return;
    }
    if (++*idle > 400 && top) {
      if (auto* d = qobject_cast<QDialog*>(top)) d->reject();
      *idle = 0;
    }
    if (steps->isEmpty() && !top) timer->stop();
  });
  timer->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
