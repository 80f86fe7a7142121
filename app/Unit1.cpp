// SPDX-License-Identifier: MIT
#include "app/Unit1.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "field/icon.h"
#include "field/registry.h"
#include "field/spot.h"
#include "panel/channel_selector.h"
#include "panel/status_panel.h"
#include "ui/desktop.h"

TForm1* Form1 = nullptr;
// Never null: the panel may be drawn before FormCreate has made the registry anew.
std::unique_ptr<TSpotRegistry> Points = std::make_unique<TSpotRegistry>();
bool ChannelOff[3] = {false, false, false};
int CenterX = 0, CenterY = 0;

TForm1::TForm1() : TForm(Form1Resource().Properties) {
  Form1Resource().Bind(*this);
  PaintIcon = [](TPixelImage& icon) { DrawIcon(icon, 64); };
}

namespace {

// What a handler may change of the program's state, to put back when it fails. Spots are
// only ever appended, and a clear replaces the registry: the length of the registry in
// use tells which keys are new.
struct TProgramState {
  const TSpotRegistry* registry = Points.get();
  int count = Points->Count();
  bool channel_off[3] = {ChannelOff[0], ChannelOff[1], ChannelOff[2]};
  int center_x = CenterX, center_y = CenterY;
  bool place_on_click;

  // Given the registry that a clear in between replaced, if any.
  void Restore(std::unique_ptr<TSpotRegistry>& cleared, bool& place) const {
    if (Points.get() != registry && cleared.get() == registry) Points = std::move(cleared);
    if (Points.get() == registry)
      while (Points->Count() > count) Points->Delete(Points->Count() - 1);
    std::copy(std::begin(channel_off), std::end(channel_off), ChannelOff);
    CenterX = center_x;
    CenterY = center_y;
    place = place_on_click;
  }
};

}  // namespace

void TForm1::Event(const TWindowEvent& event) {
  cleared_.reset();
  const TProgramState before{.place_on_click = PlaceOnClick};
  try {
    TForm::Event(event);
    // A new size is a new picture: the spots are drawn on it again, so that the picture and
    // the registry agree whatever sizes came before.
    if (event.kind == TWindowEvent::Resize) DrawAllSpots();
  } catch (...) {
    before.Restore(cleared_, PlaceOnClick);
    throw;
  }
}

void TForm1::FormCreate(TObject*) {
  ChannelOff[2] = ChannelOff[1] = ChannelOff[0] = false;
  Points = std::make_unique<TSpotRegistry>();
  PlaceOnClick = true;
}

void TForm1::FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  switch (Button) {
    case mbRight:
      Canvas->Brush->Color = clBlack;
      Canvas->FillRect(Canvas->ClipRect());
      // Cleared by a new, empty registry: the old one stays at hand while this may fail.
      cleared_ = std::exchange(Points, std::make_unique<TSpotRegistry>());
      DrawPanel();
      break;
    case mbLeft:
      if (std::uint16_t key = ChannelCellKeyAt(X, Y); key != 0) {
        FormKeyDown(Sender, key, Shift);
        PlaceOnClick = false;
      } else {
        PlaceOnClick = true;
      }
      break;
    case mbMiddle:
      break;
  }
}

void TForm1::FormClick(TObject*) {
  if (!PlaceOnClick) return;
  TPoint pointer;
  GetCursorPos(&pointer);
  // The pointer comes in screen coordinates; the canvas is the window's client area.
  const TPoint centre = ScreenToClient(pointer);
  CenterX = centre.X;
  CenterY = centre.Y;
  switch (AdmitPoint(*Points, CenterX, CenterY, SpotChannels(ChannelOff))) {
    case TAdmission::Admitted:
      DrawSpot(SpotRadius);
      break;
    case TAdmission::Refused:
      Beep();
      break;
    case TAdmission::AlreadyRegistered:
      break;
  }
}

void TForm1::FormKeyDown(TObject*, std::uint16_t& Key, TShiftState) {
  const TChannelKey outcome = SwitchChannel(Key, ChannelOff);
  if (outcome == TChannelKey::NotAChannel) return;
  if (outcome == TChannelKey::Refused) Beep();
  DrawPanel();
}

void TForm1::FormPaint(TObject*) {
  DrawPanel();
}

void TForm1::DrawSpot(int r) {
  PaintSpot(*Canvas, CenterX, CenterY, r, SpotChannels(ChannelOff));
  DrawPanel();
}

void TForm1::DrawAllSpots() {
  Canvas->Brush->Color = clBlack;
  Canvas->FillRect(Canvas->ClipRect());
  const auto centres = Points->Centres();
  const auto channels = Points->Channels();
  for (std::size_t k = 0; k < centres.size(); ++k)
    PaintSpot(*Canvas, centres[k].X, centres[k].Y, SpotRadius, channels[k]);
  DrawPanel();
}

void TForm1::DrawPanel() {
  DrawStatusPanel(*Canvas, Points->Count(), ChannelOff);
}
