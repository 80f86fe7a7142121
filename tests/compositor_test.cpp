// SPDX-License-Identifier: MIT
// The real program under the tests' own compositor, for what no real compositor can be made
// to do on demand: configures of any size at any moment, buffers held, outputs of odd modes
// and scales, keys held and released, broken keymaps and old versions. What the program
// shows is read from the frames it commits.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>

#include "cursor_fixture.h"
#include "spots_window.h"
#include "test_compositor.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kHalf = 0x7F7F7F;

// The real program under a compositor of these options.
struct Session {
  explicit Session(TestCompositorOptions options, const std::string& name = "compositor")
      : compositor(std::move(options)), spots(name, compositor.Env()) {}

  // Waits until toplevel `index` has committed a frame for which `holds` is true.
  bool WaitForFrame(const std::function<bool(const TestFrame&)>& holds, int index = 0,
                    int timeout_ms = 20000) {
    return compositor.WaitUntil(
        [&](const TestCompositorState& s) {
          return static_cast<int>(s.toplevels.size()) > index &&
                 holds(s.toplevels[static_cast<std::size_t>(index)].frame);
        },
        timeout_ms);
  }
  bool WaitForPixel(int x, int y, std::uint32_t rgb, int index = 0) {
    return WaitForFrame([&](const TestFrame& f) { return f.Pixel(x, y) == rgb; }, index);
  }
  // The main window's first frame: its panel drawn.
  bool WaitForPanel() { return WaitForPixel(0, 2, kWhite); }
  TestFrame Frame(int index = 0) {
    const TestCompositorState s = compositor.State();
    return static_cast<int>(s.toplevels.size()) > index
               ? s.toplevels[static_cast<std::size_t>(index)].frame
               : TestFrame{};
  }

  TestCompositor compositor;
  SpotsWindow spots;
};

TestCompositorOptions Sized(int width, int height) {
  TestCompositorOptions o;
  o.width = width;
  o.height = height;
  return o;
}

// --- Configures ---

struct ResizeCase {
  const char* why;
  int width, height;
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
  *os << c.why;
}

class SpotsResizedByItsCompositor : public ::testing::TestWithParam<ResizeCase> {};

// A new size is acknowledged with the first frame of that size, never before: a compositor
// that takes an acknowledged configure's frame as the new size's shows no frame of the old.
TEST_P(SpotsResizedByItsCompositor, AcknowledgesWithTheFrameOfTheNewSize) {
  const ResizeCase& c = GetParam();
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  const std::uint32_t serial = run.compositor.Configure(0, c.width, c.height);
  ASSERT_NE(serial, 0u);
  ASSERT_TRUE(run.compositor.WaitUntil([&](const TestCompositorState& s) {
    const auto& acks = s.toplevels[0].acks;
    return std::find(acks.begin(), acks.end(), serial) != acks.end();
  })) << "never acknowledged; "
      << run.spots.Errors();
  ASSERT_TRUE(run.compositor.WaitUntil([&](const TestCompositorState& s) {
    return !s.toplevels[0].commits.empty() && s.toplevels[0].commits.back().acked == serial;
  })) << "no frame after the acknowledgement";
  const TestCompositorState state = run.compositor.State();
  for (const TestToplevel::Commit& commit : state.toplevels[0].commits) {
    if (commit.acked != serial) continue;
    EXPECT_EQ(commit.width, c.width)
        << "a commit after the acknowledgement shows a frame of the new size, buffer "
        << commit.buffer;
    EXPECT_EQ(commit.height, c.height);
  }
  EXPECT_TRUE(run.WaitForPanel()) << "the panel at the new size too";
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpotsResizedByItsCompositor,
                         ::testing::Values(ResizeCase{"Smaller", 640, 480},
                                           ResizeCase{"Larger", 1024, 700},
                                           ResizeCase{"Unchanged", 800, 600}),
                         [](const auto& info) { return std::string(info.param.why); });

// --- Buffers ---

// Clicks while the compositor holds both buffers: once one is let go, the frame shown holds
// every change made before, not only the last, and no buffer is drawn on while held where
// another is free.
TEST(SpotsWithItsBuffersHeld, ShowsEveryChangeOnceOneIsReleased) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.HoldBuffers(true);
  run.compositor.Click(0, 200, 300, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(150, 300, kHalf)) << "the first spot, in the second buffer";
  ASSERT_TRUE(run.compositor.WaitUntil([](const TestCompositorState& s) {
    return s.held_buffers == 1;
  })) << "the first buffer held, the spot shown in another";
  run.compositor.Click(0, 500, 300, BTN_LEFT);
  run.compositor.Click(0, 500, 300, BTN_RIGHT);
  run.compositor.Click(0, 600, 200, BTN_LEFT);
  // With both held, the changes go on the buffer shown: the program waits for neither.
  ASSERT_TRUE(run.WaitForPixel(550, 200, kHalf)) << "the last spot shown; " << run.spots.Errors();
  // Then one is let go, and the next click lands there, with every change made before it.
  // (Let go only once the program has shown all it was sent: a release still on its way
  // when it commits is no buffer it could have known to be free.)
  run.compositor.ReleaseHeld();
  run.compositor.HoldBuffers(false);
  run.compositor.Click(0, 300, 450, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(250, 450, kHalf)) << "the click after; " << run.spots.Errors();
  const TestFrame f = run.Frame();
  EXPECT_EQ(f.Pixel(550, 200), kHalf) << "the spot before it";
  EXPECT_EQ(f.Pixel(150, 300), kBlack) << "the clear shown too";
  EXPECT_EQ(f.Pixel(450, 300), kBlack) << "the spot before the clear gone";
  EXPECT_EQ(f.Pixel(0, 2), kWhite) << "the panel";
  const TestCompositorState state = run.compositor.State();
  for (const TestToplevel::Commit& commit : state.toplevels[0].commits)
    EXPECT_FALSE(commit.again) << "buffer " << commit.buffer << " shown again while held";
}

// --- Keys ---

// A held key repeats as the compositor says, and stops at its release.
TEST(SpotsWithAKeyHeld, RepeatsUntilItsRelease) {
  TestCompositorOptions o = Sized(640, 480);
  o.repeat_rate = 50;
  o.repeat_delay = 100;
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.KeyboardEnter(0);
  run.compositor.Key(KEY_1, true);
  ASSERT_TRUE(run.WaitForPixel(5, 6, kRed)) << "red off at the press";
  ASSERT_TRUE(run.WaitForFrame([](const TestFrame& f) { return f.Pixel(5, 6) != kRed; }))
      << "on again by a repeat";
  ASSERT_TRUE(run.WaitForPixel(5, 6, kRed)) << "off again by the next";
  run.compositor.Key(KEY_1, false);
  // Spots handles its input in order: each switch of green that it shows was handled after
  // the release, and its loop has run by then. Until ten repeats' time has passed since the
  // release, red stays as the first of them found it. Green is switched by its panel cell:
  // another key's press would end a repeat by itself.
  const auto released = std::chrono::steady_clock::now();
  std::uint32_t red = 0;
  for (int i = 0;
       i < 2 || std::chrono::steady_clock::now() - released < std::chrono::milliseconds(200); ++i) {
    run.compositor.Click(0, 15, 8, BTN_LEFT);
    ASSERT_TRUE(run.WaitForPixel(15, 6, i % 2 == 0 ? kRed : kBlack)) << "green switched";
    const std::uint32_t now = run.Frame().Pixel(5, 6);
    if (i == 0) red = now;
    ASSERT_EQ(now, red) << "a repeat after the release, " << i << " switches of green later";
  }
}

constexpr const char* kFarKeycodes =
    "xkb_keymap {\n"
    "xkb_keycodes \"k\" { minimum = 8; maximum = 4000000000; <AE01> = 10; <FAR> = 3999999999; };\n"
    "xkb_types \"t\" { type \"ONE_LEVEL\" { modifiers = none; level_name[Level1] = \"Any\"; }; };\n"
    "xkb_compatibility \"c\" { };\n"
    "xkb_symbols \"s\" { key <AE01> { [ 1 ] }; key <FAR> { [ 2 ] }; };\n"
    "};\n";

struct KeymapCase {
  const char* why;
  std::string text;
  std::uint32_t size;  // claimed; 0: the text's own
};

void PrintTo(const KeymapCase& c, std::ostream* os) {
  *os << c.why;
}

class SpotsWithABadKeymap : public ::testing::TestWithParam<KeymapCase> {};

// A keymap that cannot be read leaves the keys dead and everything else as it was, says so
// in one line, and the next good keymap brings the keys back.
TEST_P(SpotsWithABadKeymap, RunsOnWithTheMouseUntilAGoodOne) {
  TestCompositorOptions o = Sized(640, 480);
  o.keymap = GetParam().text;
  o.keymap_size = GetParam().size;
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.KeyboardEnter(0);
  run.compositor.Key(KEY_1, true);
  run.compositor.Key(KEY_1, false);
  run.compositor.Click(0, 300, 300, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(250, 300, kHalf)) << "a click places a spot; " << run.spots.Errors();
  EXPECT_EQ(run.Frame().Pixel(5, 6), kBlack) << "the key did nothing";
  const auto lines = run.spots.ErrorLines();
  ASSERT_EQ(lines.size(), 1u) << run.spots.Errors();
  EXPECT_NE(lines[0].find("keymap"), std::string::npos) << lines[0];
  run.compositor.Keymap(std::nullopt);
  run.compositor.KeyboardEnter(0);
  run.compositor.Key(KEY_1, true);
  run.compositor.Key(KEY_1, false);
  EXPECT_TRUE(run.WaitForPixel(5, 6, kRed)) << "the key acts with a good keymap";
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Keymaps, SpotsWithABadKeymap,
    ::testing::Values(KeymapCase{"NoKeymapAtAll", "this is no keymap", 0},
                      // A page of text without its NUL: the rest of what it claims is no file.
                      KeymapCase{"ShorterThanItSays", std::string(4096, ' '), 1 << 20},
                      KeymapCase{"TwiceItsFile", std::string(4096, ' '), 8192},
                      KeymapCase{"AnEmptyFileOfAPage", "", 4096}, KeymapCase{"Empty", "", 0},
                      // Keycodes beyond any that wl_keyboard can send, where libxkbcommon
                      // would abort making room for them all.
                      KeymapCase{"KeycodesBeyondAnyKeys", kFarKeycodes, 0}),
    [](const auto& info) { return std::string(info.param.why); });

// --- The box ---

// While the error box is up, the main window's clicks and keys are dropped, not kept for
// later: once the box is closed, none of them acts.
TEST(SpotsUnderItsErrorBox, DropsTheMainWindowsInput) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  // A size that no picture can have: the error box comes up, a second toplevel.
  run.compositor.Configure(0, 30000, 30000);
  ASSERT_TRUE(run.compositor.WaitUntil([](const auto& s) {
    return s.toplevels.size() >= 2 && s.toplevels[1].frame.width > 0;
  })) << run.spots.Errors();
  ASSERT_TRUE(run.compositor.State().toplevels[1].has_parent) << "the box over the main window";
  run.compositor.Configure(0, 800, 600);
  run.compositor.Click(0, 300, 300, BTN_LEFT);
  run.compositor.KeyboardEnter(0);
  run.compositor.Key(KEY_1, true);
  run.compositor.Key(KEY_1, false);
  // Enter closes the box.
  run.compositor.KeyboardEnter(1);
  run.compositor.Key(KEY_ENTER, true);
  run.compositor.Key(KEY_ENTER, false);
  ASSERT_TRUE(run.compositor.WaitUntil([](const auto& s) { return s.toplevels[1].destroyed; }))
      << "the box closed";
  // Input to the main window acts again: a spot elsewhere shows what the earlier did not.
  run.compositor.KeyboardEnter(0);
  run.compositor.Click(0, 600, 300, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(550, 300, kHalf)) << run.spots.Errors();
  const TestFrame f = run.Frame();
  EXPECT_EQ(f.Pixel(250, 300), kBlack) << "the click while the box was up placed nothing";
  EXPECT_EQ(f.Pixel(5, 6), kBlack) << "the key while the box was up switched nothing";
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

// Opens the error box: a size that no picture can have. Its toplevel's index, once it has
// shown a frame; -1 when none came.
int OpenBox(Session& run) {
  const std::size_t before = run.compositor.State().toplevels.size();
  run.compositor.Configure(0, 30000, 30000);
  if (!run.compositor.WaitUntil([&](const auto& s) {
        return s.toplevels.size() > before && s.toplevels.back().frame.width > 0;
      }))
    return -1;
  return static_cast<int>(before);
}

// OK closes the box at every try: the pointer comes onto the box where it appears, as a
// compositor moves the pointer's focus there, and every other time the compositor also
// sends the main window's leave late, after the box's enter, which takes no focus from the
// box.
TEST(SpotsUnderItsErrorBox, ClosesByOkTenTimesOutOfTen) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.PointerEnter(0, 400, 300);
  for (int round = 0; round < 10; ++round) {
    const int box = OpenBox(run);
    ASSERT_GE(box, 0) << "round " << round << ": no box; " << run.spots.Errors();
    const TestFrame f = run.Frame(box);
    // OK is centred at the bottom, 16 pixels above the edge and 23 high.
    run.compositor.PointerEnter(box, f.width / 2.0, f.height - 27);
    if (round % 2 == 1) run.compositor.PointerLeave(0);
    run.compositor.Button(BTN_LEFT, true);
    run.compositor.Button(BTN_LEFT, false);
    ASSERT_TRUE(run.compositor.WaitUntil(
        [&](const auto& s) { return s.toplevels[static_cast<std::size_t>(box)].destroyed; }, 5000))
        << "round " << round << ": OK left the box up";
    // Drawn at its size again before the next round: sizes that come together are drawn at
    // the newest only, and a box is shown once until a size fits again.
    const std::uint32_t fits = run.compositor.Configure(0, 800, 600);
    ASSERT_TRUE(run.compositor.WaitUntil([&](const auto& s) {
      return !s.toplevels[0].commits.empty() && s.toplevels[0].commits.back().acked == fits;
    })) << "round "
        << round << ": not drawn at 800 by 600 again";
    run.compositor.PointerEnter(0, 400, 300);
  }
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

// On a scaled output the box is drawn at the output's scale rounded up to a whole one (2 at
// 1.5), its face in whole steps: as legible as the other dialogs there.
TEST(SpotsUnderItsErrorBox, IsDrawnAtTheOutputsScaleRoundedUp) {
  int width_at_1 = 0;
  for (auto [scale120, whole] : {std::pair{120, 1}, {180, 2}, {240, 2}, {360, 3}}) {
    TestCompositorOptions o;
    const int points = 1200 * 120 / scale120;
    o.outputs = {{.width = 1200,
                  .height = 900,
                  .scale = (scale120 + 119) / 120,
                  .logical_width = points,
                  .logical_height = 900 * 120 / scale120}};
    o.width = points;
    o.height = 900 * 120 / scale120;
    Session run(o);
    ASSERT_TRUE(run.compositor.Ok());
    ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
    const int box = OpenBox(run);
    ASSERT_GE(box, 0) << "no box at " << scale120 << "/120; " << run.spots.Errors();
    const TestFrame f = run.Frame(box);
    if (scale120 == 120) width_at_1 = f.width;
    EXPECT_EQ(f.width, width_at_1 * whole)
        << "at " << scale120 << "/120: its face at scale " << whole << ", in device pixels";
    // Its OK takes the click at that scale, in the compositor's points.
    const double to_points = 120.0 / scale120;
    run.compositor.PointerEnter(box, f.width / 2.0 * to_points,
                                (f.height - 27 * whole) * to_points);
    run.compositor.Button(BTN_LEFT, true);
    run.compositor.Button(BTN_LEFT, false);
    EXPECT_TRUE(run.compositor.WaitUntil(
        [&](const auto& s) { return s.toplevels[static_cast<std::size_t>(box)].destroyed; }, 5000))
        << "at " << scale120 << "/120, OK closes it";
  }
}

// --- Buttons ---

// The middle button does nothing: it neither places nor clears.
TEST(SpotsUnderTheTestCompositor, TakesTheMiddleButtonForNothing) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.Click(0, 200, 300, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(150, 300, kHalf));
  run.compositor.Click(0, 500, 300, BTN_MIDDLE);
  run.compositor.Click(0, 700, 150, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(650, 150, kHalf)) << "the click after it";
  const TestFrame f = run.Frame();
  EXPECT_EQ(f.Pixel(150, 300), kHalf) << "not cleared";
  EXPECT_EQ(f.Pixel(450, 300), kBlack) << "nothing placed";
}

// --- Versions ---

// A compositor of the oldest versions: no damage in buffer pixels, no pointer frames, no
// repeat information, no output scale or done, and neither viewporter nor xdg-output.
TEST(SpotsUnderAnOldCompositor, PlacesAndSwitches) {
  TestCompositorOptions o = Sized(640, 480);
  o.compositor_version = 1;
  o.seat_version = 1;
  o.output_version = 1;
  o.viewporter = false;
  o.xdg_output = false;
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.Click(0, 300, 300, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(250, 300, kHalf)) << run.spots.Errors();
  run.compositor.KeyboardEnter(0);
  run.compositor.Key(KEY_2, true);
  run.compositor.Key(KEY_2, false);
  EXPECT_TRUE(run.WaitForPixel(15, 6, kRed)) << "green off";
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

// --- Scales ---

struct ScaleCase {
  int width, height;  // the output's mode
  int scale120;       // the compositor's scale, in 120ths
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " at " << c.scale120 << "/120";
}

class SpotsOnAnOutputOfOddSize : public ::testing::TestWithParam<ScaleCase> {};

// The scale is the one the compositor set up, from the mode and the logical size it
// rounded, not one a pixel off by truncation: the window's device pixels are its points at
// that scale, shown through the viewport at a fractional one.
TEST_P(SpotsOnAnOutputOfOddSize, TakesTheCompositorsScale) {
  const ScaleCase& c = GetParam();
  const auto logical = [&](int pixels) { return (pixels * 120 + c.scale120 / 2) / c.scale120; };
  TestCompositorOptions o;
  o.outputs = {{.width = c.width,
                .height = c.height,
                .scale = (c.scale120 + 119) / 120,
                .logical_width = logical(c.width),
                .logical_height = logical(c.height)}};
  o.width = logical(c.width);
  o.height = logical(c.height);
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  const auto pixels = [&](int points) { return (points * c.scale120 + 60) / 120; };
  const TestFrame f = run.Frame();
  const bool whole = c.scale120 % 120 == 0;
  EXPECT_EQ(f.width, pixels(o.width));
  EXPECT_EQ(f.height, pixels(o.height));
  EXPECT_EQ(f.buffer_scale, whole ? c.scale120 / 120 : 1);
  EXPECT_EQ(f.viewport_width, whole ? -1 : o.width);
  EXPECT_EQ(f.viewport_height, whole ? -1 : o.height);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SpotsOnAnOutputOfOddSize, ::testing::ValuesIn([] {
      std::vector<ScaleCase> cases;
      for (const auto& [w, h] : {std::pair{2560, 1600}, {1366, 768}, {3000, 2000}})
        for (int scale120 : {150, 180, 210, 240}) cases.push_back({w, h, scale120});
      return cases;
    }()),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "At" +
             std::to_string(info.param.scale120);
    });

// An output's whole scale, however the compositor lays its outputs out: the window is drawn
// in device pixels at that scale, a spot of radius 100 of them; a scale beyond any screen is
// drawn at 16, said in one line, and the program runs on.
struct WholeScaleCase {
  const char* why;
  TestOutput output;
  int points_width, points_height;  // what the compositor configures
  int buffer_scale;                 // what the program draws at
  bool said;                        // a line on stderr
};

void PrintTo(const WholeScaleCase& c, std::ostream* os) {
  *os << c.why;
}

class SpotsOnAWholeScaledOutput : public ::testing::TestWithParam<WholeScaleCase> {};

TEST_P(SpotsOnAWholeScaledOutput, DrawsInDevicePixels) {
  const WholeScaleCase& c = GetParam();
  TestCompositorOptions o;
  o.outputs = {c.output};
  o.width = c.points_width;
  o.height = c.points_height;
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  const TestFrame f = run.Frame();
  EXPECT_EQ(f.buffer_scale, c.buffer_scale);
  EXPECT_EQ(f.width, c.points_width * c.buffer_scale);
  EXPECT_EQ(f.height, c.points_height * c.buffer_scale);
  EXPECT_EQ(f.Pixel(29, 15), kWhite) << "the panel at its pixel size, 30 by 14";
  EXPECT_EQ(f.Pixel(30, 15), kBlack);
  // A click at a point: the spot centred on its device pixel, of radius 100 of them.
  const int at = 300 / c.buffer_scale;
  run.compositor.Click(0, at, at, BTN_LEFT);
  ASSERT_TRUE(run.WaitForPixel(at * c.buffer_scale - 50, at * c.buffer_scale, kHalf))
      << run.spots.Errors();
  EXPECT_EQ(run.Frame().Pixel(at * c.buffer_scale - 100, at * c.buffer_scale), kBlack)
      << "the rim is 100 device pixels from the centre";
  EXPECT_EQ(run.spots.Errors().find("above 16") != std::string::npos, c.said) << run.spots.Errors();
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SpotsOnAWholeScaledOutput,
    ::testing::Values(
        WholeScaleCase{"TwoInLogicalPoints", {1920, 1080, 2, 960, 540}, 960, 540, 2, false},
        // mutter at 200 % without its fractional layout: the logical size is the mode.
        WholeScaleCase{
            "TwoWhereTheLogicalSizeIsTheMode", {1920, 1080, 2, 1920, 1080}, 960, 540, 2, false},
        WholeScaleCase{"AThousandIsSixteen", {1024, 768, 1000, 1024, 768}, 64, 48, 16, true},
        WholeScaleCase{
            "BeyondWhatTimes120Holds", {1024, 768, 17895698, 1024, 768}, 64, 48, 16, true}),
    [](const auto& info) { return std::string(info.param.why); });

// --- Slips ---

// A compositor that resizes on and on: the sizes a newer one replaced are dropped, not each
// drawn, and the newest is acknowledged with a frame of its size.
TEST(SpotsUnderAConfigureStorm, DrawsTheNewestSizeOnly) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  const std::uint32_t last = run.compositor.ConfigureStorm(0, 10000, 640, 480, 700, 500);
  ASSERT_NE(last, 0u);
  ASSERT_TRUE(run.compositor.WaitUntil([&](const TestCompositorState& s) {
    const auto& commits = s.toplevels[0].commits;
    return !commits.empty() && commits.back().acked == last;
  })) << "the newest never acknowledged with a frame; "
      << run.spots.Errors();
  const TestCompositorState state = run.compositor.State();
  EXPECT_EQ(state.toplevels[0].commits.back().width, 700);
  EXPECT_EQ(state.toplevels[0].commits.back().height, 500);
  EXPECT_LT(state.pools_made, 1000) << "a picture for each of 10,000 sizes";
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

// Events of versions later than the program bound are a compositor's slip: taken and
// forgotten, as the program's clicks go on.
TEST(SpotsUnderASlippingCompositor, TakesEventsOfLaterVersionsForNothing) {
  Session run(Sized(800, 600));
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  run.compositor.PointerEnter(0, 100, 100);
  run.compositor.SendOutOfVersionEvents();
  run.compositor.Click(0, 300, 300, BTN_LEFT);
  EXPECT_TRUE(run.WaitForPixel(250, 300, kHalf)) << run.spots.Errors();
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

// What ends the connection is said in one line that names it.
TEST(SpotsUnderASlippingCompositor, SaysWhatEndedTheConnection) {
  for (const bool unknown : {true, false}) {
    Session run(Sized(800, 600));
    ASSERT_TRUE(run.compositor.Ok());
    ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
    if (unknown)
      run.compositor.SendUnknownEvent();
    else
      run.compositor.PostError(0, 2, "a test's own error");
    EXPECT_EQ(run.spots.Process().Wait(10000), 1);
    const auto lines = run.spots.ErrorLines();
    ASSERT_EQ(lines.size(), 1u) << run.spots.Errors();
    EXPECT_NE(lines[0].find(unknown ? "wl_display" : "a test's own error"), std::string::npos)
        << lines[0];
  }
}

// A compositor may start the program itself, on a connection of its own (WAYLAND_SOCKET),
// with no WAYLAND_DISPLAY or runtime folder.
TEST(SpotsStartedByItsCompositor, TakesTheSocketItIsGiven) {
  TestCompositor compositor(Sized(640, 480));
  ASSERT_TRUE(compositor.Ok());
  const std::vector<std::string> env = compositor.EnvWithSocket();
  ASSERT_FALSE(env.empty());
  SpotsWindow spots("socket", env);
  ASSERT_TRUE(compositor.WaitUntil([](const TestCompositorState& s) {
    return !s.toplevels.empty() && s.toplevels[0].frame.Pixel(0, 2) == kWhite;
  })) << spots.Errors();
  EXPECT_TRUE(spots.Process().Running()) << spots.Errors();
}

// Before wl_surface's version 3 there is no buffer scale: on a scaled output such a
// compositor is sent none, and shows the window at scale 1.
TEST(SpotsUnderAnOldCompositor, SendsNoBufferScaleBeforeVersion3) {
  for (const std::uint32_t version : {1u, 2u}) {
    TestCompositorOptions o = Sized(640, 480);
    o.compositor_version = version;
    o.viewporter = false;
    o.outputs = {{.width = 1280, .height = 960, .scale = 2}};
    Session run(o);
    ASSERT_TRUE(run.compositor.Ok());
    ASSERT_TRUE(run.WaitForPanel()) << "version " << version << ": " << run.spots.Errors();
    run.compositor.PointerEnter(0, 10, 10);  // the pointer's picture too
    run.compositor.Click(0, 300, 300, BTN_LEFT);
    ASSERT_TRUE(run.WaitForPixel(250, 300, kHalf)) << run.spots.Errors();
    EXPECT_EQ(run.Frame().buffer_scale, 1);
    EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
  }
}

// --- Touch ---

// A touch screen's fingers, as a seat with touch sends them.
struct TouchStep {
  enum Kind { Down, Motion, Up, Cancel } kind;
  std::int32_t id = 0;
  double x = 0, y = 0;
  std::uint32_t time = 0;  // the compositor's clock, ms
};
struct TouchCase {
  const char* why;
  std::vector<TouchStep> steps;
  std::vector<std::tuple<int, int, std::uint32_t>> then;  // pixels after them
};

void PrintTo(const TouchCase& c, std::ostream* os) {
  *os << c.why;
}

class SpotsOnATouchScreen : public ::testing::TestWithParam<TouchCase> {};

TEST_P(SpotsOnATouchScreen, TakesFingersAsClicks) {
  TestCompositorOptions o = Sized(800, 600);
  o.touch = true;
  Session run(o);
  ASSERT_TRUE(run.compositor.Ok());
  ASSERT_TRUE(run.WaitForPanel()) << run.spots.Errors();
  for (const TouchStep& step : GetParam().steps) switch (step.kind) {
      case TouchStep::Down:
        run.compositor.TouchDown(0, step.id, step.x, step.y, step.time);
        break;
      case TouchStep::Motion:
        run.compositor.TouchMotion(step.id, step.x, step.y, step.time);
        break;
      case TouchStep::Up:
        run.compositor.TouchUp(step.id, step.time);
        break;
      case TouchStep::Cancel:
        run.compositor.TouchCancel();
        break;
    }
  // A tap after them all, far from each: once its spot shows, they have been taken.
  run.compositor.TouchDown(0, 9, 650, 480, 90000);
  run.compositor.TouchUp(9, 90050);
  ASSERT_TRUE(run.WaitForFrame([](const TestFrame& f) { return f.Pixel(600, 480) != kBlack; }))
      << "the tap after; " << run.spots.Errors();
  const TestFrame f = run.Frame();
  for (const auto& [x, y, rgb] : GetParam().then)
    EXPECT_EQ(f.Pixel(x, y), rgb) << "at " << x << "," << y;
  EXPECT_TRUE(run.spots.Process().Running()) << run.spots.Errors();
}

constexpr TouchStep Down(std::int32_t id, double x, double y, std::uint32_t t) {
  return {TouchStep::Down, id, x, y, t};
}
constexpr TouchStep Moved(std::int32_t id, double x, double y, std::uint32_t t) {
  return {TouchStep::Motion, id, x, y, t};
}
constexpr TouchStep Up(std::int32_t id, std::uint32_t t) {
  return {TouchStep::Up, id, 0, 0, t};
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, SpotsOnATouchScreen,
    ::testing::Values(
        TouchCase{"ATapIsALeftClick", {Down(1, 200, 300, 1000), Up(1, 1080)}, {{150, 300, kHalf}}},
        TouchCase{"ATapOnTheRedCellSwitchesIt", {Down(1, 5, 8, 1000), Up(1, 1080)}, {{5, 6, kRed}}},
        TouchCase{"TwoFingersAreTwoClicks",
                  {Down(1, 200, 300, 1000), Down(2, 450, 300, 1010), Up(2, 1090), Up(1, 1100)},
                  {{150, 300, kHalf}, {400, 300, kHalf}}},
        TouchCase{"ALongPressIsARightClick",
                  {Down(1, 200, 300, 1000), Up(1, 1080), Down(2, 450, 300, 5000),
                   Moved(2, 455, 305, 5500), Up(2, 6000)},
                  {{150, 300, kBlack}, {400, 300, kBlack}}},
        TouchCase{"HeldJustShortOfASecondIsATap",
                  {Down(1, 200, 300, 1000), Up(1, 1080), Down(2, 450, 300, 5000), Up(2, 5999)},
                  {{150, 300, kHalf}, {400, 300, kHalf}}},
        TouchCase{"AFingerThatStraysIsATapWhereItLifts",
                  {Down(1, 450, 300, 1000), Up(1, 1080), Down(2, 200, 300, 5000),
                   Moved(2, 215, 300, 5300), Moved(2, 200, 300, 5600), Up(2, 6500)},
                  {{150, 300, kHalf}, {400, 300, kHalf}}},
        TouchCase{"ACancelDropsEveryTouch",
                  {Down(1, 200, 300, 1000),
                   Down(2, 450, 300, 1010),
                   {TouchStep::Cancel},
                   Up(1, 1090),
                   Up(2, 1100)},
                  {{150, 300, kBlack}, {400, 300, kBlack}}}),
    [](const auto& info) { return std::string(info.param.why); });

// --- Outputs ---

// The maximised window moves from an output at scale 2 to one at scale 1, as compositors
// tell it: the enter of the new one and the leave of the old, in either order, or, as
// weston 10 does, the enter alone. It is drawn at the new output's scale, a spot of radius
// 100 device pixels there.
TEST(SpotsMovedToAnotherOutput, DrawsAtTheScaleOfTheOutputItIsOn) {
  enum Told { EnterThenLeave, LeaveThenEnter, EnterAlone };
  for (const Told told : {EnterThenLeave, LeaveThenEnter, EnterAlone}) {
    TestCompositorOptions o = Sized(800, 600);
    o.outputs = {{.width = 1600, .height = 1200, .scale = 2}, {.width = 800, .height = 600}};
    Session run(o);
    ASSERT_TRUE(run.compositor.Ok());
    ASSERT_TRUE(run.WaitForFrame([](const TestFrame& f) { return f.buffer_scale == 2; }))
        << "at scale 2 on the first output; " << run.spots.Errors();
    if (told == LeaveThenEnter) run.compositor.LeaveOutput(0, 0);
    run.compositor.EnterOutput(0, 1);
    if (told == EnterThenLeave) run.compositor.LeaveOutput(0, 0);
    ASSERT_TRUE(run.WaitForFrame([](const TestFrame& f) {
      return f.buffer_scale == 1 && f.width == 800 && f.height == 600;
    })) << "told "
        << told << ": still at scale " << run.Frame().buffer_scale;
    run.compositor.Click(0, 300, 300, BTN_LEFT);
    ASSERT_TRUE(run.WaitForPixel(250, 300, kHalf)) << run.spots.Errors();
    EXPECT_EQ(run.Frame().Pixel(200, 300), kBlack) << "a radius of 100 device pixels";
    EXPECT_EQ(run.Frame().Pixel(29, 15), kWhite) << "the panel at its pixel size";
    EXPECT_EQ(run.Frame().Pixel(30, 15), kBlack);
  }
}

// --- The pointer ---

// The pointer's picture is the one image of the theme's arrow for the window's scale, of the
// theme's own size times the scale, set at that buffer scale with its hot spot in points.
TEST(SpotsPointer, IsOneImageOfTheThemesArrowAtTheWindowsScale) {
  const ScratchFolder themes("cursor-theme");
  WriteFile(themes.Path() + "/test/cursors/left_ptr", XcursorFile({24, 48, 72}));
  for (const int scale : {1, 2, 3}) {
    TestCompositorOptions o = Sized(640, 480);
    o.outputs = {{.width = 640 * scale, .height = 480 * scale, .scale = scale}};
    TestCompositor compositor(o);
    ASSERT_TRUE(compositor.Ok());
    std::vector<std::string> env = compositor.Env();
    env.push_back("XCURSOR_PATH=" + themes.Path());
    env.push_back("XCURSOR_THEME=test");
    env.push_back("XCURSOR_SIZE");
    SpotsWindow spots("cursor", env);
    ASSERT_TRUE(compositor.WaitUntil([](const TestCompositorState& s) {
      return !s.toplevels.empty() && s.toplevels[0].frame.Pixel(0, 2) == kWhite;
    })) << spots.Errors();
    compositor.PointerEnter(0, 100, 100);
    ASSERT_TRUE(compositor.WaitUntil([](const TestCompositorState& s) {
      return s.cursor.width > 0;
    })) << "no pointer's picture at scale "
        << scale;
    const TestCursor c = compositor.State().cursor;
    EXPECT_EQ(c.width, 24 * scale) << "at scale " << scale;
    EXPECT_EQ(c.buffer_scale, scale);
    EXPECT_EQ(c.hot_x, 6) << "a quarter of 24 points";
    EXPECT_EQ(c.hot_y, 6);
  }
}

}  // namespace
