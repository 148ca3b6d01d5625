#pragma once
// The application object: forms, the message loop, the error box, dialogs.
#include <exception>
#include <memory>
#include <new>

#include "base/Exception.h"
#include "ui/Component.h"
#include "ui/DialogService.h"
#include "ui/Icon.h"
#include "winapi/Windows.h"

class TCustomForm;
class QWidget;
class QEventLoop;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Creates the Qt application when there is none yet.
  void Initialize();
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool v) { mainFormOnTaskBar_ = v; }

  // Allocates the form, stores it in Reference, runs its constructor with the
  // application as owner. A throwing constructor clears Reference and the
  // exception goes on. The first form created becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    try {
      new (memory) T(this);
    } catch (...) {
      Reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    FormCreated(Reference);
  }
  TCustomForm* MainForm() const { return mainForm_; }

  // Shows the main form in its window state and runs the event loop until
  // Terminate; returns at once when terminated already.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ProcessMessages();
  // Frees the owned forms (and other components), newest first; the main
  // form is forgotten. When Initialize made the Qt application, it goes
  // too: call this at the end of main, after Run (the program's teardown).
  void DestroyForms();

  int MessageBox(const String& Text, const String& Caption, UINT Flags = MB_OK);
  // The error box with the message and the Title.
  void ShowException(const Exception& E);
  void ShowException(const String& Message);
  // The error box for an exception a handler let escape: an Exception shows
  // its message, anything else a generic text.
  void HandleException(std::exception_ptr E);

  // The program's icon, from its resource "MAINICON" once Initialize has
  // run: the icon of every window without one of its own, and of the
  // program in the desktop's task switcher.
  TIcon& Icon() { return icon_; }

  // The executable's full path (tests may set another).
  String ExeName() const;
  void SetExeName(const String& path) { exeName_ = path; }
  // The executable's base name without extension, unless set.
  String Title() const;
  void SetTitle(const String& t) { title_ = t; }
  // The application's own hidden window (owner of further windows).
  HWND Handle() const;

  void SetDialogService(std::shared_ptr<TDialogService> service) { dialogs_ = std::move(service); }
  // The installed service; a Qt one is made on first use when none is set.
  TDialogService& DialogService();

 private:
  friend class TCustomForm;
  void FormCreated(TCustomForm* form);
  void FormDestroyed(TCustomForm* form);

  TCustomForm* mainForm_ = nullptr;
  bool mainFormOnTaskBar_ = false;
  bool terminated_ = false;
  bool running_ = false;
  QEventLoop* loop_ = nullptr;
  String exeName_;
  String title_;
  TIcon icon_;
  std::shared_ptr<TDialogService> dialogs_;
  mutable QWidget* handleWindow_ = nullptr;
  class QApplicationHolder;
  std::unique_ptr<QApplicationHolder> qtApp_;
};

// The one application object (tests may point it at one of their own).
extern TApplication* Application;
