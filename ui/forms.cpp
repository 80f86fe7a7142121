// SPDX-License-Identifier: MIT
#include "ui/forms.h"

#include "ui/desktop.h"
#include "ui/sysutils.h"

// Turns window events into calls of a form's handlers and shows what those handlers throw as error
// messages. TApplication::Run gives the window system a client whose Deliver goes through Dispatch
// to TForm::Event, which picks the method for the event's kind. The form's picture outlives each
// event, so repainting marks what was drawn as changed instead of drawing it anew.
TForm::TForm(const TFormProperties& properties)
    : Properties(properties), image_(properties.ClientWidth, properties.ClientHeight) {
  canvas_.Brush->Color = Properties.Color;
  canvas_.Font->SetHeight(Properties.Font.Height);
  canvas_.Font->Color = Properties.Font.Color;
}

const TPixelImage& TForm::Icon() {
  // The flag is set only once PaintIcon has returned, so a painter that throws is tried again on
  // the next call.
  if (!icon_painted_ && PaintIcon) PaintIcon(icon_);
  icon_painted_ = true;
  return icon_;
}

TPoint TForm::ScreenToClient(TPoint screen) const {
  // Widened before subtracting, since the int difference can overflow: 2147483647 with an origin
  // of -1 gives 2147483648.
  return {ClampToInt(static_cast<long long>(screen.X) - client_origin_.X),
          ClampToInt(static_cast<long long>(screen.Y) - client_origin_.Y)};
}

namespace {

// The mouse event's position on the screen, for GetCursorPos while it is handled.
class EventPointer {
 public:
  EventPointer(const TWindowEvent& event, TPoint origin) {
    if (event.kind != TWindowEvent::MouseDown && event.kind != TWindowEvent::MouseUp) return;
    const TPoint screen{ClampToInt(static_cast<long long>(event.x) + origin.X),
                        ClampToInt(static_cast<long long>(event.y) + origin.Y)};
    SetEventPointer(&screen);
  }
  // Runs however Event is left, also when a handler throws, so the position does not linger after
  // its event.
  ~EventPointer() { SetEventPointer(nullptr); }
  EventPointer(const EventPointer&) = delete;
  EventPointer& operator=(const EventPointer&) = delete;
};

}  // namespace

void TForm::Event(const TWindowEvent& event) {
  // Named so that it lives until the handler has returned. With the origin at X 100, a press at x
  // 5 is reported as 105.
  const EventPointer pointer(event, client_origin_);
  switch (event.kind) {
    case TWindowEvent::MouseDown:
      return MouseDown(event);
    case TWindowEvent::MouseUp:
      return MouseUp(event);
    case TWindowEvent::KeyDown:
      return KeyDown(event);
    case TWindowEvent::Paint:
      return Paint();
    case TWindowEvent::Resize:
      return Resize(event.x, event.y);
    case TWindowEvent::Move:
      client_origin_ = {event.x, event.y};
      return;
    case TWindowEvent::Close:
      return Close();
  }
}

void TForm::MouseDown(const TWindowEvent& event) {
  // The release of a left press raises OnClick, except after a double click's second press.
  if (event.button == mbLeft) click_pending_ = (event.shift & ssDouble) == 0;
  if (OnMouseDown) OnMouseDown(this, event.button, event.shift, event.x, event.y);
}

void TForm::MouseUp(const TWindowEvent& event) {
  if (event.button != mbLeft || !click_pending_) return;
  // Cleared before the bounds test and the handler, so a release outside the form also uses up the
  // press.
  click_pending_ = false;
  const bool inside =
      event.x >= 0 && event.y >= 0 && event.x < ClientWidth() && event.y < ClientHeight();
  if (inside && OnClick) OnClick(this);
}

void TForm::KeyDown(const TWindowEvent& event) {
  std::uint16_t key = event.key;
  if (OnKeyDown) OnKeyDown(this, key, event.shift);
}

void TForm::Paint() {
  // The window is repainted from the retained picture, which OnPaint may draw over; the
  // window system shows black where nothing was drawn.
  canvas_.MarkDrawnChanged();
  if (OnPaint) OnPaint(this);
}

void TForm::Resize(int width, int height) {
  if (width != image_.Width() || height != image_.Height()) image_.Resize(width, height);
  canvas_.MarkDrawnChanged();
}

namespace {
TApplication application;
}  // namespace

TApplication* Application = &application;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

template <class F>
void TApplication::ShowingErrors(F&& work) {
  try {
    work();
  } catch (...) {
    ShowCurrentException();
  }
}

// Call only from within a catch block: the bare throw needs a current exception, and without one
// it ends the program.
void TApplication::ShowCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowException(&error);
  } catch (...) {
    const Exception unknown("");
    ShowException(&unknown);
  }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
  // Taken before the move, which leaves `form` null. The form is already in forms_ when OnCreate
  // runs, and stays there if OnCreate throws.
  TForm& created = *form;
  forms_.push_back(std::move(form));
  ShowingErrors([&created] {
    if (created.OnCreate) created.OnCreate(&created);
  });
}

void TApplication::Run() {
  TForm* form = MainForm();
  if (form == nullptr) return;
  // Thrown outside ShowingErrors, so it reaches Run's caller.
  if (window_system_ == nullptr) throw Exception("there is no window system to run on");
  struct Client : TWindowClient {
    Client(TApplication& app, TForm& form) : app(app), form(form) {}
    void Deliver(const TWindowEvent& event) override { app.Dispatch(form, event); }
    void ShowCurrentError() override { app.ShowCurrentException(); }
    TApplication& app;
    TForm& form;
  } client(*this, *form);
  window_system_->Run(*form, client);
}

void TApplication::Dispatch(TForm& form, const TWindowEvent& event) {
  ShowingErrors([&] { form.Event(event); });
}

void TApplication::ShowException(const std::exception* error) {
  Desktop().ShowError(Title.c_str(), error != nullptr ? error->what() : "");
}
