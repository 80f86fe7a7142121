// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fake_desktop.h"
#include "ui/forms.h"
#include "ui/sysutils.h"

namespace {

// Forms are driven by hand-made window events instead of a real window, and their handlers log
// what reached them. Events go straight to a form, through an application that turns exceptions
// from handlers into shown errors, or through a scripted window system that stands in for the
// event loop. The application tests read those errors from a fake desktop. An application needs
// its main form created and a window system set before it can run.
TFormProperties Sized(int width, int height) {
  TFormProperties p;
  p.ClientWidth = width;
  p.ClientHeight = height;
  return p;
}

// Records what the form's handlers were asked to do.
class RecordingForm : public TForm {
 public:
  RecordingForm() : TForm(Sized(100, 50)) {
    OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    OnClick = [this](TObject*) { log.push_back("click"); };
    OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
      log.push_back("key " + std::to_string(key));
      // Logged first and cleared afterwards, so the log shows the key as it arrived. The key comes
      // by reference, and the form has to cope with a handler changing it.
      key = 0;  // a handler may rewrite it
    };
    OnPaint = [this](TObject*) { log.push_back("paint"); };
  }
  std::vector<std::string> log;
};

TWindowEvent Down(TMouseButton b, int x, int y, TShiftState s = 0) {
  return {.kind = TWindowEvent::MouseDown, .button = b, .shift = s, .x = x, .y = y};
}
TWindowEvent Up(TMouseButton b, int x, int y) {
  return {.kind = TWindowEvent::MouseUp, .button = b, .x = x, .y = y};
}

// The events fed to a new form in order, and the exact log expected from them. An empty log means
// that no handler ran.
struct RoutingCase {
  const char* why;
  std::vector<TWindowEvent> events;
  std::vector<std::string> log;
};

TEST(TFormEvent, ALeftReleaseInsideTheClientAreaClicks) {
  // A click needs a left press and then a left release inside the client area, and the release
  // uses the press up. A press marked ssDouble is still logged as "down" but leads to no second
  // click. Buttons are logged by number: left 0, right 1, middle 2; key 0x31 appears as 49.
  const RoutingCase cases[] = {
      {"press and release", {Down(mbLeft, 5, 6), Up(mbLeft, 50, 40)}, {"down 0 5,6", "click"}},
      {"released outside", {Down(mbLeft, 5, 6), Up(mbLeft, 100, 10)}, {"down 0 5,6"}},
      {"released above", {Down(mbLeft, 5, 6), Up(mbLeft, 5, -1)}, {"down 0 5,6"}},
      {"a release without a press", {Up(mbLeft, 5, 6)}, {}},
      {"one click per press",
       {Down(mbLeft, 1, 1), Up(mbLeft, 1, 1), Up(mbLeft, 1, 1)},
       {"down 0 1,1", "click"}},
      {"a double click clicks once",
       {Down(mbLeft, 1, 1), Up(mbLeft, 1, 1), Down(mbLeft, 1, 1, ssDouble), Up(mbLeft, 1, 1)},
       {"down 0 1,1", "click", "down 0 1,1"}},
      {"right and middle never click",
       {Down(mbRight, 1, 1), Up(mbRight, 1, 1), Down(mbMiddle, 2, 2), Up(mbMiddle, 2, 2)},
       {"down 1 1,1", "down 2 2,2"}},
      {"another button's release keeps the left's click",
       {Down(mbLeft, 1, 1), Down(mbRight, 1, 1), Up(mbRight, 1, 1), Up(mbLeft, 1, 1)},
       {"down 0 1,1", "down 1 1,1", "click"}},
      {"keys and paints",
       {{.kind = TWindowEvent::KeyDown, .key = 0x31}, {.kind = TWindowEvent::Paint}},
       {"key 49", "paint"}},
  };
  for (const auto& c : cases) {
    // A new form per case, because a press left waiting by one case could complete a click in the
    // next.
    RecordingForm form;
    for (const auto& e : c.events) form.Event(e);
    EXPECT_EQ(form.log, c.log) << c.why;
  }
}

TEST(TFormEvent, ResizeKeepsThePictureAndMoveShiftsScreenCoordinates) {
  RecordingForm form;
  form.Canvas->Pixels[3][3] = clRed;
  // The new size is wider but lower. The pixel at 3,3 lies inside both sizes and so has to
  // survive.
  form.Event({.kind = TWindowEvent::Resize, .x = 200, .y = 10});
  EXPECT_EQ(form.ClientWidth(), 200);
  EXPECT_EQ(form.ClientHeight(), 10);
  EXPECT_EQ(static_cast<TColor>(form.Canvas->Pixels[3][3]), clRed);
  EXPECT_EQ(form.ScreenToClient({10, 20}), (TPoint{10, 20}));
  form.Event({.kind = TWindowEvent::Move, .x = 100, .y = -30});
  // The form's position is subtracted: 10 - 100 = -90 and 20 - (-30) = 50.
  EXPECT_EQ(form.ScreenToClient({10, 20}), (TPoint{-90, 50}));
  EXPECT_FALSE(form.Closed());
  form.Event({.kind = TWindowEvent::Close});
  EXPECT_TRUE(form.Closed());
}

class ApplicationTest : public ::testing::Test {
 protected:
  // Lives as long as the test and collects the errors shown, so they can be compared as text.
  FakeDesktop desktop;
};

TEST_F(ApplicationTest, AnErrorInAHandlerIsShownAndTheFormGoesOn) {
  RecordingForm form;
  form.OnPaint = [](TObject*) { throw std::runtime_error("paint failed"); };
  // An int has no what(), so the application needs a catch for exceptions of any type, not just
  // those derived from std::exception.
  form.OnClick = [](TObject*) { throw 42; };
  TApplication app;
  app.Title = "spots";
  // The click handler runs on the release, so the second error arises in the third call. The key
  // event after it shows that the form still receives events.
  app.Dispatch(form, {.kind = TWindowEvent::Paint});
  app.Dispatch(form, Down(mbLeft, 1, 1));
  app.Dispatch(form, Up(mbLeft, 1, 1));
  app.Dispatch(form, {.kind = TWindowEvent::KeyDown, .key = 7});
  const std::string title = app.Title;
  EXPECT_EQ(desktop.errors, (std::vector<std::string>{title + ": paint failed", title + ": "}))
      << "an error of no exception class shows an empty message";
  // Paint and click are missing from the log because their recording handlers were replaced above.
  EXPECT_EQ(form.log, (std::vector<std::string>{"down 0 1,1", "key 7"}));
}

// Stores what it finds of itself while it is being constructed.
struct SelfAwareForm : TForm {
  static inline SelfAwareForm** reference = nullptr;
  static inline bool stored_first = false;
  SelfAwareForm() : TForm(Sized(0, 0)) {
    // True only if CreateForm stored the address before calling the constructor. Code in a
    // constructor that uses the form's global variable depends on this order.
    stored_first = *reference == this;
    OnCreate = [this](TObject* sender) {
      // Recorded before the throw, so the test can tell that the handler ran and which sender it
      // was given.
      created_with = sender;
      throw Exception("create failed");
    };
  }
  TObject* created_with = nullptr;
};

TEST_F(ApplicationTest, CreateFormStoresTheFormFirstAndShowsAnErrorOfOnCreate) {
  TApplication app;
  SelfAwareForm* form = nullptr;
  SelfAwareForm::reference = &form;
  app.CreateForm(form);
  // Stops here if no form was stored, since the next checks follow the pointer. An error in
  // OnCreate must leave the form in place as the main form.
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(SelfAwareForm::stored_first);
  EXPECT_EQ(form->created_with, form);
  EXPECT_EQ(app.MainForm(), form);
  EXPECT_EQ(desktop.errors, (std::vector<std::string>{": create failed"}))
      << "captioned with the title, empty until the entry point names the program";
}

// Delivers a fixed list of events, as a window would.
class ScriptedWindowSystem : public TWindowSystem {
 public:
  explicit ScriptedWindowSystem(std::vector<TWindowEvent> events) : events_(std::move(events)) {}
  void Run(TForm& form, TWindowClient& client) override {
    for (const auto& e : events_) {
      // Checked before each delivery, so the event that closes the form is still delivered and
      // counted, but nothing after it is.
      if (form.Closed()) break;
      client.Deliver(e);
      ++delivered;
    }
  }
  int delivered = 0;

 private:
  std::vector<TWindowEvent> events_;
};

TEST_F(ApplicationTest, RunDeliversEventsUntilTheMainFormCloses) {
  TApplication app;
  struct F : RecordingForm {};
  F* form = nullptr;
  app.CreateForm(form);
  // The paint behind the close must not arrive: two events are delivered and the log holds one
  // "paint".
  ScriptedWindowSystem system({{.kind = TWindowEvent::Paint},
                               {.kind = TWindowEvent::Close},
                               {.kind = TWindowEvent::Paint}});
  app.SetWindowSystem(&system);
  app.Run();
  EXPECT_EQ(form->log, (std::vector<std::string>{"paint"}));
  EXPECT_EQ(system.delivered, 2);
}

TEST_F(ApplicationTest, RunWithoutAWindowSystemFails) {
  TApplication app;
  struct F : RecordingForm {};
  F* f = nullptr;
  app.CreateForm(f);
  // The main form exists by now, so the window system is the one thing Run lacks, and it must
  // throw instead of returning quietly.
  EXPECT_THROW(app.Run(), Exception);
}

}  // namespace
