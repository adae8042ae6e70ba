// TKxWavePainter: a row's waveform onto a QPainter, from its walk: scalars
// at three levels in their strength colours, buses and text reals as boxes
// with value texts, events as ticks, reals as an analog trace, x and "no
// dump" stretches as boxes in the Unknown colour. A step of the walk that
// holds several changes is one dense mark across the column. The screen,
// the images of the cells and the rendering to a file all draw through it.
#pragma once

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <string>
#include <vector>

#include "viewer/waveform/model/kx_bus_value.h"
#include "viewer/waveform/model/kx_cell_geometry.h"
#include "viewer/waveform/model/kx_row_trace.h"

class QPainter;

namespace Kelvox {

class TKxTextFit;
class TKxTimeRuler;
struct TKxDisplaySettings;
struct TKxWaveWire;

class TKxWavePainter {
 public:
  TKxWavePainter(QPainter& painter, const TKxDisplaySettings& settings, TKxTextFit& fit, int text_height);

  // The fewest columns between two changes that leave room for a value
  // text between them: the swept walk reads texts from there on.
  int TextGap() const;
  // The row's waveform in its cell (right and bottom outside it); the ruler
  // maps the view onto the cell's columns.
  void DrawRow(const TKxWaveWire& row, const TKxRowTrace& trace, TKxTimeRuler& ruler,
               const TKxGridRect& cell);
  // The largest and smallest value of a real at the right of its value
  // cell, when the cell is high enough for three lines.
  void DrawRealLimits(const TKxWaveWire& row, const TKxGridRect& cell);

 private:
  // The value in force, as a bus box shows it.
  struct TCurrent {
    bool none = true;  // no record yet: "no dump"
    bool has_text = false;
    std::string text;
    TKxBusValue kind = TKxBusValue::kPlain;
  };

  // `digits`: the texts are logic digits, whose x and z show.
  void DrawBus(const TKxRowTrace& trace, bool digits);
  void WriteCurrent(const TCurrent& current);
  void DrawScalar(const TKxRowTrace& trace);
  void ScalarSegment(int x, int y, const TKxTraceStep* step, int level, int prev_code, int& prev_x,
                     int prev_y, bool& after_mark);
  void DrawEvent(const TKxRowTrace& trace);
  // What an analog trace is drawn by: the values at the low and the high
  // rail, and the style.
  struct TAnalogScale {
    double min = 0.0, max = 1.0;
    int style = 0;
    bool vector = false;
  };
  TAnalogScale AnalogScale(const TKxWaveWire& row, const TKxRowTrace& trace) const;
  void DrawAnalog(const TKxWaveWire& row, const TKxRowTrace& trace, TKxTimeRuler& ruler);
  void AnalogStep(int style, int x, int prev_x, int y, int prev_y, const TKxTraceStep* step, int flags,
                  double min, double scale);
  // A box of an unknown stretch: filled, its text, outlined with the pen.
  void UnknownBox(int x, int prev_x, const char* text, bool after_mark);

  // The window's canvas: a pen position; LineTo leaves out its end point
  // on straight lines, so that lines drawn one after the other meet.
  void SetPen(const QColor& colour);
  void MoveTo(int x, int y) {
    at_ = QPoint(x, y);
    end_open_ = false;
  }
  void LineTo(int x, int y);
  // A line with both its ends.
  void Line(int x0, int y0, int x1, int y1);
  // A vertical line from top to bottom in the pen's colour.
  void Stroke(int x, int top, int bottom);
  // A dense column at x from top to bottom; one next to it of the same
  // colour joins it.
  void Mark(int x, int top, int bottom, const QColor& colour);
  void FillBox(const TKxGridRect& box, const QColor& colour);
  void Outline(const TKxOutline& outline);
  // A text in the text box at textX, cut to the box.
  void BoxText(const std::string& text);
  void FlushLines();
  void FlushMark();
  void Flush() {
    FlushLines();
    FlushMark();
  }

  QColor ClassColour(int strength_class, bool disconnected) const;
  // The pen of a level: 0 by the 0 component's strength, 1 and z by the 1
  // component's.
  QColor LevelColour(int code) const;
  int LevelY(int code) const;
  int RealY(double value, double min, double scale) const;

  QPainter& p_;
  const TKxDisplaySettings& settings_;
  TKxTextFit& fit_;
  int textHeight_;
  TKxCellGeometry g_;
  QPoint at_;
  bool end_open_ = false;  // the last LineTo left out the pixel at at_
  QColor pen_;
  // The row's rails and edges, and its traces: the settings' colours or
  // the row's own.
  QColor frame_, strong_;
  bool row_colour_ = false;
  std::vector<QLine> lines_;
  std::vector<QRect> strokes_;  // one-pixel columns, drawn with the lines
  struct {
    bool active = false;
    int x0 = 0, x1 = 0, top = 0, bottom = 0;
    QColor colour;
  } mark_;
};

}  // namespace Kelvox
