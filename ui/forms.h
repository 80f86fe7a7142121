// SPDX-License-Identifier: MIT
// Forms and the application: a form is a window's content (its canvas, its properties and
// its event handlers); the application creates forms, runs the message loop on the
// window system, and shows errors that escape a handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/image.h"
#include "ui/window_event.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The form's font as its resource records it. The layer draws with its one built-in face,
// so only the height and the colour reach the canvas.
struct TFontResource {
  std::string Name = "MS Sans Serif";
  int Height = -11;
  int Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  TFontStyles Style = 0;
};

// A form's properties as its resource fixes them.
struct TFormProperties {
  TFormBorderStyle BorderStyle = bsSizeable;
  TWindowState WindowState = wsNormal;
  TColor Color = clBlack;
  std::string Caption;
  int Left = 0, Top = 0;                  // the restored position
  int ClientWidth = 0, ClientHeight = 0;  // the restored size
  TFontResource Font;
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool OldCreateOrder = false;
};

class TForm : public TObject {
 public:
  using TNotifyEvent = std::function<void(TObject* sender)>;
  using TMouseEvent =
      std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
  using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;

  explicit TForm(const TFormProperties& properties);

  TFormProperties Properties;

  TNotifyEvent OnCreate;
  TMouseEvent OnMouseDown;
  TNotifyEvent OnClick;
  TKeyEvent OnKeyDown;
  TNotifyEvent OnPaint;

  TCanvas* const Canvas = &canvas_;
  // Draws the window's icon, as taskbars and window switchers show it, into the image
  // given; none: the window has no icon.
  std::function<void(TPixelImage&)> PaintIcon;
  // The icon, drawn at the first asking: no frame shows it, and a window system asks once
  // the first frame is out. Empty for none.
  const TPixelImage& Icon();
  // The picture the canvas draws on; the window shows it.
  TPixelImage& Image() { return image_; }

  int ClientWidth() const { return image_.Width(); }
  int ClientHeight() const { return image_.Height(); }
  // A point of the screen in client coordinates.
  TPoint ScreenToClient(TPoint screen) const;

  // The one entry for the window system's events: routes each to its handler.
  virtual void Event(const TWindowEvent& event);

  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }

 private:
  void MouseDown(const TWindowEvent& event);
  void MouseUp(const TWindowEvent& event);
  void KeyDown(const TWindowEvent& event);
  void Paint();
  void Resize(int width, int height);

  TPixelImage image_;
  TCanvas canvas_{image_};
  TPixelImage icon_;
  bool icon_painted_ = false;
  TPoint client_origin_;
  // A left press whose release may raise OnClick (not the second press of a double click).
  bool click_pending_ = false;
  bool closed_ = false;
};

// How a form's handlers are bound: the resource names a method of the form's own class
// for each event it handles.
template <class F>
struct TFormResource {
  TFormProperties Properties;
  void (F::*OnCreate)(TObject*) = nullptr;
  void (F::*OnMouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
  void (F::*OnClick)(TObject*) = nullptr;
  void (F::*OnKeyDown)(TObject*, std::uint16_t&, TShiftState) = nullptr;
  void (F::*OnPaint)(TObject*) = nullptr;

  void Bind(F& form) const {
    auto bind = [&form](auto& slot, auto method) {
      if (method != nullptr)
        slot = [&form, method](auto&&... args) {
          (form.*method)(std::forward<decltype(args)>(args)...);
        };
    };
    bind(form.OnCreate, OnCreate);
    bind(form.OnMouseDown, OnMouseDown);
    bind(form.OnClick, OnClick);
    bind(form.OnKeyDown, OnKeyDown);
    bind(form.OnPaint, OnPaint);
  }
};

// Where a window system delivers its window's events, and reports the errors it survives.
class TWindowClient {
 public:
  virtual ~TWindowClient() = default;
  // Delivers one event to the form; an error escaping its handler is shown.
  virtual void Deliver(const TWindowEvent& event) = 0;
  // Shows the error being handled (inside a catch), which the window system goes on after.
  virtual void ShowCurrentError() = 0;
};

// The window system the application runs its main form on.
class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;
  // Shows the form in a window and delivers the window's events to the client until the
  // form is closed. An error it cannot go on after escapes.
  virtual void Run(TForm& form, TWindowClient& client) = 0;
};

class TApplication {
 public:
  TApplication();
  ~TApplication();

  void Initialize() {}

  // Constructs a form of class F, storing it in `reference` first, then raises its
  // OnCreate. The first form created is the main form. An error from OnCreate is shown and
  // start-up goes on.
  template <class F>
  void CreateForm(F*& reference) {
    void* memory = ::operator new(sizeof(F));
    reference = static_cast<F*>(memory);
    F* form = nullptr;
    try {
      form = new (memory) F();
    } catch (...) {
      ::operator delete(memory);
      reference = nullptr;
      throw;
    }
    Adopt(std::unique_ptr<TForm>(form));
  }

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Runs the main form's window on the window system until it closes; without a main
  // form, returns at once. Throws Exception when no window system was given.
  void Run();

  // Delivers one event to the form; an error escaping its handler is shown, and the
  // program goes on.
  void Dispatch(TForm& form, const TWindowEvent& event);

  // The error display: the exception's message in a box captioned with Title.
  void ShowException(const std::exception* error);
  // Shows the exception being handled; one of no exception class with an empty message.
  void ShowCurrentException();

  // The program's name, as the error display captions its errors; the entry point sets it.
  std::string Title;

  // Where Run shows the main form: the entry point hands over the machine's, tests their
  // own. Not owned; nullptr takes it back.
  void SetWindowSystem(TWindowSystem* system) { window_system_ = system; }

 private:
  void Adopt(std::unique_ptr<TForm> form);
  // Runs the work; an error escaping it is shown.
  template <class F>
  void ShowingErrors(F&& work);

  std::vector<std::unique_ptr<TForm>> forms_;
  TWindowSystem* window_system_ = nullptr;
};

extern TApplication* Application;
