// SPDX-License-Identifier: MIT
// The Wayland picture against the tests' own compositor, in this process: what it shows when
// the compositor holds its buffers, step by step, where the real program's timing cannot be
// steered from outside.
#include <gtest/gtest.h>
#include <wayland-client.h>

#include <cstdlib>
#include <string>

#include "platform/wayland/wayland_picture.h"
#include "test_compositor.h"
#include "ui/canvas.h"
#include "xdg-shell-client-protocol.h"

namespace {

// What a show tells the compositor: boxes near one another as one, others apart.
TEST(WaylandDamage, JoinsBoxesNearOneAnotherOnly) {
  struct Case {
    const char* why;
    std::vector<TRect> drawn, blacked;
    std::vector<TRect> told;
  } cases[] = {
      {"NothingIsNothing", {}, {}, {}},
      {"OneIsItself", {{10, 10, 50, 50}}, {}, {{10, 10, 50, 50}}},
      {"ThePanelsCellsAsOne", {{0, 2, 30, 18}, {34, 2, 41, 18}}, {}, {{0, 2, 41, 18}}},
      {"ASpotAndThePanelApart",
       {{601, 369, 800, 568}, {0, 2, 30, 18}},
       {},
       {{601, 369, 800, 568}, {0, 2, 30, 18}}},
      {"TwoSpotsFarApartApart",
       {{0, 300, 200, 500}, {800, 300, 1000, 500}},
       {},
       {{0, 300, 200, 500}, {800, 300, 1000, 500}}},
      {"DrawnAndBlackedSideBySideAsOne",
       {{0, 0, 100, 100}},
       {{100, 0, 200, 100}},
       {{0, 0, 200, 100}}},
  };
  for (const Case& c : cases) {
    TChanges changes;
    for (const TRect& r : c.drawn) changes.Drawn.Add(r);
    for (const TRect& r : c.blacked) changes.Blacked.Add(r);
    EXPECT_EQ(DamageBoxes(changes), c.told) << c.why;
  }
}

constexpr int kWidth = 200, kHeight = 100;

// A client of the compositor with one toplevel, configured.
struct Client {
  explicit Client(TestCompositor& server) {
    // The compositor's socket, as a client finds it.
    for (const std::string& e : server.Env())
      if (const std::size_t eq = e.find('='); eq != std::string::npos)
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    display = wl_display_connect(nullptr);
    if (display == nullptr) return;
    static const wl_registry_listener registry{
        .global =
            [](void* data, wl_registry* r, std::uint32_t name, const char* interface,
               std::uint32_t) {
              auto& c = *static_cast<Client*>(data);
              const std::string_view is = interface;
              if (is == wl_compositor_interface.name)
                c.compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(r, name, &wl_compositor_interface, 4));
              if (is == wl_shm_interface.name)
                c.shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
              if (is == xdg_wm_base_interface.name)
                c.base =
                    static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
    registry_proxy = wl_display_get_registry(display);
    wl_registry_add_listener(registry_proxy, &registry, this);
    wl_display_roundtrip(display);
    if (compositor == nullptr || shm == nullptr || base == nullptr) return;
    surface = wl_compositor_create_surface(compositor);
    xdg = xdg_wm_base_get_xdg_surface(base, surface);
    static const xdg_surface_listener configure{
        .configure = [](void* data, xdg_surface* x, std::uint32_t serial) {
          xdg_surface_ack_configure(x, serial);
          static_cast<Client*>(data)->configured = true;
        }};
    xdg_surface_add_listener(xdg, &configure, this);
    toplevel = xdg_surface_get_toplevel(xdg);
    // Members of later versions than the one bound stay empty: they are never sent.
    static const xdg_toplevel_listener toplevel_listener = [] {
      xdg_toplevel_listener l{};
      l.configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {};
      l.close = [](void*, xdg_toplevel*) {};
      return l;
    }();
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, this);
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
  }
  ~Client() {
    picture.reset();
    if (toplevel != nullptr) xdg_toplevel_destroy(toplevel);
    if (xdg != nullptr) xdg_surface_destroy(xdg);
    if (surface != nullptr) wl_surface_destroy(surface);
    if (base != nullptr) xdg_wm_base_destroy(base);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (compositor != nullptr) wl_compositor_destroy(compositor);
    if (registry_proxy != nullptr) wl_registry_destroy(registry_proxy);
    if (display != nullptr) wl_display_disconnect(display);
  }
  bool Ok() const { return configured; }

  // Shows what the canvas changed, as the platform does, and waits for the compositor.
  void Show(TCanvas& canvas, bool whole = false) {
    picture->Show(surface, canvas.TakeChanged(), true, whole);
    wl_surface_commit(surface);
    wl_display_roundtrip(display);
  }

  wl_display* display = nullptr;
  wl_registry* registry_proxy = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* base = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdg = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false;
  std::unique_ptr<TWaylandPicture> picture;
};

void Box(TCanvas& canvas, int left) {
  canvas.Brush->Color = clWhite;
  canvas.FillRect({left, 10, left + 20, 30});
}

// A picture on a toplevel of the test compositor, its first frame a white box at 10 shown.
class WaylandPictureWithItsBuffersHeld : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(compositor.Ok());
    ASSERT_TRUE(client.Ok());
    client.picture = std::make_unique<TWaylandPicture>(client.shm);
    client.picture->Attach(image, kWidth, kHeight);
    Box(canvas, 10);
    client.Show(canvas, true);
  }
  static TestCompositorOptions Options() {
    TestCompositorOptions options;
    options.width = kWidth;
    options.height = kHeight;
    return options;
  }

  TestCompositor compositor{Options()};
  Client client{compositor};
  TPixelImage image;
  TCanvas canvas{image};
};

// What is drawn while the compositor holds the buffer drawn on, and is not shown yet, stays
// on that buffer when the compositor lets go of the other: the next show holds it.
TEST_F(WaylandPictureWithItsBuffersHeld, KeepsWhatIsNotShownYetWhenTheOtherIsLetGo) {
  compositor.HoldBuffers(true);
  Box(canvas, 50);
  client.Show(canvas);  // to the second buffer: the first is held
  ASSERT_EQ(compositor.State().held_buffers, 1);
  Box(canvas, 90);  // drawn on the second, which the compositor holds now
  compositor.ReleaseHeld();
  wl_display_roundtrip(client.display);
  client.picture->LeaveHeldBuffer(canvas);  // as after every dispatch
  client.Show(canvas);
  const TestFrame frame = compositor.State().toplevels[0].frame;
  EXPECT_EQ(frame.Pixel(15, 15), 0xFFFFFFu) << "the first box";
  EXPECT_EQ(frame.Pixel(55, 15), 0xFFFFFFu) << "the second";
  EXPECT_EQ(frame.Pixel(95, 15), 0xFFFFFFu) << "the third, drawn before the other was let go";
  EXPECT_EQ(frame.Pixel(130, 15), 0u);
}

// The first idle moment after the first frame, with the compositor still holding it, makes
// the second buffer: the first click then draws where the compositor does not read, and
// makes no buffer.
TEST_F(WaylandPictureWithItsBuffersHeld, MakesTheSecondAtTheFirstIdleMoment) {
  ASSERT_TRUE(client.picture->PagesToPrefault());
  client.picture->Prefault();
  wl_display_roundtrip(client.display);
  EXPECT_EQ(compositor.State().buffers_made, 2) << "made at the idle moment";
  client.picture->LeaveHeldBuffer(canvas);  // as after every dispatch
  Box(canvas, 50);
  client.Show(canvas);
  const TestCompositorState state = compositor.State();
  EXPECT_EQ(state.buffers_made, 2) << "none made at the click";
  EXPECT_EQ(state.buffers_attached, 2);
  // weston 10 reads a held buffer where its pool was first mapped: a resize of that pool
  // before the next commit ended weston by SIGSEGV.
  EXPECT_EQ(state.pools_resized, 0) << "the second has a pool of its own";
  EXPECT_EQ(state.toplevels[0].frame.Pixel(15, 15), 0xFFFFFFu) << "the first frame's box";
  EXPECT_EQ(state.toplevels[0].frame.Pixel(55, 15), 0xFFFFFFu) << "the click's";
  EXPECT_EQ(state.toplevels[0].frame.Pixel(130, 15), 0u);
}

}  // namespace
