// CColorMenu: the pop-up menu of text colours shown under the format bar's colour button:
// sixteen fixed colours and the automatic colour, drawn as swatches without text. The chosen
// item reaches the window as its command (32782 to 32798); GetColor turns it into a colour.
#pragma once

#include "platform/ui/dialogs/Menu.h"

inline constexpr UINT ID_COLOR_FIRST = 32782;
inline constexpr UINT ID_COLOR_AUTO = 32798;  // the system window-text colour
inline constexpr UINT ID_COLOR_LAST = ID_COLOR_AUTO;

class CColorMenu : public CMenu {
 public:
  // An owner-drawn pop-up menu of the seventeen colour commands, each carrying its command
  // number as its item data.
  CColorMenu();
  ~CColorMenu() override;

  // The colour of a colour command (red in the low byte). The automatic colour, and any number
  // that is not a colour command, is the system window-text colour at the moment of the call.
  static COLORREF GetColor(UINT nID);

  void MeasureItem(LPMEASUREITEMSTRUCT lpMIS) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
};
