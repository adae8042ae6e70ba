Kelvox Waveform Viewer
This file is program generated. Do not edit.
Saved by the Kelvox viewer; the data begins after the empty line.

Kelvox.top.clk 2147483647
