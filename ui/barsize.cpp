// SPDX-FileCopyrightText: 2026 The Lumenkeep developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/barsize.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace lumenkeep::ui {

BarSize::BarSize(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetMinSize(wxSize(5, (3 * wxNORMAL_FONT->GetPixelSize().GetHeight()) / 2));
  // A display, not a control: the keyboard passes it by, since it could not
  // show that it has the focus.
  m_container.DisableSelfFocus();
  // The whole area is painted here, through a buffer: no flicker on every keystroke.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &BarSize::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &BarSize::OnEraseBackground, this);
  Bind(wxEVT_SIZE, &BarSize::OnSize, this);
}

BarSize::~BarSize() = default;

void BarSize::SetMax(int newMaximum) {
  maximum = newMaximum;
  UpdateToolTip();
  Refresh(true);
}

void BarSize::SetValue(int newValue) {
  value = newValue;
  UpdateToolTip();
  Refresh(true);
}

void BarSize::SetText(const wxString& caption) {
  if (caption == text) return;
  text = caption;
  Refresh(true);
}

void BarSize::SetUnit(const wxString& newUnit) {
  unit = newUnit;
  // No tooltip until a value or maximum is set, as before the unit was.
  if (!GetToolTipText().empty()) UpdateToolTip();
  Refresh(true);
}

void BarSize::AddColourStop(float position, const wxColour& colour) { InsertColourStop(stops, {position, colour}); }

void BarSize::UpdateToolTip() { SetToolTip(BarTooltip(value, maximum, unit)); }

void BarSize::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this, wxBUFFER_CLIENT_AREA);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  const wxSize size = GetSize();

  if (maximum > 0) {
    dc.SetBrush(wxBrush(InterpolateFillColour(stops, startColour, endColour, value, maximum), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, FillWidth(size.GetWidth(), value, maximum), size.GetHeight());
  }

  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(wxColour(0, 0, 0), 1, wxPENSTYLE_SOLID));
  dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());

  const wxString caption = BarCaption(text, value, maximum, unit);
  wxCoord textWidth = 0, textHeight = 0;
  dc.GetTextExtent(caption, &textWidth, &textHeight);
  dc.DrawText(caption, (size.GetWidth() - textWidth) / 2, (size.GetHeight() - textHeight) / 2);
}

void BarSize::OnEraseBackground(wxEraseEvent&) {
  // Nothing: the paint handler covers every pixel.
}

void BarSize::OnSize(wxSizeEvent& event) {
  Refresh(true);
  event.Skip();
}

}  // namespace lumenkeep::ui
