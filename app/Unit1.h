// SPDX-License-Identifier: MIT
// The main form of Spots and the program's state. Its handlers are the only entries into
// the program's logic; they run one at a time on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>

#include "field/registry.h"
#include "ui/controls.h"
#include "ui/forms.h"

class TForm1 : public TForm {
 public:
  TForm1();

  // Bound by the form's resource.
  void FormCreate(TObject* Sender);
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FormClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void FormPaint(TObject* Sender);

  // Draws the spot of radius r around (CenterX, CenterY), then the panel on top.
  void DrawSpot(int r);
  // Draws the status panel with the channel switches and the number of spots.
  void DrawPanel();
  // Draws the picture anew from the registry: black, every spot in its channels, the panel.
  void DrawAllSpots();

  // Whether the next click may place a spot: not after a press on a channel cell.
  bool PlaceOnClick = true;

  // Routes the event to its handler; when the handler fails, puts the program's state
  // back as it was before the event, and passes the error on.
  void Event(const TWindowEvent& event) override;

 private:
  // The registry a right click replaced, kept while its event may still fail.
  std::unique_ptr<TSpotRegistry> cleared_;
};

// The form's resource: its properties and the handlers it binds.
const TFormResource<TForm1>& Form1Resource();

extern TForm1* Form1;
// The spots placed since the last clear, as keys "x,y" in the order they were placed.
extern std::unique_ptr<TSpotRegistry> Points;
// Red, green and blue: true while that channel of new spots is switched off.
extern bool ChannelOff[3];
// The centre of the spot being placed.
extern int CenterX, CenterY;
