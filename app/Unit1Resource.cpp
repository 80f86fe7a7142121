// SPDX-License-Identifier: MIT
// The form's resource: how the window looks and which handlers it binds.
#include "app/Unit1.h"

// Builds one constant description on the first call and returns that same object on every later
// one. The TForm1 constructor uses it twice: its Properties go to the base class first, then Bind
// receives the form.
const TFormResource<TForm1>& Form1Resource() {
  // Designated initialisers must follow the order in which the members are declared, so a new
  // entry goes at its member's place.
  static const TFormResource<TForm1> resource{
      .Properties =
          {
              .BorderStyle = bsNone,
              .WindowState = wsMaximized,
              .Color = clBlack,
              .Caption = "Form1",
              .Left = 273,
              .Top = 116,
              .ClientWidth = 688,
              .ClientHeight = 446,
              .Font = {.Name = "MS Sans Serif",
                       .Height = -11,
                       .Charset = RUSSIAN_CHARSET,
                       .Color = clWindowText,
                       .Style = 0},
              .PixelsPerInch = 96,
              .TextHeight = 13,
              .OldCreateOrder = false,
          },
      .OnCreate = &TForm1::FormCreate,
      .OnMouseDown = &TForm1::FormMouseDown,
      .OnClick = &TForm1::FormClick,
      .OnKeyDown = &TForm1::FormKeyDown,
      .OnPaint = &TForm1::FormPaint,
  };
  return resource;
}
